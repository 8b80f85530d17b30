/*
 * Connects an engine core to a window: it starts the core, runs its frame step from a timer and
 * passes window input on. A core is attached first, its screen is made either at the initial
 * update or at the start message, and the start message then sets the timers going. In timer mode
 * 1 ticks arrive as WM_TIMER in OnEngineTimer, otherwise through FrameTimerProc in RunFrame. Both
 * drain the messages, draw a due frame and let PaceFrameTimer choose the next period. A frame
 * period of 0 means that the timers are stopped, and WM_DESTROY cleans the core up and lets go of
 * it.
 */
#include "engine/host/RQGameTableView.h"

#include "engine/core/EngineClock.h"
#include "engine/host/EngineAdapters.h"

#include <windowsx.h>

#include <algorithm>

namespace {

// Marks the frame step on the stack; a second one while it runs is refused.
class FrameStepGuard {
public:
    // Handlers can run a message loop of their own, for example a dialog, which delivers the timer
    // again inside the step. m_entered remembers who set the flag, so the end of a refused guard
    // does not clear it for the outer step.
    FrameStepGuard(bool& flag, int& skipped) : m_flag(flag), m_entered(!flag) {
        if (m_entered) m_flag = true;
        else ++skipped;
    }
    ~FrameStepGuard() {
        if (m_entered) m_flag = false;
    }
    bool Entered() const { return m_entered; }

private:
    bool& m_flag;
    bool m_entered;
};

}  // namespace

CRQGameTableView::~CRQGameTableView() {
    // After WM_DESTROY the core is null and nothing is left to do. Otherwise the core may live on,
    // and its hooks hold a pointer to this view.
    if (m_core) {
        SetWakeHooks(false);
        m_core->SetHostView(nullptr);
    }
}

// Installs the wake function for queued work and for dirty areas, or clears both with an empty
// function. Needs an attached core.
void CRQGameTableView::SetWakeHooks(bool on) {
    std::function<void()> wake;
    if (on) wake = [this] { WakeFrameTimer(); };
    m_core->Entities().SetWorkHook(wake);
    if (IScreenRenderer* renderer = m_core->GetScreenRenderer()) renderer->SetDirtyHook(wake);
}

void CRQGameTableView::WakeFrameTimer() {
    // Work from outside a frame step (a notification, a dialog, another window): the next step
    // comes at once and paces the timer again.
    if (!m_inFrameStep && m_framePeriod) SetFrameTimer(GetEngineTimerMode() == 1 ? 1 : 5);
}

// A refused core leaves the view unchanged and gives 0. The view and the timer stop are set before
// the scene's hooks run, so OnAttached can already reach them; the default settings come before
// InitSystem. The view never deletes the core.
int CRQGameTableView::AttachGameSystem(CGameBaseSystem* core) {
    if (!core || !core->CanAttach()) return 0;
    m_core = core;
    core->SetHostView(this);
    core->SetTimerStop([this] { KillEngineTimers(); });
    core->LoadDefaultSettings();
    core->OnAttached();
    core->InitSystem();
    return 1;
}

void CRQGameTableView::KillEngineTimers() {
    // The hooks go first so that work queued from here on cannot wake the timer.
    if (m_core) SetWakeHooks(false);
    if (!m_hWnd) return;
    ::KillTimer(m_hWnd, m_frameTimer);
    // Marks the timers as stopped for WakeFrameTimer and for the pacing after input.
    m_framePeriod = 0;
    if (m_trackTimer) ::KillTimer(m_hWnd, m_trackTimer);
    m_trackTimer = 0;
    SetEngineFatalStop(nullptr);
}

// Keeps the last 100 times in a ring and always divides by 100, so slots not yet written count
// with their initial value. The result is rounded down: a sum of 450 ms gives 4.
int CRQGameTableView::AverageFrameTime(int t) {
    m_ringIndex %= 100;
    m_times[m_ringIndex] = t;
    ++m_ringIndex;
    long long sum = 0;
    for (int v : m_times) sum += v;
    return static_cast<int>(sum / 100);
}

void CRQGameTableView::OnDraw(CDC* dc) {
    if (m_core && dc) m_core->PaintTo(dc->GetSafeHdc());
}

