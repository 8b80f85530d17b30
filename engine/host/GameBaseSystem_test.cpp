#include "engine/host/GameBaseSystem.h"

#include "engine/core/EngineClock.h"
#include "engine/core/EntityKinds.h"
#include "engine/render/ScreenRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

DWORD g_now = 1000;
DWORD TestTime() { return g_now; }

// A scene that records the game messages it receives and can post more from a handler.
class CTestScene : public CGameBaseSystem {
public:
    int OnGameMessage(int code, void* data, DWORD) override {
        codes.push_back(code);
        if (code == 5) Entities().PostMessage(6, nullptr);
        return data ? 1 : 0;
    }
    std::vector<int> codes;
};

// Channels within 1 of each other (an opaque blend can give 254 for 255).
bool Near(DWORD a, DWORD b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -1 || d > 1) return false;
    }
    return true;
}

struct Core {
    CTestScene scene;
    explicit Core(int width = 80, int height = 60) {
        g_now = GetLastEngineTime() + 1000;  // the engine clock never goes back
        SetEngineTimeSource(TestTime);
        scene.LoadDefaultSettings();
        scene.OnAttached();
        scene.InitSystem();
        scene.InitScreen(nullptr, width, height);
    }
    ~Core() {
        scene.CleanUpSystem();
        SetEngineTimeSource(nullptr);
    }
    CScreenRenderer& Renderer() { return *dynamic_cast<CScreenRenderer*>(scene.GetScreenRenderer()); }
    DWORD Pixel(int x, int y) {
        const PixelBuffer& work = Renderer().WorkBuffer();
        return work.pixels[y * work.width + x] & 0x00FFFFFF;
    }
    const MouseEventRecord& Pointer() { return *scene.GetPointerState(); }
};

TEST(GameBaseSystem, LogicalSizeFollowsTheWindowUnlessFixed) {
    Core core(800, 600);
    EXPECT_EQ(core.scene.GetLogicalWidth(), 800);
    EXPECT_EQ(core.scene.GetLogicalHeight(), 600);
    EXPECT_EQ(core.scene.GetMouseSpeed(), 5);
    EXPECT_TRUE(core.scene.IsGraphicsReady());

    core.scene.SetLogicalSize(nullptr, 1024, 768, 1);
    core.scene.OnMouseMove(0, 400, 300);
    EXPECT_EQ(core.Pointer().x, 512);
    EXPECT_EQ(core.Pointer().y, 384);
    core.scene.ResizeScreen(nullptr, 640, 480);  // a fixed logical size stays
    EXPECT_EQ(core.scene.GetLogicalWidth(), 1024);
    EXPECT_EQ(core.scene.GetDeviceWidth(), 640);

    // A minimised window (size 0) leaves the point as it is instead of dividing by 0.
    core.scene.SetDeviceSize(nullptr, 0, 0);
    core.scene.OnMouseMove(0, 10, 20);
    EXPECT_EQ(core.Pointer().x, 10);
    EXPECT_EQ(core.Pointer().y, 20);
}

TEST(GameBaseSystem, FixedZeroLogicalSizeInitialisesAnEmptyScreen) {
    CTestScene scene;
    scene.LoadDefaultSettings();
    scene.InitSystem();
    scene.SetLogicalSize(nullptr, 0, 0, 1);
    scene.InitScreen(nullptr, 800, 600);
    EXPECT_EQ(scene.GetLogicalWidth(), 0);
    EXPECT_EQ(scene.GetDeviceWidth(), 800);
    EXPECT_TRUE(scene.IsGraphicsReady());
    scene.CleanUpSystem();
}

