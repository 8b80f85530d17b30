/*
 * Checks how notification bodies built by hand at fixed offsets change the table records and which
 * calls on the panes and the host follow. A recording host hands out three recording panes that
 * write into one shared list, so a test can compare the calls of the host and the panes as a
 * single sequence. The fixture seats two users before each test, then bodies go in through
 * DispatchNotification, whole, cut short or with values out of range. Count-down boxes are
 * collected apart from the calls. Tests with several steps clear the list or the boxes in between,
 * because both only grow.
 */
#include "framework/notify/NotifyHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/hall/test_records.h"

namespace {

// Records every call the handler makes on the panes and the host, one line each.
struct Calls {
    std::vector<std::string> lines;
    void Add(const std::string& line) { lines.push_back(line); }
    bool Has(const std::string& line) const {
        // Whole lines are compared, not parts of them, and neither order nor number of occurrences
        // matters. Tests that depend on the order, or on nothing else being called, compare lines
        // itself.
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
};

// A line names a player by id alone, so a test can expect "list add 33" without depending on the
// other fields of the record.
std::string UserOf(const PlayerRecord& r) { return std::to_string(r.userId); }

// Each pane starts its lines with its own word ("chat", "list", "table"), because one notification
// can reach all three and the lines land in the same list.
class ChatPane : public IChatPaneNotices {
public:
    explicit ChatPane(Calls& calls) : m_calls(calls) {}
    void ShowChatLine(const NotifyBody&) override { m_calls.Add("chat line"); }
    void ShowWhisper(const NotifyBody&) override { m_calls.Add("chat whisper"); }
    void ShowCallNotice(const NotifyBody&) override { m_calls.Add("chat call"); }
    void ShowLookerOnLeft(const NotifyBody&) override { m_calls.Add("chat looker-on left"); }
    void ShowSilverNotice(const NotifyBody&) override { m_calls.Add("chat silver"); }
    void ShowMovedToTable(const NotifyBody&) override { m_calls.Add("chat moved"); }
    void ShowRechargeNotice(const NotifyBody&) override { m_calls.Add("chat recharge"); }
    void ShowClothingChanged(const NotifyBody&) override { m_calls.Add("chat clothing"); }
    void AppendSystemLine(const NotifyBody&) override { m_calls.Add("chat system"); }
    void ShowPlayerSeated(const PlayerRecord& r) override { m_calls.Add("chat seated " + UserOf(r)); }
    void ShowPlayerLeftTable(const PlayerRecord& r) override { m_calls.Add("chat left " + UserOf(r)); }
    void ShowRandomTableAssigned() override { m_calls.Add("chat random"); }

private:
    Calls& m_calls;
};

class PlayerList : public IPlayerListNotices {
public:
    explicit PlayerList(Calls& calls) : m_calls(calls) {}
    void UpdateScoreRows(const NotifyBody&) override { m_calls.Add("list scores"); }
    void RemovePlayer(const PlayerRecord& r) override { m_calls.Add("list remove " + UserOf(r)); }
    void UpdateSilverCell(const NotifyBody&) override { m_calls.Add("list silver"); }
    void ReloadChairRowsFor(const NotifyBody&) override { m_calls.Add("list reload for"); }
    void OnSystemText(const NotifyBody&) override { m_calls.Add("list system"); }
    void AddPlayerRecord(const PlayerRecord& r) override { m_calls.Add("list add " + UserOf(r)); }
    void DeletePlayerRow(const PlayerRecord& r) override { m_calls.Add("list delete " + UserOf(r)); }
    void ReloadChairRows() override { m_calls.Add("list reload"); }

private:
    Calls& m_calls;
};

class TableView : public ITableViewNotices {
public:
    explicit TableView(Calls& calls) : m_calls(calls) {}
    void OnSessionEnd() override { m_calls.Add("table session end"); }
    void OnSilverNotice(const NotifyBody&) override { m_calls.Add("table silver"); }
    void OnSystemText(const NotifyBody&) override { m_calls.Add("table system"); }
    void OnPlayerSeated(const PlayerRecord& r) override { m_calls.Add("table seated " + UserOf(r)); }
    void OnPlayerLeftTable(const PlayerRecord& r) override { m_calls.Add("table left " + UserOf(r)); }
    void OnRandomTableAssigned() override { m_calls.Add("table random"); }

private:
    Calls& m_calls;
};

// The application as the handler sees it. The public fields are the switches: a test sets them
// before dispatching, and the getters read them anew at each call, so a change takes effect at
// once.
class Host : public INotifyHost {
public:
    Calls calls;
    CTableRecords records;
    // With panes false all three pane getters return null, as the interface allows; the pane
    // objects stay alive and simply receive nothing.
    bool mainWindow = true, timerRunning = false, panes = true;
    // 11 is also the id of the player seated on chair 0 by SeatTwo, so the user has a record of
    // its own in every test of the fixture.
    int userId = 11, lookerOn = 0;
    std::vector<CountdownBox> boxes;
    // The panes hold a reference to the calls member above, which is what puts their lines and
    // those of the host into one sequence.
    ChatPane chat{calls};
    PlayerList list{calls};
    TableView table{calls};

