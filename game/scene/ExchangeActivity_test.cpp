/*
 * Drives the exchange activity as a player would, mainly by handing event codes to OnGameEvent,
 * and checks the result on the panels and in what the test scene recorded: queries, message boxes,
 * submitted records, status texts and posted codes. Server data comes in through TakeInfo,
 * SetTickets and ShowResult, so each test sets its own order of opening, data and clicks. Where
 * drawn text matters, a block of canvas pixels is copied and compared with another copy instead of
 * with stored images. An Activity is built anew for each test, or for each case where counts must
 * start from zero.
 */
#include "game/scene/ExchangeActivity.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/scene/ExchangeTestScene.h"

namespace {

using namespace lc;
using namespace exchange_test;

class ExchangeActivityTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each test, so the Activity objects
    // built below come after it and share what it writes.
    static void SetUpTestSuite() { WriteActivityPack(); }
};

// Follows the activity button through show, hide and show again, checking positions against the
// centre (400, 300) and how often the server is asked.
TEST_F(ExchangeActivityTest, PanelsStartHiddenAndTheButtonOpensPageZeroAtTheCentre) {
    Activity a;
    // The pointer checks are ASSERTs because the lines after them dereference these pointers; an
    // EXPECT would go on and crash on null.
    ASSERT_NE(a.Panel(), nullptr);
    ASSERT_NE(a.Result(), nullptr);
    ASSERT_NE(a.Panel()->Canvas(), nullptr);
    EXPECT_EQ(a.Panel()->Canvas()->GetWidth(), 578);
    EXPECT_EQ(a.Panel()->Canvas()->GetHeight(), 454);
    EXPECT_EQ(a.Panel()->Canvas()->GetZOrder(), 110010);
    EXPECT_FALSE(a.Panel()->IsVisible());
    EXPECT_FALSE(a.Result()->IsVisible());
    EXPECT_TRUE(a.VisiblePrizes().empty());

    EXPECT_TRUE(a.activity.OnGameEvent(EXCHANGE_EV_OPEN));
    EXPECT_EQ(a.queries, 1);
    EXPECT_TRUE(a.Panel()->IsVisible());
    EXPECT_EQ(a.Panel()->Entity()->GetX(), 400);
    EXPECT_EQ(a.Panel()->Entity()->GetY(), 300);
    EXPECT_EQ(a.VisiblePrizes(), (std::vector<int>{0, 1, 2, 3}));
    // Children sit relative to the centre: the close button, page button 2, prize 3's picture.
    ASSERT_NE(a.Panel()->CloseButton(), nullptr);
    EXPECT_TRUE(a.Panel()->CloseButton()->IsVisible());
    EXPECT_EQ(a.Panel()->CloseButton()->Entity()->GetX(), 400 + 278);
    EXPECT_EQ(a.Panel()->CloseButton()->Entity()->GetY(), 300 - 216);
    EXPECT_EQ(a.Panel()->PageButton(2)->Entity()->GetX(), 400 - 154 + 40);
    EXPECT_EQ(a.Panel()->PageButton(2)->Entity()->GetY(), 300 + 173);
    // The x and y after 400 and 300 are PrizeCellOrigin(3), which is (238, 256). 289 is half the
    // canvas width of 578, turning a canvas x into an offset from the centre: 400 + 238 - 289 =
    // 349. The picture's y is 300 + 256 - 173 = 383, and the exchange button of the same prize
    // sits 70 lower, at 453.
    EXPECT_EQ(a.Panel()->PrizePicture(3)->GetX(), 400 + 238 - 289);
    EXPECT_EQ(a.Panel()->PrizePicture(3)->GetY(), 300 + 256 - 173);
    EXPECT_EQ(a.Panel()->ExchangeButton(3)->Entity()->GetY(), 300 + 256 - 103);
    // The button of the page on show is disabled, the other four are enabled; opening starts at
    // page 0.
    EXPECT_EQ(a.Panel()->PageButton(0)->GetControlRecord()->enabled, 0);
    for (int i = 1; i < kPrizePages; ++i) EXPECT_EQ(a.Panel()->PageButton(i)->GetControlRecord()->enabled, 1) << i;

    // Pressed again: hidden, and asked again while no information has come.
    a.activity.OnGameEvent(EXCHANGE_EV_OPEN);
    EXPECT_FALSE(a.Panel()->IsVisible());
    EXPECT_FALSE(a.Panel()->CloseButton()->IsVisible());
    EXPECT_TRUE(a.VisiblePrizes().empty());
    EXPECT_EQ(a.queries, 2);
    // Once a whole information body has been taken, the next press shows the panel without another
    // query, so the count stays at 2.
    const auto info = InfoBody(1001);
    a.Panel()->TakeInfo(info.data(), info.size());
    a.activity.OnGameEvent(EXCHANGE_EV_OPEN);
    EXPECT_EQ(a.queries, 2);
    EXPECT_TRUE(a.Panel()->IsVisible());
    // One code below the first event and one above the last: both must come back false, which
    // tells the caller that the activity did not handle them.
    EXPECT_FALSE(a.activity.OnGameEvent(EXCHANGE_EV_OPEN - 1));
    EXPECT_FALSE(a.activity.OnGameEvent(EXCHANGE_EV_SUBMIT_TIMEOUT + 1));
}

