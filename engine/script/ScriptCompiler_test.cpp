/*
 * Checks the compiler at two levels. The plain tests call it directly and compare the inner form
 * as text, either with a golden table or with short expressions. The ScriptLoadTest cases load
 * whole texts through a host and look at the result of Load, the reports and the templates that
 * remain.
 */
#include "engine/script/ScriptCompiler.h"

#include "engine/script/ScriptReaders.h"
#include "engine/script/testing/ScriptWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct GoldenCase {
    const char* name;
    const char* source;
    const char* inner;  // LF stands for CR LF
};

const GoldenCase kGolden[] = {
#include "GoldenCases.inc"
};

// The golden texts are kept with bare LF, while the compiler ends its statements with CR LF.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST(ScriptCompiler, GoldenInnerForms) {
    // Guards against a golden table cut short, over which the loop would pass with little tested.
    ASSERT_GE(sizeof kGolden / sizeof kGolden[0], 5u);
    for (const GoldenCase& c : kGolden) {
        std::vector<std::string> reports;
        CScriptCompiler compiler([&](const std::string& t) { reports.push_back(t); });
        const CScriptValue inner = compiler.CompileScriptBlock(RemoveComments(c.source));
        EXPECT_EQ(inner.Text(), WithCrLf(c.inner)) << c.name;
        // A golden source must compile without any report, not merely to the right text.
        EXPECT_TRUE(reports.empty()) << c.name;
    }
}

TEST(ScriptCompiler, HasAssignment) {
    struct Case {
        const char* text;
        bool assigns;
    } cases[] = {
        {"x = 1;", true},        {"f(a != b);", false}, {"a == b;", false}, {"a >= b;", false},
        {"s = \"=\";", true},    {"f(\"a=b\");", false}, {"x += 1;", true}, {"; x = 1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasAssignment(c.text), c.assigns) << c.text;
}

TEST(ScriptCompiler, ExpressionsThatYieldNothing) {
    // With no reporter given, the compiler has to check for one before each report.
    CScriptCompiler compiler(nullptr);
    for (const char* e : {"a +;", "= b;", "!;", ";", "a * ;"}) EXPECT_EQ(compiler.CompileExpression(e), "") << e;
    // The first ";" does not end the expression: both values stay on the stack and go out in one
    // 传出.
    EXPECT_EQ(compiler.CompileExpression("a;b;"), "       传出 a,b;\r\n");
}

using ScriptLoadTest = ScriptWorld;

TEST_F(ScriptLoadTest, FailuresOfBlocks) {
    // One character more than the longest name that loads; the case with 32 characters below shows
    // the other side of the limit.
    const std::string name33(33, 'n');
    // In the nested sum, five products occupy all the temporaries when k*l needs one. The 41
    // brackets are one more than kOperatorStack holds.
    struct Case {
        std::string text;
        // The number of blocks loaded, 0 for a text without one, or -1 once a block fails.
        int result;
        std::string report;  // the start of the last report
    } cases[] = {
        {"脚本开始 a(); = 5; 脚本结束;", -1, ""},
        {"脚本开始 a(); " + std::string(257, 'v') + " = 1; 脚本结束;", -1, "前缀超长:"},
        {"脚本开始 a(); x = a*b+(c*d+(e*f+(g*h+(i*j+k*l*m)))); 脚本结束;", -1, "运算式过于复杂:"},
        {"脚本开始 a(); x = " + std::string(41, '(') + "1" + std::string(41, ')') + "; 脚本结束;", -1,
         "运算式过于复杂:"},
        {"脚本开始 a(); x = 1); 脚本结束;", 1, "运算格式括号不匹配!"},
        {"脚本开始a(); 脚本结束;", -1, ""},
        {"脚本结束; 脚本开始 a(); 脚本结束;", -1, ""},
        {"脚本开始 a; 脚本结束;", -1, ""},
        {"脚本开始 " + name33 + "(); 脚本结束;", -1, "脚本名为空!"},
        {"脚本开始 " + std::string(32, 'n') + "(); 脚本结束;", 1, ""},
        {"no block here", 0, ""},
    };
    for (const Case& c : cases) {
        // The cases share the script name a, so each gets its own host and none sees a template
        // left by another.
        CScriptHost* fresh = CreateEngineObject(system, new CScriptHost);
        std::swap(fresh, host);
        EXPECT_EQ(Load(c.text), c.result) << c.text.substr(0, 60);
        // Only the expected length is compared, so an empty report in the table checks nothing
        // here.
        EXPECT_EQ(LastReport().substr(0, c.report.size()), c.report) << c.text.substr(0, 60);
        std::swap(fresh, host);
    }
}

TEST_F(ScriptLoadTest, BlocksOfOneText) {
    // Two blocks of one name: both count, the first stays.
    EXPECT_EQ(Load("脚本开始 a(); 传出 1; 脚本结束; x 脚本开始 a(); 传出 2; 脚本结束;"), 2);
    // Stops the test on null, since the next line uses the pointer.
    ASSERT_NE(host->FindTemplate("a"), nullptr);
    EXPECT_NE(host->FindTemplate("a")->SourceText().find("传出 1;"), std::string::npos);
    // A failing second block of three: the first stays, the third is never read.
    EXPECT_EQ(Load("脚本开始 b(); 脚本结束; 脚本开始 c(); = 1; 脚本结束; 脚本开始 d(); 脚本结束;"), -1);
    EXPECT_NE(host->FindTemplate("b"), nullptr);
    EXPECT_EQ(host->FindTemplate("c"), nullptr);
    EXPECT_EQ(host->FindTemplate("d"), nullptr);
    // These are a from the first Load and b from the second; the failed Load does not take b back.
    EXPECT_EQ(host->GetLoadedScriptCount(), 2);
    // A "脚本结束" in a comment ends the block there.
    EXPECT_EQ(Load("脚本开始 e(); // 脚本结束;\n x = 1; 脚本结束;"), 1);
    // The comment mark is gone as well, and the assignment after the early end is not part of the
    // template.
    EXPECT_EQ(host->FindTemplate("e")->SourceText(), "脚本开始 e();\r\n");
}

TEST_F(ScriptLoadTest, ATextCompilesOncePerLoad) {
    // This text loads and still causes a report, so a second compilation would show as a second
    // report.
    const std::string bad = "脚本开始 a(); x = 1); 脚本结束;";
    EXPECT_EQ(Load(bad), 1);
    EXPECT_EQ(reports.size(), 1u);  // the compiler's report
    EXPECT_EQ(Load(bad), 1);        // the resource manager hands it over on every access
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(host->GetLoadedScriptCount(), 1);
}

}  // namespace