    CTableRecords& Records() override { return records; }
    bool MainWindowExists() override { return mainWindow; }
    IChatPaneNotices* GetChatView() override { return panes ? &chat : nullptr; }
    IPlayerListNotices* GetPlayerView() override { return panes ? &list : nullptr; }
    ITableViewNotices* GetTableView() override { return panes ? &table : nullptr; }
    bool IsTableTimerRunning() override { return timerRunning; }
    int GetUserId() override { return userId; }
    int GetLookerOnFlag() override { return lookerOn; }
    void ClearFrameActive() override { calls.Add("frame inactive"); }
    void ShowStatusText(const char* text, int show) override {
        // The text is used only when show is not 0; hiding gives the fixed line "status hidden"
        // whatever text came with it.
        calls.Add(std::string("status ") + (show ? text : "hidden"));
    }
    void CloseConnection() override { calls.Add("close connection"); }
    void PlaySoundEffect(UINT sound, UINT flags) override {
        calls.Add("sound " + std::to_string(sound) + " " + std::to_string(flags));
    }
    void ForwardToHall(std::int32_t value) override { calls.Add("hall " + std::to_string(value)); }
    // Boxes are stored whole, since tests look at text, seconds, buttons and link separately. They
    // add no line to calls, so a full comparison of calls.lines says nothing about a box.
    void ShowCountdownBoxModeless(const CountdownBox& box) override { boxes.push_back(box); }
    void LoadPortrait(int number) override { calls.Add("portrait " + std::to_string(number)); }
    void LoadChairPortraits() override { calls.Add("chair portraits"); }
    void OnPlayerAmountSet(const NotifyBody&) override { calls.Add("amount set"); }
    // A factor other than 1 makes a scaled height differ from an unscaled one: 24 comes out as 48.
    int DpiScaleY(int value) override { return value * 2; }
};

// A user info with a session value (offset 12) and a portrait (24).
Bytes Info(std::int32_t userId, std::int32_t chair, const std::string& name, std::int32_t session = 0) {
    Bytes b = UserInfoBytes(userId, chair, name);
    // The portrait is derived from the id so that a line shows whose portrait was loaded: user 33
    // gives "portrait 133".
    b.Int(12, session).Int(24, 100 + userId);
    return b;
}

// Seats users 11 (chair 0, session 501) and 22 (chair 1, session 502) through a seat list.
void SeatTwo(CTableRecords& records) {
    Bytes seats(68);
    // The infos follow a head of 68 bytes. Offset 12 is the chair of the seat itself, offset 16
    // the number of infos behind the head, which must match the two appended below.
    seats.Int(8, 4).Int(12, 0).Int(16, 2);
    seats.Append(Info(11, 0, "甲", 501)).Append(Info(22, 1, "乙", 502));
    // ASSERT_EQ returns from the function it stands in, so this helper must return void. It is
    // called from SetUp, and gtest skips the test body after a fatal failure there.
    ASSERT_EQ(records.SetChairsFromSeatList(seats.data(), seats.size()), 1);
}

class NotifyHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { SeatTwo(host.records); }
    int Dispatch(DWORD code, const Bytes& body) { return handler.DispatchNotification(code, body.data(), body.size()); }
    // The host must be declared before the handler: the handler keeps a reference to it, and
    // members are built in this order and destroyed in reverse.
    Host host;
    CGameNotifyHandler handler{host};
};

TEST_F(NotifyHandlerTest, UnknownCodesAreIgnored) {
    // 211001 lies just behind the handled 211000, so a dispatch by ranges instead of exact codes
    // would show up here. The 400 bytes rule out a short body as the reason for doing nothing.
    for (DWORD code : {0u, 0xFFFFFFFBu, 211001u, 229500u}) EXPECT_EQ(Dispatch(code, Bytes(400)), 0) << code;
    EXPECT_TRUE(host.calls.lines.empty());
    EXPECT_EQ(handler.DispatchNotification(60031, nullptr, 100), 1);  // no body: the panes get length 0
}

TEST_F(NotifyHandlerTest, ScoresUpdateKnownPlayersAndBoundTheirCount) {
    Bytes body(20);
    // The entries begin at offset 20 and take 52 bytes each, so this body of 124 bytes holds 2. A
    // loop that trusted the 1000 would read far past the end.
    body.Int(0, 1000);  // far more entries than the body holds
    Bytes known(52), unknown(52);
    // The ten characters take 2 bytes each. A limit of 15 bytes falls inside the eighth, so seven
    // characters, 14 bytes, remain.
    known.Int(0, 22).Int(8, 345).Int(12, 6789).Int(16, 3).Text(20, "一二三四五六七八九十");  // 20 bytes of text
    unknown.Int(0, 99).Int(8, 1);
    body.Append(known).Append(unknown);
    EXPECT_EQ(Dispatch(211030, body), 1);
    const PlayerRecord* r = host.records.FindPlayerRecord(22);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->score, 345);
    EXPECT_EQ(r->silver, 6789);
    EXPECT_EQ(r->levelIndex, 3);
    EXPECT_EQ(std::string(r->levelText), "一二三四五六七");  // 15 bytes at most, cut between characters
    // An entry for an unknown id is passed over; it must not create a record.
    EXPECT_EQ(host.records.FindPlayerRecord(99), nullptr);
    EXPECT_TRUE(host.calls.Has("list scores"));
}

