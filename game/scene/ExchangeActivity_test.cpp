#include "game/scene/ExchangeActivity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/EngineFiles.h"
#include "engine/core/EngineClock.h"
#include "engine/core/MouseControl.h"
#include "engine/host/GameBaseSystem.h"
#include "platform/compat/LeReader.h"
#include "tests/fixtures/ImageWriter.h"
#include "tests/fixtures/PackWriter.h"

namespace {

using namespace lc;

DWORD g_clock = 5000;
DWORD Clock() { return g_clock; }

// The activity's pack beside the test program, with plain pictures of the skin's sizes.
void WriteActivityPack() {
    struct Picture {
        std::string name;
        int width, height;
    };
    std::vector<Picture> pictures = {{"picExchangeAct", 578, 454}, {"picExchangeSucceed", 578, 399},
                                     {"picExchangeFailed", 578, 399}, {"btnClose", 28, 28},
                                     {"btnExchange", 64, 24}, {"btnSure", 96, 32}, {"btnContinueChange", 96, 32}};
    for (int i = 0; i < kPrizePages; ++i) pictures.push_back({"btnPage" + std::to_string(i), 18, 18});
    for (int j = 0; j < kPrizeCount; ++j) pictures.push_back({"bitPrizePic" + std::to_string(j), 100, 80});
    PackWriter pack;
    for (const Picture& p : pictures) {
        std::vector<BYTE> rgba(static_cast<std::size_t>(p.width) * p.height * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = 0x20;
            rgba[i + 1] = 0x80;
            rgba[i + 2] = 0x40;
            rgba[i + 3] = 0xFF;
        }
        pack.Add(p.name + ".imge", ".png", WritePngRgba(p.width, p.height, rgba));
    }
    const std::filesystem::path path = std::filesystem::path(GetProgramFolder()) / "skins" / "Common" / "ExchangeAct.rqr";
    std::filesystem::create_directories(path.parent_path());
    const std::vector<BYTE> bytes = pack.Build();
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

class CRecordingScene : public CGameBaseSystem {
public:
    int OnGameMessage(int code, void*, DWORD) override {
        codes.push_back(code);
        return 1;
    }
    std::vector<int> codes;
};

class CFakePopup : public IExchangeEntryPopup {
public:
    explicit CFakePopup(int* opened) : m_opened(opened) {}
    void SetPrize(int index) override { prize = index; }
    void Open() override {
        ++*m_opened;
        visible = true;
    }
    bool IsShown() const override { return visible; }
    int prize = -1;
    bool visible = false;

private:
    int* m_opened;
};

struct Activity {
    CRecordingScene core;
    CExchangeActivity activity;
    int queries = 0;
    int opened = 0;
    std::vector<std::string> boxes;
    std::vector<CountdownBox> boxRecords;
    std::vector<std::pair<std::string, int>> statusTexts;
    std::vector<std::vector<std::uint8_t>> submitted;
    CFakePopup* popup = nullptr;

    Activity() {
        g_clock = GetLastEngineTime() + 1000;  // the engine clock never goes back
        SetEngineTimeSource(Clock);
        core.LoadDefaultSettings();
        core.InitSystem();
        core.InitScreen(nullptr, 800, 600);
        ExchangeServices services;
        services.queryExchangeInfo = [this] { ++queries; };
        services.submitExchange = [this](const std::uint8_t* r, std::size_t n) { submitted.emplace_back(r, r + n); };
        services.showCountdownBox = [this](CountdownBox& box) {
            boxes.push_back(box.text);
            boxRecords.push_back(box);
            return 1;
        };
        services.showStatusText = [this](const char* text, int show) { statusTexts.emplace_back(text, show); };
        services.identity = [] {
            ExchangeIdentity who;
            who.userId = 1001;
            who.roomId = 7;
            who.tableNumber = 12;
            who.chair = 2;
            who.userName = "玩家甲";
            return who;
        };
        activity.Create(core.Entities(), services);
        auto fake = std::make_unique<CFakePopup>(&opened);
        popup = fake.get();
        Panel()->SetEntryPopup(std::move(fake));
    }
    ~Activity() {
        core.CleanUpSystem();
        SetEngineTimeSource(nullptr);
    }
    CExchangeActPanel* Panel() const { return activity.Panel(); }
    CExchangeResultPanel* Result() const { return activity.ResultPanel(); }
    void RunFor(int ms) {
        for (int t = 0; t < ms; t += 50) {
            g_clock += 50;
            core.Entities().RunApplies();
            core.ProcessEngineMessages();
        }
    }
    std::vector<int> VisiblePrizes() const {
        std::vector<int> shown;
        for (int j = 0; j < kPrizeCount; ++j) {
            CResourceObject* picture = Panel()->PrizePicture(j);
            CEngineButton* button = Panel()->ExchangeButton(j);
            EXPECT_NE(picture, nullptr);
            EXPECT_NE(button, nullptr);
            if (!picture || !button) continue;
            EXPECT_EQ(picture->IsVisible(), button->IsVisible()) << j;
            if (picture->IsVisible()) shown.push_back(j);
        }
        return shown;
    }
};

std::vector<std::uint8_t> Ints(std::initializer_list<std::int32_t> values) {
    std::vector<std::uint8_t> body;
    for (std::int32_t v : values) {
        body.resize(body.size() + 4);
        StoreLe32(body.data() + body.size() - 4, static_cast<std::uint32_t>(v));
    }
    return body;
}

std::vector<std::uint8_t> InfoBody(int userId) {
    ExchangeInfo info;
    std::vector<std::uint8_t> body(info.bytes.begin(), info.bytes.end());
    StoreLe32(body.data(), static_cast<std::uint32_t>(userId));
    return body;
}

class ExchangeActivityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { WriteActivityPack(); }
};

TEST_F(ExchangeActivityTest, PanelsStartHiddenAndTheButtonOpensPageZeroAtTheCentre) {
    Activity a;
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
    EXPECT_EQ(a.Panel()->PrizePicture(3)->GetX(), 400 + 238 - 289);
    EXPECT_EQ(a.Panel()->PrizePicture(3)->GetY(), 300 + 256 - 173);
    EXPECT_EQ(a.Panel()->ExchangeButton(3)->Entity()->GetY(), 300 + 256 - 103);
    EXPECT_EQ(a.Panel()->PageButton(0)->GetControlRecord()->enabled, 0);
    for (int i = 1; i < kPrizePages; ++i) EXPECT_EQ(a.Panel()->PageButton(i)->GetControlRecord()->enabled, 1) << i;

    // Pressed again: hidden, and asked again while no information has come.
    a.activity.OnGameEvent(EXCHANGE_EV_OPEN);
    EXPECT_FALSE(a.Panel()->IsVisible());
    EXPECT_FALSE(a.Panel()->CloseButton()->IsVisible());
    EXPECT_TRUE(a.VisiblePrizes().empty());
    EXPECT_EQ(a.queries, 2);
    const auto info = InfoBody(1001);
    a.activity.OnExchangeInfo(info.data(), info.size(), 1001);
    a.activity.OnGameEvent(EXCHANGE_EV_OPEN);
    EXPECT_EQ(a.queries, 2);
    EXPECT_TRUE(a.Panel()->IsVisible());
    EXPECT_FALSE(a.activity.OnGameEvent(EXCHANGE_EV_OPEN - 1));
    EXPECT_FALSE(a.activity.OnGameEvent(EXCHANGE_EV_SUBMIT_TIMEOUT + 1));
}

TEST_F(ExchangeActivityTest, PageButtonsShowTheirFourPrizesAndPageFourThree) {
    Activity a;
    a.activity.OnGameEvent(EXCHANGE_EV_OPEN);
    const std::vector<std::vector<int>> pages = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}, {16, 17, 18}};
    for (int page = kPrizePages - 1; page >= 0; --page) {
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
    StoreLe32(info.data() + ExchangeInfo::kFlagsOffset + 4 * 1, 1);
    a.activity.OnExchangeInfo(info.data(), info.size(), 1001);
    a.activity.OnGameEvent(EXCHANGE_EV_OPEN);
    EXPECT_EQ(a.Panel()->ExchangeButton(0)->GetControlRecord()->enabled, 1);
    EXPECT_EQ(a.Panel()->ExchangeButton(1)->GetControlRecord()->enabled, 0);

    // The count's place on the canvas changes when the count does ("--" before it is known).
    CCanvasResource* canvas = a.Panel()->Canvas();
    auto countPixels = [&] {
        const CanvasRecord* r = canvas->Record();
        std::vector<DWORD> block;
        for (int y = 420; y < 440; ++y)
            for (int x = 100; x < 160; ++x) block.push_back(r->pixels[y * r->width + x]);
        return block;
    };
    const auto unknown = countPixels();
    const auto count = Ints({1001, 4321});
    a.activity.OnTicketCount(count.data(), count.size(), 1001);
    EXPECT_EQ(a.Panel()->GetTickets(), 4321);
    EXPECT_NE(countPixels(), unknown);
}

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
        Activity a;
        a.activity.OnGameEvent(EXCHANGE_EV_OPEN);
        a.Panel()->SetTickets(c.tickets);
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
    a.Panel()->OnPrizeClicked(19);
    ASSERT_EQ(a.boxes.size(), 1u);
    EXPECT_EQ(a.boxes[0], "对不起，兑换失败！");
    EXPECT_EQ(a.boxRecords[0].style, 1u);
    EXPECT_EQ(a.boxRecords[0].option1, -10);
    EXPECT_EQ(a.boxRecords[0].option3, 1);
    EXPECT_EQ(a.opened, 0);
}

