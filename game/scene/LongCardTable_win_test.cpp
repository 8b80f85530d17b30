// The table scene in a real table view under Wine, over the generated skin of the program folder
// (the test runs from it): the view's timers drive the frames and the scene's window timers, and
// pushed game messages bring buttons, animations and chat lines.
#include "game/scene/LongCardTable.h"

#include <gtest/gtest.h>

#include "engine/host/EngineAdapters.h"
#include "engine/host/RQGameTableView.h"
#include "game/scene/testing/FakeSceneHost.h"

using namespace lc;
using namespace lc::test;

namespace {

constexpr int kWidth = 1024, kHeight = 768;

void Pump(int ms) {
    const DWORD end = ::GetTickCount() + static_cast<DWORD>(ms);
    MSG m;
    while (static_cast<int>(end - ::GetTickCount()) > 0) {
        while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageA(&m);
        }
        ::Sleep(1);
    }
}

// Pumps until the condition holds or the time is up.
template <typename F>
bool PumpUntil(F done, int ms) {
    const DWORD end = ::GetTickCount() + static_cast<DWORD>(ms);
    while (static_cast<int>(end - ::GetTickCount()) > 0) {
        if (done()) return true;
        Pump(20);
    }
    return done();
}

struct Table {
    FakeHost host;
    CLongCardTable scene{host};
    HWND frame = nullptr;
    CRQGameTableView* view = new CRQGameTableView();

    Table() {
        InstallEngineServices();
        frame = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                  nullptr, nullptr);
        EXPECT_EQ(view->AttachGameSystem(&scene), 1);
        view->CreateView(frame, 1);
        ::MoveWindow(view->m_hWnd, 0, 0, kWidth, kHeight, TRUE);
        ::SendMessageA(view->m_hWnd, kEngineStartMessage, 0, 0);
        Pump(300);
    }
    ~Table() { ::DestroyWindow(frame); }  // the view deletes itself with its window
    void Push(std::int32_t subCode, const std::vector<std::uint8_t>& data) {
        const auto body = Message(subCode, data);
        EXPECT_EQ(scene.RouteGameMessage(body.data(), body.size()), 1);
    }
    bool ChatHas(const std::string& text) const {
        for (const std::string& line : host.chat) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

TEST(LongCardTableUnderWine, PlaysADealInItsView) {
    Table t;
    ASSERT_TRUE(t.scene.IsStarted());
    EXPECT_TRUE(t.scene.StartButton()->IsVisible());
    EXPECT_TRUE(t.scene.TimerRunning(kStartTimer));

    t.scene.OnTableData();
    ASSERT_TRUE(PumpUntil([&] { return t.scene.Model().stageFrame == 0; }, 5000)) << "the deal never started the play";
    EXPECT_TRUE(t.ChatHas("【第1局】"));
    EXPECT_TRUE(t.scene.ActionButton(ACTION_OPEN)->IsVisible());
    EXPECT_TRUE(t.scene.ActionButton(ACTION_PASS)->IsVisible());
    EXPECT_FALSE(t.scene.TimerRunning(kStartTimer));
    // The turn clock counts on the view's window timer.
    ASSERT_TRUE(t.scene.TurnClock()->IsVisible());
    const int start = t.scene.TurnClock()->GetValue();
    EXPECT_TRUE(PumpUntil([&] { return t.scene.TurnClock()->GetValue() < start; }, 2500));

    // An opening: the tile flies into the hand, its chat line follows, the queue moves on.
    const int taken = Id(12, 3);
    t.Push(GM_OPEN, EncodeOpenRecord(Open(0, taken, {}, {}, 0, ACTION_MUST_THROW | ACTION_THROW, STATUS_THROW)));
    EXPECT_TRUE(t.scene.Model().queue.Busy());
    ASSERT_TRUE(PumpUntil([&] { return !t.scene.Model().queue.Busy(); }, 5000)) << "the queue jammed";
    EXPECT_TRUE(t.ChatHas("起:"));
    EXPECT_TRUE(t.scene.ActionButton(ACTION_THROW)->IsVisible());
    EXPECT_FALSE(t.scene.ActionButton(ACTION_OPEN)->IsVisible());

    // The thrown tile grows into the centre.
    TurnRecord thrown = Turn(0, 2, taken, 0, STATUS_RUNNING | STATUS_ANSWER);
    t.Push(GM_THROW, EncodeTurnRecord(thrown));
    ASSERT_TRUE(PumpUntil([&] { return !t.scene.Model().queue.Busy(); }, 5000));
    int index = -1;
    for (const TileModel& tile : t.scene.Model().tiles) {
        if (tile.tile == taken) index = tile.index;
    }
    ASSERT_GE(index, 0);
    EXPECT_EQ(t.scene.Model().tiles[index].state, TILE_THROWN);
    EXPECT_TRUE(PumpUntil([&] { return t.scene.Tile(index)->Picture()->GetHeight() == 165; }, 3000));
}

}  // namespace
