// The exchange activity on a headless scene, with its pack written beside the test program and
// every service recorded; shared by the panel tests and the entry window's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/EngineFiles.h"
#include "engine/core/EngineClock.h"
#include "engine/core/MouseControl.h"
#include "engine/host/GameBaseSystem.h"
#include "game/scene/ExchangeActivity.h"
#include "platform/compat/LeReader.h"
#include "tests/fixtures/ImageWriter.h"
#include "tests/fixtures/PackWriter.h"

namespace exchange_test {

using namespace lc;


using namespace lc;

// Activity points the engine at Clock(), so engine time moves when a test or RunFor changes this
// value. Being inline, it is one variable for all source files that include the header, and two
// live Activity objects would share it.
inline DWORD g_clock = 5000;
inline DWORD Clock() { return g_clock; }

// The activity's pack beside the test program, with plain pictures of the skin's sizes.
inline void WriteActivityPack() {
    struct Picture {
        std::string name;
        int width, height;
    };
    std::vector<Picture> pictures = {{"picExchangeAct", 578, 454}, {"picExchangeSucceed", 578, 399},
                                     {"picExchangeFailed", 578, 399}, {"btnClose", 28, 28},
                                     {"btnExchange", 64, 24}, {"btnSure", 96, 32}, {"btnContinueChange", 96, 32}};
    // Indexed names start at 0, so the pack follows kPrizePages and kPrizeCount without a list to
    // keep in step.
    for (int i = 0; i < kPrizePages; ++i) pictures.push_back({"btnPage" + std::to_string(i), 18, 18});
    for (int j = 0; j < kPrizeCount; ++j) pictures.push_back({"bitPrizePic" + std::to_string(j), 100, 80});
    PackWriter pack;
    for (const Picture& p : pictures) {
        // Four bytes a pixel: 578 by 454 gives 1,049,648. The cast comes first so that the product
        // is computed in size_t.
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
    // A fatal assertion returns from the enclosing function, which must therefore return void. The
    // calling test goes on unless it checks for the failure itself.
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

class CRecordingScene : public CGameBaseSystem {
public:
    // Replaces the base handler without calling it: codes are kept in order of arrival and
    // answered with 1.
    int OnGameMessage(int code, void*, DWORD) override {
        codes.push_back(code);
        return 1;
    }
    std::vector<int> codes;
};

class CFakePopup : public IExchangeEntryPopup {
public:
    // The counter belongs to the creator and must outlive the popup; it stays readable after the
    // panel has taken ownership.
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

// The service lambdas hold this object's address, so it must stay where it was built. The core is
// declared before the activity and is therefore destroyed after it.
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

    // With `fakePopup`, a prize click opens a recorded stand-in instead of the platform's window.
    explicit Activity(bool fakePopup = true) {
        g_clock = GetLastEngineTime() + 1000;  // the engine clock never goes back
        SetEngineTimeSource(Clock);
        core.LoadDefaultSettings();
        core.InitSystem();
        core.InitScreen(nullptr, 800, 600);
        ExchangeServices services;
        services.queryExchangeInfo = [this] { ++queries; };
        // Copies the record, so a test can inspect it after the sender's buffer is gone.
        services.submitExchange = [this](const std::uint8_t* r, std::size_t n) { submitted.emplace_back(r, r + n); };
        // Answers 1 at once, so no countdown has to run; text and whole record are kept under the
        // same index.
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
        services.tableViewSize = [](int& w, int& h) {
            w = 800;
            h = 600;
        };
        activity.Create(core.Entities(), services);
        if (!fakePopup) return;
        auto fake = std::make_unique<CFakePopup>(&opened);
        // The raw pointer is taken before the move, which leaves `fake` empty. The panel owns the
        // popup; this pointer stays null when no fake was requested.
        popup = fake.get();
        Panel()->SetEntryPopup(std::move(fake));
    }
    ~Activity() {
        core.CleanUpSystem();
        SetEngineTimeSource(nullptr);
    }
    CExchangeActPanel* Panel() const { return activity.Panel(); }
    CExchangeResultPanel* Result() const { return activity.ResultPanel(); }
    // Advances in whole steps of 50 ms, so 120 runs three steps and moves the clock by 150; zero
    // or less does nothing. The clock moves before the applies and messages run, so they see the
    // new time.
    void RunFor(int ms) {
        for (int t = 0; t < ms; t += 50) {
            g_clock += 50;
            core.Entities().RunApplies();
            core.ProcessEngineMessages();
        }
    }
    // Lists indexes by the picture's visibility. A missing part, or a button that disagrees with
    // its picture, is recorded as a failure without stopping the loop.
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

inline std::vector<std::uint8_t> InfoBody(int userId) {
    ExchangeInfo info;
    std::vector<std::uint8_t> body(info.bytes.begin(), info.bytes.end());
    // Overwrites the first four bytes of a default record, low byte first: 1001 becomes E9 03 00
    // 00.
    StoreLe32(body.data(), static_cast<std::uint32_t>(userId));
    return body;
}

}  // namespace exchange_test
