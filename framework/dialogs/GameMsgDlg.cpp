/*
 * Runs the count-down boxes on top of the dialog class. OnInitDialog fills the controls, starts
 * the timer and then adjusts the layout; each timer message takes one second off and finally calls
 * OnOK or OnCancel, the same methods the buttons lead to. The modal box ends with a result code,
 * while the modeless one destroys its window and deletes itself in PostNcDestroy. The style is
 * consulted again whenever cancel matters, so it governs the buttons, the keys and the final
 * answer alike.
 */
#include "framework/dialogs/GameMsgDlg.h"

#include <cstdio>

#include "framework/common/Helpers.h"
#include "framework/connection/GameAppServices.h"
#include "platform/mfc/CWinApp.h"

namespace {

LPCSTR SystemIconOf(countdown::Icon icon) {
    switch (icon) {
    case countdown::Icon::Information: return IDI_ASTERISK;
    case countdown::Icon::Error: return IDI_HAND;
    case countdown::Icon::Question: return IDI_QUESTION;
    case countdown::Icon::Warning: return IDI_EXCLAMATION;
    case countdown::Icon::None: break;
    }
    return nullptr;
}

// One opener shared by every modeless box; while it is null, links go straight to the system
// browser.
CGameExitMsgDlg::LinkOpener g_linkOpener = nullptr;

// Gives a child's rectangle in the box's client coordinates, which MoveWindow expects for a child.
// A missing child gives an all-zero rectangle.
RECT ChildRect(HWND box, int id) {
    RECT r{};
    HWND child = ::GetDlgItem(box, id);
    if (child) {
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

}  // namespace

BOOL CCountdownBoxBase::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CGameAppServices* app = CGameAppServices::GetCurrent()) {
        SetWindowText(app->GetTitleText().GetString());
    }
    const countdown::StyleLook look = countdown::LookOfStyle(m_style);
    if (LPCSTR icon = SystemIconOf(look.icon)) {
        ::SendDlgItemMessageA(m_hWnd, IDC_COUNTDOWN_ICON, STM_SETICON,
                              reinterpret_cast<WPARAM>(::LoadIconA(nullptr, icon)), 0);
    }
    if (!look.cancelEnabled) {
        DisableCancel();
    }
    SetDlgItemText(IDC_COUNTDOWN_MESSAGE, m_text.GetString());
    if (!m_button1.IsEmpty()) SetDlgItemText(IDOK, m_button1.GetString());
    if (!m_button2.IsEmpty()) SetDlgItemText(IDCANCEL, m_button2.GetString());
    m_timerId = SetTimer(COUNTDOWN_TIMER_SECOND, 1000);
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%d", m_seconds);
    SetDlgItemText(IDC_COUNTDOWN_SECONDS, seconds);
    // The order matters: the height is measured before it is applied, and the single button is
    // centred last, in the box's final width.
    ComputeExtraHeight();
    ApplyExtraHeight();
    ApplyExtraWidth();
    ApplySingleButton();
    PlayResourceSound(kCountdownSoundId);
    if (m_focusOk) {
        ::SetFocus(::GetDlgItem(m_hWnd, IDOK));
        // FALSE tells the dialog manager to leave the focus where it was just set.
        return FALSE;
    }
    return TRUE;
}

void CCountdownBoxBase::DisableCancel() {
    ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), FALSE);
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
        ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
}

void CCountdownBoxBase::ComputeExtraHeight() {
    // A given width or height switches measuring off, so a box given only an extra width keeps its
    // template height.
    if (m_extraWidth != 0 || m_extraHeight != 0) {
        return;
    }
    const RECT box = ChildRect(m_hWnd, IDC_COUNTDOWN_MESSAGE);
    // DT_CALCRECT keeps this width, wraps the text within it and extends the bottom to fit.
    RECT needed = {0, 0, box.right - box.left, 0};
    HDC dc = ::GetWindowDC(m_hWnd);
    // The text must be measured in the control's own font, since a window DC starts with a
    // different one.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(
                                         ::SendDlgItemMessageA(m_hWnd, IDC_COUNTDOWN_MESSAGE, WM_GETFONT, 0, 0)));
    ::DrawTextA(dc, m_text.GetString(), -1, &needed, DT_CALCRECT | DT_WORDBREAK);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    m_extraHeight = countdown::ExtraHeightFor(m_extraWidth, m_extraHeight, needed.bottom - needed.top,
                                              box.bottom - box.top);
}

void CCountdownBoxBase::Shift(int id, int dx, int dy, int dw, int dh) const {
    HWND child = ::GetDlgItem(m_hWnd, id);
    if (!child) return;
    const RECT r = ChildRect(m_hWnd, id);
    ::MoveWindow(child, r.left + dx, r.top + dy, r.right - r.left + dw, r.bottom - r.top + dh, TRUE);
}

void CCountdownBoxBase::ApplyExtraHeight() {
    if (m_extraHeight == 0) return;
    RECT window;
    GetWindowRect(&window);
    // The box grows downwards; the message takes up the added height and the items below move by
    // the same amount.
    MoveWindow(window.left, window.top, window.right - window.left, window.bottom - window.top + m_extraHeight);
    Shift(IDOK, 0, m_extraHeight, 0, 0);
    Shift(IDCANCEL, 0, m_extraHeight, 0, 0);
    Shift(IDC_COUNTDOWN_MESSAGE, 0, 0, 0, m_extraHeight);
    Shift(IDC_COUNTDOWN_SECONDS, 0, m_extraHeight, 0, 0);
}

