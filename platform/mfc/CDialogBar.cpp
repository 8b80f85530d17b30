/*
 * Makes the bar's window from its template, measures it once, and paints its own background and
 * border. Create stores the style and height that the frame's layout and the erase handler read
 * later.
 */
#include "platform/mfc/CDialogBar.h"

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, DWORD barStyle, UINT id) {
    if (!parent || !CDialog::Create(templateId, parent)) return FALSE;
    m_barStyle = barStyle;
    RECT window{};
    GetWindowRect(&window);
    // A template window 30 pixels high gives 31 with CBRS_BORDER_BOTTOM, so the line has a row of
    // its own.
    m_height = (window.bottom - window.top) + ((barStyle & CBRS_BORDER_BOTTOM) ? 1 : 0);
    ::SetWindowLongA(m_hWnd, GWL_ID, static_cast<LONG>(id));
    ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CDialogBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_ERASEBKGND) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT client{};
        GetClientRect(&client);
        ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
        if (m_barStyle & CBRS_BORDER_BOTTOM) {
            RECT line = {client.left, client.bottom - 1, client.right, client.bottom};
            ::FillRect(dc, &line, ::GetSysColorBrush(COLOR_BTNSHADOW));
        }
        *result = 1;
        // Handled here, so the dialog's own erasing does not paint over the line.
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}
