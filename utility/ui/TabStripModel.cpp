/*
 * Computes the geometry and the state of a tab strip without drawing anything. Editing and
 * selecting calls change the item list or the current index and then go through RecalcLayout,
 * which decides which buttons exist, picks the first visible tab and rebuilds the rectangles and
 * outlines. Hit tests and tooltip rectangles read those stored results, so they are right only
 * after a layout. Layout is two steps in fixed order: sizes are measured from zero, then shifted
 * into place, and the shift must be applied to fresh sizes only. Separate helpers choose and cut
 * skin bitmaps.
 */
#include "utility/ui/TabStripModel.h"

#include <algorithm>
#include <cstdio>

namespace ui {
namespace {

// Right and bottom are exclusive, so of two rectangles that share an edge only one holds a given
// pixel.
bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void Offset(RECT& r, int dx) {
    r.left += dx;
    r.right += dx;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Counts the outline's edges to the right of the point, plus one for one vertical direction and
// minus one for the other; a sum other than zero means inside. Corners are whole numbers and the
// sample lies at .5, so none falls exactly on its row. Repeated corners give edges without height,
// which are skipped, so an outline with all points at the origin holds nothing.
bool PointInTabRegion(const POINT (&p)[6], int x, int y) {
    // Non-zero winding at the pixel's centre.
    const double px = x + 0.5, py = y + 0.5;
    int winding = 0;
    for (int i = 0; i < 6; ++i) {
        const POINT& a = p[i];
        const POINT& b = p[(i + 1) % 6];
        if (a.y == b.y) continue;
        const bool up = a.y <= py && b.y > py;
        const bool down = b.y <= py && a.y > py;
        if (!up && !down) continue;
        const double cross = (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y);
        if (up && cross > 0) ++winding;
        if (down && cross < 0) --winding;
    }
    return winding != 0;
}

int TabStripModel::PresentButtons() const {
    int n = 0;
    for (int state : m_buttons) n += state != 0;
    return n;
}

// The 3 extra pixels are counted once for the group, not per button. With four buttons of 16 the
// area is 67, exactly where the last one's rectangle ends.
int TabStripModel::ButtonAreaWidth() const {
    const int n = PresentButtons();
    return n ? n * ButtonSize() + 3 : 0;
}

int TabStripModel::UsableWidth() const {
    return m_style & TAB_BUTTONS_RIGHT ? m_length - ButtonAreaWidth() : m_length;
}

// The rectangles touch without gaps, so a click between two buttons still hits one. With size 16,
// all four scroll buttons and a start of 0, they span 0-17, 17-33, 33-50 and 50-67.
RECT TabStripModel::ButtonRect(TabButton b) const {
    const RECT none{0, 0, 0, 0};
    if (!m_buttons[b]) return none;
    const int B = ButtonSize(), H = m_thickness;
    const int s = m_style & TAB_BUTTONS_RIGHT ? m_length - ButtonAreaWidth() : 0;
    if (b == BUTTON_EXTRA) return RECT{s, 0, s + B + 1, H};
    const int x = m_buttons[BUTTON_EXTRA] ? s + B : s;
    // Without the first button there are only previous and next, and next takes the spare pixel:
    // for size 16, 0-17 and 17-35.
    if (!m_buttons[BUTTON_FIRST]) {
        if (b == BUTTON_PREVIOUS) return RECT{x, 0, x + B + 1, H};
        if (b == BUTTON_NEXT) return RECT{x + B + 1, 0, x + 2 * B + 3, H};
        return none;
    }
    switch (b) {
    case BUTTON_FIRST:
        return RECT{x, 0, x + B + 1, H};
    case BUTTON_PREVIOUS:
        return RECT{x + B + 1, 0, x + 2 * B + 1, H};
    case BUTTON_NEXT:
        return RECT{x + 2 * B + 1, 0, x + 3 * B + 2, H};
    default:
        return RECT{x + 3 * B + 2, 0, x + 4 * B + 3, H};
    }
}

RECT TabStripModel::ButtonBox(TabButton b) const {
    const RECT none{0, 0, 0, 0};
    if (!m_buttons[b]) return none;
    const int B = ButtonSize(), H = m_thickness;
    const int top = Upward() ? 1 : 2, bottom = Upward() ? H - 2 : H - 1;
    const bool right = (m_style & TAB_BUTTONS_RIGHT) != 0;
    const bool extra = m_buttons[BUTTON_EXTRA] != 0;
    if (b == BUTTON_EXTRA) return right ? RECT{m_length - B - 1, top, m_length - 1, bottom} : RECT{1, top, 1 + B, bottom};
    const int x = right ? m_length - ButtonAreaWidth() : extra ? B : 0;
    int left = 0;
    if (!m_buttons[BUTTON_FIRST]) {
        left = b == BUTTON_PREVIOUS ? x + 1 : x + B + 2;
    } else {
        switch (b) {
        case BUTTON_FIRST: left = x + 1; break;
        case BUTTON_PREVIOUS: left = x + B + 1; break;
        case BUTTON_NEXT: left = x + 2 * B + 2; break;
        default: left = x + 3 * B + 2; break;
        }
    }
    return RECT{left, top, left + B, bottom};
}

// Tabs scrolled out of view have an empty text rectangle from PositionTabs and come back empty. A
// text that runs under buttons on the right is cut at their edge.
RECT TabStripModel::TabToolRect(int index) const {
    const RECT none{0, 0, 0, 0};
    if (index < 0 || index >= Count()) return none;
    RECT r = m_items[static_cast<std::size_t>(index)].textRect;
    const int usable = UsableWidth();
    if (r.left >= usable) return none;
    r.right = std::min<LONG>(r.right, usable);
    return r;
}

RECT TabStripModel::ButtonToolRect(TabButton b) const {
    RECT r = ButtonRect(b);
    // Only in the four-button layout, the tool area reaches two pixels into the next button: with
    // size 16 and x = 0 the right edge moves from 33 to 35.
    if (b == BUTTON_PREVIOUS && m_buttons[BUTTON_PREVIOUS] && m_buttons[BUTTON_FIRST]) {
        r.right = r.left + ButtonSize() + 2;  // x + 2B + 3, with x the first button's left
    }
    return r;
}

int TabStripModel::SetItemTip(int index, const std::string& tip) {
    if (index < 0 || index >= Count()) return TAB_BAD_INDEX;
    m_items[static_cast<std::size_t>(index)].tip = tip;
    return 0;
}

// Left to right, a button gets its own side's skin or none, except where the extra button stands
// on the left. Right to left, a missing skin is replaced by the other side's. With only a start
// skin, next gets none left to right but the start skin right to left.
TabSkinSide ButtonSkinSide(TabButton b, bool rightToLeft, bool buttonsRight, bool hasStart, bool hasEnd) {
    auto own = [&](TabSkinSide side) {
        return (side == SKIN_START ? hasStart : hasEnd) ? side : SKIN_NONE;
    };
    auto withFallback = [&](TabSkinSide side) {
        const TabSkinSide other = side == SKIN_START ? SKIN_END : SKIN_START;
        return own(side) != SKIN_NONE ? side : own(other);
    };
    switch (b) {
    case BUTTON_FIRST:
    case BUTTON_PREVIOUS:
        return rightToLeft ? withFallback(SKIN_END) : own(SKIN_START);
    case BUTTON_NEXT:
    case BUTTON_LAST:
        return rightToLeft ? withFallback(SKIN_START) : own(SKIN_END);
    default:
        // The extra button prefers the end skin when exactly one of the two flags is set.
        return rightToLeft != buttonsRight ? withFallback(SKIN_END) : own(SKIN_START);
    }
}

int ButtonGlyphCell(TabButton b, bool rightToLeft) {
    int cell = 4;
    switch (b) {
    case BUTTON_FIRST: cell = 0; break;
    case BUTTON_PREVIOUS: cell = 1; break;
    case BUTTON_NEXT: cell = 2; break;
    case BUTTON_LAST: cell = 3; break;
    default: break;
    }
    if (!rightToLeft) return cell;
    // Right to left, the scroll buttons use cells 2 to 5 in the order first, previous, next, last.
    return b == BUTTON_EXTRA ? 1 : cell + 2;
}

// The cell number is held within 0 to 3. The division drops a remainder: a bitmap 70 wide has
// cells of 17, and its last two columns stay unused.
RECT SkinCellRect(int width, int height, bool sideBySide, int cell) {
    cell = std::max(0, std::min(3, cell));
    if (sideBySide) {
        const int w = width / 4;
        return RECT{cell * w, 0, cell * w + w, height};
    }
    const int h = height / 4;
    return RECT{0, cell * h, width, cell * h + h};
}

// Splits cell and box by the same margins so that the corners keep their size while edges and
// middle can stretch. Pieces come row by row, nine at most.
std::vector<NinePiece> NineGrid(const RECT& cell, const RECT& box, int left, int right, int top, int bottom) {
    const int cw = cell.right - cell.left, ch = cell.bottom - cell.top;
    const int bw = box.right - box.left, bh = box.bottom - box.top;
    // Margins that the cell and the box both hold, at most half of each on either side.
    auto cut = [](int margin, int a, int b) { return std::max(0, std::min({margin, a / 2, b / 2})); };
    // The limit keeps opposite margins from crossing. For margins of 6, a cell 16 wide and a box
    // 10 wide, both become min(6, 8, 5) = 5, and the middle column of the box vanishes.
    left = cut(left, cw, bw);
    right = cut(right, cw, bw);
    top = cut(top, ch, bh);
    bottom = cut(bottom, ch, bh);
    const int sx[4] = {cell.left, cell.left + left, cell.right - right, cell.right};
    const int sy[4] = {cell.top, cell.top + top, cell.bottom - bottom, cell.bottom};
    const int tx[4] = {box.left, box.left + left, box.right - right, box.right};
    const int ty[4] = {box.top, box.top + top, box.bottom - bottom, box.bottom};
    std::vector<NinePiece> pieces;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const NinePiece piece{RECT{sx[col], sy[row], sx[col + 1], sy[row + 1]},
                                  RECT{tx[col], ty[row], tx[col + 1], ty[row + 1]}};
            // Pieces without area on either side are dropped, so each one returned has something
            // to copy and somewhere to put it.
            if (piece.source.right > piece.source.left && piece.source.bottom > piece.source.top &&
                piece.target.right > piece.target.left && piece.target.bottom > piece.target.top) {
                pieces.push_back(piece);
            }
        }
    }
    return pieces;
}

// Lays the tabs out from x = 0, ignoring scrolling and buttons, and returns the right end of the
// last one. This overwrites any shifted rectangles from an earlier layout, which is what lets
// PositionTabs add its offset again.
int TabStripModel::CalcTabSizes() {
    const int H = m_thickness;
    const int y0 = Upward() ? 0 : 1, y1 = Upward() ? H - 2 : H - 1;
    int widest = 0;
    std::vector<int> widths;
    for (const SkinTabItem& item : m_items) {
        // Without a measure function, or for a negative result, the text counts as 0 wide.
        widths.push_back(std::max(0, m_measure ? m_measure(item.text) : 0));
        widest = std::max(widest, widths.back());
    }
    int x = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const int w = m_style & TAB_SAME_WIDTH ? widest : widths[i];
        m_items[i].tabRect = RECT{x, y0, x + H + w + 4, y1};
        m_items[i].textRect = RECT{x + H / 2, y0, x + H / 2 + w + 4, y1};
        // Neighbours overlap by half the thickness, so their slopes cross. With H = 20 and a text
        // of 30, the tab spans 0-54, its text 10-44, and the next tab starts at 44.
        x += H + w + 4 - H / 2;
    }
    return m_items.empty() ? 0 : m_items.back().tabRect.right;
}

