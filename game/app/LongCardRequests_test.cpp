/*
 * Runs the game's connection template over a fake core and checks what requests put on the wire
 * and what an answer does to the caller. A test calls a request method, the template hands the
 * finished body to FakeCore::ExchangeRequest, and that records the request and plays the next
 * scripted answer. The checks read the recorded requests, the return values and the restores noted
 * by TestGameConnection. One connection serves a whole test, so a loop that reads the record
 * clears it before each call, and script and connection state are set before the call they are
 * meant for.
 */
#include "game/app/LongCardRequests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/connection/test_app.h"
#include "game/rules/TableBlocks.h"

namespace {

struct Sent {
    int code;
    Bytes body;
    bool wantReply;
    DWORD timeoutMs;
};

// A scripted answer: a reply (code and body), a time-out or a failed send.
struct Answer {
    // kTimedOut and kNotSent both make the exchange return false; only the timedOut flag tells
    // them apart.
    enum Kind { kReply, kTimedOut, kNotSent } kind = kReply;
    int code = kResultOk;
    Bytes body;
};

// The socket side under the game's connection: records what goes out and answers from a script.
class FakeCore : public CGameConnectionCore {
public:
    bool connected = true;
    std::vector<Sent> sent;
    // Used from the front, one entry per exchange. With an empty script the answer is kResultOk
    // without a body.
    std::deque<Answer> script;
    TestApp* app = nullptr;