TEST_F(ExchangeActivityTest, SubmitSendsTheRecordAndTheWaitEndsTheStatusText) {
    Activity a;
    EXPECT_FALSE(a.Panel()->SubmitEntry(9, {"1381234567", "张三", "某地"}));  // 10 digits
    EXPECT_EQ(a.boxes, std::vector<std::string>{"你输入的手机号码有误，请重新输入！"});
    EXPECT_TRUE(a.submitted.empty());
    EXPECT_TRUE(a.statusTexts.empty());

    EXPECT_TRUE(a.Panel()->SubmitEntry(9, {"13812345678", "张三", "某地某路1号"}));
    ASSERT_EQ(a.submitted.size(), 1u);
    const auto& r = a.submitted[0];
    ASSERT_EQ(r.size(), kExchangeRecordSize);
    EXPECT_EQ(LoadLe32(r.data()), 1001u);
    EXPECT_EQ(LoadLe32(r.data() + 8), 12u);
    EXPECT_EQ(LoadLe32(r.data() + 12), 2u);
    EXPECT_EQ(LoadLe32(r.data() + 16), 9u);
    EXPECT_STREQ(reinterpret_cast<const char*>(r.data() + 20), "玩家甲");
    EXPECT_STREQ(reinterpret_cast<const char*>(r.data() + 72), "13812345678");
    ASSERT_EQ(a.statusTexts.size(), 1u);
    EXPECT_EQ(a.statusTexts[0], std::make_pair(std::string(kExchangeSubmitStatus), 1));

    a.RunFor(9900);
    EXPECT_TRUE(a.core.codes.empty());
    a.RunFor(200);
    EXPECT_EQ(a.core.codes, std::vector<int>{EXCHANGE_EV_SUBMIT_TIMEOUT});
    a.activity.OnGameEvent(EXCHANGE_EV_SUBMIT_TIMEOUT);
    ASSERT_EQ(a.statusTexts.size(), 2u);
    EXPECT_EQ(a.statusTexts[1], std::make_pair(std::string(kExchangeSubmitStatus), 0));

    // No prize chosen: taken (the window closes) but nothing is sent.
    EXPECT_TRUE(a.Panel()->SubmitEntry(-1, {"13812345678", "", ""}));
    EXPECT_EQ(a.submitted.size(), 1u);
}