TEST(GameBaseSystem, DrawsOnlyWhatIsDirty) {
    Core core;
    core.scene.SetBackgroundColor(0x0000FF);
    EXPECT_EQ(core.scene.DrawFrame(), 1);
    EXPECT_EQ(core.Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(core.scene.GetPresentedBuffer(), IHostSurface::kBack);
    // Nothing changed: nothing is drawn and the last frame stays presented.
    EXPECT_LT(core.scene.DrawFrame(), 0);
    EXPECT_EQ(core.scene.GetPresentedBuffer(), IHostSurface::kBack);

    CCanvasResource* canvas = core.scene.CreateCanvas(4, 40, 30, 10, 10, 0x00FF00);
    ASSERT_NE(canvas, nullptr);
    EXPECT_LT(core.scene.DrawFrame(), 0);  // made hidden
    core.scene.ShowEntity(canvas, 1);
    EXPECT_EQ(core.scene.DrawFrame(), 1);
    EXPECT_TRUE(Near(core.Pixel(40, 30), 0x00FF00u)) << std::hex << core.Pixel(40, 30);
    EXPECT_EQ(core.Pixel(5, 5), 0xFF0000u);
    core.scene.SetShowFps(1);
    core.scene.InvalidateScreen();
    EXPECT_EQ(core.scene.DrawFrame(), 1);
    EXPECT_EQ(core.scene.GetPresentedBuffer(), IHostSurface::kOverlay);
}

TEST(GameBaseSystem, DrainTakesMessagesQueuedDuringIt) {
    Core core;
    core.scene.Entities().PostMessage(5, nullptr);
    core.scene.Entities().PostMessage(31, AllocMessageData(16));  // a system code: logged, data freed
    core.scene.Entities().PostMessage(97, AllocMessageData(16));  // a game code: the scene frees nothing, the drain does
    core.scene.ProcessEngineMessages();
    EXPECT_EQ(core.scene.codes, (std::vector<int>{5, 97, 6}));
    EXPECT_EQ(core.scene.Entities().GetMessageCount(), 0);
}

TEST(GameBaseSystem, ButtonStateCallbacksSetOpacity) {
    Core core;
    CCanvasResource* canvas = core.scene.CreateCanvas(4, 20, 20, 10, 10, 0x00FF00);
    CControlRecord* control = core.scene.ApplyControl(canvas->GetId(), 0x90);
    ASSERT_NE(control, nullptr);
    struct Case {
        int code;
        double opacity;
    } cases[] = {{38, 0.8}, {39, 0.3}, {37, 1.0}, {38, 0.8}, {40, 1.0}};
    for (const auto& c : cases) {
        auto* record = static_cast<MouseEventRecord*>(AllocMessageData(sizeof(MouseEventRecord)));
        *record = MouseEventRecord{};
        record->controlId = control->id;
        core.scene.Entities().PostMessage(c.code, record);
        core.scene.ProcessEngineMessages();
        EXPECT_DOUBLE_EQ(canvas->GetAlpha(), c.opacity) << c.code;
    }
}

TEST(GameBaseSystem, ChatCommandsSwitchTheDebugAids) {
    Core core;
    struct Case {
        const char* text;
        int handled;
    } cases[] = {
        {"/logon", 1}, {"/showfps", 1}, {"/show invalidatearea", 1}, {"/invalidate fullscreen", 1},
        {"/SHOWFPS", 0}, {"/hidefps ", 0}, {"", 0}, {"/unknown", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(core.scene.OnChatCommand(c.text), c.handled) << c.text;
    EXPECT_TRUE(core.scene.IsLogOn());
    EXPECT_TRUE(core.scene.IsFpsShown());
    EXPECT_TRUE(core.scene.AreDirtyAreasShown());
    EXPECT_EQ(core.scene.OnChatCommand("/hidefps"), 1);
    EXPECT_EQ(core.scene.OnChatCommand("/hide invalidatearea"), 1);
    EXPECT_EQ(core.scene.OnChatCommand("/logoff"), 1);
    EXPECT_FALSE(core.scene.IsFpsShown() || core.scene.AreDirtyAreasShown() || core.scene.IsLogOn());
}

TEST(GameBaseSystem, MouseEventHandlersBelowThirtyOnly) {
    Core core;
    CControlRecord* mouse = core.scene.GetMouseControl()->GetControlRecord();
    core.scene.SetMouseEventHandler(30, 1234, 0);
    for (int n = 0; n < 30; ++n) EXPECT_EQ(mouse->GetEventHandler(n), nullptr);
    core.scene.SetMouseEventHandler(5, 1234, 0);
    ASSERT_NE(mouse->GetEventHandler(5), nullptr);
    EXPECT_EQ(mouse->GetEventHandler(5)->code, 1234);
}

TEST(GameBaseSystem, DisposeListDestroysItsEntities) {
    Core core;
    CCanvasResource* shown = core.scene.CreateCanvas(4, 20, 20, 10, 10, 0x00FF00);
    const DWORD shownId = shown->GetId();
    core.scene.AddToDisposeList(shownId);
    core.scene.AddToDisposeList(999999);  // gone already: only the cancellation is queued
    core.scene.FlushDisposeList();
    EXPECT_TRUE(core.scene.DisposeList().empty());
    for (int i = 0; i < 3; ++i) {
        g_now += 100;
        core.scene.Entities().RunApplies();
    }
    EXPECT_EQ(core.scene.FindEntity(shownId), nullptr);
}

TEST(GameBaseSystem, ShowAndMoveOfNoEntityAreRefused) {
    Core core;
    core.scene.ShowEntity(nullptr, 1);
    EXPECT_EQ(core.scene.MoveEntity(nullptr, 1, 2), 0);
    CCanvasResource* canvas = core.scene.CreateCanvas(4, 20, 20, 10, 10, 0x00FF00);
    EXPECT_EQ(core.scene.MoveEntity(canvas, 50, 40), 0);
    EXPECT_EQ(canvas->GetX(), 50);
    core.scene.ShowEntity(canvas, 0);
    EXPECT_FALSE(canvas->IsVisible());
}

}  // namespace
