/*
 * Tests the requests of CGameConnectionCore without a network: a subclass overrides the exchange,
 * the connection check, the machine id and the clock, and answers from a queue of outcomes. A test
 * queues answers, calls a method and then compares the return value, the text, the recorded
 * request or the changes in the app object. Waiting requests consume the answers in order, so the
 * answers queued must match the calls that reach the exchange. A second subclass with a delay
 * checks that exchanges from two threads do not overlap.
 */
#include "framework/connection/GameConnectionCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "framework/connection/test_app.h"

namespace {

// One recorded call of ExchangeRequest. The body is a copy, because the pointer passed in belongs
// to the caller and may be gone by the time a test compares it.
struct Sent {
    int code;
    Bytes body;
    bool wantReply;
    DWORD timeoutMs;
};

// One scripted result of a waiting request. The defaults describe an immediate kResultOk reply
// without a body; for kNotSent and kTimedOut the code and body are not used.
struct Outcome {
    enum Kind { kReply, kNotSent, kTimedOut } kind = kReply;
    int code = kResultOk;
    Bytes body;
    DWORD elapsedMs = 0;
};

// The socket side: records what is sent and answers from a script.
class TestConnection : public CGameConnectionCore {
public:
    bool connected = true;
    std::vector<Sent> sent;
    std::deque<Outcome> script;
    // Time as GetTickCount32 reports it. It moves only by the elapsedMs of consumed outcomes, so
    // measured round trips are exact and no test has to sleep for them.
    DWORD clock = 1000;

    void Answer(int code, const Bytes& body = {}, DWORD elapsedMs = 0) {
        Outcome o;
        o.code = code;
        o.body = body;
        o.elapsedMs = elapsedMs;
        script.push_back(o);
    }
    void Fail(Outcome::Kind kind) {
        Outcome o;
        o.kind = kind;
        script.push_back(o);
    }

protected:
    bool IsServerConnected() override { return connected; }
    // Records the request first, then answers. A request that does not wait returns before the
    // script is looked at, so an outcome queued for it stays in the queue.
    bool ExchangeRequest(int code, const BYTE* body, int length, bool wantReply, DWORD timeoutMs, int& replyCode,
                         BYTE*& replyBody, int& replyLength, bool& timedOut) override {
        sent.push_back({code, Bytes(body, body + length), wantReply, timeoutMs});
        if (!wantReply) return true;
        // Calling front() on an empty deque is undefined, so a missing answer is reported as a
        // test failure and ends like a timeout.
        if (script.empty()) {
            ADD_FAILURE() << "no answer scripted for " << code;
            timedOut = true;
            return false;
        }
        Outcome o = script.front();
        script.pop_front();
        // The time passes for every kind of outcome, before the kind is examined, so a failed
        // exchange can take time too.
        clock += o.elapsedMs;
        if (o.kind != Outcome::kReply) {
            // Both failures return false; timedOut is what separates them. SendRequestAndWait
            // turns a timeout into code 1030 and leaves the code alone for a request that was not
            // sent.
            timedOut = o.kind == Outcome::kTimedOut;
            return false;
        }
        replyCode = o.code;
        replyLength = static_cast<int>(o.body.size());
        // An empty body is reported as a null pointer with length 0, not as an allocation of no
        // bytes.
        replyBody = nullptr;
        if (!o.body.empty()) {
            // Allocated with new[] because whoever receives the reply owns it and releases it with
            // delete[].
            replyBody = new BYTE[o.body.size()];
            std::memcpy(replyBody, o.body.data(), o.body.size());
        }
        return true;
    }
    void GetMachineId(char* out) override { std::strcpy(out, kMachineId); }
    DWORD GetTickCount32() override { return clock; }
};

// GoogleTest builds a new fixture for each test, so the app, the script and the clock start
// afresh. text starts with a known word that shows whether a call wrote to it.
class ConnectionTest : public ::testing::Test {
protected:
    TestApp app;
    TestConnection conn;
    CString text = "untouched";