TEST_F(ExchangeActivityTest, TicketNotificationsOfTheOwnUser) {
    Activity a;
    auto count = Ints({1001, 100});
    a.activity.OnTicketCount(count.data(), count.size(), 2002);  // another user
    EXPECT_EQ(a.Panel()->GetTickets(), -1);
    a.activity.OnTicketCount(count.data(), 7, 1001);  // short
    EXPECT_EQ(a.Panel()->GetTickets(), -1);
    a.activity.OnTicketCount(count.data(), count.size(), 1001);
    EXPECT_EQ(a.Panel()->GetTickets(), 100);

    struct Case {
        std::vector<std::uint8_t> body;
        int result, tickets;
    } grants[] = {
        {Ints({0, 0, 1001, 30, 130}), 30, 130},
        {Ints({0, 0, 1001, 30, 170}), -1, 130},  // the total does not add up
        {Ints({0, 0, 2002, 10, 140}), -1, 130},  // another user
        {Ints({0, 0, 1001, 10}), -1, 130},       // short
    };
    for (const Case& c : grants) {
        EXPECT_EQ(a.activity.OnTicketsGranted(c.body.data(), c.body.size(), 1001), c.result);
        EXPECT_EQ(a.Panel()->GetTickets(), c.tickets);
    }

    auto info = InfoBody(2002);
    a.activity.OnExchangeInfo(info.data(), info.size(), 1001);
    EXPECT_EQ(a.Panel()->IsInfoReceived(), 0);
    info = InfoBody(1001);
    a.activity.OnExchangeInfo(info.data(), info.size() - 1, 1001);
    EXPECT_EQ(a.Panel()->IsInfoReceived(), 0);
    a.activity.OnExchangeInfo(info.data(), info.size(), 1001);
    EXPECT_EQ(a.Panel()->IsInfoReceived(), 1);
}