TEST_F(NotifyHandlerTest, PlayerSeatedOnlyWhileNoGameRunsAndOnlyOnAChair) {
    EXPECT_EQ(Dispatch(211011, Info(33, 2, "丙", 503)), 1);
    // The portrait is loaded before any pane hears of the player, then chat, list and table follow
    // in that order. The comparison is exact, so a changed order fails.
    EXPECT_EQ(host.calls.lines, (std::vector<std::string>{"portrait 133", "chat seated 33", "list add 33", "table seated 33"}));
    EXPECT_EQ(host.records.GetPlayerChair(33), 2);

    host.calls.lines.clear();
    Dispatch(211011, Info(44, 9, "丁"));  // no such chair
    Dispatch(211011, Info(44, -1, "丁"));
    Bytes shortInfo = Info(44, 3, "丁");
    // A user info is 136 bytes long; with 100 the id and chair are still readable, but the info as
    // a whole is not.
    shortInfo.Resize(100);
    Dispatch(211011, shortInfo);
    // This last info is valid, with chair 3 free, so the running timer alone must keep the player
    // out.
    host.timerRunning = true;
    Dispatch(211011, Info(44, 3, "丁"));
    EXPECT_TRUE(host.calls.lines.empty());
    EXPECT_EQ(host.records.FindPlayerRecord(44), nullptr);
}