void CRQGameTableView::OnInitialUpdate() {
    CGameTableView::OnInitialUpdate();
    // With an early screen the buffers exist before the start message; OnStartEngine then leaves
    // this step out.
    if (m_earlyScreen) InitEngineScreen();
}

BOOL CRQGameTableView::PreTranslateMessage(MSG* msg) {
    // Keys for a child of the view go to the view at once; keys for the view itself arrive
    // through the normal dispatch, so they are not sent twice.
    if (msg->message >= WM_KEYFIRST && msg->message <= 0x108 && msg->hwnd != m_hWnd) {
        ::SendMessageA(m_hWnd, msg->message, msg->wParam, msg->lParam);
        // FALSE lets the normal dispatch go on, so the child receives the key as well.
        return FALSE;
    }
    return CGameTableView::PreTranslateMessage(msg);
}

// Does nothing once the engine has started. The window context is needed only while the buffers
// are made, and the screen origin is set before the two screen hooks run.
void CRQGameTableView::InitEngineScreen() {
    if (m_started || !m_core) return;
    HDC dc = ::GetWindowDC(m_hWnd);
    m_core->InitScreen(dc, GetViewWidth(), GetViewHeight());
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    m_core->SetScreenOrigin(r.left, r.top);
    m_core->OnScreenInit();
    m_core->OnScreenReady();
    ::ReleaseDC(m_hWnd, dc);
}

void CRQGameTableView::OnStartEngine() {
    if (!m_core) return;
    if (!m_earlyScreen) InitEngineScreen();
    m_frameTimer = 0;
    SetFrameTimer(GetEngineTimerMode() == 1 ? 1 : 5);
    // Set after the first SetFrameTimer, because a wake is ignored while the frame period is 0.
    SetWakeHooks(true);
    IResourceManager* manager = GetEngineResourceManager();
    m_trackTimer = manager ? manager->NewResourceId() : 0x4C43;
    ::SetTimer(m_hWnd, m_trackTimer, 100, nullptr);
    // A resource that cannot be loaded stops the engine before the fatal box opens.
    SetEngineFatalStop([this] { KillEngineTimers(); });
    m_core->OnStart();
    m_core->OnStarted();
    // Set only after both start hooks, so a resize during them does not call OnScreenChanged.
    m_started = 1;
    // Size changes between the early screen and the start were not reported to the scene; this one
    // call makes up for them.
    if (m_earlyScreen) m_core->OnScreenChanged();
}

void CRQGameTableView::SetFrameTimer(UINT period) {
    // SetTimer on a running timer starts its countdown again. Without this check frequent calls
    // with the same period, as under steady mouse input, could keep putting the tick off.
    if (period == m_framePeriod) return;
    m_framePeriod = period;
    ::SetTimer(m_hWnd, m_frameTimer, period, GetEngineTimerMode() == 1 ? nullptr : FrameTimerProc);
}

// Chooses the time until the next useful step. With an Apply due in 40 ms and a frame in 12, the
// wait is 40 with a clean screen and 12 with a dirty one. In message mode an Apply due in 3 ms
// also waits for the frame, so 12. Queued messages make it 0, which the clamp raises to 5, or to 1
// in message mode.
void CRQGameTableView::PaceFrameTimer() {
    CEntitySystem& entities = m_core->Entities();
    const DWORD now = GetEngineTime();
    const bool messageMode = GetEngineTimerMode() == 1;
    const DWORD frameIn = entities.NextFrameDueIn(now);
    DWORD wait = entities.NextApplyDueIn(now);
    // In the timer-message mode the Apply passes run only with drawn frames.
    if (messageMode && wait != CEntitySystem::kNoApplyDue) wait = std::max(wait, frameIn);
    if (entities.GetMessageCount()) wait = 0;
    IScreenRenderer* renderer = m_core->GetScreenRenderer();
    if (renderer && (renderer->GetChangedFlag() || renderer->HasDirtyAreas())) wait = std::min(wait, frameIn);
    const DWORD fast = messageMode ? 1 : 5;
    SetFrameTimer(static_cast<UINT>(std::clamp<DWORD>(wait, fast, kLongestFramePeriod)));
}