TEST_F(ExchangeActivityTest, ExchangeResultsShowTheResultPanel) {
    struct Case {
        int result;
        bool asksAgain;
        int ticketsAfter;
    } cases[] = {{0, true, 60}, {1, false, 500}, {2, false, 500}, {3, false, 500}, {4, false, 500}, {5, false, 500}};
    for (const Case& c : cases) {
        Activity a;
        a.Panel()->SetTickets(500);
        const auto body = Ints({1001, 0, c.result, 60});
        a.activity.OnExchangeResult(body.data(), body.size());
        EXPECT_EQ(a.queries, c.asksAgain ? 1 : 0) << c.result;
        EXPECT_EQ(a.Panel()->GetTickets(), c.ticketsAfter) << c.result;
        EXPECT_TRUE(a.Result()->IsVisible()) << c.result;
        EXPECT_EQ(a.Result()->Entity()->GetX(), 400);
        ASSERT_EQ(a.statusTexts.size(), 1u);
        EXPECT_EQ(a.statusTexts[0].second, 0);
    }
    // Success and failure differ on the canvas where the failure's text goes.
    Activity a;
    auto textPixels = [&] {
        const CanvasRecord* r = a.Result()->Canvas()->Record();
        std::vector<DWORD> block;
        for (int y = 240; y < 262; ++y)
            for (int x = 122; x < 300; ++x) block.push_back(r->pixels[y * r->width + x]);
        return block;
    };
    a.Result()->ShowSuccess();
    const auto success = textPixels();
    a.Result()->ShowFailure(2);
    EXPECT_NE(textPixels(), success);

    // A short body changes nothing; the wait's end still takes the status text down.
    Activity b;
    const auto shortBody = Ints({1001, 0, 0});
    b.activity.OnExchangeResult(shortBody.data(), shortBody.size());
    EXPECT_FALSE(b.Result()->IsVisible());
    EXPECT_EQ(b.queries, 0);
    EXPECT_TRUE(b.statusTexts.empty());
}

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
    EXPECT_EQ(a.Panel()->Entity()->GetX(), 415);
    EXPECT_EQ(a.Panel()->Entity()->GetY(), 293);
    EXPECT_EQ(a.Panel()->CloseButton()->Entity()->GetX(), 415 + 278);
    EXPECT_EQ(a.Panel()->PrizePicture(0)->GetX(), 415 + 94 - 289);
}

}  // namespace