TEST_F(NotifyHandlerTest, PlayerLeftTableNeedsTheRecordsSessionAndChair) {
    // Offset 0 is the user id, 4 the chair and 28 the session. User 22 was seated on chair 1 with
    // session 502, and each of the two wrong bodies differs from that in exactly one value.
    Bytes wrongSession(32), wrongChair(32), good(32);
    wrongSession.Int(0, 22).Int(4, 1).Int(28, 999);
    wrongChair.Int(0, 22).Int(4, 0).Int(28, 502);
    good.Int(0, 22).Int(4, 1).Int(28, 502);
    Dispatch(211010, wrongSession);
    Dispatch(211010, wrongChair);
    Bytes cut = good;
    // 28 bytes end just before the session, so it cannot be compared and the player has to stay.
    cut.Resize(28);
    Dispatch(211010, cut);
    EXPECT_TRUE(host.calls.lines.empty());
    ASSERT_NE(host.records.FindPlayerRecord(22), nullptr);

    Dispatch(211010, good);
    // The lines still carry id 22 although the record is gone afterwards: the panes must be given
    // the player's data before it is lost, by calling them first or by keeping a copy.
    EXPECT_EQ(host.calls.lines, (std::vector<std::string>{"chat left 22", "list delete 22", "table left 22"}));
    EXPECT_EQ(host.records.FindPlayerRecord(22), nullptr);
    EXPECT_TRUE(host.records.ChairRecord(1).IsEmpty());
    // Nobody is looking on here (lookerOn is 0), so a player who leaves does not bring up the box
    // that ends the client.
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(NotifyHandlerTest, LookerOnSeesTheLookedOnPlayerLeave) {
    host.lookerOn = 1;
    Bytes good(32);
    good.Int(0, 11).Int(4, 0).Int(28, 501);  // chair 0 is the seat's chair of the seat list
    Dispatch(211010, good);
    ASSERT_EQ(host.boxes.size(), 1u);
    // The name comes from the record that this same notification removes, so it has to be read
    // before the removal.
    EXPECT_EQ(host.boxes[0].text, "甲 已经离开，旁观结束。");
    EXPECT_EQ(host.boxes[0].seconds, 30);
    EXPECT_EQ(host.boxes[0].style, 0x41u);
}

TEST_F(NotifyHandlerTest, BoxNoticesNameThePlayerAndEndTheClient) {
    // Bodies that name a player have the id at offset 0. The limit printed in the text is at
    // offset 12 for 211134 and at offset 8 for 211136; the text of 211138 starts at offset 8.
    struct Case {
        DWORD code;
        Bytes body;
        std::string text;
        int seconds;
    } cases[] = {
        {211110, Bytes(4).Int(0, 11), "甲的银子不够了，这一桌游戏结束。", 30},
        {211130, Bytes(4).Int(0, 22), "乙的积分不够了，这一桌游戏结束。", 30},
        {211132, Bytes(4).Int(0, 77), "的积分超出限制，这一桌游戏结束。", 30},  // unknown id: empty name
        {211134, Bytes(16).Int(0, 11).Int(12, 40), "甲的总局数超出限制(40局)，这一桌游戏结束。", 30},
        {211136, Bytes(12).Int(8, 12), "这一桌的局数超出限制(12局)，游戏结束。", 30},
        {211138, Bytes(8).Text(8, std::string("再见%s%n") + '\0'), "再见%s%n", 60},  // the text is no format
    };
    for (const Case& c : cases) {
        host.boxes.clear();
        Dispatch(c.code, c.body);
        ASSERT_EQ(host.boxes.size(), 1u) << c.code;
        EXPECT_EQ(host.boxes[0].text, c.text);
        EXPECT_EQ(host.boxes[0].seconds, c.seconds);
        EXPECT_EQ(host.boxes[0].button1, "确定");
        EXPECT_EQ(host.boxes[0].button2, "取消");
        EXPECT_TRUE(host.boxes[0].link.empty());

        host.boxes.clear();
        Bytes cut = c.body;
        // One byte less breaks the last number a handler needs, for example 3 bytes instead of 4
        // for an id. The text of 211138 would survive that, so its body is cut to the 8 bytes in
        // front of the text.
        cut.Resize(c.code == 211138 ? 8 : c.body.size() - 1);
        Dispatch(c.code, cut);
        EXPECT_TRUE(host.boxes.empty()) << c.code;

        host.boxes.clear();
        // The body is whole again, so only the missing main window can suppress the box. The flag
        // is set back below because the next case uses the same host.
        host.mainWindow = false;
        Dispatch(c.code, c.body);
        EXPECT_TRUE(host.boxes.empty()) << c.code;
        host.mainWindow = true;
    }
}

TEST_F(NotifyHandlerTest, OpenHoursListTheRangesInATallerBox) {
    Bytes body(92);
    // Starts and ends are two separate arrays of 8 numbers, from offset 28 and from offset 60.
    // Range 0 is therefore 800 with 1200, and range 1 is 1330 with 2300.
    body.Int(8, 2).Int(28, 800).Int(32, 1330).Int(60, 1200).Int(64, 2300);
    Dispatch(211137, body);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text,
              "已超出限定时间，不能继续游戏。下列时间段开放：\r\n\r\n8点00分 ~ 12点00分\r\n13点30分 ~ 23点00分\r\n");
    EXPECT_EQ(host.boxes[0].option1, 48);  // 2 x 12, scaled (x2 here)
    EXPECT_EQ(host.boxes[0].seconds, 60);

    // A range counts only if its end time fits as well: with 70 bytes the ends at 60 and 64 are
    // whole, the one at 68 is not, so 2 of 8 remain. A count of 9 is held to 8, a negative one
    // gives 0, and 8 bytes do not even reach the count at offset 8.
    struct Case {
        std::int32_t count;
        std::size_t length;
        int ranges;
    } cases[] = {{9, 92, 8}, {-1, 92, 0}, {0, 92, 0}, {8, 70, 2}, {3, 8, 0}};
    for (const Case& c : cases) {
        Bytes b(c.length);
        if (c.length >= 12) b.Int(8, c.count);
        b.Resize(c.length);
        // -1 is no possible result, so an expected 0 proves that the function really wrote to
        // ranges.
        int ranges = -1;
        OpenHoursText(NotifyBody{b.data(), b.size()}, ranges);
        EXPECT_EQ(ranges, c.ranges) << c.count << " " << c.length;
    }
}