// Windows gives the callback only a window handle. A handle without a view of this class is
// ignored.
void CALLBACK CRQGameTableView::FrameTimerProc(HWND window, UINT, UINT_PTR, DWORD) {
    if (auto* view = dynamic_cast<CRQGameTableView*>(CWnd::FromHandlePermanent(window))) view->RunFrame();
}

void CRQGameTableView::DrawDueFrame(bool applies) {
    if (!m_core->IsFrameDue()) return;
    CEntitySystem& entities = m_core->Entities();
    const DWORD t0 = GetEngineTime();
    m_core->OnBeforePresent();
    // Only the message mode passes true, where the Apply passes are tied to due frames. RunFrame
    // has already run them and passes false, so they do not run twice in one step.
    if (applies && (entities.GetActiveApplyCount() || entities.GetPendingCount())) entities.RunApplies();
    const int drawn = m_core->DrawFrame();
    m_core->TakeRedrawFlag();
    // Only a positive result means new pixels; zero or a failure leaves the window as it is.
    if (drawn > 0) InvalidateChanged();
    const DWORD t1 = GetEngineTime();
    m_core->SetAverageFrameTime(AverageFrameTime(static_cast<int>(t1 - t0)));
}

void CRQGameTableView::InvalidateChanged() {
    // Only what the frame changed is painted again: the rest of the window already shows it.
    m_core->GetChangedDeviceRects(m_changed);
    if (m_changed.size() == 1) {
        ::InvalidateRect(m_hWnd, &m_changed[0], FALSE);
        return;
    }
    // CombineRgn needs an existing target, hence the empty region. With no rectangles it stays
    // empty and invalidates nothing, while a null region would invalidate the whole client area.
    // Windows does not take the region over, so it is deleted here.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : m_changed) {
        HRGN part = ::CreateRectRgnIndirect(&r);
        ::CombineRgn(region, region, part, RGN_OR);
        ::DeleteObject(part);
    }
    ::InvalidateRgn(m_hWnd, region, FALSE);
    ::DeleteObject(region);
}

void CRQGameTableView::RunFrame() {
    if (!m_core) return;
    FrameStepGuard guard(m_inFrameStep, m_skippedSteps);
    if (!guard.Entered()) return;
    CEntitySystem& entities = m_core->Entities();
    CEntitySystem::Busy busy(entities);
    // Applies run before the drain so that the messages they post are handled in this same step
    // and are visible in the frame drawn after it.
    if (entities.GetActiveApplyCount() || entities.GetPendingCount()) entities.RunApplies();
    m_core->ProcessEngineMessages();
    DrawDueFrame(false);
    PaceFrameTimer();
}

void CRQGameTableView::OnEngineTimer(UINT_PTR id) {
    if (!m_core) return;
    if (id == m_frameTimer) {
        FrameStepGuard guard(m_inFrameStep, m_skippedSteps);
        if (!guard.Entered()) return;
        CEntitySystem::Busy busy(m_core->Entities());
        m_core->ProcessEngineMessages();
        DrawDueFrame(true);
        PaceFrameTimer();
        return;
    }
    // A copy on the stack, because m_hWnd must not be read after a handler has deleted the view.
    const HWND window = m_hWnd;
    if (id == m_trackTimer && m_trackTimer) {
        POINT p{};
        RECT r{};
        ::GetCursorPos(&p);
        ::GetWindowRect(m_hWnd, &r);
        // The position is polled on the tracking timer, and m_pointerInside turns it into single
        // events: leave and enter are called only when the state changes, the track tick on each
        // timer tick with the pointer inside.
        const int inside = ::PtInRect(&r, p) ? 1 : 0;
        if (!inside && m_pointerInside) {
            m_pointerInside = 0;
            m_core->OnMouseLeave();
        } else if (inside && !m_pointerInside) {
            m_pointerInside = 1;
            m_core->OnMouseEnter();
        }
        if (inside) m_core->OnTrackTick(id);
    } else {
        m_core->OnTimer(id);
    }
    // A handler that closed the window has deleted the view with it; a core that stopped its
    // timers (a fatal resource error) keeps them stopped.
    if (::IsWindow(window) && m_started && m_core && m_framePeriod) PaceFrameTimer();
}

