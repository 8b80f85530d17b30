// CRichEditCtrl: a RichEdit 2.0 control (window class "RichEdit20A").
#pragma once

#include <richedit.h>
#include <richole.h>

#include "platform/mfc/CWnd.h"

// Loads the rich edit library once for the process; FALSE when it cannot be loaded.
BOOL AfxInitRichEdit();

// Wraps edit and rich edit messages, with the text, selection and formats all held by the control.
// AfxInitRichEdit must have succeeded before Create, because loading the library is what registers
// the window class.
class CRichEditCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(RICHEDIT_CLASSA, "", style, rect, parent, id);
    }
    // Equal ends place the caret without selecting; 0 and -1 select everything.
    void SetSel(long start, long end) const {
        CHARRANGE range{start, end};
        SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    }
    void GetSel(CHARRANGE& range) const { SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range)); }
    // With nothing selected, the text is inserted at the caret. Undo is off unless asked for.
    void ReplaceSel(const char* text, BOOL canUndo = FALSE) const {
        SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
    }
    DWORD GetDefaultCharFormat(CHARFORMATA& format) const {
        // The size tells the control which version of the format structure it was given, so it
        // must be set before the message.
        format.cbSize = sizeof format;
        return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
    }
    DWORD GetSelectionCharFormat(CHARFORMATA& format) const {
        format.cbSize = sizeof format;
        return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
    }
    // The caller fills in dwMask; attributes it does not name keep their values in the selection.
    BOOL SetSelectionCharFormat(CHARFORMATA& format) const {
        format.cbSize = sizeof format;
        return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
    }
    BOOL LineScroll(int lines, int chars = 0) const {
        // The message takes characters in WPARAM and lines in LPARAM, the reverse of the
        // parameters here. Both are relative, and negative lines scroll up.
        return static_cast<BOOL>(SendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), lines));
    }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
    int GetFirstVisibleLine() const { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }
    void HideSelection(BOOL hide, BOOL permanent) const { SendMessage(EM_HIDESELECTION, hide, permanent); }
    // The control's OLE interface, with a reference the caller releases; null when it has none.
    IRichEditOle* GetIRichEditOle() const {
        IRichEditOle* ole = nullptr;
        SendMessage(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole));
        return ole;
    }
    // Replaces the whole mask, so pass every notification wanted, not just a new one.
    void SetEventMask(DWORD mask) const { SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask)); }
};
