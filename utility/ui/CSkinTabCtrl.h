// CSkinTabCtrl: a custom-drawn strip of trapezoid tabs on a green ground, with scroll buttons,
// an optional extra button, dragging of tabs to move them (with Ctrl to copy them), multi-
// selection with Ctrl, in-place editing of a caption, docking into the frame's layout, and a
// vertical variant. The style's low word holds the TabStyle bits (TabStripModel.h). Everything
// the strip does is reported to its parent by WM_NOTIFY with a SkinTabNotify record.
#pragma once

#include <string>

#include "platform/mfc/CEdit.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CWnd.h"
#include "utility/ui/TabStripModel.h"

// The notification record (84 bytes).
struct SkinTabNotify {
    NMHDR hdr;
    int index;  // a tab, or a hit code
    char text[32];
    DWORD param;
    RECT textRect;
    int x;
    int y;
    int selected;
    int multiSelected;
};

// Notification codes besides NM_CLICK, NM_DBLCLK, NM_RCLICK, NM_RDBLCLK and NM_OUTOFMEMORY.
enum SkinTabCode : int {
    TABN_SELECTED = 0,       // the current tab changed through a click
    TABN_MULTI_CHANGED = 1,  // a tab's multi-selection changed through a click
    TABN_MOVED = 2,          // index: the moved tab's new place
    TABN_COPIED = 3,         // index: the copy
    TABN_END_EDIT = 4,       // a caption edit is about to be accepted; non-zero keeps editing
};

class CSkinTabCtrl : public CWnd {
public:
    CSkinTabCtrl();
    ~CSkinTabCtrl() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int InsertItem(int index, const char* text, DWORD param);
    int MoveItem(int from, int to, BOOL notify);
    int CopyItem(int from, int to, BOOL notify);
    int SetCurSel(int index) { return SelectItem(index, FALSE, FALSE); }
    int SelectItem(int index, BOOL notify, BOOL ctrl);
    int MultiSelectItem(int index, BOOL notify, BOOL ctrl);
    // Edits the current tab's caption in place (a local message loop); 0 when the edit ended or
    // the editor could not be made, else a TabResult code.
    int EditLabel(int index, BOOL fromMouse);
    // Client coordinates (turned for a vertical strip).
    int HitTest(int x, int y) const;
    void RecalcLayout(int mode, int index);

    const ui::TabStripModel& Model() const { return m_model; }
    int GetCurSel() const { return m_model.CurSel(); }
    int GetPressed() const { return m_nPressed; }
    int GetDropIndex() const { return m_nDropIndex; }
    HWND GetEditor() const { return m_editor.m_hWnd; }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    bool Vertical() const { return (m_model.Style() & ui::TAB_VERTICAL) != 0; }
    POINT Turn(int x, int y) const;
    void Layout();
    LRESULT Notify(int code, int index, int x = 0, int y = 0);
    void Paint(HDC target);
    void PaintTab(HDC dc, const ui::SkinTabItem& item, bool current);
    void PaintButton(HDC dc, ui::TabButton button, const RECT& box);
    void OnPress(int hit, int x, int y);
    void OnRelease();
    void OnMouseMove(int x, int y);
    void OnTimer(UINT_PTR id);
    void OnSizeParent(LPARAM lParam);
    RECT EditorRect() const;
    bool TakeEditorText();
    void EndEdit();
    void OnEditorUpdate();

    ui::TabStripModel m_model;
    HCURSOR m_moveCursor;
    HCURSOR m_copyCursor;
    CFont m_tabFont;
    CFont m_currentFont;
    int m_nPressed = ui::TAB_HIT_NONE;
    int m_nDropIndex = ui::TAB_HIT_NONE;
    DWORD m_lastRepeat = 0;
    COLORREF m_glyphColors[4];
    CEdit m_editor;
    std::string m_editOriginal;
    bool m_dragging = false;  // the drag cursor is showing
};
