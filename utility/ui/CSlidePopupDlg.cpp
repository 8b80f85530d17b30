/*
 * Moves a popup with two timers that take turns. Show prepares the motion and the gradient,
 * creates the window and starts the move timer, whose ticks advance m_motion through ui::SlideTick
 * and place the window accordingly. Once the popup is fully shown the stay timer takes over; its
 * end, or HideNow, clears the rising flag and starts the move timer again. The last sinking tick
 * destroys the window, and PostNcDestroy then deletes the object.
 */
#include "utility/ui/CSlidePopupDlg.h"

#include "platform/compat/WindowMessages.h"

namespace {

const UINT kTickMs = 20;

int g_openPopups = 0;
// Once-only marks of hooks 54, 55 and 57, shared by every popup of the process.
bool g_mark54 = true;
// True means the hook has yet to run; no popup sets a mark back to true.
bool g_mark55 = true;
bool g_mark57 = true;

}  // namespace

CSlidePopupDlg::CSlidePopupDlg() {
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &m_workArea, 0);
    // With a work area ending at 1920 and two popups open, the left edge is 1920 - 20 - 250 =
    // 1650.
    m_leftX = m_workArea.right - 10 * g_openPopups - 250;
}

int CSlidePopupDlg::OpenCount() { return g_openPopups; }

BOOL CSlidePopupDlg::Show(UINT templateId, HWND front, int) {
    // Top and base line start together, so the popup begins with no height and grows upwards from
    // the bottom edge.
    m_motion.top = m_workArea.bottom;
    m_motion.baseLine = m_workArea.bottom;
    m_motion.height = m_height;
    m_motion.rising = true;
    m_left = m_leftX;
    m_right = m_leftX + m_width;
    m_gradient.SetDirection(CGradientFill::TopToBottom);
    // The doubled start colour keeps the upper half plain; the blend fills the lower half.
    m_gradient.SetColors({m_startColor, m_startColor, m_endColor});
    if (!Create(templateId & 0xFFFF, CWnd::FromHandle(::GetDesktopWindow()))) {
        return FALSE;
    }
    if (front && ::IsWindow(front)) {
        ::SetForegroundWindow(front);
    }
    SetTimer(POPUP_TIMER_MOVE, kTickMs);
    ++g_openPopups;
    // Tells PostNcDestroy that this popup was counted and has to be taken off the count.
    m_counted = true;
    return TRUE;
}

void CSlidePopupDlg::HideNow() {
    KillTimer(POPUP_TIMER_STAY);
    // Setting a running timer again only restarts it, so this also works during the rise.
    SetTimer(POPUP_TIMER_MOVE, kTickMs);
    m_motion.rising = false;
}

BOOL CSlidePopupDlg::OnInitDialog() { return CDialog::OnInitDialog(); }

void CSlidePopupDlg::OnTimer(UINT_PTR id) {
    if (id == POPUP_TIMER_STAY) {
        KillTimer(POPUP_TIMER_STAY);
        SetTimer(POPUP_TIMER_MOVE, kTickMs);
        m_motion.rising = false;
        return;
    }
    if (id != POPUP_TIMER_MOVE) return;
    const ui::SlideStep step = ui::SlideTick(m_motion);
    if (step.fullyShown) {
        // Returns before the window is placed, so the size of the tick before remains on screen.
        KillTimer(POPUP_TIMER_MOVE);
        SetTimer(POPUP_TIMER_STAY, static_cast<UINT>(m_stayTime));
        OnFullyShown();
        return;
    }
    if (step.destroy) {
        KillTimer(POPUP_TIMER_MOVE);
        DestroyWindow();  // deletes this
        return;
    }
    if (step.halfUp && g_mark55) {
        g_mark55 = false;
        OnSlideUpHalf();
    }
    if (step.twoThirdsDown && g_mark54) {
        g_mark54 = false;
        OnSlideDownTwoThirds();
    }
    if (step.halfDown && g_mark57) {
        g_mark57 = false;
        OnSlideDownHalf();
    }
    ::SetWindowPos(m_hWnd, nullptr, m_left, m_motion.top, m_right - m_left, m_motion.baseLine - m_motion.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(SW_SHOWNOACTIVATE);
}

void CSlidePopupDlg::PaintGradient(HDC dc) const {
    // Spans the present height, so the gradient stretches as the popup rises.
    m_gradient.Draw(dc, 0, 0, m_width, m_motion.baseLine - m_motion.top, 0, -1, 0);
}

BOOL CSlidePopupDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_TIMER: {
        // Kept in a local because the object, and m_hWnd with it, may be gone after Default.
        const HWND self = m_hWnd;
        *result = Default();
        if (::IsWindow(self)) OnTimer(wParam);  // the tick may destroy the popup
        return TRUE;
    }
    case WM_ERASEBKGND:
        PaintGradient(reinterpret_cast<HDC>(wParam));
        *result = TRUE;
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        PaintGradient(dc);
        ::EndPaint(m_hWnd, &ps);
        *result = 0;
        return TRUE;
    }
    default:
        break;
    }
    if (CDialog::OnWndMsg(message, wParam, lParam, result)) return TRUE;
    if (message == WM_CTLCOLORSTATIC) {
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        *result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
        return TRUE;
    }
    return FALSE;
}

void CSlidePopupDlg::PostNcDestroy() {
    if (m_counted) --g_openPopups;
    // Must stay last, as no member may be touched afterwards.
    delete this;
}
