/*
 * Drives the engine core without a window: the Core fixture takes a scene through the set-up order
 * that the host view uses, with a null device context, and cleans it up again. Time is the
 * variable g_now, so waits and Apply passes move on only when a test raises it and runs the pass
 * itself. Results are read back as pixels of the renderer's work buffer, as pointer state, as
 * entity state, or from the codes and popup texts that the scene records. Posted messages have no
 * effect until a test calls ProcessEngineMessages. Tests with scripts or packs replace the file
 * system and the fatal alerts by a platform scope.
 */
#include "engine/host/GameBaseSystem.h"

#include "engine/core/EngineClock.h"
#include "engine/core/EntityKinds.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/render/SoundManager.h"
#include "engine/resources/TestResourcePlatform.h"
#include "engine/resources/testing/FakeSoundSystem.h"
#include "engine/script/ScriptHost.h"
#include "tests/fixtures/PackWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Milliseconds, shared by the tests in this file. Core moves it past the last engine time before
// use, and tests then only add to it.
DWORD g_now = 1000;
DWORD TestTime() { return g_now; }

// A scene that records the game messages it receives and can post more from a handler.
class CTestScene : public CGameBaseSystem {
public:
    // The result tells the drain whether to free the data, so it is 1 only when there is some.
    // Code 5 posts code 6 while the drain is still running, which puts the new message at the end
    // of the queue being drained.
    int OnGameMessage(int code, void* data, DWORD) override {
        codes.push_back(code);
        if (code == 5) Entities().PostMessage(6, nullptr);
        return data ? 1 : 0;
    }
    // The text is copied before the base lays the popup out, so a test can check the wording and
    // still find the real canvas among the entities.
    void ShowPopupRecord(const PopupRecord& record) override {
        popups.emplace_back(record.text);
        CGameBaseSystem::ShowPopupRecord(record);
    }
    std::vector<int> codes;
    std::vector<std::string> popups;  // the texts of the popups shown
};

// Channels within 1 of each other (an opaque blend can give 254 for 255).
bool Near(DWORD a, DWORD b) {
    // Shifts 0, 8 and 16 compare the three colour channels; the top byte is ignored. 0x00FE00
    // against 0x00FF00 differs by -1 in the middle channel and passes, 0x00FD00 differs by -2 and
    // fails.
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -1 || d > 1) return false;
    }
    return true;
}

// A scene ready for drawing. The calls keep the order of the host view: default settings, the
// attach hook, the system, then the screen, whose size becomes both the device and the logical
// size.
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
    // The clean-up still runs on the test clock; only then is the time function withdrawn, so the
    // next Core can install it afresh.
    ~Core() {
        scene.CleanUpSystem();
        SetEngineTimeSource(nullptr);
    }
    // Dereferenced without a check, so it may be used only while the scene has a CScreenRenderer.
    CScreenRenderer& Renderer() { return *dynamic_cast<CScreenRenderer*>(scene.GetScreenRenderer()); }
    // Rows lie one after another, so (5, 5) in an 80 wide buffer is index 5 * 80 + 5 = 405. The
    // mask drops the top byte, leaving red in the high byte of the result. The point must lie
    // inside the buffer; there is no range check.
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

    // The last argument fixes the logical size at 1024 x 768 while the window stays 800 x 600. The
    // pointer is scaled by the ratio: 400 * 1024 / 800 = 512 and 300 * 768 / 600 = 384.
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

// Core is not used here because the size has to be fixed before InitScreen. The fixed flag then
// keeps the 800 x 600 of the window out of the logical size, while the device size still takes it.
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
    // A COLORREF has red in its low byte and the work buffer has it in the high one, so the
    // background set as 0x0000FF reads back as 0xFF0000.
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
    // The point (40, 30) lies on the canvas and is compared with a tolerance because it was
    // blended. The point (5, 5) lies outside it and must still hold the exact background.
    EXPECT_TRUE(Near(core.Pixel(40, 30), 0x00FF00u)) << std::hex << core.Pixel(40, 30);
    EXPECT_EQ(core.Pixel(5, 5), 0xFF0000u);
    core.scene.SetShowFps(1);
    // Switching the counter on is followed by an explicit invalidation so that the next DrawFrame
    // has something to draw. With the counter shown, the presented buffer changes from the back
    // buffer to the overlay.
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
    // Message 6 was posted by the handler of 5, when 31 and 97 were already waiting, so it comes
    // last. Code 31 is absent because system codes go to the core's own callback and not to
    // OnGameMessage.
    EXPECT_EQ(core.scene.codes, (std::vector<int>{5, 97, 6}));
    EXPECT_EQ(core.scene.Entities().GetMessageCount(), 0);
}