TEST_F(NotifyHandlerTest, GameEndWithLinkClosesTheConnectionFirst) {
    Bytes body(32);
    // The '\0' is added by hand because a std::string made from a literal does not count the
    // terminator among its characters, and the body is meant to carry it.
    body.Text(32, std::string("成绩出来了|http://x.y/r?id=1") + '\0');
    Dispatch(211410, body);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.calls.lines, (std::vector<std::string>{"close connection"}));
    EXPECT_EQ(host.boxes[0].text, "成绩出来了");
    EXPECT_EQ(host.boxes[0].link, "http://x.y/r?id=1");
    EXPECT_EQ(host.boxes[0].linkFlag, 1);
    EXPECT_EQ(host.boxes[0].button1, "查看成绩");
    EXPECT_EQ(host.boxes[0].button2, "退出");

    // Only the first bar divides: "a|b|c" keeps its second bar inside the address. A bar at the
    // very start or end leaves the side beyond it empty.
    struct Case {
        const char* text;
        const char* message;
        const char* address;
    } cases[] = {{"no bar", "", "no bar"}, {"a|b|c", "a", "b|c"}, {"|http://x/", "", "http://x/"}, {"m|", "m", ""}};
    for (const Case& c : cases) {
        std::string message, address;
        SplitGameEndLink(c.text, message, address);
        EXPECT_EQ(message, c.message) << c.text;
        EXPECT_EQ(address, c.address) << c.text;
    }
}