// Turns the shape into a six-point outline for hit tests. Shape 3 has both slopes, shape 4 drops
// straight down at the right where the next tab overlaps it, and shapes 1 and 2 are the remainders
// of a tab scrolled off to the left. For an upward tab 0-54 with H = 20, shape 3 ends at 54 and
// shape 4 at 45.
void TabStripModel::BuildRegion(SkinTabItem& item) const {
    const LONG L = item.tabRect.left, T = item.tabRect.top, R = item.tabRect.right, Bm = item.tabRect.bottom;
    const LONG h = (Bm - T) / 2, q = (Bm - T) / 4;
    POINT* p = item.region;
    const bool up = Upward();
    switch (item.shape) {
    case 1:
        p[0] = up ? POINT{L, Bm + 1} : POINT{L, T};
        p[1] = up ? POINT{L, T} : POINT{L, Bm};
        // The unused points repeat the last corner, which leaves a triangle.
        for (int i = 2; i < 6; ++i) p[i] = up ? POINT{L + h, Bm + 1} : POINT{L + h, T};
        break;
    case 2:
        p[0] = up ? POINT{L, Bm + 1} : POINT{L, T};
        p[1] = POINT{L + q, h};
        for (int i = 2; i < 6; ++i) p[i] = up ? POINT{L, T} : POINT{L, Bm};
        break;
    case 3:
    case 4:
        p[0] = up ? POINT{L, Bm + 1} : POINT{L, T};
        p[1] = POINT{L + q, h};
        p[2] = up ? POINT{L + h, T} : POINT{L + h, Bm};
        p[3] = up ? POINT{R - h, T} : POINT{R - h, Bm};
        p[4] = POINT{R - q, h};
        if (item.shape == 3) {
            p[5] = up ? POINT{R, Bm + 1} : POINT{R, T};
        } else {
            p[5] = up ? POINT{R - h, Bm + 1} : POINT{R - h, T};
        }
        break;
    default:
        for (int i = 0; i < 6; ++i) p[i] = POINT{0, 0};
    }
}