    CGameAppServices* GetGameApp() override { return app; }

protected:
    bool IsServerConnected() override { return connected; }
    // Records the request before looking at the answer, so a send scripted to fail still shows up
    // in sent. timedOut is written only on failure, the reply outputs only when a reply was
    // wanted.
    bool ExchangeRequest(int code, const BYTE* body, int length, bool wantReply, DWORD timeoutMs, int& replyCode,
                         BYTE*& replyBody, int& replyLength, bool& timedOut) override {
        sent.push_back({code, Bytes(body, body + length), wantReply, timeoutMs});
        Answer a;
        if (!script.empty()) {
            a = script.front();
            script.pop_front();
        }
        if (a.kind != Answer::kReply) {
            timedOut = a.kind == Answer::kTimedOut;
            return false;
        }
        if (!wantReply) return true;
        replyCode = a.code;
        replyLength = static_cast<int>(a.body.size());
        // The array comes from new[] and is not kept here, so freeing it falls to the calling
        // side. An empty body goes out as null with length 0.
        replyBody = a.body.empty() ? nullptr : new BYTE[a.body.size()];
        if (replyBody) std::memcpy(replyBody, a.body.data(), a.body.size());
        return true;
    }
    void GetMachineId(char* out) override { std::strcpy(out, kMachineId); }
    // The clock stands still, so any time span computed from it is 0.
    DWORD GetTickCount32() override { return 0; }
};

// Replaces the table restore with a note of its flag, so a test can count restores without having
// a table.
class TestGameConnection : public TLongCardConnection<FakeCore> {
public:
    std::vector<int> restores;

protected:
    void RestoreTable(int flag) override { restores.push_back(flag); }
};

class GameConnection : public ::testing::Test {
protected:
    void SetUp() override { conn.app = &app; }
    // Needs at least one recorded request, because a failed EXPECT_EQ does not stop the test and
    // back() is still called. The reference holds until sent is next changed.
    const Sent& Only() {
        EXPECT_EQ(conn.sent.size(), 1u);
        return conn.sent.back();
    }
    TestApp app;  // user 1001, room 12, table 3, chair 1, game 7
    TestGameConnection conn;
};

// The game message head of TestApp's user with the sub-code, strict flag and data length.
Bytes GameHead(int subCode, int strict, int length) {
    // The user, room, table and chair are fixed numbers, so a test that changes them in app cannot
    // compare with this head.
    return Ints({1001, 12, 3, 1, -1, 7, subCode, 0, strict, length});
}

TEST_F(GameConnection, EveryRequestGoesOutByteForByteWithoutAWait) {
    BYTE exchange[kExchangeRecordSize];
    // Byte i is i * 7 cut to 8 bits, so i = 37 gives 259, stored as 3. The pattern repeats only
    // after 256 bytes, so a slightly shifted record cannot match.
    for (std::size_t i = 0; i < sizeof exchange; ++i) exchange[i] = static_cast<BYTE>(i * 7);
    Bytes exchangeInfo = Layout(312, {SEAT, {168, -1, nullptr}, {172, -1, nullptr}, {176, -1, nullptr}, {180, -1, nullptr}});
    const struct {
        const char* name;
        std::function<int(TestGameConnection&)> call;
        int code;
        Bytes body;
    } cases[] = {
        {"look", [](TestGameConnection& c) { return c.AskLookCards(); }, 229550, Layout(32, {SEAT})},
        {"allow", [](TestGameConnection& c) { return c.SetLookPermission(2002, 1); }, 229560,
         Layout(40, {SEAT, {16, 2002, nullptr}, {20, 1, nullptr}})},
        {"forbid", [](TestGameConnection& c) { return c.SetLookPermission(2002, 0); }, 229560,
         Layout(40, {SEAT, {16, 2002, nullptr}, {20, 0, nullptr}})},
        {"quit", [](TestGameConnection& c) { return c.SendQuitRequest("有事先走"); }, 400006,
         Layout(80, {SEAT, {16, 0, "有事先走"}})},
        {"agree", [](TestGameConnection& c) { return c.SendQuitAnswer(3003, 1); }, 400007,
         Layout(40, {SEAT, {16, 3003, nullptr}, {20, 1, nullptr}})},
        {"refuse", [](TestGameConnection& c) { return c.SendQuitAnswer(3003, 0); }, 400007,
         Layout(40, {SEAT, {16, 3003, nullptr}, {20, 0, nullptr}})},
        {"welfare", [](TestGameConnection& c) { return c.QueryWelfareRecord(); }, 400009, Layout(36, {SEAT})},
        {"exchange info", [](TestGameConnection& c) { return c.QueryExchangeInfo(); }, 401003, exchangeInfo},
        {"tickets", [](TestGameConnection& c) { return c.QueryExchangeTickets(); }, 400012, Layout(20, {SEAT})},
        {"submit", [&exchange](TestGameConnection& c) { return c.SubmitExchange(exchange); }, 401002,
         Bytes(exchange, exchange + sizeof exchange)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        conn.sent.clear();
        EXPECT_EQ(c.call(conn), 1);
        const Sent& s = Only();
        EXPECT_EQ(s.code, c.code);
        EXPECT_EQ(s.body, c.body);
        EXPECT_FALSE(s.wantReply);
        EXPECT_EQ(s.timeoutMs, 5000u);
    }
    // restores is not cleared between the cases, so a restore by any of them shows up here.
    EXPECT_TRUE(conn.restores.empty());
}

// Changes the user and chair after the connection has its application. A head cached earlier would
// still carry 1001 and chair 1, while room 12 and table 3 stay as they were.
TEST_F(GameConnection, TheHeadComesFromTheApplicationAtTheCall) {
    app.chair = 2;
    app.userId = 4004;
    conn.AskLookCards();
    EXPECT_EQ(Only().body, Layout(32, {{0, 4004, nullptr}, {4, 12, nullptr}, {8, 3, nullptr}, {12, 2, nullptr}}));
}

// The reason fills a 64-byte field from offset 16 of the body. A reason of exactly 64 bytes is
// kept whole, which leaves no room for a terminating zero.
TEST_F(GameConnection, AQuitReasonIsCutToSixtyFourBytesOnACharacterBoundary) {
    const std::string ascii(70, 'a');
    // 31 two-byte characters and an 'x' fill 63 bytes; the next character does not fit.
    std::string chinese = "x";
    // 1 + 32 * 2 = 65 bytes, one more than the field, so the last character straddles the limit
    // and must go as a whole.
    for (int i = 0; i < 32; ++i) chinese += "退";
    const struct {
        std::string reason;
        std::size_t kept;
    } cases[] = {{ascii, 64}, {std::string(64, 'b'), 64}, {chinese, 63}, {"", 0}};
    for (const auto& c : cases) {
        conn.sent.clear();
        conn.SendQuitRequest(c.reason.c_str());
        const Bytes& body = Only().body;
        ASSERT_EQ(body.size(), 80u);
        EXPECT_EQ(std::string(body.begin() + 16, body.begin() + 16 + static_cast<long>(c.kept)), c.reason.substr(0, c.kept));
        // The unused part of the field must be zero: 1 byte after the 63 kept ones, all 64 for an
        // empty reason.
        EXPECT_EQ(Bytes(body.begin() + 16 + static_cast<long>(c.kept), body.end()), Bytes(64 - c.kept, 0));
    }
}

// The cases sit around the limit: 1400 goes whole, 1401 loses one byte and 5000 loses 3600. The
// head must give the length after the cut, so the receiver is told 1400 for the last two.
TEST_F(GameConnection, GameMessagesCarryTheHeadAndAtMostFourteenHundredBytes) {
    const struct {
        std::size_t length;
        std::size_t sent;
    } cases[] = {{0, 0}, {12, 12}, {1400, 1400}, {1401, 1400}, {5000, 1400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        Bytes data(c.length);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i);
        conn.sent.clear();
        conn.SendGameMessage(19840328, static_cast<int>(data.size()), data.data(), 0);
        Bytes expected = GameHead(19840328, 0, static_cast<int>(c.sent));
        expected.insert(expected.end(), data.begin(), data.begin() + static_cast<long>(c.sent));
        EXPECT_EQ(Only().body, expected);
        EXPECT_FALSE(Only().wantReply);
    }
}

// The result alone does not tell whether the table was restored: a send that fails gives
// kResultRestore with and without the strict flag, but only the strict one restores.
TEST_F(GameConnection, StrictFailuresRestoreTheTableAndNonStrictOnesDoNot) {
    const struct {
        const char* name;
        Answer answer;
        bool connected;
        int strict;
        int result;
        bool restored;
    } cases[] = {
        {"strict answered 10", {Answer::kReply, kResultOk, {}}, true, 1, kResultOk, false},
        {"strict answered 10100", {Answer::kReply, kResultRestore, {}}, true, 1, kResultRestore, true},
        {"strict timed out", {Answer::kTimedOut, 0, {}}, true, 1, kResultRestore, true},
        {"strict not sent", {Answer::kNotSent, 0, {}}, true, 1, kResultRestore, true},
        {"strict disconnected", {}, false, 1, kResultRestore, true},
        {"sent", {}, true, 0, 0, false},
        {"not sent", {Answer::kNotSent, 0, {}}, true, 0, kResultRestore, false},
        {"disconnected", {}, false, 0, kResultNotConnected, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        conn.sent.clear();
        conn.restores.clear();
        conn.connected = c.connected;
        // Replaces the whole script, so an answer the case before left unused cannot reach this
        // one.
        conn.script = {c.answer};
        EXPECT_EQ(conn.SendGameMessage(19840343, 0, nullptr, c.strict), c.result);
        EXPECT_EQ(conn.restores, c.restored ? std::vector<int>{0} : std::vector<int>{});
        // Without a connection sent may be empty, and Only() needs an entry.
        if (c.connected) {
            EXPECT_EQ(Only().body, GameHead(19840343, c.strict, 0));
            EXPECT_EQ(Only().wantReply, c.strict == 1);
        }
    }
}

TEST_F(GameConnection, TheReplyFormHandsBackTheBodyOrNothing) {
    const Bytes reply = GameHead(19840353, 1, 4);
    conn.script = {{Answer::kReply, kResultOk, reply}};
    int code = 0, length = 0;
    const std::int32_t tile = 42;
    BYTE* body = conn.SendGameMessageForReply(19840353, code, 4, &tile, &length);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(code, kResultOk);
    EXPECT_EQ(Bytes(body, body + length), reply);
    // The returned body belongs to the caller, who frees it with delete[].
    delete[] body;
    Bytes expected = GameHead(19840353, 1, 4);
    const Bytes tileBytes = Ints({42});
    expected.insert(expected.end(), tileBytes.begin(), tileBytes.end());
    // Checked before the second call, since Only() expects a single recorded request.
    EXPECT_EQ(Only().body, expected);

    // The same body under kResultRestore must not come back: the result is null, length drops from
    // its earlier value to 0, and the table is restored once.
    conn.script = {{Answer::kReply, kResultRestore, reply}};
    EXPECT_EQ(conn.SendGameMessageForReply(19840353, code, 4, &tile, &length), nullptr);
    EXPECT_EQ(code, kResultRestore);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(conn.restores, std::vector<int>{0});
}

TEST_F(GameConnection, FrameworkCodesKeepTheirTimeOutsAndTheActivityConfigIsNeverAsked) {
    EXPECT_EQ(conn.GetRequestTimeout(229510), 5);
    EXPECT_EQ(conn.GetRequestTimeout(220001), 5);
    EXPECT_EQ(conn.GetRequestTimeout(220000), 10);
    EXPECT_EQ(conn.GetRequestTimeout(200110), 30);
    EXPECT_EQ(conn.GetActivityConfig(), 1);
    EXPECT_TRUE(conn.sent.empty());
    // A framework request that fails restores nothing.
    conn.connected = false;
    EXPECT_EQ(conn.RefreshTableData(), 0);
    EXPECT_TRUE(conn.restores.empty());
}

TEST_F(GameConnection, ATableAnswerIsStoredOnlyWholeAndInRange) {
    lc::TableBlock block = {};
    block.dealNumber = 4;
    block.dealer = 2;
    Bytes good(lc::TableBlock::kWireSize);
    ASSERT_TRUE(lc::WriteRecord(block, good.data(), good.size()));
    Bytes badChair = good;
    // Only the 32-bit value at offset 52 changes, to 7. The size stays right, so the refusal can
    // come only from the check of the content.
    StoreLe32(&badChair[52], 7);
    Bytes longer = good;
    longer.resize(good.size() + 10, 0xAB);
    const struct {
        const char* name;
        Bytes reply;
        int stored;
    } cases[] = {
        {"whole", good, 1},
        {"longer", longer, 1},
        {"short", Bytes(good.begin(), good.end() - 1), 0},
        {"bad dealer", badChair, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 0xEE fill stands for the old table data. A refused answer must leave all of it, so
        // even a partial copy would show, and the longer answer must be stored without its ten
        // extra bytes.
        app.tableData.assign(lc::TableBlock::kWireSize, 0xEE);
        conn.script = {{Answer::kReply, kResultOk, c.reply}};
        EXPECT_EQ(conn.RefreshTableData(), c.stored);
        EXPECT_EQ(app.tableData, c.stored ? good : Bytes(lc::TableBlock::kWireSize, 0xEE));
    }
}

}  // namespace
