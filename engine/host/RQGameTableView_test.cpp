// The host view in a real window under its own timer: frames read back from the screen.
#include "engine/host/RQGameTableView.h"

#include "engine/core/EngineClock.h"
#include "engine/core/EntityKinds.h"
#include "engine/core/MouseControl.h"
#include "engine/host/DigitClock.h"
#include "engine/resources/TestResourcePlatform.h"
#include "tests/fixtures/PpsWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// Entities are placed by their centre: the 80 x 30 text canvas put at (160, 120) is looked for in
// x 120..199 and y 105..134. Positions in the tests are chosen to fall inside this 240 x 180 area.
constexpr int kWidth = 240, kHeight = 180;
// A COLORREF holds 0x00BBGGRR, so this is blue 0x40, green 0x20, red 0x10; a captured pixel shows
// it as 0x102040.
constexpr COLORREF kBackground = 0x402010;
constexpr int kModalCode = 5001, kWaitCode = 5002, kClickCode = 5003;
constexpr UINT_PTR kClockTimer = 4242;

// A core that records what the view makes it do: presents, delivered message codes and their
// engine times. The tests read these fields directly after pumping.
class CProbeScene : public CGameBaseSystem {
public:
    void OnScreenReady() override { SetBackgroundColor(kBackground); }
    void OnBeforePresent() override {
        ++presents;
        // Stays 0 as long as the view skips timer ticks that arrive while the modal loop below is
        // running.
        if (inModal) ++nestedPresents;
    }
    int OnGameMessage(int code, void*, DWORD) override {
        // codes and times grow together, so an index found in one is valid in the other; the Apply
        // timing test depends on that.
        codes.push_back(code);
        times.push_back(GetEngineTime());
        if (code == kModalCode) {
            // What a message box does: a loop of its own that dispatches every message.
            inModal = true;
            const DWORD end = ::GetTickCount() + 200;
            MSG m;
            // The signed difference keeps working when the tick count wraps: from 0xFFFFFFF0 the
            // end is 0xB8, and 0xB8 - 0xFFFFFFF0 is still 200.
            while (static_cast<int>(end - ::GetTickCount()) > 0) {
                while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&m);
                ::Sleep(1);
            }
            inModal = false;
        }
        return 1;
    }
    // The scene's own timers arrive here through the view: this one ticks the clock.
    void OnTimer(UINT_PTR id) override {
        // Tests without a clock leave the pointer null, and timers with another id are not meant
        // for the clock.
        if (id != kClockTimer || !clock) return;
        clock->ClockTick();
        // Keeps only the first moment the clock shows 0; later ticks at 0 must not move it. A
        // zeroAt of 0 means not reached yet.
        if (clock->GetValue() == 0 && !zeroAt) zeroAt = GetEngineTime();
    }
    int presents = 0, nestedPresents = 0;
    bool inModal = false;
    CDigitClock* clock = nullptr;
    DWORD zeroAt = 0;
    std::vector<int> codes;
    std::vector<DWORD> times;
};

// Runs the thread's message loop for about ms milliseconds. The view's timers fire only while
// messages are dispatched, so no timer-driven frame happens between two calls.
void Pump(int ms) {
    const DWORD end = ::GetTickCount() + static_cast<DWORD>(ms);
    MSG m;
    while (static_cast<int>(end - ::GetTickCount()) > 0) {
        // A null window takes the messages of every window of this thread, the view's timer
        // messages included.
        while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageA(&m);
        }
        ::Sleep(1);
    }
}

// Swaps red and blue to turn a COLORREF into the layout Capture returns: 0x402010 becomes
// 0x102040.
DWORD Rgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Compares the three colour channels separately and ignores the top byte. Each may differ by 2 at
// most: 0x10 matches 0x12 but not 0x13.
bool Near(DWORD a, DWORD b) {
    for (int shift = 0; shift < 24; shift += 8) {
        // Subtracted as int, since an unsigned difference would wrap instead of going below zero.
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -2 || d > 2) return false;
    }
    return true;
}

// Builds a running engine in a real window and takes it down again. The destructor body destroys
// the window, and the view with it, before the members go, so the scene outlives the view that
// points to it.
struct Host {
    CProbeScene scene;
    HWND frame = nullptr;
    CRQGameTableView* view = new CRQGameTableView();

