// CLinkLabel: a static text drawn like a web link, with a hover colour, the hand cursor and a
// tooltip. The parent acts on its clicks (STN_CLICKED).
#pragma once

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CStatic.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CToolTipCtrl.h"

class CLinkLabel : public CStatic {
public:
    CLinkLabel();

    // The three colours; a hover colour of -1 gives the system highlight colour.
    void SetColors(COLORREF link, COLORREF visited, COLORREF hover);
    void SetLinkCursor(HCURSOR cursor) { m_cursor = cursor; }
    void SetUnderline(BOOL underline, BOOL repaint);
    // The text colour for the current state.
    COLORREF TextColor() const;
    BOOL IsHovering() const { return m_hovering; }

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The hand cursor: resource 106 of winhlp32.exe in the Windows folder, copied; the system's
    // hand cursor when that file has none.
    static HCURSOR LoadHandCursor();

private:
    void MakeFont();

    COLORREF m_linkColor = 0xEE0000;
    COLORREF m_visitedColor = 0x8B1A55;
    COLORREF m_hoverColor;
    BOOL m_hovering = FALSE;
    BOOL m_visited = FALSE;
    BOOL m_underline = FALSE;
    CString m_linkText;
    CFont m_font;
    HCURSOR m_cursor = nullptr;
    CToolTipCtrl m_tooltip;
};
