// CDialogBar: a bar along the top or the bottom of its frame, a child dialog from a template
// (style WS_CHILD). The bar is as high as its template, and one pixel more with a bottom border,
// which it draws along its lower edge; the frame's layout gives the bars their edge of the client
// area and the frame's pane the rest.
#pragma once

#include "platform/mfc/CDialog.h"

// Bar styles.
enum : DWORD {
    CBRS_TOOLTIPS = 0x0010,
    CBRS_FLYBY = 0x0020,
    CBRS_BORDER_BOTTOM = 0x0800,
    CBRS_ALIGN_TOP = 0x2000,
    CBRS_ALIGN_BOTTOM = 0x8000,
};

class CDialogBar : public CDialog {
public:
    // Creates the bar from the template as the parent's visible child `id`; FALSE when the
    // template is missing or cannot be made.
    BOOL Create(CWnd* parent, UINT templateId, DWORD barStyle, UINT id);
    DWORD GetBarStyle() const { return m_barStyle; }
    // The bar's height in the frame's layout.
    int GetHeight() const { return m_height; }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    DWORD m_barStyle = 0;
    int m_height = 0;
};
