/*
 * Feeds notification bodies to CLongCardNotifyHandler and compares what it does with an expected,
 * ordered list of calls. The fake scene, panes, panels and host append one text line per recorded
 * call to a log shared through g_calls, which the GameNotify fixture points at its own vector.
 * Dispatch sends a code with its body, and Take hands back the log and empties it, so a test must
 * take the lines of one step before it checks the next. Results that are not calls, such as stored
 * blocks, the advert address and the countdown boxes, are read from the fields of Host and its
 * records.
 */
#include "game/app/LongCardNotifyHandler.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "framework/hall/test_records.h"

namespace {

// Set by SetUp and cleared by TearDown. Call writes through it without a check, so a fake may run
// only while a fixture is set up.
std::vector<std::string>* g_calls = nullptr;
void Call(const std::string& line) { g_calls->push_back(line); }
std::string Num(long long v) { return std::to_string(v); }

class Chat : public IChatPaneNotices {};

class Panel : public IExchangePanel {
public:
    // The ticket cases rely on this start: a grant of 3 is accepted only with a new total of 8.
    int count = 5;
    int GetTicketCount() override { return count; }
    void SetTicketCount(int n) override {
        count = n;
        Call("panel count " + Num(n));
    }
    // Only the length is recorded here, as in the other calls that take a raw body, so a test
    // proves how much of the body was handed on but not its bytes.
    void TakeExchangeInfo(const BYTE*, std::size_t length) override { Call("panel info " + Num(static_cast<long long>(length))); }
};

class ResultPanel : public IExchangeResultPanel {
public:
    void ShowResult(int result) override { Call("result " + Num(result)); }
};

class Scene : public ITableSceneNotices {
public:
    Panel panel;
    ResultPanel resultPanel;
    bool panels = true;
    void RouteGameMessage(const BYTE*, std::size_t length) override { Call("route " + Num(static_cast<long long>(length))); }
    void ApplyTableData() override { Call("apply table"); }
    void EndRound(const lc::RoundResultBlock& r) override { Call("end round " + Num(r.winner)); }
    void MarkReady(int chair) override { Call("ready " + Num(chair)); }
    void RevealHand(const BYTE*, std::size_t length) override { Call("reveal " + Num(static_cast<long long>(length))); }
    void ShowWaitingAnimation() override { Call("waiting"); }
    void SetWelfareRecord(const BYTE*, std::size_t length) override { Call("welfare " + Num(static_cast<long long>(length))); }
    void OnTicketQueryAnswered(bool show) override { Call(show ? "ticket query shown" : "ticket query"); }
    void ReloadAvatarAndVoice(const BYTE*, std::size_t) override { Call("reload avatars"); }
    void HideStartButton() override { Call("hide start"); }
    void PlayTicketAnimation(int n) override { Call("ticket animation " + Num(n)); }
    void OnOwnSilverChanged(const BYTE*, std::size_t) override { Call("grant panel"); }
    void StopTurnClock() override { Call("stop clock"); }
    void OnPlayerChanged(int chair) override { Call("player " + Num(chair)); }
    void OnPlayerLeft(int chair) override { Call("left " + Num(chair)); }
    void ReloadSeats() override { Call("seats"); }
    int RebuildFromTable(int flag) override {
        Call("rebuild " + Num(flag));
        return 1;
    }
    // The panels are members of the scene, so the pointers stay good as long as the host does.
    IExchangePanel* GetExchangePanel() override { return panels ? &panel : nullptr; }
    IExchangeResultPanel* GetExchangeResultPanel() override { return panels ? &resultPanel : nullptr; }
};

class GameChat : public IGameChatNotices {
public:
    void AppendStartedLine(const NotifyBody& body) override { Call("started line " + Num(static_cast<long long>(body.length))); }
    void AppendLookLine(const BYTE*, std::size_t length) override { Call("look line " + Num(static_cast<long long>(length))); }
};

class List : public IGamePlayerListNotices {
public:
    void ShowLookRequest(std::int32_t id) override { Call("look ask " + Num(id)); }
    void ShowQuitVote(std::int32_t id, const std::string& reason) override { Call("quit vote " + Num(id) + " " + reason); }
    void ShowSilver(std::int32_t id, std::int32_t silver) override { Call("silver " + Num(id) + " " + Num(silver)); }
};

class Score : public IScorePaneNotices {
public:
    void ClickBannerLink(const std::string& text) override { Call("click " + text); }
    void ShowBannerAddress(const std::string& address) override { Call("banner " + address); }
    void SetScoreRows(const PlayerRecord& r) override { Call("score row " + Num(r.userId)); }
    void RemoveScoreRow(const PlayerRecord& r) override { Call("score remove " + Num(r.userId)); }
    void FillScoreRows() override { Call("score fill"); }
    void AddRoundScores(const lc::RoundResultBlock& r) override { Call("score round " + Num(r.winner)); }
    void StartPane(const std::string& address) override { Call("score start " + address); }
};

// The framework's host and the game's, with every pane; a test takes away what it needs gone.
class Host : public INotifyHost, public ILongCardNotifyHost {
public:
    CTableRecords records;
    CLongCardData data;
    Chat chat;
    GameChat gameChat;
    Scene scene;
    List list;
    Score score;
    bool hasScene = true, hasPanes = true, rejecting = false, bit3 = false;
    // User 11 is the one SeatThree puts in chair 0, which makes that chair the own one in the
    // tests.
    int userId = 11, lookerOn = 0, forcedEnd = 0;
    std::string advert;
    lc::GameEndRecord gameEnd{};
    // Boxes are kept whole instead of logged, because the forced quit test compares their fields
    // one by one.
    std::vector<CountdownBox> boxes;