    explicit Host(int timerMode) {
        // Set before the view exists, so that the engine starts in the wanted mode. The setting
        // outlives this object, which is why the destructor puts it back to 1.
        SetEngineTimerMode(timerMode);
        // Visible and topmost, because Capture reads the pixels from the window itself and another
        // window lying over it could spoil them.
        frame = ::CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                  nullptr, nullptr, nullptr, nullptr);
        // The core must be attached before the start message is sent: without one the start does
        // nothing.
        EXPECT_EQ(view->AttachGameSystem(&scene), 1);
        view->CreateView(frame, 1);
        ::MoveWindow(view->m_hWnd, 0, 0, kWidth, kHeight, TRUE);
        ::SendMessageA(view->m_hWnd, kEngineStartMessage, 0, 0);
        Pump(200);
    }
    ~Host() {
        ::DestroyWindow(frame);  // the view deletes itself with its window
        SetEngineTimerMode(1);
    }
    // The view's pixels as the screen shows them, 0x00RRGGBB.
    std::vector<DWORD> Capture() {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kWidth;
        // A negative height makes the bitmap top-down, so row 0 is the top row and At can index
        // with y * kWidth + x.
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        // At 32 bits a row needs no padding, and each pixel reads as one DWORD with blue in its
        // lowest byte.
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HDC window = ::GetDC(view->m_hWnd);
        HDC memory = ::CreateCompatibleDC(window);
        HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, kWidth, kHeight, window, 0, 0, SRCCOPY);
        ::GdiFlush();
        // Copied while the bitmap still exists, as its memory goes with it. The flush before this
        // makes sure the blit has been carried out before the bits are read directly.
        std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + kWidth * kHeight);
        // The top byte carries no colour; clearing it lets two captures be compared exactly.
        for (DWORD& p : pixels) p &= 0x00FFFFFF;
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(view->m_hWnd, window);
        return pixels;
    }
    static DWORD At(const std::vector<DWORD>& pixels, int x, int y) { return pixels[y * kWidth + x]; }
    // Pumps until the pixel at (x, y) shows the colour (0x00RRGGBB), at most two seconds, and
    // returns the last capture: a loaded machine draws late, not wrongly.
    std::vector<DWORD> CaptureShowing(int x, int y, DWORD rgb) {
        const DWORD start = ::GetTickCount();
        std::vector<DWORD> pixels;
        // Pumps at least once before looking, so input sent just before has a chance to be drawn.
        // After a timeout the last capture is returned, and the caller's own check reports the
        // wrong colour.
        do {
            Pump(20);
            pixels = Capture();
        } while (!Near(At(pixels, x, y), rgb) && ::GetTickCount() - start < 2000);
        return pixels;
    }
    CCanvasResource* Canvas(int x, int y, int w, int h, COLORREF color) {
        CCanvasResource* canvas = scene.CreateCanvas(4, x, y, w, h, color);
        scene.ShowEntity(canvas, 1);
        return canvas;
    }
};

TEST(RQGameTableView, DrawsTheSceneThroughItsTimer) {
    for (int mode : {1, 2}) {
        Host host(mode);
        host.Canvas(60, 50, 40, 30, 0x0000FF);
        CCanvasResource* text = host.Canvas(160, 120, 80, 30, 0x000000);
        text->SetTextColor(0xFFFFFF);
        text->DrawText(0, 0, "长牌");
        text->UpdateResourceObject();
        // Something that moves keeps frames coming (an idle scene presents none).
        host.scene.ApplyMove(host.Canvas(200, 10, 4, 4, 0x00FF00), 0, 1000, 10, 1, 30, kNoMessage);
        Pump(300);
        const std::vector<DWORD> frame = host.Capture();
        EXPECT_TRUE(Near(Host::At(frame, 5, 5), Rgb(kBackground))) << mode << " " << std::hex << Host::At(frame, 5, 5);
        EXPECT_TRUE(Near(Host::At(frame, 60, 50), Rgb(0x0000FF))) << mode << " " << std::hex << Host::At(frame, 60, 50);
        // White glyph pixels pass the threshold, while the black canvas and the background
        // (0x102040) do not. The limit of 30 pixels is low so that the font hardly matters.
        int ink = 0;
        for (int y = 105; y < 135; ++y) {
            for (int x = 120; x < 200; ++x) ink += Host::At(frame, x, y) > 0x808080 ? 1 : 0;
        }
        EXPECT_GT(ink, 30) << mode;
        // One step every 30 ms gives about ten moves in the 300 ms pumped, so more than 3 presents
        // leaves room for a slow machine.
        EXPECT_GT(host.scene.presents, 3) << mode;
    }
}