TEST_F(ExchangeActivityTest, PageButtonsShowTheirFourPrizesAndPageFourThree) {
    Activity a;
    a.activity.OnGameEvent(EXCHANGE_EV_OPEN);
    const std::vector<std::vector<int>> pages = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}, {16, 17, 18}};
    // Runs from the last page down because opening already shows page 0; starting there would ask
    // for the page on show. It also checks that the fourth cell, left empty by page 4 (19 prizes
    // in 20 cells), is filled again on page 3.
    for (int page = kPrizePages - 1; page >= 0; --page) {
        // The page codes are consecutive, so the page number is added to the first one; the prize
        // codes further down work the same way.
        a.activity.OnGameEvent(EXCHANGE_EV_PAGE + page);
        EXPECT_EQ(a.Panel()->GetPage(), page);
        EXPECT_EQ(a.VisiblePrizes(), pages[page]) << page;
        for (int i = 0; i < kPrizePages; ++i)
            EXPECT_EQ(a.Panel()->PageButton(i)->GetControlRecord()->enabled, i == page ? 0 : 1) << page << " " << i;
    }
    // The close button hides everything; a page event on a hidden panel draws nothing.
    a.activity.OnGameEvent(EXCHANGE_EV_CLOSE);
    EXPECT_FALSE(a.Panel()->IsVisible());
    a.activity.OnGameEvent(EXCHANGE_EV_PAGE + 1);
    EXPECT_FALSE(a.Panel()->IsVisible());
    EXPECT_TRUE(a.VisiblePrizes().empty());
}

TEST_F(ExchangeActivityTest, PrizeFlagsDisableTheirButtonsAndTheCountIsDrawn) {
    Activity a;
    auto info = InfoBody(1001);
    // Sets the flag of prize 1 alone, at byte 92 + 4 = 96. A non-zero flag means the prize cannot
    // be exchanged, so prize 0 must stay enabled beside it.
    StoreLe32(info.data() + ExchangeInfo::kFlagsOffset + 4 * 1, 1);
    // The information arrives before the panel is opened, so the flags have to be kept and applied
    // when the page is shown.
    a.Panel()->TakeInfo(info.data(), info.size());
    a.activity.OnGameEvent(EXCHANGE_EV_OPEN);
    EXPECT_EQ(a.Panel()->ExchangeButton(0)->GetControlRecord()->enabled, 1);
    EXPECT_EQ(a.Panel()->ExchangeButton(1)->GetControlRecord()->enabled, 0);

    // The count's place on the canvas changes when the count does ("--" before it is known).
    CCanvasResource* canvas = a.Panel()->Canvas();
    // Copies rows 420 to 439 and columns 100 to 159, 1200 pixels in all. It returns a copy, so the
    // block taken earlier is not changed when the canvas is drawn again.
    auto countPixels = [&] {
        const CanvasRecord* r = canvas->Record();
        std::vector<DWORD> block;
        for (int y = 420; y < 440; ++y)
            for (int x = 100; x < 160; ++x) block.push_back(r->pixels[y * r->width + x]);
        return block;
    };
    // No ticket count has been set yet, so this block holds the text for an unknown count.
    const auto unknown = countPixels();
    a.Panel()->SetTickets(4321);
    a.Panel()->Refresh();
    EXPECT_NE(countPixels(), unknown);
}