// Shifts the natural positions so that the first visible tab begins at the start of the tab area,
// and gives each tab its shape. CalcTabSizes must have run just before, or the offset would be
// added twice.
void TabStripModel::PositionTabs() {
    const int count = Count();
    // With no tabs the inner minimum is -1, and the outer maximum brings it back to 0.
    m_firstVisible = std::max(0, std::min(m_firstVisible, count - 1));
    const int area = ButtonAreaWidth();
    const int start = m_style & TAB_BUTTONS_RIGHT ? 0 : area;
    const int H = m_thickness;
    int offset = start;
    for (int i = 0; i < m_firstVisible; ++i) {
        // Each hidden tab counts with its width less the overlap. Two tabs of 54 with H = 20:
        // hiding the first shifts by -44, and the second, naturally at 44, lands at the start.
        offset -= m_items[static_cast<std::size_t>(i)].tabRect.right - m_items[static_cast<std::size_t>(i)].tabRect.left -
                  H / 2;
    }
    const RECT empty{0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        SkinTabItem& item = m_items[static_cast<std::size_t>(i)];
        if (i < m_firstVisible - 1) {
            item.shape = 0;
            item.textRect = empty;
        } else if (i == m_firstVisible - 1) {
            // The tab just before the first visible one keeps a strip half the thickness wide,
            // which can still be clicked to scroll back to it.
            item.shape = i == m_curSel ? 1 : 2;
            item.tabRect = RECT{start, 1, start + H / 2, H - 1};
            item.textRect = empty;
        } else {
            // The current and the last tab keep their full right slope; the others give way to the
            // next tab.
            item.shape = i == m_curSel || i == count - 1 ? 3 : 4;
            Offset(item.tabRect, offset);
            Offset(item.textRect, offset);
        }
        BuildRegion(item);
    }
}

