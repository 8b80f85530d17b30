#include "game/panes/PaneRules.h"

#include <gtest/gtest.h>

#include "framework/hall/test_records.h"
#include "framework/panes/testing/TestSeats.h"

namespace {

using namespace gamepanes;

// Two tabs of widths 60 and 40 with height 24: tab 0 from x 12 to 72, tab 1 from 84 to 124.
TabStrip Strip() {
    TabStrip strip;
    strip.SetHeight(24);
    strip.Add(60, "Pelora游");
    strip.Add(40, "战绩榜");
    return strip;
}

TEST(ScoreTabs, GeometryFollowsTheTabWidths) {
    const TabStrip strip = Strip();
    EXPECT_EQ(strip.Left(0), 12);
    EXPECT_EQ(strip.Left(1), 84);
    const std::vector<POINT> shape = strip.Trapezoid(1);
    ASSERT_EQ(shape.size(), 4u);
    EXPECT_EQ(shape[0].x, 72);
    EXPECT_EQ(shape[3].x, 136);
    EXPECT_EQ(TabStrip().HitTest(5, 5, 0), -1);
}

TEST(ScoreTabs, HitTestGivesTheUnselectedTabsFirstAndLeavesOutTheCoveredCorner) {
    const TabStrip strip = Strip();
    struct Case {
        int x, y, selected, tab;
    } cases[] = {
        {40, 10, 1, 0},   // inside tab 0 while 1 is selected
        {40, 10, 0, 0},   // the selected tab itself
        {100, 10, 0, 1},  // inside tab 1
        {78, 20, 0, 1},   // the foot of tab 1 over tab 0's lower right part
        {77, 20, 1, 1},   // past tab 0's cut corner: the selected tab 1
        {74, 12, 1, 0},   // the cut corner's tip (x + w + h/4, h/2) still belongs to tab 0
        {300, 10, 1, 1},  // nowhere: the selected tab
        {40, 200, 0, 0},  // below the strip: the selected tab
    };
    for (const Case& c : cases) EXPECT_EQ(strip.HitTest(c.x, c.y, c.selected), c.tab) << c.x << "," << c.y;
}

TEST(ScoreTabs, TheBannerReturnsAFewTimesOnlyAfterAPageLoadedAndTheMouseLeft) {
    ReturnToBanner state(10, 3);
    EXPECT_EQ(state.Selected(), kScoreTab);
    EXPECT_EQ(state.DelayMs(), 10000);
    bool start = false, stop = false;
    EXPECT_FALSE(state.Hover(kScoreTab, start));  // already shown
    // Without a loaded page the list stays, whatever the mouse does.
    EXPECT_FALSE(state.Fire(false, false, stop));
    EXPECT_FALSE(stop);
    EXPECT_FALSE(state.Fire(true, true, stop));
    EXPECT_TRUE(state.Fire(true, false, stop));
    EXPECT_TRUE(stop);
    EXPECT_EQ(state.Selected(), kBannerTab);
    // Three hovers on the score tab start the timer; the fourth does not.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(state.Hover(kScoreTab, start));
        EXPECT_EQ(start, i < 3) << i;
        EXPECT_TRUE(state.Hover(kBannerTab, start));
        EXPECT_FALSE(start);
    }
    EXPECT_EQ(state.ReturnsLeft(), 0);
    // A timer that fires while the banner shows only stops.
    EXPECT_FALSE(state.Fire(true, false, stop));
    EXPECT_TRUE(stop);
}

TEST(ScoreRows, AtMostThreePlayersInChairOrder) {
    CTableRecords records;
    SeatAtTable4(records, {{40, 3, "丁"}, {20, 2, "丙"}, {10, 0, "甲"}, {30, 4, "戊"}, {50, 1, ""}});
    EXPECT_EQ(ScoreRowUsers(records), (std::vector<std::int32_t>{10, 20, 40}));
}

TEST(ScoreRows, DealsPlayedAndRoundScores) {
    lc::TableBlock table{};
    table.dealNumber = 3;
    table.status = 0x10;
    EXPECT_EQ(DealsPlayed(table), 2);
    table.status = 0;
    EXPECT_EQ(DealsPlayed(table), 3);
    lc::GameEndRecord end{};
    end.silverResults[1] = -40;
    end.fees[1] = -5;
    end.silverResults[2] = 0x7FFFFFFF;
    end.fees[2] = 1;
    EXPECT_EQ(RoundScore(end, 1), -45);
    EXPECT_EQ(RoundScore(end, 2), static_cast<std::int32_t>(0x80000000u));  // wraps, no overflow trap
    EXPECT_EQ(RoundCaption(2), "第2局");
}