BOOL CRQGameTableView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Until the screen is initialised, mouse and key input is swallowed without reaching the core.
    const bool ready = m_core && m_core->IsGraphicsReady();
    const DWORD flags = static_cast<DWORD>(wParam);
    // These macros keep the sign, so a captured pointer left of or above the window gives negative
    // coordinates.
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const HWND window = m_hWnd;
    *result = 0;
    switch (message) {
        case kEngineStartMessage:
            OnStartEngine();
            return TRUE;
        case WM_TIMER:
            OnEngineTimer(wParam);
            return TRUE;
        case WM_SETCURSOR:
            if (m_core) {
                // Answered here and not passed on, so the base class does not put its own cursor
                // back.
                if (CMouseControl* mouse = m_core->GetMouseControl()) mouse->ApplyCursor();
            }
            return TRUE;
        case WM_MOUSEMOVE:
            if (ready) m_core->OnMouseMove(flags, x, y);
            break;
        case WM_MOUSEWHEEL:
            // The turn is the signed high word: 0xFF88 becomes -120, one notch back.
            if (ready) m_core->OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), x, y);
            break;
        case WM_LBUTTONDOWN:
        // Windows sends the second press of a quick pair as a double click; treating it as a press
        // keeps fast clicking from losing every other one.
        case WM_LBUTTONDBLCLK:
            if (ready) m_core->OnLButtonDown(flags, x, y);
            break;
        case WM_LBUTTONUP:
            if (ready) m_core->OnLButtonUp(flags, x, y);
            break;
        case WM_MBUTTONDOWN:
            if (ready) m_core->OnMButtonDown(flags, x, y);
            break;
        case WM_MBUTTONUP:
            if (ready) m_core->OnMButtonUp(flags, x, y);
            break;
        case WM_RBUTTONDOWN:
            if (ready) m_core->OnRButtonDown(flags, x, y);
            break;
        case WM_RBUTTONUP:
            if (ready) m_core->OnRButtonUp(flags, x, y);
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (ready) {
                const DWORD repeat = LOWORD(lParam), keyFlags = HIWORD(lParam);
                if (message == WM_KEYDOWN) m_core->OnKeyDown(flags, repeat, keyFlags);
                else m_core->OnKeyUp(flags, repeat, keyFlags);
            }
            *result = DefWindowProc(message, wParam, lParam);
            break;
        case WM_SIZE: {
            const int cx = LOWORD(lParam), cy = HIWORD(lParam);
            // A minimised window (size 0) keeps the engine's screen as it is.
            if (cx <= 0 || cy <= 0) return TRUE;
            // Stored even before the graphics are ready.
            m_width = cx;
            m_height = cy;
            if (ready) {
                HDC dc = ::GetDC(m_hWnd);
                m_core->ResizeScreen(dc, cx, cy);
                ::ReleaseDC(m_hWnd, dc);
                RECT r{};
                ::GetWindowRect(m_hWnd, &r);
                m_core->SetScreenOrigin(r.left, r.top);
                // Before the start the scene is not told; OnStartEngine does that for an early
                // screen.
                if (m_started) m_core->OnScreenChanged();
            }
            return TRUE;
        }
        case WM_DESTROY:
            if (m_core) {
                // The hooks go before the clean-up, so work that it queues cannot start the timer
                // again. The core still knows its view during the clean-up and forgets it
                // afterwards; the null pointer then tells the destructor that all is done.
                SetWakeHooks(false);
                m_core->CleanUpSystem();
                m_core->SetHostView(nullptr);
                m_core = nullptr;
            }
            return CGameTableView::OnWndMsg(message, wParam, lParam, result);
        default:
            return CGameTableView::OnWndMsg(message, wParam, lParam, result);
    }
    // Input: what its handler queued (a hover's or a press's animation) starts at the next tick.
    // A handler that closed the window has deleted the view with it.
    if (::IsWindow(window) && m_started && m_core && m_framePeriod) PaceFrameTimer();
    return TRUE;
}