bool TabStripModel::LastEndsBeyond() const { return !m_items.empty() && m_items.back().tabRect.right > UsableWidth(); }

// The one route to a valid layout. It settles the buttons first because their width limits the
// tabs, then moves the first visible index according to mode. The index argument matters in mode 2
// only.
void TabStripModel::RecalcLayout(int mode, int index) {
    // A button state of 0 means absent. The maximum keeps a higher state of a button that is
    // already present, so a layout does not reset it.
    m_buttons[BUTTON_EXTRA] = m_style & TAB_EXTRA_BUTTON ? std::max(m_buttons[BUTTON_EXTRA], 1) : 0;
    const int natural = CalcTabSizes();
    const int extraArea = m_buttons[BUTTON_EXTRA] ? ButtonSize() + 3 : 0;
    // The test leaves out the scroll buttons' width, since they disappear if everything fits. With
    // one tab or none there is nothing to scroll to, however long the text.
    if ((m_style & TAB_HIDE_SCROLL) && (Count() <= 1 || natural <= m_length - extraArea)) {
        m_buttons[BUTTON_PREVIOUS] = m_buttons[BUTTON_NEXT] = m_buttons[BUTTON_FIRST] = m_buttons[BUTTON_LAST] = 0;
        m_firstVisible = 0;
        PositionTabs();
        return;
    }
    for (TabButton b : {BUTTON_PREVIOUS, BUTTON_NEXT}) m_buttons[b] = std::max(m_buttons[b], 1);
    for (TabButton b : {BUTTON_FIRST, BUTTON_LAST}) {
        m_buttons[b] = m_style & TAB_FIRST_LAST ? std::max(m_buttons[b], 1) : 0;
    }
    auto relayout = [this] {
        CalcTabSizes();
        PositionTabs();
    };
    // The modes below read shapes and shifted positions, so these must match the current buttons
    // first.
    relayout();
    const int count = Count();
    switch (mode) {
    case 0:
        if (m_firstVisible > 0) --m_firstVisible;
        break;
    case 1:
        if (LastEndsBeyond() && m_firstVisible < count - 1) ++m_firstVisible;
        break;
    case 2: {
        if (index < 0 || index >= count) break;
        const SkinTabItem& item = m_items[static_cast<std::size_t>(index)];
        // These shapes belong only to the tab just before the first visible one, so one step back
        // shows it in full.
        if (item.shape == 1 || item.shape == 2) {
            --m_firstVisible;
        } else if (item.shape == 3) {
            const int areaStart = m_style & TAB_BUTTONS_RIGHT ? 0 : ButtonAreaWidth();
            // Scrolls forward until the tab's right end fits or its left end stands at the start
            // of the area. The second test lets a tab wider than the area stop there.
            while (m_firstVisible < index) {
                const SkinTabItem& now = m_items[static_cast<std::size_t>(index)];
                if (now.tabRect.right <= UsableWidth() || now.tabRect.left <= areaStart) break;
                ++m_firstVisible;
                relayout();
            }
        }
        break;
    }
    case 5:
        // Begins with only the last tab in view; the next case then pulls earlier tabs in to fill
        // the space. The layout also brings the -1 of an empty list back to 0.
        m_firstVisible = count - 1;
        relayout();
        [[fallthrough]];
    case 3:
        if (!m_items.empty() && m_items.back().tabRect.right < UsableWidth()) {
            do {
                // Steps back while there is free room behind the last tab.
                --m_firstVisible;
                if (m_firstVisible < 0) break;
                relayout();
            } while (m_items.back().tabRect.right < UsableWidth());
            // Takes back the step that brought the last tab up to or past the edge, or returns
            // from -1 to 0 when all tabs fit.
            ++m_firstVisible;
        }
        break;
    case 4:
        m_firstVisible = 0;
        break;
    default:  // 6 and 7: the layout only
        break;
    }
    // The cases may have moved the first visible index after the last layout, so everything is
    // placed once more.
    relayout();
}