TEST_F(ExchangeActivityTest, WinnerNamesAreDrawnAsTheyStand) {
    // The winners' rows of a panel whose first winner has this name.
    auto rows = [](const char* name) {
        Activity a;
        auto info = InfoBody(1001);
        // WinnerLines stops at the first index outside 0..18, so the first winner needs a real
        // prize or no row would be drawn at all.
        StoreLe32(info.data() + ExchangeInfo::kWinnerIndexOffset, 0);
        std::memcpy(info.data() + ExchangeInfo::kWinnerNameOffset, name, std::strlen(name));
        a.Panel()->TakeInfo(info.data(), info.size());
        a.activity.OnGameEvent(EXCHANGE_EV_OPEN);
        const CanvasRecord* r = a.Panel()->Canvas()->Record();
        std::vector<DWORD> block;
        for (int y = 311; y < 330; ++y)
            for (int x = 336; x < 560; ++x) block.push_back(r->pixels[y * r->width + x]);
        return block;
    };
    // A colour tag or a comment in a name shows as text, drawn like the same text with a
    // full-width bracket, in the rows' own colour.
    EXPECT_EQ(rows("<c=255>甲"), rows("＜c=255>甲"));
    EXPECT_EQ(rows("<//:x>乙"), rows("＜//:x>乙"));
    // Guards the two comparisons above: if the tag were consumed instead of drawn, this row would
    // look just like the bare name.
    EXPECT_NE(rows("<c=255>甲"), rows("甲"));
}

// Covers both sides of the price: prize 0 costs 8000 and prize 5 costs 300, so 7999 and 299 are
// one ticket short while an equal count passes. A refusal leaves the panel up with a box; an
// accepted click hides it and opens the entry window.
TEST_F(ExchangeActivityTest, PrizeClicksDecideByTheTicketCount) {
    struct Case {
        int tickets, prize;
        const char* box;  // null: the entry window opens
    } cases[] = {
        {-1, 0, nullptr},             // no count yet: the server decides
        {8000, 0, nullptr},           // exactly the price
        {7999, 0, "兑换券不够！"},
        {299, 5, "兑换券不够！"},
        {300, 14, nullptr},
    };
    for (const Case& c : cases) {
        // A new Activity per case keeps the box list and the opened count at zero before the
        // click.
        Activity a;
        a.activity.OnGameEvent(EXCHANGE_EV_OPEN);
        a.Panel()->SetTickets(c.tickets);
        // Brings the prize onto the page on show before it is clicked: 5 / 4 is page 1, 14 / 4 is
        // page 3.
        a.Panel()->SetPage(c.prize / 4);
        a.activity.OnGameEvent(EXCHANGE_EV_PRIZE + c.prize);
        if (c.box) {
            ASSERT_EQ(a.boxes.size(), 1u) << c.prize;
            EXPECT_EQ(a.boxes[0], c.box);
            EXPECT_EQ(a.boxRecords[0].seconds, 10);
            EXPECT_EQ(a.boxRecords[0].button1, "确定");
            EXPECT_EQ(a.boxRecords[0].button2, "取消");
            EXPECT_EQ(a.boxRecords[0].option1, -20);
            EXPECT_EQ(a.boxRecords[0].option2, -60);
            EXPECT_EQ(a.opened, 0);
            EXPECT_TRUE(a.Panel()->IsVisible());
        } else {
            EXPECT_TRUE(a.boxes.empty()) << c.prize;
            EXPECT_EQ(a.opened, 1);
            EXPECT_EQ(a.popup->prize, c.prize);
            EXPECT_FALSE(a.Panel()->IsVisible());
            EXPECT_TRUE(a.VisiblePrizes().empty());
            // While the entry window shows, the activity button leaves the panel alone.
            a.activity.OnGameEvent(EXCHANGE_EV_OPEN);
            EXPECT_FALSE(a.Panel()->IsVisible());
        }
    }
    Activity a;
    // 19 equals kPrizeCount, the first index past the table. It is passed straight to the panel,
    // not through an event code, and ends in the refusal box without opening the entry window.
    a.Panel()->OnPrizeClicked(19);
    ASSERT_EQ(a.boxes.size(), 1u);
    EXPECT_EQ(a.boxes[0], "对不起，兑换失败！");
    EXPECT_EQ(a.boxRecords[0].style, 1u);
    EXPECT_EQ(a.boxRecords[0].option1, -10);
    EXPECT_EQ(a.boxRecords[0].option3, 1);
    EXPECT_EQ(a.opened, 0);
}