TEST(OperatePane, TwoButtonsSideBySideWithEqualGaps) {
    POINT settings{}, close{};
    OperateButtonPlaces(300, 50, 56, 24, settings, close);
    EXPECT_EQ(settings.x, 62);
    EXPECT_EQ(settings.y, 13);
    EXPECT_EQ(close.x, 180);
}

TEST(ChatCommands, ExactCommandsElseSentOrShownLocally) {
    struct Case {
        const char* text;
        ChatInput kind;
        const char* local;
    } cases[] = {
        {"", ChatInput::Send, ""},
        {"你好/", ChatInput::Send, ""},
        {"/clear", ChatInput::Clear, ""},
        {"/CLEAR", ChatInput::Local, "CLEAR"},
        {"/check online", ChatInput::CheckOnline, ""},
        {"/Fcqfzu0951", ChatInput::AutoPlay, ""},
        {"/", ChatInput::Local, ""},
        {"/<c=255>红", ChatInput::Local, "<c=255>红"},
    };
    for (const Case& c : cases) {
        std::string local;
        EXPECT_EQ(ClassifyChatInput(c.text, local), c.kind) << c.text;
        EXPECT_EQ(local, c.local) << c.text;
    }
}

TEST(ChatLinks, OnlyTheScreenshotFolderOpensOfTheFolderLinks) {
    const std::string shots = "C:\\游戏\\temp\\";
    struct Case {
        const char* link;
        bool folderLink;
        const char* folder;
    } cases[] = {
        {"file:///C:/游戏/temp/", true, "C:\\游戏\\temp\\"},
        {"FILE:///c:/游戏/TEMP/", true, "C:\\游戏\\temp\\"},
        {"file:///C:/Windows/", true, ""},
        {"file:///C:/游戏/temp/../../Windows/", true, ""},
        {"file:///", false, ""},
        {"http://a.example/", false, ""},
    };
    for (const Case& c : cases) {
        std::string folder;
        EXPECT_EQ(FolderLink(c.link, shots, folder), c.folderLink) << c.link;
        EXPECT_EQ(folder, c.folder) << c.link;
    }
}

TEST(LookMenu, OnlyALookerOnOfTheOwnChairWhileTheUserIsSeated) {
    CTableRecords records;
    SeatAtTable4(records, {{10, 0, "甲"}, {20, 1, "乙"}});
    Bytes mine = PlayerBytes(30, 0, "看客", 0, 1), other = PlayerBytes(40, 1, "他", 0, 1);
    records.AddLookerOn(mine.data(), mine.size());
    records.AddLookerOn(other.data(), other.size());
    LookItem item = LookItemFor(records, 0, 0, 30, "看客", false);
    EXPECT_TRUE(item.enabled);
    EXPECT_EQ(item.text, "允许看客看牌");
    EXPECT_EQ(LookItemFor(records, 0, 0, 30, "看客", true).text, "禁止看客看牌");
    item = LookItemFor(records, 0, 0, 40, "他", false);  // watches another chair
    EXPECT_FALSE(item.enabled);
    EXPECT_TRUE(item.renamed);
    EXPECT_FALSE(LookItemFor(records, 0, 0, 20, "乙", false).enabled);  // a player
    item = LookItemFor(records, 1, 0, 30, "看客", false);              // the user looks on
    EXPECT_FALSE(item.enabled);
    EXPECT_FALSE(item.renamed);
    // A long name is cut on a character boundary.
    std::string wide;
    for (int i = 0; i < 200; ++i) wide += "长";
    EXPECT_EQ(LookItemFor(records, 0, 0, 30, wide, false).text.size(), 4u + 240u + 4u);
}

TEST(GameLines, NamesGoInAsText) {
    EXPECT_EQ(LookLine("甲", true, "<c=1>乙"), " <c=2906200>甲允许＜c=1>乙看牌 \r\n");
    EXPECT_EQ(LookLine("甲", false, "乙"), " <c=2906200>甲禁止乙看牌 \r\n");
    EXPECT_EQ(QuitAnswerLine("我", false, "乙"), " <c=2906200>我拒绝乙的退出请求 \r\n");
    EXPECT_EQ(StartedLine("丙[新手]"), "<c=8421504> 丙[新手] 已经开始\r\n");
}

}  // namespace
