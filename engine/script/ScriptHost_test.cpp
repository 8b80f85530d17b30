/*
 * Loads small scripts into a host, starts them by name and checks the returned status, the posted
 * reports, the variables and the instance counts. Frame lets waiting time pass and Deliver hands
 * over queued messages, so a test can look at an instance before and after it is resumed. Expected
 * ids follow start order: the first script started is 1 and its first callee 2.
 */
#include "engine/script/ScriptHost.h"

#include "engine/resources/ResourceManager.h"
#include "engine/resources/TestResourcePlatform.h"
#include "engine/script/testing/ScriptWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using ScriptHostTest = ScriptWorld;

// A script that keeps its instance alive (waiting) so that its variables can be read.
const char* const kHold = " 等待(1000000); ";

// Script a takes id 1 and ends, so b runs as id 2 in the entry that a left spare. The
// NextInstanceId call itself uses up 3.
TEST_F(ScriptHostTest, IdsStartAtOneAndKeepCounting) {
    ASSERT_EQ(Load("脚本开始 a(); 脚本结束; 脚本开始 b(); 等待(10); 脚本结束;"), 2);
    EXPECT_EQ(Start("a"), kScriptEnded);
    EXPECT_EQ(Start("b"), kScriptWaiting);
    EXPECT_NE(host->FindInstance(2), nullptr);
    EXPECT_EQ(host->NextInstanceId(), 3);
    EXPECT_EQ(host->GetRunningScriptCount(), 1);
    Frame(10);
    EXPECT_EQ(host->GetRunningScriptCount(), 0);  // resumed by message 131, then ended
}

// The name is looked up before an instance is made, so StartScript posts this report itself.
TEST_F(ScriptHostTest, MissingScriptIsReported) {
    EXPECT_EQ(Start("nobody"), kScriptFailed);
    EXPECT_EQ(LastReport(), "<break;break;>   脚本运行错误,nobody不存在!<break;break>");
}

// Both callees run to their end inside main's own run, as ids 2 and 3. The wait at the end of main
// keeps instance 1 in the table for the checks.
TEST_F(ScriptHostTest, SeriesCallHandsResultsBack) {
    ASSERT_EQ(Load(std::string("脚本开始 add(a,b); 传出 a,b; 运算 +; 返回; 脚本结束;"
                               "脚本开始 second(a, b); 传出 b; 返回; 脚本结束;"
                               "脚本开始 main(); x = add(2, 3); y = second(\"p,q\");") + kHold + "脚本结束;"),
              3);
    EXPECT_EQ(Start("main"), kScriptWaiting);
    CScriptInstance* main = host->FindInstance(1);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetVariable("x").Text(), "5");
    // Arguments travel between scripts joined with "," and split again.
    EXPECT_EQ(main->GetVariable("y").Text(), "q");
    EXPECT_EQ(host->FindInstance(2), nullptr);  // the callees ended and were destroyed
    EXPECT_EQ(host->GetRunningScriptCount(), 1);
}

// After 30 of the 50 units, y is unassigned and reads back as its own name. After 60, slow ends
// and hands over 4 and 7, and EndInstance resumes main, which takes 4 for x and computes y as 5.
TEST_F(ScriptHostTest, CallerWaitsForAWaitingCallee) {
    ASSERT_EQ(Load(std::string("脚本开始 slow(v); 等待(50); 传出 v, 7; 返回; 脚本结束;"
                               "脚本开始 main(); x = slow(4); y = x + 1;") + kHold + "脚本结束;"),
              2);
    EXPECT_EQ(Start("main"), kScriptWaiting);
    CScriptInstance* main = host->FindInstance(1);
    EXPECT_EQ(main->WaitedForId(), 2);
    EXPECT_EQ(main->GetStatus(), kScriptWaiting);
    Frame(30);
    EXPECT_EQ(main->GetVariable("y").Text(), "y");  // not yet
    Frame(30);
    EXPECT_EQ(host->FindInstance(2), nullptr);
    EXPECT_EQ(main->WaitedForId(), 0);
    EXPECT_EQ(main->GetVariable("x").Text(), "4");  // the first of the callee's results
    EXPECT_EQ(main->GetVariable("y").Text(), "5");
}