// Takes an entry from the phone check through the sent record to the end of the wait. The phone
// number is the first of the three texts.
TEST_F(ExchangeActivityTest, SubmitSendsTheRecordAndTheWaitEndsTheStatusText) {
    Activity a;
    EXPECT_FALSE(a.Panel()->SubmitEntry(9, {"1381234567", "张三", "某地"}));  // 10 digits
    EXPECT_EQ(a.boxes, std::vector<std::string>{"你输入的手机号码有误，请重新输入！"});
    // A refused phone number must leave no trace beyond the box: no record is sent and no status
    // text is started.
    EXPECT_TRUE(a.submitted.empty());
    EXPECT_TRUE(a.statusTexts.empty());

    EXPECT_TRUE(a.Panel()->SubmitEntry(9, {"13812345678", "张三", "某地某路1号"}));
    ASSERT_EQ(a.submitted.size(), 1u);
    const auto& r = a.submitted[0];
    ASSERT_EQ(r.size(), kExchangeRecordSize);
    // The offsets are those BuildExchangeRecord writes: user at 0, table at 8, chair at 12, prize
    // at 16, user name at 20 and phone at 72. The two texts can be read as C strings because both
    // are shorter than their fields and the remaining bytes are zero.
    EXPECT_EQ(LoadLe32(r.data()), 1001u);
    EXPECT_EQ(LoadLe32(r.data() + 8), 12u);
    EXPECT_EQ(LoadLe32(r.data() + 12), 2u);
    EXPECT_EQ(LoadLe32(r.data() + 16), 9u);
    EXPECT_STREQ(reinterpret_cast<const char*>(r.data() + 20), "玩家甲");
    EXPECT_STREQ(reinterpret_cast<const char*>(r.data() + 72), "13812345678");
    ASSERT_EQ(a.statusTexts.size(), 1u);
    EXPECT_EQ(a.statusTexts[0], std::make_pair(std::string(kExchangeSubmitStatus), 1));

    // Brackets the wait: nothing is posted after 9900, and the timeout code is there once 10100
    // have passed in total.
    a.RunFor(9900);
    EXPECT_TRUE(a.core.codes.empty());
    a.RunFor(200);
    EXPECT_EQ(a.core.codes, std::vector<int>{EXCHANGE_EV_SUBMIT_TIMEOUT});
    // The elapsed wait shows up as a code in core.codes; the test hands that code to the activity
    // itself, and handling it switches the status text off (second value 0 where the start had 1).
    a.activity.OnGameEvent(EXCHANGE_EV_SUBMIT_TIMEOUT);
    ASSERT_EQ(a.statusTexts.size(), 2u);
    EXPECT_EQ(a.statusTexts[1], std::make_pair(std::string(kExchangeSubmitStatus), 0));

    // No prize chosen: taken (the window closes) but nothing is sent.
    EXPECT_TRUE(a.Panel()->SubmitEntry(-1, {"13812345678", "", ""}));
    EXPECT_EQ(a.submitted.size(), 1u);
}

TEST_F(ExchangeActivityTest, TheInformationIsTakenOnlyWhole) {
    Activity a;
    a.activity.OnGameEvent(EXCHANGE_EV_OPEN);
    auto info = InfoBody(1001);
    // The flag of prize 0 lies at byte 92, well inside even the shortened body, so a partly copied
    // record would show up as a disabled button.
    StoreLe32(info.data() + ExchangeInfo::kFlagsOffset, 1);
    a.Panel()->TakeInfo(info.data(), info.size() - 1);
    EXPECT_EQ(a.Panel()->IsInfoReceived(), 0);
    EXPECT_EQ(a.Panel()->GetInfo().PrizeFlag(0), 0);
    EXPECT_EQ(a.Panel()->ExchangeButton(0)->GetControlRecord()->enabled, 1);
    a.Panel()->TakeInfo(info.data(), info.size());
    EXPECT_EQ(a.Panel()->IsInfoReceived(), 1);
    EXPECT_EQ(a.Panel()->ExchangeButton(0)->GetControlRecord()->enabled, 0);  // redrawn
    // A null record is ignored: the flag taken from the whole body is still set afterwards.
    a.Panel()->SetInfo(nullptr);
    EXPECT_EQ(a.Panel()->GetInfo().PrizeFlag(0), 1);
}