TEST_F(NotifyHandlerTest, SilverNoticeNeedsASeatedChairAndTheFlag) {
    struct Case {
        // Chair 5 exists but nobody sits on it, while 8 and -1 lie outside the chairs 0 to 7. The
        // second case has a seated chair and fails on the flag alone.
        std::int32_t chair, flag;
        bool shown;
    } cases[] = {{1, 1, true}, {1, 0, false}, {5, 1, false}, {8, 1, false}, {-1, 1, false}};
    for (const Case& c : cases) {
        host.calls.lines.clear();
        Dispatch(211420, Bytes(12).Int(4, c.chair).Int(8, c.flag));
        // Only the presence of the three lines is checked, not their order. The check below closes
        // the gap for refused notices: not even one pane may have been told.
        EXPECT_EQ(host.calls.Has("list silver") && host.calls.Has("chat silver") && host.calls.Has("table silver"),
                  c.shown) << c.chair;
        if (!c.shown) {
            EXPECT_TRUE(host.calls.lines.empty()) << c.chair;
        }
    }
}

TEST_F(NotifyHandlerTest, CallPlaysTheSoundOnlyForTheUser) {
    // The id at offset 16 is the player being called. The chat shows every complete call, but the
    // sound is played only when that id is the user's own, 11 here.
    Dispatch(201200, Bytes(20).Int(0, 22).Int(16, 11));
    EXPECT_EQ(host.calls.lines, (std::vector<std::string>{"chat call", "sound 29012 1"}));
    host.calls.lines.clear();
    Dispatch(201200, Bytes(20).Int(0, 11).Int(16, 22));
    EXPECT_EQ(host.calls.lines, (std::vector<std::string>{"chat call"}));
    host.calls.lines.clear();
    // 16 bytes end right before the called id, so the notice is dropped entirely, chat line
    // included.
    Dispatch(201200, Bytes(16));
    EXPECT_TRUE(host.calls.lines.empty());
}

TEST_F(NotifyHandlerTest, WithoutPanesOnlyTheRecordsChange) {
    host.panes = false;
    Dispatch(211200, Bytes(64));
    Dispatch(211011, Info(33, 2, "丙"));
    // The portrait is loaded through the host and not through a pane, so it still happens while
    // all three panes are null.
    EXPECT_EQ(host.calls.lines, (std::vector<std::string>{"portrait 133"}));
    EXPECT_EQ(host.records.GetPlayerChair(33), 2);
}

TEST_F(NotifyHandlerTest, ServerEndsTheGameAndTheHallIsTold) {
    Dispatch(211000, Bytes());
    // The frame is marked inactive and the table view ends its session before the connection is
    // closed; closing comes last.
    EXPECT_EQ(host.calls.lines,
              (std::vector<std::string>{"frame inactive", "table session end", "status hidden", "close connection"}));
    host.calls.lines.clear();
    Dispatch(211025, Bytes(4).Int(0, 7));
    // Three bytes cannot hold the value, so the hall hears only of the 7 before it.
    Dispatch(211025, Bytes(3));
    EXPECT_EQ(host.calls.lines, (std::vector<std::string>{"hall 7"}));
}

TEST_F(NotifyHandlerTest, MovedToTableIsIgnoredWhileAGameRuns) {
    Bytes seats(68);
    seats.Int(8, 9).Int(12, 1).Int(16, 1);
    seats.Append(Info(55, 1, "戊"));
    // The same seat list is sent twice, and only the timer differs. The first pass must leave the
    // records alone as well as the panes, since user 55 is still unknown after it.
    host.timerRunning = true;
    Dispatch(211700, seats);
    EXPECT_TRUE(host.calls.lines.empty());
    EXPECT_EQ(host.records.FindPlayerRecord(55), nullptr);
    host.timerRunning = false;
    Dispatch(211700, seats);
    EXPECT_EQ(host.calls.lines, (std::vector<std::string>{"chair portraits", "chat moved", "list reload for"}));
    EXPECT_EQ(host.records.GetPlayerChair(55), 1);
    host.calls.lines.clear();
    Dispatch(211700, Bytes(20));  // refused by the records: nothing shown
    EXPECT_TRUE(host.calls.lines.empty());
}