// Each call uses up one mark, so the first two become instances 2 and 3 with queued starts, and
// the third, id 4, runs at once. Cursor 0 shows that a queued instance has not run yet, and caller
// id 0 that it returns nothing to main.
TEST_F(ScriptHostTest, ParallelMarksStartCallsAtALaterStep) {
    ASSERT_EQ(Load("脚本开始 w(); 等待(1000000); 脚本结束;"
                   "脚本开始 main(); 并行; 并行; w(); w(); w(); 脚本结束;"),
              2);
    CScriptValue main;
    main = "main";
    EXPECT_EQ(host->StartScript(main, ""), kScriptWaiting);  // the third call runs in series and waits
    EXPECT_EQ(host->FindInstance(1)->WaitedForId(), 4);
    EXPECT_EQ(system.GetMessageCount(), 2);  // the two parallel starts (132) are queued
    EXPECT_EQ(host->FindInstance(2)->Cursor(), 0u);
    Deliver();
    EXPECT_GT(host->FindInstance(2)->Cursor(), 0u);
    EXPECT_GT(host->FindInstance(3)->Cursor(), 0u);
    EXPECT_EQ(host->FindInstance(2)->CallerId(), 0);
}

// The callee fails while main's run is still open, so main is not marked as waiting and fails
// through the returned status, without a text of its own: one report for two failures. The running
// count is 2 because it adds the failed ones to an empty table.
TEST_F(ScriptHostTest, FailuresAreReportedAndFreedAndCountInTheStatistics) {
    ASSERT_EQ(Load("脚本开始 bad(); } 脚本结束; 脚本开始 main(); bad(); x = 1; 脚本结束;"), 2);
    EXPECT_EQ(Start("main"), kScriptFailed);
    EXPECT_EQ(reports, std::vector<std::string>{"右括号匹配错误!少了一个左括号,大哥!"});
    EXPECT_EQ(host->FindInstance(1), nullptr);
    EXPECT_EQ(host->FindInstance(2), nullptr);
    EXPECT_EQ(host->GetFailedScriptCount(), 2);
    EXPECT_EQ(host->GetRunningScriptCount(), 2);
}

// Here late has waited first, so main is suspended on id 2 and FailInstance walks up to it, which
// adds the second report.
TEST_F(ScriptHostTest, ACalleeFailingLaterCutsOffItsWaitingCaller) {
    ASSERT_EQ(Load("脚本开始 late(); 等待(10); }; 脚本结束; 脚本开始 main(); late(); x = 1; 脚本结束;"), 2);
    EXPECT_EQ(Start("main"), kScriptWaiting);
    Frame(10);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "右括号匹配错误!少了一个左括号,大哥!");
    EXPECT_EQ(reports[1], "<color=255>调用脚本<rgb=0,0,255;>main<rgb=255,255,255>失败,串行调用被打断!");
    EXPECT_EQ(host->FindInstance(1), nullptr);
    EXPECT_EQ(host->GetFailedScriptCount(), 2);
}

TEST_F(ScriptHostTest, UnknownFunctionFailsTheCaller) {
    ASSERT_EQ(Load("脚本开始 main(); 没有(1); 脚本结束;"), 1);
    EXPECT_EQ(Start("main"), kScriptFailed);
    EXPECT_EQ(LastReport(), "<color=255>脚本<rgb=0,0,255;>main<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>没有");
}

// Endless loops in spin and back run into the statement budget, while self and ping run into the
// depth limit. For ping and spawn only the start of the report is compared, which leaves the exact
// message open.
TEST_F(ScriptHostTest, RunawayScriptsFailInsteadOfHangingOrOverflowing) {
    ASSERT_EQ(Load("脚本开始 spin(); 当 (1) { } 脚本结束;"
                   "脚本开始 back(); 标记 top; 跳转 top; 脚本结束;"
                   "脚本开始 self(); self(); 脚本结束;"
                   "脚本开始 ping(); pong(); 脚本结束; 脚本开始 pong(); ping(); 脚本结束;"
                   "脚本开始 spawn(); RUNSCRIPT(spawn); RUNSCRIPT(spawn); 脚本结束;"),
              6);
    struct Case {
        const char* name;
        int status;
        const char* report;
    } cases[] = {
        {"spin", kScriptFailed, "脚本spin运行的语句过多,已停止!"},
        {"back", kScriptFailed, "脚本back运行的语句过多,已停止!"},
        {"self", kScriptFailed, "脚本self串行调用嵌套过深,已停止!"},
        {"ping", kScriptFailed, "脚本"},
        {"spawn", kScriptFailed, "脚本spawn"},
    };
    // The host is shared by the cases, so its counters add up; equal counts mean that no live
    // instance is left.
    for (const Case& c : cases) {
        reports.clear();
        EXPECT_EQ(Start(c.name), c.status) << c.name;
        ASSERT_FALSE(reports.empty()) << c.name;
        EXPECT_EQ(reports.front().substr(0, std::string(c.report).size()), c.report) << c.name;
        EXPECT_EQ(host->GetRunningScriptCount(), host->GetFailedScriptCount()) << c.name;  // nothing left running
    }
}

