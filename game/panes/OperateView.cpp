/*
 * Lays the pane's buttons over a tiled skin bitmap and passes their clicks to the main window as
 * commands. OnInitialUpdate creates the buttons with empty rectangles; LoadOperateSkin then
 * fetches the bitmap and button size and calls Layout, which gives the visible two their places.
 * Each later WM_SIZE repeats the layout with the stored size.
 */
#include "game/panes/OperateView.h"

#include "framework/app/GameApp.h"
#include "framework/common/Drawing.h"
#include "game/panes/PaneRules.h"
#include "platform/skin/SkinLibrary.h"

IMPLEMENT_DYNCREATE(COperateView2)

void COperateView2::OnInitialUpdate() {
    // A second pass would create the buttons again over live windows.
    if (m_initialised) return;
    m_initialised = true;
    CGameFormView::OnInitialUpdate();
    const RECT none{0, 0, 0, 0};
    const DWORD style = WS_CHILD | BS_PUSHBUTTON | BS_FLAT;
    m_settings.Create("设置", style | WS_VISIBLE, none, this, kSettings);
    m_rules.Create("规则", style, none, this, kRules);
    m_pay.Create("充值", style, none, this, kPay);
    m_close.Create("退出", style | WS_VISIBLE, none, this, kClose);
    const HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    for (CButton* button : {&m_settings, &m_rules, &m_pay, &m_close}) button->SetFont(font, FALSE);
    LoadOperateSkin();
}

void COperateView2::LoadOperateSkin() {
    m_background = skinppGetBitmapRes("Operate2BK");
    // Without an app or a skin the stored size is kept. It starts at 0, so the buttons then have
    // no area.
    if (CGameApp* app = GetGameApp()) {
        if (CGameSkin* skin = app->GetSkin()) {
            m_buttonWidth = skin->GetDlgBarButtonWidth();
            m_buttonHeight = skin->GetDlgBarButtonHeight();
        }
    }
    RECT client;
    GetClientRect(&client);
    Layout(client.right, client.bottom);
    Invalidate(TRUE);
}

void COperateView2::Layout(int width, int height) {
    // WM_SIZE can arrive before OnInitialUpdate has made the buttons. The close button is created
    // last, so its handle stands for the whole set.
    if (!m_close.m_hWnd) return;
    POINT settings, close;
    gamepanes::OperateButtonPlaces(width, height, m_buttonWidth, m_buttonHeight, settings, close);
    m_settings.MoveWindow(settings.x, settings.y, m_buttonWidth, m_buttonHeight);
    m_close.MoveWindow(close.x, close.y, m_buttonWidth, m_buttonHeight);
}

BOOL COperateView2::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case WM_ERASEBKGND: {
            CDC dc;
            dc.Attach(reinterpret_cast<HDC>(wParam));
            RECT client;
            GetClientRect(&client);
            CBitmap bitmap;
            // The wrapper only borrows the handle. CBitmap's destructor deletes what it holds, so
            // the handle is taken out again before the scope ends.
            bitmap.m_hObject = m_background;
            TileBitmap(&dc, client, m_background ? &bitmap : nullptr, 0x000000);
            bitmap.m_hObject = nullptr;  // the skin library's
            // Without this the CDC destructor would delete a device context that belongs to the
            // sender of the message.
            dc.Detach();
            *result = 1;
            return TRUE;
        }
        case WM_SIZE:
            CGameFormView::OnWndMsg(message, wParam, lParam, result);
            Invalidate(TRUE);
            Layout(LOWORD(lParam), HIWORD(lParam));
            *result = 0;
            return TRUE;
        case WM_COMMAND:
            // The range test relies on the ids being consecutive, with kRules (1001) lowest and
            // kClose (1004) highest. The command is posted, so this handler returns before the
            // frame acts on it.
            if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) >= kRules && LOWORD(wParam) <= kClose) {
                // The frame carries the four commands.
                if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, MAKEWPARAM(LOWORD(wParam), 0), 0);
                *result = 0;
                return TRUE;
            }
            break;
        default:
            break;
    }
    return CGameFormView::OnWndMsg(message, wParam, lParam, result);
}