TEST(GameBaseSystem, ButtonStateCallbacksSetOpacity) {
    Core core;
    CCanvasResource* canvas = core.scene.CreateCanvas(4, 20, 20, 10, 10, 0x00FF00);
    // The callbacks are given a control id and not an entity, so the canvas needs a control record
    // before its opacity can be changed this way.
    CControlRecord* control = core.scene.ApplyControl(canvas->GetId(), 0x90);
    ASSERT_NE(control, nullptr);
    struct Case {
        int code;
        double opacity;
    } cases[] = {{38, 0.8}, {39, 0.3}, {37, 1.0}, {38, 0.8}, {40, 1.0}};
    for (const auto& c : cases) {
        // Allocated with AllocMessageData because the drain frees the data of a system message; a
        // record on the stack must not be posted.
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
    // The match is exact: capitals or a trailing space make the text unknown. "/hidefps " comes
    // after "/showfps" in the table, and the check below that the counter is still shown proves
    // that a refused command changes nothing.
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
    // Event numbers 0 to 29 have a slot. Number 30 must be refused without landing in one of the
    // others, hence the look at all thirty.
    for (int n = 0; n < 30; ++n) EXPECT_EQ(mouse->GetEventHandler(n), nullptr);
    core.scene.SetMouseEventHandler(5, 1234, 0);
    ASSERT_NE(mouse->GetEventHandler(5), nullptr);
    EXPECT_EQ(mouse->GetEventHandler(5)->code, 1234);
}

TEST(GameBaseSystem, DisposeListDestroysItsEntities) {
    Core core;
    CCanvasResource* shown = core.scene.CreateCanvas(4, 20, 20, 10, 10, 0x00FF00);
    // Kept as a number because the canvas no longer exists when the last check looks it up.
    const DWORD shownId = shown->GetId();
    core.scene.AddToDisposeList(shownId);
    core.scene.AddToDisposeList(999999);  // gone already: only the cancellation is queued
    core.scene.FlushDisposeList();
    EXPECT_TRUE(core.scene.DisposeList().empty());
    // The flush empties the list at once, but the entity is looked up only after three Apply
    // passes, each 100 ms later on the test clock.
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
    // MoveEntity gives 0 for a successful move as well as for a null entity, so only the new
    // position shows that the move took place.
    EXPECT_EQ(core.scene.MoveEntity(canvas, 50, 40), 0);
    EXPECT_EQ(canvas->GetX(), 50);
    core.scene.ShowEntity(canvas, 0);
    EXPECT_FALSE(canvas->IsVisible());
}

// Copies the bytes as they are, without a closing zero; Chinese text keeps the encoding of this
// source file.
std::vector<BYTE> Bytes(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

// The canvases of popups on screen (z-order 10000 and up; their buttons are linked under them).
int PopupCount(CGameBaseSystem& core) {
    int count = 0;
    for (DWORD id = 1; id < 1000; ++id) {
        CResourceObject* entity = core.FindEntity(id);
        if (AsKind<CCanvasResource>(entity) && entity->GetZOrder() >= 10000 && !entity->GetParent()) ++count;
    }
    return count;
}

TEST(GameBaseSystem, ScriptResourcesCompileThroughTheCoresHostAndRunByName) {
    // Declared before the core so that it is destroyed after it: the clean-up still finds the
    // replaced files and alerts.
    ResourcePlatformScope platform;
    Core core;
    CScriptHost* host = core.scene.GetOwnScriptHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(core.scene.GetScriptHost(), host);  // what the built-ins and the manager reach
    EXPECT_EQ(CResourceManager::GetInstance().GetScriptHost(), host);

    platform.files.Put("C:\\g\\table.rqs",
                       Bytes("// 桌面\r\n脚本开始 放下(e, x, y);\r\n"
                             "c = 创建平面(4, 4); 操作实体(e, 坐标, x, y, 显示); 等待(30); 操作实体(e, 位移, 5, 0);\r\n"
                             "脚本结束;\r\n"));
    ASSERT_NE(core.scene.RegisterScript("C:\\g\\table.rqs", 1, 0), 0u);
    EXPECT_EQ(host->GetLoadedScriptCount(), 1);  // compiled at registration
    // A script inside a pack is compiled while the pack is loaded, which raises the count from 1
    // to 2 and makes its name known to the host.
    PackWriter pack;
    pack.Add("packed", ".rqs", Bytes("脚本开始 packed(); 脚本结束;"));
    platform.files.Put("C:\\g\\scripts.rqr", pack.Build());
    EXPECT_EQ(core.scene.LoadPack("C:\\g\\scripts.rqr", 1, nullptr), 1);
    EXPECT_EQ(host->GetLoadedScriptCount(), 2);
    ASSERT_NE(host->FindTemplate("packed"), nullptr);

    // Started by name, the script drives an entity of the scene through the core's own steps:
    // its wait ends by an Apply and the host's message, drained by the core.
    CCanvasResource* canvas = core.scene.CreateCanvas(4, 0, 0, 10, 10, 0x00FF00);
    CScriptValue name;
    name = "放下";
    // The comma-separated text fills the parameters e, x and y in order. The script runs inside
    // this call up to its wait, so the canvas is already at (40, 30) and visible when the call
    // returns kScriptWaiting.
    EXPECT_EQ(host->StartScript(name, std::to_string(canvas->GetId()) + ",40,30"), kScriptWaiting);
    EXPECT_EQ(canvas->GetX(), 40);
    EXPECT_TRUE(canvas->IsVisible());
    EXPECT_EQ(host->GetRunningScriptCount(), 1);
    // The first step of 40 ms already exceeds the 30 ms wait. The Apply pass has to come before
    // the drain, which handles the message that resumes the script; the script then adds (5, 0) to
    // the position, giving (45, 30), and ends.
    for (int i = 0; i < 3; ++i) {
        g_now += 40;
        core.scene.Entities().RunApplies();
        core.scene.ProcessEngineMessages();
    }
    EXPECT_EQ(canvas->GetX(), 45);
    EXPECT_EQ(canvas->GetY(), 30);
    EXPECT_EQ(host->GetRunningScriptCount(), 0);
    // The creation set is on: the script made its canvas.
    EXPECT_EQ(core.scene.Entities().GetEntityCount(), 2);
}

TEST(GameBaseSystem, ScriptErrorsReachThePopupAndAFailingPreloadStopsCleanly) {
    ResourcePlatformScope platform;
    Core core;
    // The compiler reports a bracket it cannot match and the text still loads: the report is
    // engine message 88, which the drain shows as a popup.
    platform.files.Put("C:\\g\\odd.rqs", Bytes("脚本开始 odd(); x = 1); 脚本结束;"));
    ASSERT_NE(core.scene.RegisterScript("C:\\g\\odd.rqs", 1, 0), 0u);
    // The report is only queued at registration, so there is no popup until the drain runs.
    EXPECT_EQ(PopupCount(core.scene), 0);
    core.scene.ProcessEngineMessages();
    EXPECT_EQ(PopupCount(core.scene), 1);
    ASSERT_EQ(core.scene.popups.size(), 1u);
    EXPECT_NE(core.scene.popups[0].find("运算格式括号不匹配!"), std::string::npos) << core.scene.popups[0];
    // An error in a text that still loads is not fatal: no process exit was recorded.
    EXPECT_TRUE(platform.alerts.exitCodes.empty());

    // A script started by a name that does not exist reports through the same popup.
    CScriptValue name;
    name = "nothing";
    // The failure is returned at once, but its popup again waits for a drain. The first popup is
    // still there, so the count goes to 2.
    EXPECT_EQ(core.scene.GetOwnScriptHost()->StartScript(name, ""), kScriptFailed);
    core.scene.ProcessEngineMessages();
    EXPECT_EQ(PopupCount(core.scene), 2);
    EXPECT_NE(core.scene.popups.back().find("nothing不存在!"), std::string::npos) << core.scene.popups.back();

    // A block that does not compile fails the preloading registration: the resource manager's
    // fatal path tells the user and ends the process (recorded here), nothing is left half-made.
    platform.files.Put("C:\\g\\bad.rqs", Bytes("脚本开始 bad(); = 5; 脚本结束;"));
    EXPECT_EQ(core.scene.RegisterScript("C:\\g\\bad.rqs", 1, 0), 0u);
    ASSERT_EQ(platform.alerts.exitCodes.size(), 1u);
    ASSERT_EQ(platform.alerts.messages.size(), 1u);
    EXPECT_NE(platform.alerts.messages[0].find("bad.rqs"), std::string::npos);
}

TEST(GameBaseSystem, TheCleanUpTakesTheScriptHostFromTheResourceManager) {
    ResourcePlatformScope platform;
    {
        // The inner block ends the core's life here, so its clean-up has run before the manager is
        // asked for a host.
        Core core;
        ASSERT_NE(core.scene.GetOwnScriptHost(), nullptr);
    }
    EXPECT_EQ(CResourceManager::GetInstance().GetScriptHost(), nullptr);
    // A script resource loaded with no core is a failed load, never a call into a freed host.
    CResourceManager::GetInstance().AddRef();
    platform.files.Put("C:\\g\\late.rqs", Bytes("脚本开始 late(); 脚本结束;"));
    // Registered without loading: the id is valid although no host exists, and the failure appears
    // only when the data is asked for.
    const DWORD id = CResourceManager::GetInstance().RegisterFile("C:\\g\\late.rqs", nullptr, ".script", 0, 0);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(CResourceManager::GetInstance().GetResourceData(id), nullptr);
    EXPECT_EQ(platform.alerts.exitCodes.size(), 1u);
    CResourceManager::GetInstance().ReleaseResources();

}

TEST(GameBaseSystem, TheSystemStatisticsCountScriptsAndSamples) {
    ResourcePlatformScope platform;
    FakeSoundSystemScope audio;
    audio.system.files = {{"C:\\g\\sound\\common\\a.wav", 1}, {"C:\\g\\sound\\common\\b.wav", 2}};
    Core core;
    CSoundManager* sound = core.scene.GetSoundManager();
    ASSERT_NE(sound, nullptr);
    sound->EnableSamples();
    ASSERT_TRUE(sound->SamplesEnabled());
    // The folder ends in a backslash and the effect name is added to it, which gives the full
    // paths listed in the fake sound system.
    sound->SetSoundFolder("C:\\g\\sound\\common\\");
    // Three plays of two different files: the statistics must show 2, the number of samples and
    // not of plays.
    for (const char* effect : {"a.wav", "b.wav", "a.wav"}) sound->PlaySoundFile(effect);
    // One file may hold several scripts. Both count as loaded, but only a is started, and its wait
    // of 100000 ms keeps it running while the statistics are made.
    platform.files.Put("C:\\g\\two.rqs", Bytes("脚本开始 a(); 等待(100000); 脚本结束; 脚本开始 b(); 脚本结束;"));
    ASSERT_NE(core.scene.RegisterScript("C:\\g\\two.rqs", 1, 0), 0u);
    CScriptValue name;
    name = "a";
    EXPECT_EQ(core.scene.GetOwnScriptHost()->StartScript(name, ""), kScriptWaiting);
    core.scene.ShowSystemStats();
    ASSERT_EQ(core.scene.popups.size(), 1u);
    const std::string& text = core.scene.popups[0];
    // The closing < is part of the search text so that the number must be exactly 2 and not merely
    // start with it, as 20 would.
    EXPECT_NE(text.find("音效：<color=255>2<"), std::string::npos) << text;
    EXPECT_NE(text.find("加载脚本：<color=255>2<"), std::string::npos) << text;
    EXPECT_NE(text.find("运行脚本：<color=255>1<"), std::string::npos) << text;
}

}  // namespace