TEST(RQGameTableView, DirtyRectangleFramesEqualAFullRedraw) {
    Host host(2);
    CCanvasResource* a = host.Canvas(40, 40, 30, 20, 0x00FF00);
    CCanvasResource* b = host.Canvas(120, 90, 50, 40, 0xFF00FF);
    for (int step = 0; step < 8; ++step) {
        // The path runs from (40, 40) to (159, 103) and crosses the area of b, so the dirty
        // rectangles also have to restore what lies under and around a moving canvas.
        host.scene.MoveEntity(a, 40 + step * 17, 40 + step * 9);
        // Acts at steps 0, 3 and 6: hides b, shows it, hides it again, so b is visible while a
        // passes over it.
        if (step % 3 == 0) host.scene.ShowEntity(b, step % 2);
        Pump(60);
    }
    const std::vector<DWORD> dirty = host.Capture();
    host.scene.SetFullScreenRedraw(1);
    host.scene.InvalidateScreen();
    Pump(150);
    const std::vector<DWORD> full = host.Capture();
    int differing = 0;
    // Compared exactly, not with Near: a single pixel left behind by a missed rectangle must
    // count.
    for (std::size_t i = 0; i < dirty.size(); ++i) differing += dirty[i] != full[i];
    EXPECT_EQ(differing, 0);
    // Guards against two equal but empty pictures: a must really be at its last position.
    EXPECT_TRUE(Near(Host::At(full, 40 + 7 * 17, 40 + 7 * 9), Rgb(0x00FF00)));
}