// Jump casts the number to an unsigned 32-bit cursor, so -1 becomes 4294967295, far past the
// source. Ending and failing are both accepted; what matters is that the run returns and leaves no
// live instance.
TEST_F(ScriptHostTest, WildJumpTargetsEndOrFail) {
    for (const char* target : {"0", "3", "-1", "99999999", "4294967295", "17"}) {
        CScriptHost* fresh = CreateEngineObject(system, new CScriptHost);
        ASSERT_EQ(fresh->LoadScriptText(std::string("脚本开始 j(); 变量 t = ") + target + "; 跳转 t; 脚本结束;"), 1);
        CScriptValue name;
        name = "j";
        const int status = fresh->StartScript(name, "");
        EXPECT_TRUE(status == kScriptEnded || status == kScriptFailed) << target << " " << status;
        EXPECT_EQ(fresh->GetRunningScriptCount(), fresh->GetFailedScriptCount());
    }
}

// Script p ends at once because its marked call only queues a start, which leaves both kinds of
// message pending when the host goes.
TEST_F(ScriptHostTest, PendingResumesAfterTheHostIsGoneAreDropped) {
    ASSERT_EQ(Load("脚本开始 w(); 等待(10); 脚本结束; 脚本开始 p(); 并行; w(); 脚本结束;"), 2);
    EXPECT_EQ(Start("w"), kScriptWaiting);
    EXPECT_EQ(host->StartScript([] { CScriptValue v; v = "p"; return v; }(), ""), kScriptEnded);
    host->Release();  // the 131 of the Apply and the queued 132 now have no receiver
    host = nullptr;
    Frame(10);
    Frame(10);
    EXPECT_EQ(system.GetMessageCount(), 0);
}

// Code 77 is turned down with 1 before its data is looked at. The resume message hands its data
// over to OnEvent, so the test must not free it.
TEST_F(ScriptHostTest, OtherMessagesAreNotTheHosts) {
    EngineMessage m{77, nullptr, 0};
    EXPECT_EQ(host->OnEvent(&m), 1);
    void* data = AllocMessageData(4);
    std::int32_t unknown = 999;
    std::memcpy(data, &unknown, 4);
    EngineMessage resume{131, data, host->GetControlId()};
    EXPECT_EQ(host->OnEvent(&resume), 0);  // an id that is gone: the data is freed, nothing runs
}

// The manager passes the text to the host through SetScriptHost. The second file holds only x=1,
// for which LoadBlocks gives 0 rather than -1, so no exit is requested.
TEST(ScriptHostResources, ScriptResourcesCompileWhenLoadedAndOncePerText) {
    ResourcePlatformScope platform;
    CResourceManager manager;
    manager.SetResourceFolder("c:\\game\\");
    const std::string text = "脚本开始 a(); 传出 1; 脚本结束; 脚本开始 b(x); 脚本结束;";
    platform.files.Put("c:\\game\\table.rqs", std::vector<BYTE>(text.begin(), text.end()));
    platform.files.Put("c:\\game\\bad.rqs", {'x', '=', '1'});
    CScriptHost host;
    manager.SetScriptHost(&host);
    const DWORD id = manager.RegisterFile("table.rqs", nullptr, ".script", 0, 1);
    manager.GetResourceData(id);
    manager.GetResourceData(id);  // every access hands the text over again
    EXPECT_EQ(host.GetLoadedScriptCount(), 2);
    ASSERT_NE(host.FindTemplate("b"), nullptr);
    EXPECT_TRUE(platform.alerts.exitCodes.empty());
    // A text with no block loads nothing and is no failure.
    manager.GetResourceData(manager.RegisterFile("bad.rqs", nullptr, ".script", 0, 1));
    EXPECT_TRUE(platform.alerts.exitCodes.empty());
    EXPECT_EQ(host.GetLoadedScriptCount(), 2);
}

}  // namespace
