/*
 * Creates the comctl32 tooltip window and sends it tools described by TOOLINFOA. The pair of
 * window and id names a tool, so UpdateTipText must get the pair that AddTool got.
 */
#include "platform/mfc/CToolTipCtrl.h"

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&init);
    return CreateEx(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, nullptr);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const char* text, const RECT* rect, UINT_PTR id) const {
    TOOLINFOA info{};
    // The V1 size ends the structure at lpszText, which older comctl32 releases accept too.
    info.cbSize = TTTOOLINFOA_V1_SIZE;
    info.hwnd = wnd->m_hWnd;
    info.uId = id;
    if (rect) {
        info.rect = *rect;
    } else {
        // Without a rect the tool covers the client area as it is now; later resizing does not
        // change it.
        wnd->GetClientRect(&info.rect);
    }
    info.lpszText = const_cast<char*>(text);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* wnd, UINT_PTR id) const {
    TOOLINFOA info{};
    info.cbSize = TTTOOLINFOA_V1_SIZE;
    info.hwnd = wnd->m_hWnd;
    info.uId = id;
    info.lpszText = const_cast<char*>(text);
    SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}
