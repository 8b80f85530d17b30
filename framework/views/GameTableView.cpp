/*
 * Runs the table pane's timers, requests, background and cursor on top of the base pane. A size
 * message reaches OnTableSize, which lets the base store the new size and then rebuilds the
 * stretched background from it. The requests take the connection from the application, do nothing
 * without one, and wait for the call's result before reporting it. The second timer belongs to
 * this view's window, whereas the idle timer belongs to the main window and runs only in rooms
 * with type bits 6 and 7 set.
 */
#include "framework/views/GameTableView.h"

#include "framework/app/GameApp.h"
#include "framework/connection/GameConnection.h"

CGameTableView::CGameTableView(UINT templateId)
    : CGameFormView(templateId),
      m_hand(::LoadCursorA(nullptr, IDC_HAND)),
      m_arrow(::LoadCursorA(nullptr, IDC_ARROW)),
      m_move(::LoadCursorA(nullptr, IDC_SIZEALL)) {}

CGameTableView::~CGameTableView() {
    // System cursors are shared and need no release.
    if (m_backgroundSource) ::DeleteObject(m_backgroundSource);
    if (m_backgroundCache) ::DeleteObject(m_backgroundCache);
    // The timer itself ends with the window, so only the application's stored id is cleared here.
    if (m_secondTimer) {
        if (CGameApp* app = GetGameApp()) app->SetTableTimer(0);
    }
}

UINT_PTR CGameTableView::StartSecondTimer() {
    if (m_secondTimer) ::KillTimer(m_hWnd, m_secondTimer);
    m_secondTimer = ::SetTimer(m_hWnd, kSecondTimerId, 1000, nullptr);
    // The application gets the id that SetTimer returned, which is 0 when no timer could be made.
    if (CGameApp* app = GetGameApp()) app->SetTableTimer(m_secondTimer);
    return m_secondTimer;
}

void CGameTableView::StopSecondTimer() {
    if (!m_secondTimer) return;
    ::KillTimer(m_hWnd, m_secondTimer);
    m_secondTimer = 0;
    if (CGameApp* app = GetGameApp()) app->SetTableTimer(0);
}

void CGameTableView::RequestChangeTable() {
    CGameApp* app = GetGameApp();
    // Requires room type bits 6 and 7 set and bit 1 clear.
    if (!app || !app->IsRoomTypeBit6() || !app->IsRoomTypeBit7() || app->IsRoomTypeBit1()) return;
    CGameConnection* connection = app->GetConnection();
    if (!connection) return;
    CString text;
    // Only a successful change starts the idle countdown afresh; after a failure the running timer
    // keeps its remaining time.
    if (connection->ChangeTable(text)) RestartIdleTimer();
}

void CGameTableView::Request201302() {
    CGameApp* app = GetGameApp();
    if (!app || !app->IsRoomTypeBit1()) return;
    if (CGameConnection* connection = app->GetConnection()) {
        CString text;
        connection->SendRoomStartChecked(text);
    }
}

void CGameTableView::InitIdleTimeout() {
    CGameApp* app = GetGameApp();
    // In other rooms m_idleSeconds keeps its value, initially 0, with which StartIdleTimer refuses
    // to start. It must therefore be set before that call; 120 gives a timer of 120000 ms.
    if (app && app->IsRoomTypeBit6() && app->IsRoomTypeBit7()) m_idleSeconds = 120;
}

UINT_PTR CGameTableView::StartIdleTimer() {
    // Stopping comes before the room check, so a call that returns 0 has still ended an earlier
    // timer.
    StopIdleTimer();
    CGameApp* app = GetGameApp();
    if (!app || !app->IsRoomTypeBit6() || !app->IsRoomTypeBit7() || m_idleSeconds < 1) return 0;
    HWND main = app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
    // The returned id is kept rather than kIdleTimerId, because SetTimer without a window ignores
    // the requested id and chooses its own.
    m_idleTimer = ::SetTimer(main, kIdleTimerId, static_cast<UINT>(m_idleSeconds) * 1000, nullptr);
    return m_idleTimer;
}

void CGameTableView::StopIdleTimer() {
    // The id is unsigned, so this test is true only for 0, meaning no timer.
    if (m_idleTimer <= 0) return;
    CGameApp* app = GetGameApp();
    HWND main = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
    ::KillTimer(main, m_idleTimer);
    m_idleTimer = 0;
}

void CGameTableView::RequestWelfareConfig(int n) {
    CGameApp* app = GetGameApp();
    CGameConnection* connection = app ? app->GetConnection() : nullptr;
    if (!connection) return;
    const char* status = "正在获取低保配置，请稍等......";
    app->ShowStatusText(status, 1);
    CString text;
    BYTE record[kWelfareConfigSize] = {};
    const int ok = connection->QueryWelfareConfig(text, n, record);
    // The same text with 0 ends the status that was raised with 1 before the request.
    app->ShowStatusText(status, 0);
    app->ShowWelfareConfigResult(ok, text);
}

