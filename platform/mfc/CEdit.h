// CEdit: an edit control.
#pragma once

#include "platform/mfc/CWnd.h"

// Wraps the system EDIT control; apart from Create, the methods only send it EM_ messages, so the
// window must exist first.
class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create("EDIT", "", style, rect, parent, id);
    }
    // Zero asks for the control's largest limit, not for an empty field.
    void LimitText(int chars = 0) const { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(chars)); }
    void SetSel(int start, int end, BOOL noScroll = FALSE) const {
        SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
        // EM_SETSEL moves the selection without scrolling to it.
        if (!noScroll) {
            SendMessage(EM_SCROLLCARET);
        }
    }
    void ReplaceSel(const char* text, BOOL canUndo = FALSE) const {
        SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
    }
    void SetReadOnly(BOOL readOnly = TRUE) const { SendMessage(EM_SETREADONLY, readOnly); }
};