TEST(RQGameTableView, AClickOnAControlSendsItsMessage) {
    Host host(2);
    CCanvasResource* target = host.Canvas(100, 100, 40, 40, 0x00FFFF);
    CControlRecord* control = host.scene.ApplyControl(target->GetId(), 0x90);
    ASSERT_NE(control, nullptr);
    control->SetEventHandler(kEventClick, kClickCode, 0, nullptr);
    Pump(100);
    // The centre of the target. The three messages are sent, not posted, so each is handled before
    // the next one goes out.
    const LPARAM at = MAKELPARAM(100, 100);
    ::SendMessageA(host.view->m_hWnd, WM_MOUSEMOVE, 0, at);
    ::SendMessageA(host.view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(host.view->m_hWnd, WM_LBUTTONUP, 0, at);
    Pump(150);
    EXPECT_EQ(std::count(host.scene.codes.begin(), host.scene.codes.end(), kClickCode), 1);
}

TEST(RQGameTableView, AnApplyTakesItsTimeByTheEngineClock) {
    for (int mode : {1, 2}) {
        Host host(mode);
        // Taken before the wait is started, so the measured time cannot come out shorter than the
        // wait itself.
        const DWORD start = GetEngineTime();
        host.scene.ApplyWait(300, kWaitCode, nullptr, 0, 0);
        const DWORD wallStart = ::GetTickCount();
        while (std::find(host.scene.codes.begin(), host.scene.codes.end(), kWaitCode) == host.scene.codes.end() &&
               ::GetTickCount() - wallStart < 3000) {
            Pump(10);
        }
        auto it = std::find(host.scene.codes.begin(), host.scene.codes.end(), kWaitCode);
        ASSERT_NE(it, host.scene.codes.end()) << mode;
        const DWORD took = host.scene.times[static_cast<std::size_t>(it - host.scene.codes.begin())] - start;
        EXPECT_GE(took, 300u) << mode;
        EXPECT_LT(took, 700u) << mode;  // not one tick per timer message
    }
}

TEST(RQGameTableView, TheFrameTimerWaitsForTheNextTickOfTheAppliesThatRun) {
    Host host(2);
    CCanvasResource* slow = host.Canvas(10, 10, 8, 8, 0x0000FF);
    CCanvasResource* fast = host.Canvas(10, 40, 8, 8, 0x00FF00);
    // Sampled between messages for a while: every period the timer took, and how far the Apply
    // moved beside how far its cadence says.
    auto run = [&](CCanvasResource* moving, int interval, std::set<UINT>& periods) {
        const int x0 = moving->GetX();
        const DWORD start = GetEngineTime();
        host.scene.ApplyMove(moving, 0, 10000, moving->GetY(), 1, interval, kNoMessage);
        // Lets the timer settle on the new Apply, so that the idle period from before it is not
        // among the samples.
        Pump(40);
        periods.clear();
        const DWORD wall = ::GetTickCount();
        while (::GetTickCount() - wall < 800) {
            Pump(3);
            periods.insert(host.view->GetFramePeriod());
        }
        // The whole intervals elapsed, e.g. 840 ms / 200 = 4. The Apply moves one pixel per tick,
        // so the result is 0 when it is on time and -1 when one tick is still outstanding.
        const int ticks = static_cast<int>(GetEngineTime() - start) / interval;
        host.scene.CancelEntityApplies(moving->GetId(), 7, 0);
        return (moving->GetX() - x0) - ticks;
    };
    std::set<UINT> periods;
    const int slowLag = run(slow, 200, periods);  // one pixel every 200 ms
    EXPECT_GE(slowLag, -1);
    EXPECT_LE(slowLag, 0);
    // The set is sorted, so its first and last entries are the shortest and longest periods. A
    // longest one of 150 or more shows that the timer really waits for the 200 ms tick instead of
    // polling.
    EXPECT_EQ(*periods.begin() >= 5 && *periods.rbegin() >= 150 && *periods.rbegin() <= kLongestFramePeriod, true)
        << *periods.begin() << ".." << *periods.rbegin();
    run(fast, 5, periods);  // a tick at every step
    EXPECT_EQ(periods, std::set<UINT>{5});
    Pump(100);
    EXPECT_EQ(host.view->GetFramePeriod(), kLongestFramePeriod);  // nothing runs
    // Work from outside a frame step wakes the timer at once: a change to draw, a message.
    host.scene.MoveEntity(slow, 30, 30);
    // Read without pumping in between: the change itself must have shortened the period, not a
    // later timer tick.
    EXPECT_EQ(host.view->GetFramePeriod(), 5u);
    Pump(100);
    EXPECT_EQ(host.view->GetFramePeriod(), kLongestFramePeriod);
    host.scene.Entities().PostMessage(kWaitCode, nullptr);
    EXPECT_EQ(host.view->GetFramePeriod(), 5u);
    Pump(100);
    EXPECT_NE(std::find(host.scene.codes.begin(), host.scene.codes.end(), kWaitCode), host.scene.codes.end());
    EXPECT_EQ(host.view->GetFramePeriod(), kLongestFramePeriod);
}

TEST(RQGameTableView, AModalLoopInsideAHandlerRunsNoNestedFrameStep) {
    for (int mode : {1, 2}) {
        Host host(mode);
        host.scene.Entities().PostMessage(kModalCode, nullptr);
        Pump(400);
        // Without this check the zero below would also pass if the handler had not run at all.
        ASSERT_NE(std::find(host.scene.codes.begin(), host.scene.codes.end(), kModalCode), host.scene.codes.end());
        EXPECT_EQ(host.scene.nestedPresents, 0) << mode;
        // Shows that the timer did fire inside the modal loop and its ticks were turned away.
        EXPECT_GT(host.view->GetSkippedFrameSteps(), 0) << mode;
        const int before = host.scene.presents;
        // An idle scene presents nothing, so a frame has to be asked for to see that the loop
        // still works.
        host.scene.InvalidateScreen();
        Pump(150);
        EXPECT_GT(host.scene.presents, before) << mode;  // the frame loop runs on afterwards
    }
}

TEST(RQGameTableView, StartWithoutACoreDoesNothing) {
    HWND frame = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    auto* view = new CRQGameTableView();
    view->CreateView(frame, 1);
    ::SendMessageA(view->m_hWnd, kEngineStartMessage, 0, 0);
    EXPECT_FALSE(view->IsStarted());
    // The sum over 100 entries is 10, and the integer division gives 0.
    EXPECT_EQ(view->AverageFrameTime(10), 0);  // 10 / 100
    // These 99 calls fill the rest of the ring; the next one overwrites a 10 with a 10, and the
    // mean stays at 1000 / 100.
    for (int i = 0; i < 99; ++i) view->AverageFrameTime(10);
    EXPECT_EQ(view->AverageFrameTime(10), 10);
    ::DestroyWindow(frame);
}

// A 32-bit picture of frames of one colour each (COLORREF), size x size pixels.
std::vector<BYTE> FramesOfColours(const std::vector<COLORREF>& colours, int size) {
    std::vector<std::array<BYTE, 4>> pixels;
    // Pixels are stored blue, green, red, alpha: 0x0000C0 becomes {0, 0, 0xC0, 255}, an opaque
    // red.
    for (COLORREF c : colours) pixels.push_back({GetBValue(c), GetGValue(c), GetRValue(c), 255});
    return SolidFramesPps(size, size, pixels);
}

TEST(RQGameTableView, HoverAndPressShowTheButtonsPictures) {
    // Declared before the host so that it is destroyed after it.
    ResourcePlatformScope platform;
    const COLORREF normal = 0x0000C0, hover = 0x00C000, pressed = 0xC00000, disabled = 0x808080;
    // The order of the frames matters: the button picks its picture by state. The disabled one has
    // a colour of its own, so showing it by mistake would fail the checks.
    platform.files.Put("C:\\g\\button.pps", FramesOfColours({normal, hover, pressed, disabled}, 24));
    Host host(2);
    ASSERT_NE(host.scene.RegisterImage("C:\\g\\button.pps", 0, "button", 0xFF00FF, 1), 0u);
    auto* button = CreateEngineObject(host.scene.Entities(), new CEngineButton());
    ASSERT_EQ(button->Create("button", kClickCode, nullptr, 0), 1);
    button->MoveTo(100, 100);
    button->Show();
    const LPARAM at = MAKELPARAM(100, 100);
    struct Step {
        UINT message;
        WPARAM flags;
        COLORREF shown;
    } steps[] = {
        {0, 0, normal},
        {WM_MOUSEMOVE, 0, hover},
        {WM_LBUTTONDOWN, MK_LBUTTON, pressed},
        {WM_LBUTTONUP, 0, hover},
    };
    for (const Step& step : steps) {
        // A message of 0 marks the first step, which looks at the button before any input.
        if (step.message) ::SendMessageA(host.view->m_hWnd, step.message, step.flags, at);
        const std::vector<DWORD> frame = host.CaptureShowing(100, 100, Rgb(step.shown));
        EXPECT_TRUE(Near(Host::At(frame, 100, 100), Rgb(step.shown)))
            << step.message << " " << std::hex << Host::At(frame, 100, 100);
        EXPECT_TRUE(Near(Host::At(frame, 5, 5), Rgb(kBackground))) << step.message;
    }
    EXPECT_EQ(std::count(host.scene.codes.begin(), host.scene.codes.end(), kClickCode), 1);
    // Moved away: the button is left and shows its normal picture again.
    ::SendMessageA(host.view->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(200, 30));
    // The 24-pixel button covers 88..111 both ways, so (200, 30) is well outside it.
    EXPECT_TRUE(Near(Host::At(host.CaptureShowing(100, 100, Rgb(normal)), 100, 100), Rgb(normal)));
}

TEST(RQGameTableView, ACountDownClockReachesZeroInItsTimeThroughTheViewsTimer) {
    for (int mode : {1, 2}) {
        Host host(mode);
        host.scene.clock = CreateEngineObject(host.scene.Entities(), new CDigitClock());
        host.scene.clock->MoveTo(120, 90);
        host.scene.clock->BuildDigits(ImageRef{0, 0, 0, 200, 30, nullptr}, 2, 0, 0, 2, CDigitClock::kHideLeadingZeros);
        host.scene.clock->SetValue(5);
        const DWORD start = GetEngineTime();
        // Set on the view's window, so the ticks reach the scene's OnTimer through the view; each
        // takes the clock one down from 5.
        ASSERT_NE(::SetTimer(host.view->m_hWnd, kClockTimer, 100, nullptr), 0u);
        const DWORD wallStart = ::GetTickCount();
        while (!host.scene.zeroAt && ::GetTickCount() - wallStart < 3000) Pump(10);
        // Stops here if zero was not reached, as the unsigned subtraction below would give a
        // meaningless time.
        ASSERT_NE(host.scene.zeroAt, 0u) << mode;
        const DWORD took = host.scene.zeroAt - start;
        EXPECT_GE(took, 500u) << mode;  // five ticks of 100 ms
        EXPECT_LT(took, 1500u) << mode;  // loose: timer messages come late on a busy machine
        // Long enough for about two more ticks, which must not take the clock below 0.
        Pump(250);
        EXPECT_EQ(host.scene.clock->GetValue(), 0) << mode;  // and it stays there
        EXPECT_EQ(host.scene.clock->GetDigit(0), 0) << mode;
        ::KillTimer(host.view->m_hWnd, kClockTimer);
    }
}

}  // namespace