// An index equal to the count appends. Mode 3 fills any free room at the end but does not scroll
// to the new tab.
int TabStripModel::InsertItem(int index, const std::string& text, DWORD param) {
    if (index < 0 || index > Count()) return TAB_BAD_INDEX;
    if (text.size() > kTabTextMax) return TAB_TEXT_TOO_LONG;
    SkinTabItem item;
    item.text = text;
    item.param = param;
    m_items.insert(m_items.begin() + index, item);
    // A tab inserted at or before the current one pushes it along by one, so the same tab stays
    // current; -1 for none is left alone.
    if (m_curSel >= index) ++m_curSel;
    RecalcLayout(3, m_curSel);
    return index;
}

int TabStripModel::MoveItem(int from, int to) {
    if (from < 0 || from >= Count() || to < 0 || to > Count()) return TAB_BAD_INDEX;
    // The target is a gap counted before the removal. The gaps on either side of the tab are where
    // it already stands.
    if (to == from || to == from + 1) return from;
    SkinTabItem item = m_items[static_cast<std::size_t>(from)];
    m_items.erase(m_items.begin() + from);
    // Removal moves later gaps down by one: moving tab 1 of four to gap 4 inserts it at 3, the
    // end.
    if (to > from) --to;
    m_items.insert(m_items.begin() + to, item);
    m_curSel = to;
    RecalcLayout(2, to);
    return to;
}

