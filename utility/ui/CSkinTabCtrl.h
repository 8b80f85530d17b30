// CSkinTabCtrl: a custom-drawn strip of trapezoid tabs on a green ground, with scroll buttons,
// an optional extra button, dragging of tabs to move them (with Ctrl to copy them), multi-
// selection with Ctrl, in-place editing of a caption, docking into the frame's layout, and a
// vertical variant. The style's low word holds the TabStyle bits (TabStripModel.h). Everything
// the strip does is reported to its parent by WM_NOTIFY with a SkinTabNotify record.
#pragma once

#include <string>

#include "platform/mfc/CEdit.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CToolTipCtrl.h"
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

    // The buttons' looks; the strip takes each bitmap over and frees it. A skin bitmap holds the
    // cells of the states 1 to 4 (side by side, or stacked), drawn into a button by nine-grid
    // stretching with its margins (left and right widths, top and bottom heights); a button
    // without a usable skin is the system's push button. The glyph bitmap is monochrome, cells
    // of 8 x 7 pixels side by side whose black pixels take the glyph colour of the button's
    // state; the strip's own glyphs stand in without one. The glyph colours (states 1 to 4) hold
    // only while a start-side skin is set.
    void SetButtonSkin(ui::TabSkinSide side, HBITMAP bitmap, bool sideBySide, int left, int right, int top,
                       int bottom);
    void SetGlyphBitmap(HBITMAP bitmap);
    void SetGlyphColors(const COLORREF (&colors)[4]);
    // Tooltip texts. The tools are the tabs (id: index + 1) and the five buttons (ids: their hit
    // codes -1 to -5); a tab's text moves with it, a new tab has none.
    int SetItemTip(int index, const char* text);
    void SetButtonTip(ui::TabButton button, const char* text);
    HWND GetToolTip() const { return m_tooltip.m_hWnd; }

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
    bool DrawSkin(HDC dc, ui::TabSkinSide side, int cell, const RECT& box);
    void DrawGlyph(HDC dc, ui::TabButton button, const RECT& box, COLORREF color);
    bool HasSkin(ui::TabSkinSide side) const;
    bool RightToLeft() const { return (GetExStyle() & WS_EX_LAYOUTRTL) != 0; }
    // The tooltip's tools follow the layout: rectangles (turned for a vertical strip) and texts.
    void SyncTools();
    void SetTool(UINT_PTR id, const RECT& stripRect, const std::string& text);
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
    struct ButtonSkin {
        CBitmap bitmap;
        bool sideBySide = true;
        int margins[4] = {};  // left, right, top, bottom
    };
    ButtonSkin m_skins[2];
    CBitmap m_glyphs;        // the skin's, when set
    CBitmap m_ownGlyphs;     // cells 0 first, 1 previous, 2 next, 3 last, 4 extra
    CBitmap m_ownRtlGlyphs;  // the same pictures in the right-to-left numbering (cells 1 to 5)
    CToolTipCtrl m_tooltip;
    int m_tabTools = 0;  // tab tools the tooltip holds (ids 1 to m_tabTools)
    std::string m_buttonTips[ui::BUTTON_COUNT];
    CEdit m_editor;
    std::string m_editOriginal;
    bool m_dragging = false;  // the drag cursor is showing
};
