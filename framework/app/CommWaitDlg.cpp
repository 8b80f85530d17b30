/*
 * Runs a dialog that shows a waiting message and a moving bar over a skinned background. At
 * initialisation the path from the registered source travels as a text copy in WM_WAITDLG_SKIN,
 * whose handler stores it and loads the bitmap and bar colours it names. Painting stretches that
 * bitmap over the client area, or fills it with the system face colour when there is none. The
 * source and the reply handler are shared by all instances, and the source must be set before a
 * dialog initialises to affect it.
 */
#include "framework/app/CommWaitDlg.h"

#include "framework/app/PostedText.h"
#include "framework/common/Helpers.h"
#include "platform/mfc/CDC.h"
#include "utility/base/Paths.h"

namespace {
CCommWaitDlg::SkinPathSource g_skinPathSource = nullptr;
CCommWaitDlg::HallReplyHandler g_hallReplyHandler = nullptr;
const DWORD kSignReplyKind = 14;
}  // namespace

void CCommWaitDlg::SetSkinPathSource(SkinPathSource source) { g_skinPathSource = source; }

void CCommWaitDlg::SetHallReplyHandler(HallReplyHandler handler) { g_hallReplyHandler = handler; }

BOOL CCommWaitDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_waitBar.SubclassDlgItem(kWaitBarId, this);
    m_waitBar.Start(200);
    CString path = g_skinPathSource ? g_skinPathSource() : CString();
    char* copy = NewPostedText(path);
    // SendMessage returns only after the handler has run, so the skin is dealt with before the
    // dialog is first shown.
    SendMessage(WM_WAITDLG_SKIN, reinterpret_cast<WPARAM>(copy), 0);
    return 1;
}

void CCommWaitDlg::ShowWaitText(const char* text, int seconds) {
    // The label is drawn without a background of its own, so the area behind it must be erased or
    // the old text would show through the new.
    InvalidateRect(nullptr, TRUE);
    SetDlgItemText(kStatusTextId, text);
    SetForegroundWindow();
    ShowWindow(SW_SHOWNORMAL);
    // Zero starts no timer; 5 gives 5000 milliseconds.
    if (seconds != 0) {
        m_autoHideTimer = SetTimer(WAITDLG_TIMER_AUTO_HIDE, static_cast<UINT>(seconds) * 1000);
    }
}

void CCommWaitDlg::LoadWaitDlgSkin() {
    std::string file;
    COLORREF foreground = kWaitBarForeground;
    COLORREF background = kWaitBarBackground;
    if (!m_skinPath.IsEmpty()) {
        char value[258] = "";
        ::GetPrivateProfileStringA("BitmapResource", "CommDlgBK", "", value, 257, m_skinPath);
        std::string folder;
        GetPathParts(m_skinPath, PATH_DRIVE | PATH_DIR, folder);
        file = folder + value;
        char color[64] = "";
        ::GetPrivateProfileStringA("CommColors", "WaitBarfg", "", color, sizeof color, m_skinPath);
        foreground = ParseColor(color, kWaitBarForeground);
        ::GetPrivateProfileStringA("CommColors", "WaitBarbg", "", color, sizeof color, m_skinPath);
        background = ParseColor(color, kWaitBarBackground);
        // With no bitmap entry, file would hold just the folder, so it is cleared and no load is
        // tried.
        if (!value[0]) {
            file.clear();
        }
    }
    // The old bitmap is released and the handle nulled first, so a failed load or an empty path
    // ends in the plain background, not a stale handle.
    if (m_background) {
        ::DeleteObject(m_background);
        m_background = nullptr;
    }
    if (!file.empty()) {
        m_background = static_cast<HBITMAP>(::LoadImageA(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    }
    m_waitBar.SetColors(foreground, background);
}

void CCommWaitDlg::DrawBackground(HDC hdc) {
    RECT client;
    GetClientRect(&client);
    BITMAP info{};
    // A bitmap that cannot be queried or has no width falls through to the solid fill, as does a
    // failed memory DC.
    if (m_background && ::GetObjectA(m_background, sizeof info, &info) && info.bmWidth != 0) {
        CDC memory;
        if (memory.CreateCompatibleDC(hdc)) {
            memory.SelectObject(m_background);
            ::StretchBlt(hdc, 0, 0, client.right, client.bottom, memory, 0, 0, info.bmWidth, info.bmHeight,
                         SRCCOPY);
            return;
        }
    }
    ::FillRect(hdc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
}

BOOL CCommWaitDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_SHOWWINDOW:
        *result = Default();
        if (wParam) {
            m_waitBar.Start(200);
        } else {
            m_waitBar.Stop();
        }
        return TRUE;
    case WM_ERASEBKGND:
        // Without a bitmap the base class erases; with one, the result 1 tells Windows the
        // background is already done.
        if (!m_background) {
            break;
        }
        DrawBackground(reinterpret_cast<HDC>(wParam));
        *result = 1;
        return TRUE;
    case WM_PAINT: {
        {
            // The inner scope ends the paint DC before the bar redraws itself on top of the fresh
            // background.
            CPaintDC dc(m_hWnd);
            DrawBackground(dc);
        }
        m_waitBar.Redraw();
        *result = 0;
        return TRUE;
    }
    case WM_TIMER:
        // Windows timers repeat, so the first tick also kills this one. Other timer ids pass on to
        // the base class.
        if (m_autoHideTimer && wParam == m_autoHideTimer) {
            ShowWindow(SW_HIDE);
            KillTimer(m_autoHideTimer);
            m_autoHideTimer = 0;
        }
        break;
    case WM_DESTROY:
        if (m_background) {
            ::DeleteObject(m_background);
            m_background = nullptr;
        }
        if (m_autoHideTimer) {
            KillTimer(m_autoHideTimer);
            m_autoHideTimer = 0;
        }
        break;
    // A transparent text mode and a hollow brush let the skin show behind the labels.
    case WM_CTLCOLORSTATIC:
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        *result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
        return TRUE;
    case WM_WAITDLG_SKIN: {
        std::string path;
        // If no text can be taken from the message, the current skin stays.
        if (TakePostedText(wParam, path)) {
            m_skinPath = path.c_str();
            LoadWaitDlgSkin();
            Invalidate(TRUE);
        }
        *result = 0;
        return TRUE;
    }
    case WM_COPYDATA: {
        auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // The structure is valid only while this message is handled, so the handler must copy what
        // it wants to keep.
        if (data && data->dwData == kSignReplyKind && g_hallReplyHandler) {
            g_hallReplyHandler(wParam, data);
        }
        break;
    }
    default:
        break;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}
