/*
 * Exercises the dialog decisions without a window, mostly at their edges: used-up requests, chairs
 * that do not exist, text without a terminator, amounts around INT_MAX and records with no games.
 * The quit counters are shared by the whole process, so the test that uses them clears them before
 * and after. The looker-on test seats players in a real table record first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "framework/panes/testing/TestSeats.h"
#include "game/dialogs/GameDialogRules.h"

namespace {

using namespace gamedlg;

TEST(GameDialogRules, QuitRequestsCountDownFromTwo) {
    ResetQuitRequests();
    EXPECT_EQ(QuitRequestLabel(QuitRequestCount(1)), "请求退出(2)");
    CountQuitRequest(1);
    EXPECT_EQ(QuitRequestLabel(QuitRequestCount(1)), "请求退出(1)");
    CountQuitRequest(1);
    // The third request goes past the limit of two; the label must stay at 0 and not turn
    // negative.
    CountQuitRequest(1);
    EXPECT_EQ(QuitRequestLabel(QuitRequestCount(1)), "请求退出(0)");
    EXPECT_EQ(QuitRequestCount(0), 0);
    // Neither call may write outside the eight counters, nor show up in another chair's count.
    CountQuitRequest(-1);
    CountQuitRequest(8);
    EXPECT_EQ(QuitRequestCount(8), 0);
    ResetQuitRequests();
}

TEST(GameDialogRules, TheQuitRequestLineWritesTheNameAsText) {
    EXPECT_EQ(QuitRequestLine("丙"), " <c=2906200>丙请求退出 \r\n");
    // The line has a colour tag of its own with another number, so finding "<c=255>" would mean
    // that the name's tag got through. The rest of the name must still be there.
    const std::string hostile = QuitRequestLine("<c=255>乙");
    EXPECT_EQ(hostile.find("<c=255>"), std::string::npos) << hostile;
    EXPECT_NE(hostile.find("乙请求退出 \r\n"), std::string::npos) << hostile;
}

TEST(GameDialogRules, TheLockHidesForceQuitAndMovesTheOthersIn) {
    const auto locked = QuitRequestLayout(true);
    ASSERT_EQ(locked.size(), 2u);
    EXPECT_EQ(locked[0].id, 1912);
    EXPECT_EQ(locked[0].x, 62);
    EXPECT_EQ(locked[1].id, 2);
    EXPECT_EQ(locked[1].x, 187);
    const auto open = QuitRequestLayout(false);
    ASSERT_EQ(open.size(), 3u);
    const int xs[] = {22, 127, 227};
    // The expected positions are in the order of the buttons: request, force, cancel.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(open[i].x, xs[i]);
        EXPECT_EQ(open[i].y, 115);
        EXPECT_EQ(open[i].height, 25);
    }
    EXPECT_EQ(open[0].width, 82);
    EXPECT_EQ(open[1].id, 1);
}

TEST(GameDialogRules, TheVoteReasonIsBoundedOnACharacterBoundary) {
    // The 62 letters leave one byte before the limit of 63. The next character needs two, so it is
    // dropped whole and the result is 62 bytes long.
    std::string longReason(62, 'a');
    longReason += "汉字";  // a two-byte character across byte 63
    EXPECT_EQ(QuitVoteReason(longReason.c_str(), longReason.size()), std::string(62, 'a'));
    // All 64 bytes are filled and none is a NUL, so only the length passed in can end the scan.
    char unterminated[64];
    std::memset(unterminated, 'b', sizeof unterminated);
    EXPECT_EQ(QuitVoteReason(unterminated, sizeof unterminated), std::string(63, 'b'));
    // The length given is that of a field, larger than the text in it; the NUL ends the reason
    // earlier.
    EXPECT_EQ(QuitVoteReason("请让我走", 64), "请让我走");
    EXPECT_EQ(QuitVoteReason(nullptr, 64), "");
}

TEST(GameDialogRules, AutoFillAmountsParseAsAtoiWithinRange) {
    // 2147483647 is the largest amount taken and the next number already counts as 0. The twenty
    // nines check that digits beyond that do not wrap round to a valid amount.
    const std::pair<const char*, int> cases[] = {{"5000", 5000}, {"  300两", 300}, {"+7", 7},     {"abc", 0},
                                                 {"", 0},        {"-5", 0},        {"2147483647", 2147483647},
                                                 {"2147483648", 0}, {"99999999999999999999", 0}};
    for (const auto& c : cases) EXPECT_EQ(ParseAutoFillAmount(c.first), c.second) << c.first;
}

TEST(GameDialogRules, PlayerDetailFieldsAndRates) {
    PlayerRecord r;
    std::strcpy(r.userName, "张三");
    std::strcpy(r.secondName, "小张");
    std::strcpy(r.levelText, "秀才");
    std::strcpy(r.lookText, "李四");
    r.silver = 1234;
    r.score = 56;
    r.experienceMinutes = 78;
    r.netSpeed = 9;
    // One win, two losses and a draw make four games, so one win and one disconnection each come
    // to 25.00%.
    r.wins = 1;
    r.losses = 2;
    r.draws = 1;
    r.disconnections = 1;
    r.friendFlag = 1;
    std::map<int, std::string> fields;
    for (const auto& f : PlayerDetailFields(r)) fields[f.first] = f.second;
    // The map merges equal ids, so a count of 16 also shows that no control is filled twice.
    EXPECT_EQ(fields.size(), 16u);
    EXPECT_EQ(fields[1040], "张三");
    EXPECT_EQ(fields[1042], "小张");
    EXPECT_EQ(fields[1044], "1234两");
    EXPECT_EQ(fields[1047], "秀才");
    EXPECT_EQ(fields[1049], "56");
    EXPECT_EQ(fields[1045], "78");
    EXPECT_EQ(fields[1048], "25.00%");
    EXPECT_EQ(fields[1053], "25.00%");
    EXPECT_EQ(fields[1050], "1");
    EXPECT_EQ(fields[1054], "是");
    EXPECT_EQ(fields[1055], "");
    EXPECT_EQ(fields[1056], "李四");
    EXPECT_FALSE(fields[1043].empty());
    // A fresh record has no games: the disconnection rate then reads as none and the win rate as
    // full. The loop overwrites the values of the first record.
    PlayerRecord none;
    for (const auto& f : PlayerDetailFields(none)) fields[f.first] = f.second;
    EXPECT_EQ(fields[1048], "0.00%");
    EXPECT_EQ(fields[1053], "100%");
    EXPECT_EQ(Rate(2, 3, "-"), "66.67%");
}

TEST(GameDialogRules, ALookerOnsDetailNamesThePlayerOfTheWatchedChair) {
    CTableRecords table;
    // Chairs 0 and 2 are taken and chair 1 stays empty, which the second case needs.
    SeatAtTable4(table, {{10, 0, "甲"}, {30, 2, "丙"}});
    struct {
        int lookerOn, chair;
        const char* watched;
    } cases[] = {
        {1, 2, "丙"},       // the chair's player
        {1, 1, "旧名"},     // an empty chair: as the hall sent it
        {1, 9, "旧名"},     // no such chair
        {1, -1, "旧名"},
        {0, 2, "旧名"},     // a player, not a looker-on
    };
    for (const auto& c : cases) {
        PlayerRecord r;
        r.userId = 77;
        r.lookerOn = c.lookerOn;
        r.chair = c.chair;
        // The old name tells a replaced field from one left alone.
        std::strcpy(r.lookText, "旧名");
        const PlayerRecord shown = DetailRecord(r, table);
        EXPECT_STREQ(shown.lookText, c.watched) << c.lookerOn << " " << c.chair;
        EXPECT_EQ(shown.userId, 77);
    }
}

}  // namespace