    CTableRecords& Records() override { return records; }
    bool MainWindowExists() override { return true; }
    IChatPaneNotices* GetChatView() override { return hasPanes ? &chat : nullptr; }
    // With no player or table view, the log holds no lines from the framework's own views.
    IPlayerListNotices* GetPlayerView() override { return nullptr; }
    ITableViewNotices* GetTableView() override { return nullptr; }
    bool IsTableTimerRunning() override { return false; }
    int GetUserId() override { return userId; }
    int GetLookerOnFlag() override { return lookerOn; }
    void ClearFrameActive() override { Call("inactive"); }
    // When show is 0 the text is ignored and the line reads "status hidden", whatever the caller
    // passed.
    void ShowStatusText(const char* text, int show) override { Call(std::string("status ") + (show ? text : "hidden")); }
    void CloseConnection() override { Call("close"); }
    void PlaySoundEffect(UINT, UINT) override {}
    void ForwardToHall(std::int32_t) override {}
    void ShowCountdownBoxModeless(const CountdownBox& box) override { boxes.push_back(box); }
    void LoadPortrait(int) override {}
    void LoadChairPortraits() override {}
    void OnPlayerAmountSet(const NotifyBody&) override {}
    int DpiScaleY(int v) override { return v; }

    CLongCardData& GameData() override { return data; }
    ITableSceneNotices* GetScene() override { return hasScene ? &scene : nullptr; }
    IGameChatNotices* GetGameChat() override { return hasPanes ? &gameChat : nullptr; }
    IGamePlayerListNotices* GetGamePlayerList() override { return hasPanes ? &list : nullptr; }
    IScorePaneNotices* GetScorePane() override { return hasPanes ? &score : nullptr; }
    bool IsRejectingLookRequests() override { return rejecting; }
    void SetGameEndRecord(const lc::GameEndRecord& r) override { gameEnd = r; }
    void SetForcedEnd(int flag) override { forcedEnd = flag; }
    std::string& AdvertAddress() override { return advert; }
    void AppendChat(const std::string& markup) override { Call("chat " + markup); }
    void BringMainWindowToFront() override { Call("front"); }
    void QueryExchangeInfo() override { Call("query exchange"); }
    bool IsRoomTypeBit3() override { return bit3; }
};

// Seats 11 (chair 0, "甲", 1000 silver), 22 (chair 1, "乙") and 33 (chair 2, "丙", second name "小丙").
void SeatThree(CTableRecords& records) {
    Bytes seats(68);
    seats.Int(8, 4).Int(12, 0).Int(16, 3);
    const char* names[] = {"甲", "乙", "丙"};
    for (int chair = 0; chair < 3; ++chair) {
        // The ids come out as 11, 22 and 33 for chairs 0, 1 and 2, so no id equals a chair number
        // and a handler that mixes up the two cannot pass by chance.
        Bytes info = UserInfoBytes(11 * (chair + 1), chair, names[chair]);
        // Only chair 2 gets a second name, which lets the forced quit test see both forms: "丙[小丙]"
        // with one and "乙" without.
        if (chair == 2) info.Text(68, "小丙");
        seats.Append(info);
    }
    // A failed ASSERT returns from this function only. SetUp and the test body would still run,
    // but without the own chair set below.
    ASSERT_EQ(records.SetChairsFromSeatList(seats.data(), seats.size()), 1);
    records.Seat().chair = 0;
}

// Everything but the two arguments is zero. The bytes come from WriteRecord, so the tests depend
// on the wire layout only where they overwrite a field by offset.
Bytes TableBytes(std::int32_t status, std::int32_t dealNumber) {
    lc::TableBlock block = {};
    block.status = status;
    block.dealNumber = dealNumber;
    Bytes out(lc::TableBlock::kWireSize);
    // EXPECT is used because the ASSERT macros need a function that returns void.
    EXPECT_TRUE(lc::WriteRecord(block, out.data(), out.size()));
    return out;
}

Bytes ResultBytes(std::int32_t winner) {
    lc::RoundResultBlock result = {};
    result.winner = winner;
    // A value other than zero, so the round result test can tell that the end record inside the
    // result really reached SetGameEndRecord.
    result.end.gameCounter = 9;
    Bytes out(lc::RoundResultBlock::kWireSize);
    EXPECT_TRUE(lc::WriteRecord(result, out.data(), out.size()));
    return out;
}

class GameNotify : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls = &calls;
        SeatThree(host.records);
    }
    void TearDown() override { g_calls = nullptr; }
    int Dispatch(DWORD code, const Bytes& body) { return handler.DispatchNotification(code, body.data(), body.size()); }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        // The swap leaves the log empty, so the next Take returns only what was called since this
        // one.
        out.swap(calls);
        return out;
    }
    using Lines = std::vector<std::string>;
    std::vector<std::string> calls;
    // Declared before the handler, which keeps references to it: members are built in this order
    // and destroyed in reverse. The host is passed twice because it implements both the
    // framework's interface and the game's.
    Host host;
    CLongCardNotifyHandler handler{host, host};
};

