// The skinned tab strip's model: its tabs, their sizes, places and trapezoid outlines, the scroll
// and extra buttons, hit testing, the layout modes, and the tab operations with their result
// codes. Portable: coordinates are those of a horizontal strip (a vertical strip turns them), and
// the width of a caption is measured by the window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/compat/compat.h"

namespace ui {

enum TabStyle : DWORD {
    TAB_SAME_WIDTH = 0x0001,
    TAB_FIRST_LAST = 0x0002,
    TAB_HIDE_SCROLL = 0x0004,
    TAB_MULTI_SELECT = 0x0010,
    TAB_EDIT = 0x0020,
    TAB_DRAG_MOVE = 0x0040,
    TAB_DRAG_COPY = 0x0080,
    TAB_EXTRA_BUTTON = 0x0100,
    TAB_BUTTONS_RIGHT = 0x0200,
    TAB_UPWARD = 0x0400,
    TAB_VERTICAL = 0x0800,
};

// Hit codes (a tab's index otherwise).
enum TabHit : int {
    TAB_HIT_NONE = -6,
    TAB_HIT_EXTRA = -5,
    TAB_HIT_LAST = -4,
    TAB_HIT_NEXT = -3,
    TAB_HIT_PREVIOUS = -2,
    TAB_HIT_FIRST = -1,
};

// Result codes of the tab operations.
enum TabResult : int {
    TAB_NO_MEMORY = -1,
    TAB_BAD_INDEX = -2,
    TAB_NO_EDIT_STYLE = -3,
    TAB_NO_MULTI_STYLE = -4,
    TAB_NOT_CURRENT = -5,
    TAB_EDITING = -6,
    TAB_TEXT_TOO_LONG = -7,
    TAB_VERTICAL_EDIT = -10,
};

// The buttons, in the order of their states.
enum TabButton { BUTTON_PREVIOUS, BUTTON_NEXT, BUTTON_FIRST, BUTTON_LAST, BUTTON_EXTRA, BUTTON_COUNT };

struct SkinTabItem {
    std::string text;
    DWORD param = 0;
    RECT tabRect{};
    RECT textRect{};
    POINT region[6]{};
    BYTE shape = 0;  // 0 hidden, 1 and 2 stubs, 3 full, 4 folded
    int selected = 0;
    int multiSelected = 0;
    int changed = 0;
    std::string tip;  // the tooltip text; a new tab has none, a moved one keeps its own
};

const std::size_t kTabTextMax = 29;

class TabStripModel {
public:
    using Measure = std::function<int(const std::string& text)>;

    TabStripModel(DWORD style, Measure measure) : m_style(style), m_measure(std::move(measure)) {}

    void SetStyle(DWORD style) { m_style = style; }
    DWORD Style() const { return m_style; }
    // The strip's length and thickness (width and height of a horizontal strip).
    void SetSize(int length, int thickness) {
        m_length = length;
        m_thickness = thickness;
    }
    int Thickness() const { return m_thickness; }
    int ButtonSize() const { return m_thickness - 3; }

    int InsertItem(int index, const std::string& text, DWORD param);
    // The tab's new index, or a result code; `to` as before the move.
    int MoveItem(int from, int to);
    int CopyItem(int from, int to);
    // The current tab; with notify it is brought into view, else it becomes the first visible.
    int SelectItem(int index, bool notify, bool ctrl);
    int MultiSelectItem(int index, bool notify, bool ctrl);
    int HitTest(int x, int y) const;
    // Modes: 0 previous, 1 next, 2 bring `index` into view, 3 fill, 4 first, 5 last, 6 editor,
    // 7 re-layout only.
    void RecalcLayout(int mode, int index);

    // The caption a copy of `caption` gets: "(n)" after it, n from 2 up, the first not in use.
    std::string CopyCaption(const std::string& caption) const;

    const std::vector<SkinTabItem>& Items() const { return m_items; }
    std::vector<SkinTabItem>& Items() { return m_items; }
    int Count() const { return static_cast<int>(m_items.size()); }
    int CurSel() const { return m_curSel; }
    int FirstVisible() const { return m_firstVisible; }
    int ButtonState(TabButton b) const { return m_buttons[b]; }
    void SetButtonState(TabButton b, int state) { m_buttons[b] = state; }
    // The number of present buttons and the width of their area (0 without buttons).
    int PresentButtons() const;
    int ButtonAreaWidth() const;
    int UsableWidth() const;
    // The hit rectangle of a present button (empty for an absent one).
    RECT ButtonRect(TabButton b) const;
    // Where a present button is painted: B wide, inside the button area (empty when absent).
    RECT ButtonBox(TabButton b) const;
    // The tooltip areas: a tab's caption rectangle, empty when it starts beyond the usable width
    // and cut at it otherwise; a button's hit rectangle, the previous one reaching on to the
    // next button's box when there are four.
    RECT TabToolRect(int index) const;
    RECT ButtonToolRect(TabButton b) const;
    // TAB_BAD_INDEX outside the tabs, else 0.
    int SetItemTip(int index, const std::string& tip);

private:
    int CalcTabSizes();
    void PositionTabs();
    void BuildRegion(SkinTabItem& item) const;
    bool LastEndsBeyond() const;
    bool Upward() const { return (m_style & TAB_UPWARD) != 0; }

    DWORD m_style;
    Measure m_measure;
    int m_length = 0;
    int m_thickness = 0;
    std::vector<SkinTabItem> m_items;
    int m_curSel = -1;
    int m_firstVisible = 0;
    int m_buttons[BUTTON_COUNT] = {};
};

// The sides of the button skins: the start-side skin and the end-side skin.
enum TabSkinSide { SKIN_NONE = -1, SKIN_START = 0, SKIN_END = 1 };
// The skin a button is drawn from, given which skins are set; SKIN_NONE draws the system's push
// button. Left to right, first and previous take the start side and next and last the end side,
// each only its own; right to left they swap sides and fall back to the other one; the extra
// button takes the end side (falling back to the start) when exactly one of right-to-left and
// buttons-at-the-right holds, else the start side.
TabSkinSide ButtonSkinSide(TabButton b, bool rightToLeft, bool buttonsRight, bool hasStart, bool hasEnd);
// The glyph cell of a button: extra 4, first 0, previous 1, next 2, last 3; right to left 1 to 5.
int ButtonGlyphCell(TabButton b, bool rightToLeft);
// The cell (state - 1, 0 to 3) of a skin bitmap of that size: its quarters side by side or stacked.
RECT SkinCellRect(int width, int height, bool sideBySide, int cell);
// One piece of a nine-grid stretch: the source part of the cell and where it goes.
struct NinePiece {
    RECT source;
    RECT target;
};
// The nine pieces of a cell drawn into a box: corners copied at their size (the margins, cut to
// what the cell and the box hold), edges stretched along one axis, the centre in both; pieces
// without area are left out. Margins: left width, right width, top height, bottom height.
std::vector<NinePiece> NineGrid(const RECT& cell, const RECT& box, int left, int right, int top, int bottom);

// Whether the point lies inside the six-point outline (non-zero winding, pixel centres).
bool PointInTabRegion(const POINT (&points)[6], int x, int y);

}  // namespace ui