TEST_F(ExchangeActivityTest, ResultsShowTheResultPanelAtTheCentre) {
    // Success and failure differ on the canvas where the failure's text goes; codes 1 and above 4
    // show the unknown error's text.
    Activity a;
    // Copies the 22 rows and 178 columns that hold the failure's text, so results can be compared
    // by what is drawn there.
    auto textPixels = [&] {
        const CanvasRecord* r = a.Result()->Canvas()->Record();
        std::vector<DWORD> block;
        for (int y = 240; y < 262; ++y)
            for (int x = 122; x < 300; ++x) block.push_back(r->pixels[y * r->width + x]);
        return block;
    };
    std::vector<std::vector<DWORD>> shown;
    // The codes run from 0 without a gap, so shown[n] is the picture for code n. The panel stays
    // open between them, so codes 1 and 5 can match only if each drawing replaces the text before
    // it.
    for (int result : {0, 1, 2, 3, 4, 5}) {
        a.Result()->ShowResult(result);
        EXPECT_TRUE(a.Result()->IsVisible()) << result;
        EXPECT_EQ(a.Result()->Entity()->GetX(), 400);
        EXPECT_EQ(a.Result()->Entity()->GetY(), 300);
        shown.push_back(textPixels());
    }
    EXPECT_NE(shown[0], shown[2]);
    EXPECT_NE(shown[2], shown[3]);
    EXPECT_NE(shown[3], shown[4]);
    EXPECT_EQ(shown[1], shown[5]);
    EXPECT_NE(shown[1], shown[4]);
    // Its buttons sit relative to its centre and show with it.
    CControlRecord* next = a.core.Entities().FindControl(a.Result()->ContinueButtonId());
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->entity, nullptr);
    EXPECT_EQ(next->entity->GetX(), 400 + 78);
    EXPECT_EQ(next->entity->GetY(), 300 + 150);
    EXPECT_TRUE(next->entity->IsVisible());
    a.activity.OnGameEvent(EXCHANGE_EV_RESULT_CLOSE);
    EXPECT_FALSE(next->entity->IsVisible());
}

// Closing merely hides the result, while continuing also brings back the exchange panel at page 0.
// The single query at the end comes from that return, since the activity button is not pressed
// here.
TEST_F(ExchangeActivityTest, ResultButtonsCloseOrContinue) {
    Activity a;
    a.Result()->ShowFailure(4);
    EXPECT_TRUE(a.activity.OnGameEvent(EXCHANGE_EV_RESULT_CLOSE));
    EXPECT_FALSE(a.Result()->IsVisible());
    a.Result()->ShowSuccess();
    a.activity.OnGameEvent(EXCHANGE_EV_CONTINUE);
    EXPECT_FALSE(a.Result()->IsVisible());
    EXPECT_TRUE(a.Panel()->IsVisible());
    EXPECT_EQ(a.Panel()->GetPage(), 0);
    EXPECT_EQ(a.queries, 1);
}

// The same drag is sent twice, before and after opening. The message points at the local record,
// which therefore has to outlive both calls.
TEST_F(ExchangeActivityTest, ADragMovesOnlyAShownPanel) {
    Activity a;
    MouseEventRecord drag{};
    drag.dx = 15;
    drag.dy = -7;
    EngineMessage message{10, &drag, 0};
    a.Panel()->OnEvent(&message);  // hidden: stays
    a.activity.OnGameEvent(EXCHANGE_EV_OPEN);
    EXPECT_EQ(a.Panel()->Entity()->GetX(), 400);
    a.Panel()->OnEvent(&message);
    // 400 + 15 = 415 and 300 - 7 = 293. The children keep their offsets from the moved centre, so
    // the close button lands at 415 + 278 = 693 and the first picture at 415 + 94 - 289 = 220.
    EXPECT_EQ(a.Panel()->Entity()->GetX(), 415);
    EXPECT_EQ(a.Panel()->Entity()->GetY(), 293);
    EXPECT_EQ(a.Panel()->CloseButton()->Entity()->GetX(), 415 + 278);
    EXPECT_EQ(a.Panel()->PrizePicture(0)->GetX(), 415 + 94 - 289);
}

}  // namespace
