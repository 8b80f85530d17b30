// COperateView2: the operation pane at the top of the right column: the frame's settings and
// close commands as two flat buttons on the skin's background ("Operate2BK"); the rules and pay
// buttons exist but stay hidden (their commands stay in the frame).
#pragma once

#include "framework/views/GameFormView.h"
#include "platform/mfc/CButton.h"

class COperateView2 : public CGameFormView {
    DECLARE_DYNCREATE(COperateView2)
public:
    enum : UINT { kRules = 1001, kSettings = 1002, kPay = 1003, kClose = 1004 };

    COperateView2() : CGameFormView(280) {}

    void OnInitialUpdate() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The skin's background and button size (called when the frame skins its splitters).
    void LoadOperateSkin();
    HWND Button(UINT id) const { return ::GetDlgItem(m_hWnd, static_cast<int>(id)); }

private:
    void Layout(int width, int height);

    CButton m_settings, m_rules, m_pay, m_close;
    HBITMAP m_background = nullptr;  // the skin library's
    int m_buttonWidth = 0, m_buttonHeight = 0;
    bool m_initialised = false;
};
