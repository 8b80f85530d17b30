// CToolTipCtrl: a tooltip control (comctl32).
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "platform/mfc/CWnd.h"

// Shows tooltips for areas registered by window and id; AddTool sets no flags, so the mouse
// messages of those windows have to be passed to RelayEvent.
class CToolTipCtrl : public CWnd {
public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    BOOL AddTool(CWnd* wnd, const char* text, const RECT* rect, UINT_PTR id) const;
    void UpdateTipText(const char* text, CWnd* wnd, UINT_PTR id) const;
    void RelayEvent(MSG* msg) const { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
    void Activate(BOOL activate) const { SendMessage(TTM_ACTIVATE, activate); }
};