void CCountdownBoxBase::ApplyExtraWidth() {
    if (m_extraWidth == 0) return;
    RECT window;
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, window.right - window.left + m_extraWidth, window.bottom - window.top);
    Shift(IDC_COUNTDOWN_MESSAGE, 0, 0, m_extraWidth, 0);
    Shift(IDC_COUNTDOWN_SECONDS, m_extraWidth, 0, 0, 0);
    Shift(IDOK, m_extraWidth, 0, 0, 0);
    Shift(IDCANCEL, m_extraWidth, 0, 0, 0);
}

void CCountdownBoxBase::ApplySingleButton() {
    if (!m_singleButton) return;
    ::ShowWindow(::GetDlgItem(m_hWnd, IDCANCEL), SW_HIDE);
    RECT window;
    GetWindowRect(&window);
    const RECT button = ChildRect(m_hWnd, IDOK);
    const int width = button.right - button.left;
    // Shift takes a distance, so the current left edge is subtracted: in a box 300 wide, a button
    // 80 wide at 40 moves (300 - 80) / 2 - 40 = 70, to 110.
    Shift(IDOK, ((window.right - window.left) - width) / 2 - button.left, 0, 0, 0);
}

void CCountdownBoxBase::StopTimer() {
    // Clearing the id makes repeated calls harmless, as when OnOK stops the timer and WM_DESTROY
    // follows. It also makes OnWndMsg ignore a tick that was already queued.
    if (m_timerId) {
        KillTimer(m_timerId);
        m_timerId = 0;
    }
}

BOOL CCountdownBoxBase::PreTranslateMessage(MSG* msg) {
    // Return and Space press the first button whichever control has the focus; returning TRUE
    // keeps the key from being handled a second time.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_SPACE)) {
        SendMessage(WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

BOOL CCountdownBoxBase::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_TIMER:
        if (m_timerId == 0 || wParam != m_timerId) break;
        switch (countdown::CountDown(m_seconds, CancelEnabled())) {
        case countdown::Tick::ShowSeconds: {
            char seconds[16];
            std::snprintf(seconds, sizeof seconds, "%d", m_seconds);
            SetDlgItemText(IDC_COUNTDOWN_SECONDS, seconds);
            break;
        }
        // In the modeless box either answer deletes this object before returning, so nothing after
        // this switch may touch a member.
        case countdown::Tick::AnswerCancel: OnCancel(); break;
        case countdown::Tick::AnswerOk: OnOK(); break;
        }
        *result = 0;
        return TRUE;
    case WM_CTLCOLORSTATIC:
        // Default runs first because it may set the DC's colours itself; the message colour then
        // replaces its text colour, and its brush is still returned.
        if (reinterpret_cast<HWND>(lParam) == ::GetDlgItem(m_hWnd, IDC_COUNTDOWN_MESSAGE)) {
            *result = Default();
            ::SetTextColor(reinterpret_cast<HDC>(wParam), m_messageColor);
            return TRUE;
        }
        break;
    case WM_COMMAND:
        // Escape and Close of a box whose cancel is disabled do nothing.
        if (LOWORD(wParam) == IDCANCEL && !CancelEnabled()) {
            *result = 0;
            return TRUE;
        }
        break;
    case WM_DESTROY:
        StopTimer();
        break;
    default:
        break;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void CGameMsgDlg::OnOK() {
    StopTimer();
    EndDialog(IDOK);
}

void CGameMsgDlg::OnCancel() {
    StopTimer();
    EndDialog(IDCANCEL);
}

void CGameExitMsgDlg::SetLinkOpener(LinkOpener opener) { g_linkOpener = opener; }

// The object must come from new and belongs to itself from here on: a caller must not use it after
// FALSE, nor once its window is gone.
BOOL CGameExitMsgDlg::CreateAndShow() {
    if (!Create(IDD_COUNTDOWN_BOX, AfxGetMainWnd())) {
        delete this;  // never shown, so PostNcDestroy will not run
        return FALSE;
    }
    ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CGameExitMsgDlg::OnInitDialog() {
    // The base class may enlarge the box, so centring has to wait for its final size.
    const BOOL focus = CCountdownBoxBase::OnInitDialog();
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd) {
        RECT owner, box;
        main->GetWindowRect(&owner);
        GetWindowRect(&box);
        const int width = box.right - box.left, height = box.bottom - box.top;
        // For an owner 800 wide at 100 and a box 300 wide, the left edge is 100 + (800 - 300) / 2
        // = 350.
        SetWindowPos(nullptr, owner.left + ((owner.right - owner.left) - width) / 2,
                     owner.top + ((owner.bottom - owner.top) - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return focus;
}

void CGameExitMsgDlg::OnOK() {
    StopTimer();
    if (!m_link.IsEmpty()) {
        if (g_linkOpener) {
            g_linkOpener(m_link.GetString(), m_linkFlag);
        } else {
            OpenInSystemBrowser(m_link.GetString());
        }
    }
    // Comes last, since the link is a member and is gone once the window has been destroyed.
    DestroyWindow();
}

void CGameExitMsgDlg::OnCancel() {
    StopTimer();
    DestroyWindow();
}

void CGameExitMsgDlg::PostNcDestroy() {
    if (CWnd* main = AfxGetMainWnd()) {
        // Posted rather than sent, so the main window closes only after this destruction has
        // finished.
        if (main->m_hWnd) main->PostMessage(WM_CLOSE);
    }
    delete this;
}