    // Reports an empty record as a failure but still returns a valid reference, so the test can go
    // on. The reference points into the vector and must not be kept across another request, which
    // may move the elements.
    const Sent& Last() {
        EXPECT_FALSE(conn.sent.empty());
        static const Sent none{0, {}, false, 0};
        return conn.sent.empty() ? none : conn.sent.back();
    }
};

#undef MID
// One field for Layout: an offset, a number and a text. Fields that hold a number pass nullptr as
// the text, as in {4, 5, nullptr}.
#define MID(offset) {offset, 0, kMachineId}

// Runs each framework request once and compares code, body and waiting mode with the expected
// case. The return values are not checked here; the tests below cover them.
TEST_F(ConnectionTest, RequestBodiesByteForByte) {
    for (const RequestCase& c : FrameworkRequests(app, kMachineId)) {
        conn.sent.clear();
        // Cases that do not wait leave their answer in the queue, and it would otherwise be served
        // to a later case.
        conn.script.clear();
        conn.Answer(1010);
        c.call(conn);
        // ASSERT rather than EXPECT, because the lines below index sent[0].
        ASSERT_EQ(conn.sent.size(), 1u) << c.name;
        EXPECT_EQ(conn.sent[0].code, c.code) << c.name;
        EXPECT_EQ(conn.sent[0].body, c.body) << c.name;
        EXPECT_EQ(conn.sent[0].wantReply, c.wait) << c.name;
        if (c.wait) {
            EXPECT_EQ(conn.sent[0].timeoutMs, c.timeoutMs) << c.name;
        }
    }
}

// Fills the player's record with values that mostly differ from each other, so two swapped fields
// would show up in the comparison.
TEST_F(ConnectionTest, EnterGameSendsTheDetailOnlyInRoomTypeBit6) {
    // The own record in the server's user-info form follows the 108-byte enter record.
    PlayerRecord& r = app.own;
    r.status = 3;
    r.value68 = 0x68;
    r.portrait = 14;
    r.clothing = 2;
    std::strcpy(r.secondName, "二号");
    r.levelIndex = 6;
    r.score = -20;
    r.disconnections = 4;
    r.netSpeed = 80;
    r.wins = 10;
    r.losses = 11;
    r.draws = 12;
    r.furtherCount = 13;
    r.experienceSeconds = 3600;
    r.sessionValue = 0x140;
    r.chair = 1;
    // The expected 136 bytes: the names are texts at 36 and 68, the other fields are ints. The
    // negative score also checks that the sign survives.
    const Bytes detail = Layout(136, {{0, 1001, nullptr}, {4, 0x11, nullptr}, {8, 3, nullptr}, {12, 0x140, nullptr},
                                      {16, 1, nullptr}, {20, 0x68, nullptr}, {24, 14, nullptr}, {28, 80, nullptr},
                                      {32, 2, nullptr}, {36, 0, "玩家甲"}, {68, 0, "二号"}, {84, 5000, nullptr},
                                      {88, 6, nullptr}, {92, -20, nullptr}, {96, 4, nullptr}, {100, 10, nullptr},
                                      {104, 11, nullptr}, {108, 12, nullptr}, {112, 13, nullptr},
                                      {116, 3600, nullptr}});
    conn.Answer(200500);
    EXPECT_EQ(conn.EnterGame(text), 1);
    EXPECT_EQ(Last().body.size(), 108u);

    app.bit6 = TRUE;
    conn.Answer(200500);
    EXPECT_EQ(conn.EnterGame(text), 1);
    // The size must be right before the iterators below step 108 bytes in: 108 for the record plus
    // 136 for the detail makes 244.
    ASSERT_EQ(Last().body.size(), 244u);
    EXPECT_EQ(Bytes(Last().body.begin() + 108, Last().body.end()), detail);
}

TEST_F(ConnectionTest, EnterGameReplies) {
    // 200500 without a body clears the resuming flag; with one it is set for a player and the
    // data goes to the table buffer; a looker-on does not resume.
    conn.Answer(200500);
    EXPECT_EQ(conn.EnterGame(text), 1);
    EXPECT_EQ(app.resuming, 0);
    EXPECT_EQ(app.idleInits, 1);

    conn.Answer(200500, {1, 2, 3});
    EXPECT_EQ(conn.EnterGame(text), 1);
    EXPECT_EQ(app.resuming, 1);
    // The fourth byte still holds the fill value 0xEE, which shows that exactly the three received
    // bytes were copied.
    EXPECT_EQ(Bytes(app.tableData.begin(), app.tableData.begin() + 4), (Bytes{1, 2, 3, 0xEE}));

    app.lookerOn = 1;
    conn.Answer(200500, {9});
    EXPECT_EQ(conn.EnterGame(text), 1);
    EXPECT_EQ(app.resuming, 0);

    conn.Answer(200510, {5, 6});
    EXPECT_EQ(conn.EnterGame(text), 1);
    EXPECT_EQ(app.tableState, (Bytes{5, 6}));

    conn.Answer(210087);
    EXPECT_EQ(conn.EnterGame(text), 0);
    EXPECT_STREQ(text, "进入游戏失败，请等待本局结果提交。");
    // EnterGame has no case for 210070, so the text expected here comes from the general result
    // table in SendRequestAndWait.
    conn.Answer(210070);
    EXPECT_EQ(conn.EnterGame(text), 0);
    EXPECT_STREQ(text, "进入游戏失败，请重新开始。");

    // Table data longer than the game's buffer is refused whole.
    app.lookerOn = 0;
    // The buffer has 64 bytes and the reply 65. Refilling it first makes even a partly copied
    // reply visible, while EnterGame itself still returns 1.
    std::fill(app.tableData.begin(), app.tableData.end(), 0xEE);
    conn.Answer(200500, Bytes(65, 1));
    EXPECT_EQ(conn.EnterGame(text), 1);
    EXPECT_EQ(app.tableData, Bytes(64, 0xEE));

    // Without an own record the user id at the front of the block stays 0, and EnterGame has to
    // stop before it sends anything.
    app.hasOwn = false;
    const std::size_t before = conn.sent.size();
    EXPECT_EQ(conn.EnterGame(text), 0);
    EXPECT_STREQ(text, "对象不存在。");
    EXPECT_EQ(conn.sent.size(), before);
}

// Fixes what callers may rely on after each kind of exchange: the return value, the code, the
// text, and who holds the reply. A known error code still returns 1 with its body, so callers have
// to examine the code themselves.
TEST_F(ConnectionTest, SendRequestAndWaitResultConvention) {
    struct Row {
        const char* name;
        bool connected;
        Outcome::Kind kind;
        int replyCode;
        Bytes replyBody;
        int wait;
        int result, resultCode;
        const char* text;
        bool bodyBack;
    };
    // The text ends at the NUL, so the 'x' behind it must not appear; another row checks that a
    // text without a NUL ends at the reply length.
    const Bytes serverText = {'N', 'o', '!', 0, 'x'};
    const Row rows[] = {
        {"not connected", false, Outcome::kReply, 10, {}, 1, 0, 1031, "与服务器连接断开。", false},
        {"not sent", true, Outcome::kNotSent, 10, {}, 1, 0, -7, "请求发送失败。", false},
        {"timed out or closed", true, Outcome::kTimedOut, 10, {}, 1, 0, 1030, "请求处理超时。", false},
        {"server text", true, Outcome::kReply, 60031, serverText, 1, 0, 60031, "No!", false},
        {"server text without NUL", true, Outcome::kReply, 60031, {'a', 'b'}, 1, 0, 60031, "ab", false},
        {"server text empty", true, Outcome::kReply, 60031, {}, 1, 0, 60031, "", false},
        {"known code", true, Outcome::kReply, 1000, {1, 2}, 1, 1, 1000, "对象不存在。", true},
        {"unknown code", true, Outcome::kReply, 424242, {}, 1, 1, 424242, "untouched", true},
        {"ok", true, Outcome::kReply, 10, {4, 4, 4}, 1, 1, 10, "untouched", true},
        {"no wait", true, Outcome::kReply, 10, {}, 0, 1, 0, "untouched", false},
    };
    for (const Row& r : rows) {
        TestConnection c;
        c.connected = r.connected;
        Outcome o;
        o.kind = r.kind;
        o.code = r.replyCode;
        o.body = r.replyBody;
        c.script.push_back(o);
        CString t = "untouched";
        const BYTE body[3] = {1, 2, 3};
        // -7 appears in no reply, so finding it afterwards proves that the code was not written.
        // The row for a request that was not sent expects exactly that.
        int length = 3, code = -7;
        // A non-null address that no allocation can return, which tells a reply left alone from
        // one set to nullptr.
        BYTE* reply = reinterpret_cast<BYTE*>(&length);
        EXPECT_EQ(c.SendRequestAndWait(t, 201300, length, body, code, reply, r.wait), r.result) << r.name;
        EXPECT_EQ(code, r.resultCode) << r.name;
        EXPECT_STREQ(t, r.text) << r.name;
        // With a body handed back, the caller owns it and has to free it, even when the code is an
        // error such as 1000.
        if (r.bodyBack) {
            EXPECT_EQ(length, static_cast<int>(r.replyBody.size())) << r.name;
            EXPECT_EQ(Bytes(reply, reply + length), r.replyBody) << r.name;
            delete[] reply;
        } else if (r.result == 1 || r.resultCode == 60031) {
            EXPECT_EQ(reply, nullptr) << r.name;
            EXPECT_EQ(length, 0) << r.name;
        } else {
            EXPECT_EQ(reply, reinterpret_cast<BYTE*>(&length)) << r.name << ": reply untouched";
            EXPECT_EQ(length, 3) << r.name;
        }
    }
}

// Pairs of a request code and the expected GetRequestTimeout value. The last row uses code 0 and
// expects 10, the same value as for 201300.
TEST_F(ConnectionTest, RequestTimeouts) {
    const std::pair<int, int> rows[] = {
        {200110, 30}, {214000, 30}, {214001, 30}, {214010, 30}, {201001, 15}, {201125, 5},
        {201130, 5},  {201120, 10}, {201210, 10}, {201300, 10}, {220001, 10}, {0, 10},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(conn.GetRequestTimeout(r.first), r.second) << r.first;
    }
}

// Shows how the three lookups differ for one code. GetResultText and GetServiceResultText leave
// text alone when they do not know the code, seen as "keep"; GetSafeBoxResultText replaces it in
// all these rows, if need be with a general failure. That is what gives OpenSafeBox a text for a
// success code with a short record.
TEST_F(ConnectionTest, ResultTextTables) {
    const struct {
        int code;
        const char* result;
        const char* safeBox;
        const char* service;
    } rows[] = {
        {10, "keep", "操作失败！", "keep"},
        {1000, "对象不存在。", "操作失败！", "对象不存在。"},
        {1011, "keep", "操作失败！", "无效的参数。"},
        {1020, "keep", "操作失败！", "密码错误。"},
        {210008, "用户认证失败。", "操作失败！", "keep"},
        {210010, "游戏还没有准备好,请稍候再旁观。", "操作失败！", "keep"},
        {210078, "进入游戏失败，请重新开始。", "操作失败！", "keep"},
        {60017, "keep", "该功能暂不支持。", "该功能暂不支持。"},
        {60021, "keep", "操作失败！", "密码太简单，容易被盗号，请换一个密码。"},
        {60087, "keep", "服务器繁忙！", "服务器繁忙！"},
        {60101, "keep", "帐户已被禁用，请与管理员联系。", "帐户已被禁用，请与管理员联系。"},
        {60061, "keep", "操作失败！", "真实姓名无效，请准确输入您本人的真实姓名。"},
        {60102, "keep", "操作失败！", "keep"},
    };
    for (const auto& r : rows) {
        CString a = "keep", b = "keep", c = "keep";
        conn.GetResultText(a, r.code);
        conn.GetSafeBoxResultText(b, r.code);
        conn.GetServiceResultText(c, r.code);
        EXPECT_STREQ(a, r.result) << r.code;
        EXPECT_STREQ(b, r.safeBox) << r.code;
        EXPECT_STREQ(c, r.service) << r.code;
    }
}

// The game is at 22.1, as the first row shows. The rows go through an equal version, a newer
// major, a newer minor, and a server that is behind in either number.
TEST_F(ConnectionTest, CheckVersion) {
    const struct {
        int major, minor;
        int result;
        const char* text;
        int requiredMajor, requiredMinor;
    } rows[] = {
        {22, 1, 1, "untouched", 0, 0},
        {23, 0, 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 23, 0},
        {22, 3, 0, "您的游戏程序需要更新。", 0, 3},
        {21, 9, 0, "服务正在更新中，请稍候再试。", 0, 0},
        {22, 0, 0, "服务正在更新中，请稍候再试。", 0, 0},
    };
    for (const auto& r : rows) {
        conn.Answer(10, Ints({r.major, r.minor, 0, 0, 0, 0, 0}));
        CString t = "untouched";
        int major = 0, minor = 0;
        EXPECT_EQ(conn.CheckVersion(t, major, minor), r.result);
        EXPECT_STREQ(t, r.text);
        EXPECT_EQ(major, r.requiredMajor);
        EXPECT_EQ(minor, r.requiredMinor);
    }
    // A failed exchange, no body or a body shorter than its seven ints: the server is busy.
    conn.Fail(Outcome::kTimedOut);
    conn.Answer(10);
    conn.Answer(10, Ints({22}));
    conn.Answer(10, Ints({22, 1, 0, 0, 0, 0}));
    // The outcomes are taken in the order queued: a timeout, then bodies of 0, 4 and 24 bytes, all
    // below the 28 that seven ints need. The busy text has to replace the timeout text as well.
    for (int i = 0; i < 4; ++i) {
        int major = 0, minor = 0;
        EXPECT_EQ(conn.CheckVersion(text, major, minor), 0);
        EXPECT_STREQ(text, "服务器繁忙，请稍候再试。");
    }
}

// Builds a complete activity reply: two ints, room for ten indices from byte 8 to 47, and the
// entries from byte 48. The zeroed buffer supplies the NUL after the entries, which have to be
// shorter than 1056 bytes.
Bytes ActivityReply(int enabled, int count, std::initializer_list<int> indices, const char* entries) {
    Bytes out(1104, 0);
    StoreLe32(&out[0], static_cast<std::uint32_t>(enabled));
    StoreLe32(&out[4], static_cast<std::uint32_t>(count));
    int i = 0;
    for (int v : indices) StoreLe32(&out[8 + 4 * i++], static_cast<std::uint32_t>(v));
    std::memcpy(&out[48], entries, std::strlen(entries));
    return out;
}

TEST_F(ConnectionTest, ActivityConfig) {
    // Index 9 is out of range, so it is dropped together with "skip!x", and 0 still gets "!only".
    // "400x300" has no '!' and gives neither a size nor an address.
    conn.Answer(10, ActivityReply(1, 5, {2, 9, 0, 4, 6}, "400x300!addr|skip!x|!only|400x300|x5!a"));
    EXPECT_EQ(conn.GetActivityConfig(), 1);
    EXPECT_EQ(app.activitiesEnabled, 1);
    EXPECT_EQ(app.enabledActivities, (std::vector<int>{2, 0, 4, 6}));
    EXPECT_EQ(app.links[2], "400,300,addr");
    EXPECT_EQ(app.links[0], "0,0,only");
    EXPECT_EQ(app.links[4], "0,0,");
    EXPECT_EQ(app.links[6], "0,0,a");  // the 'x' is the first character: no size

    // Fewer entries than the count leave the last links empty.
    app.links.clear();
    conn.Answer(10, ActivityReply(0, 2, {1, 3}, "7x8!p"));
    EXPECT_EQ(conn.GetActivityConfig(), 1);
    EXPECT_EQ(app.activitiesEnabled, 0);
    EXPECT_EQ(app.links[1], "7,8,p");
    EXPECT_EQ(app.links[3], "0,0,");

    // A short reply, a count above 10, no reply: nothing changes.
    app.enabledActivities.clear();
    // 1103 bytes is one short of the fixed size although the ints and the entry are all readable,
    // so this checks the size test itself.
    Bytes shortReply = ActivityReply(1, 1, {1}, "1x1!a");
    shortReply.resize(1103);
    conn.Answer(10, shortReply);
    conn.Answer(10, ActivityReply(1, 11, {1}, "1x1!a"));
    conn.Answer(10);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(conn.GetActivityConfig(), 0);
    EXPECT_TRUE(app.enabledActivities.empty());
}

// Covers the question whether leaving is allowed, then the answers to leaving itself.
TEST_F(ConnectionTest, LeaveQueryAndLeave) {
    conn.Answer(210030, Ints({0x4004}));
    EXPECT_EQ(conn.QueryLeaveGame(), 1);
    EXPECT_EQ(app.roomOptions, 0x4004u);
    // A reply without a body must not reset the options, so they keep the value from the call
    // before.
    conn.Answer(10);
    EXPECT_EQ(conn.QueryLeaveGame(), 0);
    EXPECT_EQ(app.roomOptions, 0x4004u);

    const struct {
        int code;
        Bytes body;
        int result;
        const char* text;
    } rows[] = {
        {210086, {}, 1, "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)"},
        {210085, Ints({45}), 1, "系统已经为您分配了随机桌位，\r\n\r\n必须再等 45 秒钟才能离开。"},
        {210085, {1, 2}, 0, "请求处理失败。"},
        {210087, {}, 1, "离开游戏失败，请等待本局结果提交。"},
        {10, {}, 0, ""},
    };
    // text is shared by the rows, so the empty text expected for code 10 also proves that
    // LeaveTable clears the message left by the row before. The 210085 row with two bytes is too
    // short for its int.
    for (const auto& r : rows) {
        conn.Answer(r.code, r.body);
        EXPECT_EQ(conn.LeaveTable(text, 1001, 1), r.result) << r.code;
        EXPECT_STREQ(text, r.text) << r.code;
    }
}

TEST_F(ConnectionTest, ChangeTableAndStartRequests) {
    conn.Answer(210092);
    EXPECT_EQ(conn.ChangeTable(text), 0);
    const char* line = " <z=zr系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n";
    EXPECT_STREQ(text, line);
    ASSERT_EQ(app.chatLines.size(), 1u);
    EXPECT_EQ(app.chatLines[0], line);

    // SendRoomStartChecked needs both bits; without them it would return 0 and leave the answer in
    // the queue for the next call.
    app.bit1 = app.bit7 = TRUE;
    conn.Answer(10);
    EXPECT_EQ(conn.SendRoomStartChecked(text), 1);
    EXPECT_EQ(app.idleStops, 1);
    // Both silver replies return 0, and the 16 in the recorded "take 16" and "deposit 16" is the
    // size of the four ints. The third reply has just 12 bytes, so it must add no entry.
    conn.Answer(210090, Ints({0, 0, 50, 100}));
    EXPECT_EQ(conn.SendStartChecked(text), 0);
    conn.Answer(210091, Ints({0, 0, 500, 100}));
    EXPECT_EQ(conn.SendStartChecked(text), 0);
    conn.Answer(210091, Ints({0, 0, 500}));
    EXPECT_EQ(conn.SendStartChecked(text), 0);
    EXPECT_STREQ(text, "请求处理失败。");
    EXPECT_EQ(app.asked, (std::vector<std::string>{"take 16", "deposit 16"}));
}

// Each call has to be turned down by a guard before any output is written. No answers are queued,
// so a waiting request that got through would also fail in ExchangeRequest.
TEST_F(ConnectionTest, RefusedRequestsSendNothing) {
    int amount = 10, code = 0;
    BYTE record[kSafeBoxRecordSize];
    const std::function<int()> refusedAsLooker[] = {
        [&] { return conn.ChangeTable(text); },
        [&] { return conn.OpenSafeBox(text, record); },
        [&] { return conn.RequestWelfare(text, 1, 0, amount); },
        [&] { return conn.RequestWelfareByMachine(text, 1, 0, amount); },
        [&] { return conn.SendRoomStartChecked(text); },
    };
    app.lookerOn = 1;
    // Both room bits are set so that the looker-on flag is the one reason left for
    // SendRoomStartChecked to refuse; afterwards the flag is cleared and bit 7 alone is missing.
    app.bit1 = app.bit7 = TRUE;
    for (const auto& call : refusedAsLooker) EXPECT_EQ(call(), 0);
    app.lookerOn = 0;
    app.bit7 = FALSE;
    EXPECT_EQ(conn.SendRoomStartChecked(text), 0);
    app.canOfferSafeBox = 0;
    EXPECT_EQ(conn.SaveSilverToSafeBox(text, amount, code), 0);
    EXPECT_EQ(conn.TakeSilverFromSafeBox(text, amount, record), 0);
    EXPECT_EQ(conn.RequestSilverReward(text, -1), 0);
    EXPECT_EQ(conn.RequestWelfare(text, 1, 2, amount), 0);
    EXPECT_EQ(conn.RequestWelfareByMachine(text, 1, -1, amount), 0);
    EXPECT_TRUE(conn.sent.empty());
    EXPECT_STREQ(text, "untouched");
}

// Runs saving and taking through one table, because the same code can mean different things: 60005
// is too little silver in hand when saving and too little in the box when taking. Taking never
// changes the amount, so amountAfter is not compared there.
TEST_F(ConnectionTest, SaveAndTakeTexts) {
    const BYTE answer[kProtectAnswerSize] = {};
    const struct {
        bool save;
        int code;
        Bytes body;
        const char* text;
        int amountAfter;  // save only
    } rows[] = {
        {true, 10, {}, "", 300},
        {true, 60092, Ints({5000, 2000}), "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出3000两。(至少保留2000两)",
         3000},
        {true, 60092, Ints({1000, 2000}), "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出0两。(至少保留2000两)", 0},
        {true, 60092, Ints({5000}), "请求处理失败。", 300},
        {true, 60005, {}, "您的划帐数额超过现在拥有的金额。", 300},
        {true, 211424, Ints({800}), "低于房间最低银子限制【800两】。", 300},
        {true, 60070, Ints({5}), "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 5 局才能转出。", 300},
        {true, 60071, Ints({30}), "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 30 分钟才能转出。", 300},
        {true, 60042, {}, "系统禁止在【长牌一区】里存放银子。", 300},
        {true, 60019, {}, "非常抱歉，系统正在维护中，请稍候再操作。", 300},
        {true, 10, {}, "", 300},
        {false, 10, {}, "银子已经成功划入您指定的游戏。", 0},
        {false, 60005, {}, "您的保险箱里的银子不够。", 0},
        {false, 211422, {}, "正在玩的游戏不能划帐。", 0},
        {false, 211425, Ints({9000}), "高于房间最高银子限制【9000两】。", 0},
        {false, 1011, {}, "保护密码计算结果错误。", 0},
        {false, 60029, {}, "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。", 0},
        {false, 60086, Ints({800, 1000}), "系统限定每日划入【长牌一区】不能超过1000两，\r\n今天您最多还可以划入200两。", 0},
        {false, 60086, Ints({1000, 1000}), "系统限定每日划入【长牌一区】不能超过1000两，\r\n今天您已经超限，到明天才能划银。", 0},
        {false, 60095, Ints({100, 0, 6, 1}), "系统限定每月划入游戏总额不能超过4294967302两，\r\n本月您最多还可以划入4294967202两。",
         0},
        {false, 60095, Ints({0, INT_MIN, -1, INT_MAX}),
         "系统限定每月划入游戏总额不能超过9223372036854775807两，\r\n本月您最多还可以划入9223372036854775807两。", 0},
        {false, 60095, Ints({6, 1, 6, 1}), "系统限定每月划入游戏不能超过4294967302两，\r\n本月您已经超限，到下个月才能划银。", 0},
        {false, 60095, Ints({6, 1, 6}), "请求处理失败。", 0},
        {false, 12345, {}, "操作失败！", 0},
    };
    // The 60095 bodies are pairs of 64-bit values: 100, 0, 6, 1 means 100 moved of 4294967302,
    // which leaves 4294967202. The row with INT_MIN and INT_MAX is the lowest value against the
    // highest, where the remainder has to stop at 9223372036854775807.
    for (const auto& r : rows) {
        conn.Answer(r.code, r.body);
        // Starts at 300 for each row, so a row that expects 300 proves that the amount was left
        // alone.
        int amount = 300, code = 0;
        const int result =
            r.save ? conn.SaveSilverToSafeBox(text, amount, code) : conn.TakeSilverFromSafeBox(text, 300, answer);
        EXPECT_EQ(result, r.code == 10 ? 1 : 0) << r.code;
        EXPECT_STREQ(text, r.text) << r.code;
        if (r.save) {
            EXPECT_EQ(code, r.code);
            EXPECT_EQ(amount, r.amountAfter) << r.code;
        }
    }
}

TEST_F(ConnectionTest, SafeBoxQueriesCheckTheReplyLength) {
    BYTE record[kSafeBoxRecordSize] = {};
    conn.Answer(10, Bytes(32, 0x5A));
    EXPECT_EQ(conn.OpenSafeBox(text, record), 1);
    EXPECT_EQ(record[31], 0x5A);
    // One byte below the record size. The code says success, yet the result must be 0 with the
    // general failure text.
    conn.Answer(10, Bytes(31, 1));
    EXPECT_EQ(conn.OpenSafeBox(text, record), 0);
    EXPECT_STREQ(text, "操作失败！");
    // After a failed exchange the text from SendRequestAndWait has to stay; the safe-box lookup
    // must not replace it.
    conn.Fail(Outcome::kTimedOut);
    EXPECT_EQ(conn.OpenSafeBox(text, record), 0);
    EXPECT_STREQ(text, "请求处理超时。");

    BYTE answer[kProtectAnswerSize] = {};
    int code = -1;
    conn.Answer(10, Bytes(24, 7));
    EXPECT_EQ(conn.QueryProtectPassword(text, answer, code), 1);
    EXPECT_EQ(answer[23], 7);
    const struct {
        Outcome::Kind kind;
        bool connected;
        int code;
    } failures[] = {{Outcome::kReply, true, 60000}, {Outcome::kTimedOut, true, 1030},
                    {Outcome::kNotSent, true, 0},   {Outcome::kReply, false, 1031}};
    // code is carried from row to row. The unsent request follows a timeout that left 1030, so its
    // expected 0 proves that QueryProtectPassword resets the value itself.
    for (const auto& f : failures) {
        conn.connected = f.connected;
        Outcome o;
        o.kind = f.kind;
        o.code = f.code;
        conn.script.push_back(o);
        EXPECT_EQ(conn.QueryProtectPassword(text, answer, code), 0);
        EXPECT_EQ(code, f.code);
        // The row without a connection never reaches the exchange, so its outcome is still queued.
        conn.script.clear();
    }
}

TEST_F(ConnectionTest, RewardAndWelfare) {
    const struct {
        int code;
        Bytes body;
        int result;
        const char* text;
    } rows[] = {
        {10, {}, 1, ""},
        {10100, {}, 0, "请求处理失败。"},
        {211425, Ints({7000}), 0, "高于房间最高银子限制【7000两】。"},
        {211425, {}, 0, "请求处理失败。"},
        {60042, {}, 0, "系统禁止在【长牌一区】里存放银子。"},
        {60060, {}, 0, "身份证号码无效，请准确输入您本人的身份证号码。"},
        {777, {}, 0, ""},
    };
    // 60060 has no case in RequestSilverReward and gets its text from GetServiceResultText. 777 is
    // unknown there too, so the text stays as empty as the call made it.
    for (const auto& r : rows) {
        conn.Answer(r.code, r.body);
        EXPECT_EQ(conn.RequestSilverReward(text, 2), r.result) << r.code;
        EXPECT_STREQ(text, r.text) << r.code;
    }

    int amount = -1;
    conn.Answer(10, Ints({1500}));
    EXPECT_EQ(conn.RequestWelfare(text, 1, 1, amount), 1);
    EXPECT_EQ(amount, 1500);
    // A success code without an amount is a failure, and the 1500 from the call before must not
    // remain.
    conn.Answer(10);
    EXPECT_EQ(conn.RequestWelfareByMachine(text, 1, 1, amount), 0);
    EXPECT_EQ(amount, 0);
    conn.Answer(60017);
    EXPECT_EQ(conn.RequestWelfare(text, 1, 0, amount), 0);

    BYTE config[kWelfareConfigSize];
    // The first reply has the exact 124 bytes and overwrites the fill pattern. The second has 100
    // and is refused before copying, so config still holds the bytes of the first.
    std::memset(config, 0xAA, sizeof config);
    conn.Answer(10, Bytes(124, 3));
    EXPECT_EQ(conn.QueryWelfareConfig(text, 1, config), 1);
    EXPECT_EQ(config[123], 3);
    conn.Answer(10, Bytes(100, 4));
    EXPECT_EQ(conn.QueryWelfareConfig(text, 1, config), 0);
    EXPECT_EQ(config[0], 3);
}

// Checks the report that goes out after measured requests: the user id at 0, the average time at 4
// and the longest at 8.
TEST_F(ConnectionTest, RoundTripStatistics) {
    conn.ReportRoundTrip();
    EXPECT_EQ(Last().body, Layout(16, {{0, 1001, nullptr}}));

    // Two measured requests (100 and 70000 ms); a no-wait request and a failed one are not counted.
    conn.Answer(10, {}, 100);
    conn.RefreshTableData();
    conn.Answer(10, {}, 70000);
    conn.RefreshTableData();
    conn.SendStartGame(text);
    conn.Fail(Outcome::kTimedOut);
    conn.RefreshTableData();
    conn.ReportRoundTrip();
    // The average is (100 + 70000) / 2 = 35050, so it uses the full times, while the longest time
    // is reported as 60000 instead of 70000.
    EXPECT_EQ(Last().body, Layout(16, {{0, 1001, nullptr}, {4, 35050, nullptr}, {8, 60000, nullptr}}));
    // A second report straight after the first has nothing to average and shows zeros, so
    // reporting also clears the figures.
    conn.ReportRoundTrip();
    EXPECT_EQ(Last().body, Layout(16, {{0, 1001, nullptr}}));

    // The statistics are reset even when the report cannot be sent.
    conn.Answer(10, {}, 40);
    conn.RefreshTableData();
    conn.connected = false;
    conn.ReportRoundTrip();
    conn.connected = true;
    conn.ReportRoundTrip();
    EXPECT_EQ(Last().body, Layout(16, {{0, 1001, nullptr}}));
}

// The chat text starts at byte 48 and keeps at most 61 bytes: 80 letters are cut to 61.
TEST_F(ConnectionTest, ChatIsCutOnACharacterBoundary) {
    std::string eighty(80, 'a');
    conn.SendChat(eighty.c_str());
    EXPECT_EQ(Last().body, Layout(128, {SEAT, MID(16), {48, 0, std::string(61, 'a').c_str()}}));
    // 60 ASCII bytes and a two-byte character would end at byte 62: the character is dropped.
    std::string mixed = std::string(60, 'b') + "长牌";
    conn.SendChat(mixed.c_str());
    EXPECT_EQ(Last().body, Layout(128, {SEAT, MID(16), {48, 0, std::string(60, 'b').c_str()}}));
}

TEST_F(ConnectionTest, RefreshTableData) {
    conn.Answer(10, {8, 9});
    EXPECT_EQ(conn.RefreshTableData(), 1);
    EXPECT_EQ(app.tableData[1], 9);
    conn.Answer(10);
    EXPECT_EQ(conn.RefreshTableData(), 0);
    // The body would fit the buffer, but the code is not kResultOk, so the data must not be taken.
    conn.Answer(1000, {1});
    EXPECT_EQ(conn.RefreshTableData(), 0);
}

// The welfare worker may request while the user-interface thread waits: the exchanges, and the
// statistics they update, never overlap.
class SlowConnection : public CGameConnectionCore {
public:
    // Number of threads inside ExchangeRequest at the moment. It is atomic so that the check stays
    // valid even if the locking under test fails.
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};

protected:
    bool IsServerConnected() override { return true; }
    bool ExchangeRequest(int code, const BYTE*, int, bool, DWORD, int& replyCode, BYTE*& replyBody, int& replyLength,
                         bool&) override {
        // fetch_add returns the value before the increment, so anything but 0 means that another
        // thread is still inside.
        if (inside.fetch_add(1) != 0) ++overlaps;
        // Holding the exchange open for 20 ms gives the other thread time to run into it; without
        // the delay an overlap could go unnoticed.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        inside.fetch_sub(1);
        // Echoes the request code as the reply code, so a caller that received the other thread's
        // answer would notice.
        replyCode = code;
        replyBody = nullptr;
        replyLength = 0;
        return true;
    }
    void GetMachineId(char* out) override { std::strcpy(out, kMachineId); }
    DWORD GetTickCount32() override { return 0; }
};

// Two threads send five requests each over one connection with different codes. The reply pointer
// stays null throughout, so there is nothing to free.
TEST(ConnectionLock, ExchangesFromTwoThreadsNeverOverlap) {
    SlowConnection conn;
    auto requests = [&conn](int code) {
        for (int i = 0; i < 5; ++i) {
            CString text;
            int length = 0, result = 0;
            BYTE* reply = nullptr;
            EXPECT_EQ(conn.SendRequestAndWait(text, code, length, nullptr, result, reply, 1), 1);
            EXPECT_EQ(result, code);  // each thread gets the reply to its own request
        }
    };
    std::thread worker(requests, 214000);
    requests(201300);
    // The worker uses conn by reference, so it has to finish before the count is read and before
    // conn goes out of scope.
    worker.join();
    EXPECT_EQ(conn.overlaps.load(), 0);
}

}  // namespace
