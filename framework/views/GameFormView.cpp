/*
 * Keeps a pane's client size and widens the place its parent gives it. Size messages run through
 * OnWndMsg into OnSize, which stores a size only when it is new and has no zero side. Unhandled
 * messages go on to CView.
 */
#include "framework/views/GameFormView.h"

#include "framework/app/GameApp.h"
#include "platform/skin/SkinLibrary.h"

CGameFormView::~CGameFormView() {
    if (m_memoryBitmap) ::DeleteObject(m_memoryBitmap);
    if (m_memoryDC) ::DeleteDC(m_memoryDC);
}

BOOL CGameFormView::ShowPane(int command) {
    if (command == SW_HIDE) SkinHideNotice(m_hWnd);
    return ::ShowWindow(m_hWnd, command);
}

BOOL CGameFormView::RefreshPane() {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return ::UpdateWindow(m_hWnd);
}

CGameApp* CGameFormView::GetGameApp() { return ::GetGameApp(); }

int CGameFormView::OnSize(UINT, int cx, int cy) {
    // A collapse to zero width or height is ignored, so the last usable size stays stored.
    if (cx == 0 || cy == 0) return 0;
    if (cx == m_width && cy == m_height) return 0;
    m_width = cx;
    m_height = cy;
    return 1;
}

BOOL CGameFormView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case WM_WINDOWPOSCHANGING: {
            *result = DefWindowProc(message, wParam, lParam);
            auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
            // Runs after the default handling so the enlargement is applied last: a move to (10,
            // 20) sized 100x80 becomes (9, 19) sized 102x82.
            pos->x -= 1;
            pos->y -= 1;
            pos->cx += 2;
            pos->cy += 2;
            return TRUE;
        }
        case WM_ERASEBKGND:
            *result = TRUE;
            return TRUE;
        case WM_SIZE:
            OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
            *result = 0;
            return TRUE;
        default:
            return CView::OnWndMsg(message, wParam, lParam, result);
    }
}