// Every row expects the result 1, also when the body is dropped: the result says that the code was
// handled, not that the body was good. An empty list of calls is what marks a refused body. The
// rows with chair 3 and chair -1 pin both ends of the valid range 0 to 2.
TEST_F(GameNotify, GoodShortAndHostileBodiesOfEveryHandler) {
    const Bytes none;
    // Tickets are granted only if the old count plus the grant equals the new total: 5 + 3 = 8
    // passes and 9 does not. In the overflow row 5 + INT_MAX would wrap to INT_MIN + 4 in 32 bits,
    // exactly the total sent, so the sum must not be taken in a wrapping int. The unterminated
    // quit reason carries 100 characters without an end, of which 64 may be read.
    const struct {
        const char* name;
        DWORD code;
        Bytes body;
        Lines calls;
    } cases[] = {
        {"started", 201160, Bytes(16).Int(0, 22).Int(12, 1), {"started line 16", "ready 1"}},
        {"started short", 201160, Bytes(12).Int(0, 22), {}},
        {"started chair 3", 201160, Bytes(16).Int(0, 22).Int(12, 3), {}},
        {"started chair -1", 201160, Bytes(16).Int(0, 22).Int(12, -1), {}},
        {"game message", 229500, Bytes(44), {"route 44"}},
        {"waiting", 211300, none, {"waiting"}},
        {"hand order", 229580, Bytes(12), {"reveal 12"}},
        {"look permission", 229570, Bytes(24).Int(0, 22).Int(16, 33).Int(20, 1), {"look line 24"}},
        {"look permission short", 229570, Bytes(20).Int(0, 22), {}},
        {"look request", 229550, Bytes(4).Int(0, 22), {"look ask 22"}},
        {"look request short", 229550, Bytes(3), {}},
        {"quit request", 400006, Bytes(80).Int(0, 33).Text(16, "有事"), {"quit vote 33 有事", "chat  <c=2906200>丙请求退出 \r\n"}},
        {"quit request unterminated", 400006, Bytes(16).Int(0, 33).Text(16, std::string(100, 'r')),
         {"quit vote 33 " + std::string(64, 'r'), "chat  <c=2906200>丙请求退出 \r\n"}},
        {"quit request short", 400006, Bytes(2), {}},
        {"quit answer", 400007, Bytes(24).Int(0, 22).Int(16, 33).Int(20, 1), {"chat  <c=2906200>乙答应丙的退出请求 \r\n"}},
        {"quit refused", 400007, Bytes(24).Int(0, 22).Int(16, 33), {"chat  <c=2906200>乙拒绝丙的退出请求 \r\n"}},
        {"quit answer short", 400007, Bytes(23), {}},
        {"welfare", 400009, Bytes(36), {"welfare 36"}},
        {"welfare empty", 400009, none, {}},
        {"ticket query", 400012, Bytes(20).Int(16, 1), {"ticket query shown"}},
        {"ticket query hidden", 400012, Bytes(20), {"ticket query"}},
        {"ticket query short", 400012, Bytes(16), {}},
        {"ticket count", 401000, Bytes(8).Int(0, 11).Int(4, 9), {"panel count 9"}},
        {"ticket count of another", 401000, Bytes(8).Int(0, 22).Int(4, 9), {}},
        {"tickets granted", 401001, Bytes(20).Int(8, 11).Int(12, 3).Int(16, 8),
         {"panel count 8", "ticket animation 3", "chat  <c=255>恭喜您获得 3 张兑换券\r\n"}},
        {"tickets not adding up", 401001, Bytes(20).Int(8, 11).Int(12, 3).Int(16, 9), {}},
        {"tickets overflowing", 401001, Bytes(20).Int(8, 11).Int(12, INT_MAX).Int(16, INT_MIN + 4), {}},
        {"tickets of another", 401001, Bytes(20).Int(8, 22).Int(12, 3).Int(16, 8), {}},
        {"exchange info", 401003, Bytes(300).Int(0, 11), {"panel info 300"}},
        {"exchange info of another", 401003, Bytes(300).Int(0, 22), {}},
        {"exchanged", 401002, Bytes(16).Int(12, 2), {"panel count 2", "query exchange", "result 0", "status hidden"}},
        {"exchange failed", 401002, Bytes(16).Int(8, 60017).Int(12, 2), {"result 60017", "status hidden"}},
        {"exchange result short", 401002, Bytes(15), {}},
        {"silver", 401004, Bytes(28).Int(4, 22).Int(16, 1).Int(24, 250), {"silver 22 250"}},
        {"own silver", 401004, Bytes(28).Int(4, 11).Int(16, 0).Int(24, -40), {"grant panel", "silver 11 -40"}},
        {"silver chair 3", 401004, Bytes(28).Int(4, 22).Int(16, 3).Int(24, 250), {}},
        {"silver chair -1", 401004, Bytes(28).Int(4, 22).Int(16, -1).Int(24, 250), {}},
        {"silver short", 401004, Bytes(24).Int(4, 22), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier rows change the count, for example to 9 and 8, and the sums of the grant rows
        // hold only from 5.
        host.scene.panel.count = 5;
        EXPECT_EQ(Dispatch(c.code, c.body), 1);
        // Taking the log here also keeps the lines of a failed row out of the next one.
        EXPECT_EQ(Take(), c.calls);
    }
}

// Panes and scene may be missing when a notification arrives, so each lookup has to be checked for
// null before use.
TEST_F(GameNotify, WithoutSceneOrPanesNothingIsCalledOnThem) {
    host.hasScene = false;
    host.hasPanes = false;
    for (DWORD code : {201160u, 229500u, 211300u, 229580u, 229550u, 400006u, 400009u, 400012u, 401000u, 401001u,
                       401002u, 401003u, 401004u}) {
        // The own id 11 stands at offsets 0, 4 and 8, the places where the different bodies carry
        // their user, and 400 bytes are enough for each of them. The handlers therefore get past
        // their length and user checks and reach the missing scene or panes.
        EXPECT_EQ(Dispatch(code, Bytes(400).Int(0, 11).Int(8, 11).Int(4, 11)), 1) << code;
    }
    // Only the chat lines (which the application drops without a chat pane) and the status text.
    for (const std::string& line : Take()) {
        // This is a list of what is allowed, not of what must come: rfind with position 0 tests
        // for the prefix "chat ", and a line from a scene or pane fails.
        EXPECT_TRUE(line.rfind("chat ", 0) == 0 || line == "status hidden" || line == "query exchange") << line;
    }
}

// The same body is sent with the flag on and then off. The second one gets through, so a refusal
// leaves nothing behind that blocks a later request from that user.
TEST_F(GameNotify, LookRequestsAreRefusedSilentlyWhenSetOrAlreadyAllowed) {
    host.rejecting = true;
    Dispatch(229550, Bytes(4).Int(0, 22));
    EXPECT_TRUE(Take().empty());
    host.rejecting = false;
    Dispatch(229550, Bytes(4).Int(0, 22));
    EXPECT_EQ(Take(), Lines{"look ask 22"});
}

TEST_F(GameNotify, TableBlocksAreStoredWholeAndReachTheScene) {
    // Status 0x3 is what IsDealRunning reports as a running deal below. No advert address is set
    // yet, so the scene call comes alone, without a click on the banner link.
    EXPECT_EQ(Dispatch(211040, TableBytes(0x3, 4)), 1);
    EXPECT_EQ(Take(), Lines{"apply table"});
    EXPECT_EQ(host.data.GetDealNumber(), 4);
    EXPECT_EQ(host.data.IsDealRunning(), 1);

    Bytes shortBlock = TableBytes(0x1, 5);
    // One byte less than a whole block is already too short.
    shortBlock.Resize(lc::TableBlock::kWireSize - 1);
    Bytes hostile = TableBytes(0x1, 6);
    hostile.Int(lc::TableBlock::kStateOffset + 1980, 105);  // offered tile past the last id
    for (const Bytes& bad : {shortBlock, hostile, Bytes()}) {
        EXPECT_EQ(Dispatch(211040, bad), 1);
        EXPECT_TRUE(Take().empty());
        // The refused blocks carry deal numbers 5 and 6, so a 4 here shows that no part of them
        // was stored.
        EXPECT_EQ(host.data.GetDealNumber(), 4);
    }

    // A score page refreshes its banner after the table, once an address came.
    EXPECT_EQ(Dispatch(211400, Bytes(40).Text(32, "http://s")), 1);
    // The text begins at offset 32 of the body, and the score pane gets it at once.
    EXPECT_EQ(Take(), Lines{"banner http://s"});
    Dispatch(211040, TableBytes(0x3, 7));
    // The order matters: the scene takes the new table first, then the score pane is told to
    // refresh.
    EXPECT_EQ(Take(), (Lines{"apply table", "click 刷新排名"}));
}

TEST_F(GameNotify, ARoundResultClearsTheStatusWordAndKeepsTheGameEndRecord) {
    Dispatch(211040, TableBytes(0x3, 4));
    // Drops the lines of the table block, which only serves to start a deal.
    Take();
    EXPECT_EQ(Dispatch(211080, ResultBytes(2)), 1);
    EXPECT_EQ(Take(), (Lines{"score round 2", "end round 2"}));
    // The table block above set the status word to 0x3, so the 0 comes from the round result.
    EXPECT_EQ(host.data.IsDealRunning(), 0);
    EXPECT_EQ(host.data.GetRoundResultBlock().winner, 2);
    EXPECT_EQ(host.gameEnd.gameCounter, 9);

    Dispatch(211040, TableBytes(0x3, 4));
    Take();
    Bytes badWinner = ResultBytes(2);
    // Overwrites the winner with chair 3, one past the last chair.
    badWinner.Int(1084, 3);
    for (const Bytes& bad : {badWinner, Bytes(1103)}) {
        // The body before this one has cleared the word. Unless it is set again, the check for 0
        // below would pass without the handler doing anything.
        host.data.SetStatusWord(0x3);
        EXPECT_EQ(Dispatch(211080, bad), 1);
        EXPECT_TRUE(Take().empty());
        EXPECT_EQ(host.data.IsDealRunning(), 0);  // the status word is cleared first
        // The bad bodies hold winner 3 and winner 0, so a 2 proves that the earlier result was
        // kept.
        EXPECT_EQ(host.data.GetRoundResultBlock().winner, 2);
    }
}

TEST_F(GameNotify, TheScorePageAddressIsCutAndNeedsABody) {
    Dispatch(211400, Bytes(32 + 400).Text(32, std::string(400, 'a')));
    // Of 400 characters the first 255 are kept, the value of kAdvertAddressLimit. A long address
    // is shortened, not refused.
    EXPECT_EQ(host.advert, std::string(255, 'a'));
    // 254 bytes and a two-byte character that would end past the 255th byte.
    Dispatch(211400, Bytes(32 + 300).Text(32, std::string(254, 'b') + "刷"));
    EXPECT_EQ(host.advert, std::string(254, 'b'));
    // Drops the banner lines of the two accepted addresses, so that the next check sees the third
    // body alone.
    Take();
    // A body that ends at offset 32 has no address in it. It must neither clear the stored one nor
    // touch the banner.
    Dispatch(211400, Bytes(32));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(host.advert, std::string(254, 'b'));
}

// The body holds the chair at offset 4, the forced flag at 8, the score at 20 and the silver at
// 24. Deductions arrive negative and are shown positive: -300 and -12 become 300两 and 12分. For
// INT_MIN the text must read 2147483648, which does not fit in a 32-bit int, so the sign has to be
// turned in a wider type. A plain leave shows no amounts.
TEST_F(GameNotify, AForcedQuitEndsTheGameInACountdownBox) {
    const struct {
        const char* name;
        Bytes body;
        std::string text;
    } cases[] = {
        {"forced", Bytes(28).Int(4, 2).Int(8, 1).Int(20, -12).Int(24, -300), "丙[小丙] 已经强行退出，游戏结束。(扣除300两,12分)"},
        {"left", Bytes(28).Int(4, 1), "乙 已经离开，游戏结束。"},
        {"lowest ints", Bytes(28).Int(4, 1).Int(8, 1).Int(20, INT_MIN).Int(24, INT_MIN),
         "乙 已经强行退出，游戏结束。(扣除2147483648两,2147483648分)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The host lives through all rows, so the box and the flag of the previous row must go
        // before this one is judged.
        host.boxes.clear();
        host.forcedEnd = 0;
        EXPECT_EQ(Dispatch(211000, c.body), 1);
        // The session is ended first; the window comes to the front and the start button goes only
        // afterwards. The bad bodies further down produce just the first three lines, so these
        // must not depend on the body being readable.
        EXPECT_EQ(Take(), (Lines{"inactive", "status hidden", "close", "front", "hide start"}));
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, c.text);
        EXPECT_EQ(host.boxes[0].seconds, 10);
        EXPECT_EQ(host.boxes[0].style, 0x41u);
        EXPECT_EQ(host.boxes[0].button1, "确定");
        EXPECT_EQ(host.forcedEnd, 1);
    }
    // A short body or a chair out of range still ends the session, but shows no box.
    for (const Bytes& bad : {Bytes(20), Bytes(28).Int(4, 3)}) {
        host.boxes.clear();
        Dispatch(211000, bad);
        // Without a valid chair there is no name to show, and the two game steps, front and hide
        // start, are left out along with the box.
        EXPECT_EQ(Take(), (Lines{"inactive", "status hidden", "close"}));
        EXPECT_TRUE(host.boxes.empty());
    }
}

// With the room bit set, a seated player's handler goes by the chair in the body. Chair 1 is
// ignored although user 22 really sits there.
TEST_F(GameNotify, ASeatedPlayerInARoomWithBit3FollowsOnlyTheOwnChair) {
    host.bit3 = true;
    Dispatch(401004, Bytes(28).Int(4, 22).Int(16, 1).Int(24, 250));
    EXPECT_TRUE(Take().empty());
    // User 99 sits nowhere, yet the silver goes to user 11, who holds chair 0: the chair decides,
    // not the id. The grant panel stays silent because 99 is not the own user.
    Dispatch(401004, Bytes(28).Int(4, 99).Int(16, 0).Int(24, 70));
    EXPECT_EQ(Take(), Lines{"silver 11 70"});
    EXPECT_EQ(host.records.ChairRecord(0).silver, 70);
    // A looker-on is not bound to the own chair, so the body ignored at the start of this test now
    // counts.
    host.lookerOn = 1;
    Dispatch(401004, Bytes(28).Int(4, 22).Int(16, 1).Int(24, 250));
    EXPECT_EQ(Take(), Lines{"silver 22 250"});
}

TEST_F(GameNotify, OtherCodesReachTheFrameworkAndItsTableBlockHookReachesTheData) {
    // The 0 is the framework's own result passed back, unlike the 1 of the codes the game handles.
    EXPECT_EQ(Dispatch(211001, Bytes(8)), 0);
    EXPECT_TRUE(Take().empty());
    // 211700 without a body does nothing, with one the avatars are reloaded after the framework.
    EXPECT_EQ(Dispatch(211700, Bytes()), 1);
    EXPECT_TRUE(Take().empty());
    // The hook is called directly, without a notification around it. The temporary bytes live
    // until the end of this statement, so the pointer is good during the call but not after it.
    handler.OnPlayerListExtra(NotifyBody{TableBytes(0x1, 8).data(), lc::TableBlock::kWireSize});
    EXPECT_EQ(Take(), Lines{"apply table"});
    EXPECT_EQ(host.data.GetDealNumber(), 8);
}

}  // namespace
