/*
 * Creates the view as a child window of zero size and turns WM_PAINT into OnDraw; other messages
 * go on to CWnd.
 */
#include "platform/mfc/CView.h"

BOOL CView::CreateView(HWND parent, UINT id, DWORD style) {
    const char* cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return CreateEx(0, cls, "", style | WS_CHILD, 0, 0, 0, 0, parent,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

BOOL CView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_CREATE) {
        // From here on PostNcDestroy deletes the view, so it must have been allocated with new.
        m_autoDelete = true;
    }
    if (message == WM_PAINT) {
        CPaintDC dc(m_hWnd);
        OnDraw(&dc);
        *result = 0;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}