TEST_F(NotifyHandlerTest, RecordUpdatesReachTheRecordsAndThePanes) {
    Bytes names(8 * 52);
    // There is one entry of 52 bytes per chair, with the id first and the name 4 bytes behind it.
    // Offset 52 is thus the entry of chair 1, where user 22 sits.
    names.Int(52, 22).Text(56, "renamed");
    Dispatch(211910, names);
    EXPECT_EQ(host.records.GetChairPlayerName(1), "renamed");

    Bytes score(16);
    score.Int(0, 11).Int(8, 0).Int(12, -30);
    Dispatch(230002, score);
    EXPECT_EQ(host.records.ChairRecord(0).score, -30);

    Bytes clothing(12);
    clothing.Int(0, 22).Int(4, 1).Int(8, 5);
    host.calls.lines.clear();
    Dispatch(211430, clothing);
    EXPECT_EQ(host.records.ChairRecord(1).clothing, 5);
    EXPECT_EQ(host.calls.lines, (std::vector<std::string>{"chat clothing"}));
    host.calls.lines.clear();
    // The first dispatch already stored clothing 5, so the records report no change and the chat
    // must stay silent.
    Dispatch(211430, clothing);  // the same clothing again: nothing changed, nothing shown
    EXPECT_TRUE(host.calls.lines.empty());

    Bytes amount(156);
    amount.Int(0, 22).Int(4, 2).Int(8, 0).Int(12, 0).Int(24, 777).Int(152, 1);
    Dispatch(230001, amount);
    EXPECT_EQ(host.records.ChairRecord(1).silver, 777);
    EXPECT_TRUE(host.calls.Has("amount set"));
}

class ExtraHandler : public CGameNotifyHandler {
public:
    using CGameNotifyHandler::CGameNotifyHandler;
    // A NotifyBody is only a pointer and a length, so what is stored here points into the
    // dispatched body, which must outlive the checks.
    std::vector<NotifyBody> extras;
    void OnPlayerListExtra(const NotifyBody& extra) override { extras.push_back(extra); }
};

TEST_F(NotifyHandlerTest, RandomTableHandsTheGameDataBehindTheInfos) {
    ExtraHandler game(host);
    Bytes list(64);
    list.Int(8, 2);
    // Two infos of 136 bytes behind the 64 byte head end at offset 336, and the 4 bytes of "GAME"
    // from there on are the extra.
    list.Append(Info(61, 0, "a")).Append(Info(62, 1, "b")).Text(64 + 2 * 136, "GAME");
    game.DispatchNotification(211028, list.data(), list.size());
    ASSERT_EQ(game.extras.size(), 1u);
    EXPECT_EQ(game.extras[0].data, list.data() + 64 + 2 * 136);
    EXPECT_EQ(game.extras[0].length, 4u);
    EXPECT_EQ(host.calls.lines,
              (std::vector<std::string>{"chair portraits", "chat random", "list reload", "table random"}));

    Bytes many = list;
    // The copy has its own buffer, so the second extra must lie within many, not list. 50 infos
    // would need 6864 bytes and the body has 340; an extra placed by the count alone would start
    // far behind its end.
    many.Int(8, 50);  // more infos than the body holds: the extra starts behind the whole ones
    game.DispatchNotification(211028, many.data(), many.size());
    ASSERT_EQ(game.extras.size(), 2u);
    EXPECT_LE(game.extras[1].data + game.extras[1].length, many.data() + many.size());
}

}  // namespace