void CGameTableView::ClaimWelfare(int a, int b) { ClaimWelfareThrough(a, b, false); }

void CGameTableView::ClaimWelfareByMachine(int a, int b) { ClaimWelfareThrough(a, b, true); }

// Both claim methods share this path and differ only in the connection call. The amount starts at
// 0, so the result hook receives 0 if the call does not fill it in.
void CGameTableView::ClaimWelfareThrough(int a, int b, bool byMachine) {
    CGameApp* app = GetGameApp();
    CGameConnection* connection = app ? app->GetConnection() : nullptr;
    if (!connection) return;
    const char* status = "正在领取低保，请稍等......";
    app->ShowStatusText(status, 1);
    CString text;
    int amount = 0;
    const int ok = byMachine ? connection->RequestWelfareByMachine(text, a, b, amount)
                             : connection->RequestWelfare(text, a, b, amount);
    app->ShowStatusText(status, 0);
    app->ShowWelfareGrantResult(ok, text, a, b, amount);
}

void CGameTableView::ClaimSilverReward(int n) {
    CGameApp* app = GetGameApp();
    if (!app) return;
    CGameConnection* connection = app->GetConnection();
    if (!connection) return;
    const char* status = "正在领取银子奖励，请稍等......";
    app->ShowStatusText(status, 1);
    CString text;
    const int ok = connection->RequestSilverReward(text, n);
    app->ShowStatusText(status, 0);
    ::Sleep(100);
    // Success is silent here; a failure shows the text filled in by the request.
    if (!ok) ::MessageBoxA(m_hWnd, text, app->GetTitleText(), MB_ICONINFORMATION);
}

void CGameTableView::SetBackgroundBitmap(HBITMAP source) {
    // Setting the bitmap already held must not delete it, since the rebuild below still reads from
    // it.
    if (m_backgroundSource && m_backgroundSource != source) ::DeleteObject(m_backgroundSource);
    m_backgroundSource = source;
    RebuildBackgroundCache();
}

int CGameTableView::RebuildBackgroundCache() {
    if (!m_backgroundSource) return 0;
    // Each rebuild replaces the handle, so a value taken earlier from GetBackgroundCache is no
    // longer valid. Without a source the function has already returned and the old cache stays.
    if (m_backgroundCache) ::DeleteObject(m_backgroundCache);
    m_backgroundCache = nullptr;
    BITMAP info{};
    ::GetObjectA(m_backgroundSource, sizeof info, &info);
    HDC window = ::GetDC(m_hWnd);
    HDC cacheDC = ::CreateCompatibleDC(window);
    // Made compatible with the window's DC, because a new memory DC holds a monochrome bitmap and
    // would yield a monochrome cache.
    m_backgroundCache = ::CreateCompatibleBitmap(window, m_width, m_height);
    HGDIOBJ cacheOld = ::SelectObject(cacheDC, m_backgroundCache);
    HDC sourceDC = ::CreateCompatibleDC(window);
    HGDIOBJ sourceOld = ::SelectObject(sourceDC, m_backgroundSource);
    ::StretchBlt(cacheDC, 0, 0, m_width, m_height, sourceDC, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    ::SelectObject(sourceDC, sourceOld);
    ::SelectObject(cacheDC, cacheOld);
    ::DeleteDC(sourceDC);
    ::DeleteDC(cacheDC);
    ::ReleaseDC(m_hWnd, window);
    return 1;
}

int CGameTableView::OnTableSize(UINT type, int cx, int cy) {
    // The base must store the size first: the rebuild reads m_width and m_height. A repeated or
    // empty size ends here without a repaint or rebuild.
    if (!CGameFormView::OnSize(type, cx, cy)) return 0;
    RECT r{0, 0, cx, cy};
    ::InvalidateRect(m_hWnd, &r, TRUE);
    RebuildBackgroundCache();
    return 1;
}

void CGameTableView::OnSetCursor() {
    switch (m_cursorMode) {
        case 0: ::SetCursor(m_arrow); break;
        case 1: ::SetCursor(m_hand); break;
        case 2: ::SetCursor(m_move); break;
        // Any other mode leaves the cursor that is currently set.
        default: break;
    }
}

BOOL CGameTableView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case WM_SETCURSOR:
            OnSetCursor();
            *result = TRUE;
            // Reporting the message as handled keeps the default processing from putting the class
            // cursor back.
            return TRUE;
        case WM_SIZE:
            *result = OnTableSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
            // The base's own size handling is not run as well, since OnTableSize has already
            // called it.
            return TRUE;
        default:
            return CGameFormView::OnWndMsg(message, wParam, lParam, result);
    }
}
