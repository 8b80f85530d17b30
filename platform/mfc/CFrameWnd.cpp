/*
 * Creates a frame window, fills it with a view and keeps its children laid out. LoadFrame passes
 * the creation context through CreateEx; it comes back in WM_CREATE, where OnCreate and
 * OnCreateClient build the view. Each WM_SIZE then runs RecalcLayout, and destroying the main
 * window posts the quit message.
 */
#include "platform/mfc/CFrameWnd.h"

#include "platform/mfc/CDialogBar.h"
#include "platform/mfc/CWinApp.h"

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    HINSTANCE instance = AfxGetResourceHandle();
    HICON icon = ::LoadIconA(instance, MAKEINTRESOURCEA(resourceId));
    const char* cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), icon);
    CWinApp* app = AfxGetApp();
    const char* title = app && app->m_pszAppName ? app->m_pszAppName : "";
    return CreateEx(0, cls, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                    parent ? parent->m_hWnd : nullptr, nullptr, context);
}

int CFrameWnd::OnCreate(CREATESTRUCTA* cs) {
    // The context is the last argument LoadFrame gave to CreateEx; it may be null, which means a
    // frame without a view.
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    return OnCreateClient(cs, context) ? 0 : -1;
}

CView* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
    if (!context || !context->m_pNewViewClass) {
        return nullptr;
    }
    CObject* object = context->m_pNewViewClass->CreateObject();
    // A class that is not a view is accepted by CreateObject but fails this cast, so the object is
    // deleted here.
    auto* view = dynamic_cast<CView*>(object);
    if (!view) {
        delete object;
        return nullptr;
    }
    // Set before the window is made, so that the view's creation handlers can already reach the
    // document.
    view->m_pDocument = context->m_pCurrentDoc;
    if (!view->CreateView(m_hWnd, id)) {
        delete view;  // never had a window, so it cannot delete itself
        return nullptr;
    }
    return view;
}

BOOL CFrameWnd::OnCreateClient(CREATESTRUCTA*, CCreateContext* context) {
    if (!context || !context->m_pNewViewClass) {
        return TRUE;  // a frame without panes
    }
    m_activeView = CreateView(context);
    return m_activeView != nullptr;
}

void CFrameWnd::RecalcLayout(BOOL) {
    RECT client;
    GetClientRect(&client);
    // The visible bars take their edges, in the order of the frame's children.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        auto* bar = dynamic_cast<CDialogBar*>(CWnd::FromHandlePermanent(child));
        // The style bit is tested, not IsWindowVisible, which would be false for every bar while
        // the frame itself is hidden.
        if (!bar || !(::GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE)) continue;
        // In a client area 200 high, a top bar of 31 moves client.top to 31 and a bottom bar of 30
        // moves client.bottom to 170, leaving the pane 139.
        const int height = bar->GetHeight();
        if (bar->GetBarStyle() & CBRS_ALIGN_BOTTOM) {
            client.bottom -= height;
            ::MoveWindow(child, client.left, client.bottom, client.right - client.left, height, TRUE);
        } else {
            ::MoveWindow(child, client.left, client.top, client.right - client.left, height, TRUE);
            client.top += height;
        }
    }
    HWND pane = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST));
    if (pane) {
        ::MoveWindow(pane, client.left, client.top, client.right - client.left,
                     client.bottom > client.top ? client.bottom - client.top : 0, TRUE);
    }
}

void CFrameWnd::ActivateFrame(int cmdShow) {
    ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
    UpdateWindow();
}

void CFrameWnd::OnClose() { DestroyWindow(); }

BOOL CFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_CREATE:
        *result = OnCreate(reinterpret_cast<CREATESTRUCTA*>(lParam));
        // Self-deletion is switched on only after success; with -1 Windows destroys the window and
        // the creator still owns the object.
        if (*result == 0) {
            m_autoDelete = true;
            RecalcLayout();
        }
        return TRUE;
    case WM_SIZE:
        RecalcLayout();
        break;
    case WM_CLOSE:
        OnClose();
        *result = 0;
        return TRUE;
    case WM_DESTROY: {
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == this) {
            // Cleared now because the frame may delete itself once the window is gone, which would
            // leave the program with a dangling pointer.
            app->m_pMainWnd = nullptr;
            ::PostQuitMessage(0);
        }
        break;
    }
    default:
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}