// Finds the lowest free number from 2 up. "Map" gives "Map (2)"; copying "Map (2)" while it exists
// gives "Map (3)". A suffix of 2 to 99 is recognised and replaced, while "Map (1)" becomes "Map
// (1) (2)".
std::string TabStripModel::CopyCaption(const std::string& caption) const {
    std::string base = caption;
    const char* format = "%s (%d)";
    const std::size_t n = caption.size();
    const bool oneDigit = n > 3 && caption[n - 1] == ')' && caption[n - 3] == '(' && caption[n - 2] >= '2' &&
                          caption[n - 2] <= '9';
    const bool twoDigits = n > 3 && caption[n - 1] == ')' && n >= 4 && caption[n - 4] == '(' &&
                           caption[n - 3] >= '1' && caption[n - 3] <= '9' && IsDigit(caption[n - 2]);
    if (oneDigit || twoDigits) {
        // Only the bracketed number is removed and a space before it stays in the base, hence the
        // format without one.
        base = caption.substr(0, n - (oneDigit ? 3 : 4));
        format = "%s(%d)";
    }
    for (int number = 2;; ++number) {
        char text[128];
        std::snprintf(text, sizeof text, format, base.c_str(), number);
        const bool taken = std::any_of(m_items.begin(), m_items.end(),
                                       [&](const SkinTabItem& item) { return item.text == text; });
        if (!taken) return text;
    }
}

int TabStripModel::CopyItem(int from, int to) {
    if (from < 0 || from >= Count() || to < 0 || to > Count()) return TAB_BAD_INDEX;
    // A copy and not a reference, because the insertion can move the items in memory.
    const SkinTabItem source = m_items[static_cast<std::size_t>(from)];
    const int result = InsertItem(to, CopyCaption(source.text), source.param);
    // The added number can make the caption too long, and then nothing has been inserted or
    // selected.
    if (result < 0) return result;
    SelectItem(to, false, false);
    return to;
}

int TabStripModel::SelectItem(int index, bool notify, bool ctrl) {
    if (index < 0 || index >= Count()) return TAB_BAD_INDEX;
    if (m_curSel >= 0 && m_curSel < Count()) m_items[static_cast<std::size_t>(m_curSel)].selected = 0;
    m_items[static_cast<std::size_t>(index)].selected = 1;
    m_curSel = index;
    if (notify) {
        // With notify, the view scrolls only if the tab is not fully shown. Otherwise the tab is
        // put first and earlier ones are pulled in while there is room.
        RecalcLayout(2, index);
    } else {
        m_firstVisible = index;
        RecalcLayout(3, index);
    }
    // The result is dropped, since a strip without the multi-select style just gets an error code
    // here. As index is already current, ctrl toggles nothing on this path.
    MultiSelectItem(index, notify, ctrl);
    return 0;
}

int TabStripModel::MultiSelectItem(int index, bool notify, bool ctrl) {
    if (!(m_style & TAB_MULTI_SELECT)) return TAB_NO_MULTI_STYLE;
    if (index < 0 || index >= Count()) return TAB_BAD_INDEX;
    // The changed marks describe the latest call only, so old ones are cleared before anything is
    // marked.
    for (SkinTabItem& item : m_items) item.changed = 0;
    SkinTabItem& target = m_items[static_cast<std::size_t>(index)];
    if (!ctrl) {
        if (!target.multiSelected) {
            target.multiSelected = 1;
            target.changed = 1;
        }
        for (int i = 0; i < Count(); ++i) {
            SkinTabItem& other = m_items[static_cast<std::size_t>(i)];
            // Without ctrl the other tabs lose their mark, but the current tab keeps its own even
            // when another index was given.
            if (i != index && i != m_curSel && other.multiSelected) {
                other.multiSelected = 0;
                if (notify) other.changed = 1;
            }
        }
    } else if (index != m_curSel) {
        target.multiSelected = !target.multiSelected;
        if (!notify) return 0;
        target.changed = 1;
    }
    if (notify) RecalcLayout(2, index);
    return 0;
}

int TabStripModel::HitTest(int x, int y) const {
    const struct {
        TabButton button;
        int code;
    } buttons[] = {{BUTTON_EXTRA, TAB_HIT_EXTRA},
                   {BUTTON_FIRST, TAB_HIT_FIRST},
                   {BUTTON_PREVIOUS, TAB_HIT_PREVIOUS},
                   {BUTTON_NEXT, TAB_HIT_NEXT},
                   {BUTTON_LAST, TAB_HIT_LAST}};
    // Buttons are asked before tabs because a shifted tab can reach under them. Where two tabs
    // overlap, the lower index wins.
    for (const auto& b : buttons) {
        if (m_buttons[b.button] && Contains(ButtonRect(b.button), x, y)) return b.code;
    }
    for (int i = 0; i < Count(); ++i) {
        const SkinTabItem& item = m_items[static_cast<std::size_t>(i)];
        if (item.shape && PointInTabRegion(item.region, x, y)) return i;
    }
    return TAB_HIT_NONE;
}

}  // namespace ui
