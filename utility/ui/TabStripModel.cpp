#include "utility/ui/TabStripModel.h"

#include <algorithm>
#include <cstdio>

namespace ui {
namespace {

bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void Offset(RECT& r, int dx) {
    r.left += dx;
    r.right += dx;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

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

int TabStripModel::ButtonAreaWidth() const {
    const int n = PresentButtons();
    return n ? n * ButtonSize() + 3 : 0;
}

int TabStripModel::UsableWidth() const {
    return m_style & TAB_BUTTONS_RIGHT ? m_length - ButtonAreaWidth() : m_length;
}

RECT TabStripModel::ButtonRect(TabButton b) const {
    const RECT none{0, 0, 0, 0};
    if (!m_buttons[b]) return none;
    const int B = ButtonSize(), H = m_thickness;
    const int s = m_style & TAB_BUTTONS_RIGHT ? m_length - ButtonAreaWidth() : 0;
    if (b == BUTTON_EXTRA) return RECT{s, 0, s + B + 1, H};
    const int x = m_buttons[BUTTON_EXTRA] ? s + B : s;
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

int TabStripModel::CalcTabSizes() {
    const int H = m_thickness;
    const int y0 = Upward() ? 0 : 1, y1 = Upward() ? H - 2 : H - 1;
    int widest = 0;
    std::vector<int> widths;
    for (const SkinTabItem& item : m_items) {
        widths.push_back(std::max(0, m_measure ? m_measure(item.text) : 0));
        widest = std::max(widest, widths.back());
    }
    int x = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const int w = m_style & TAB_SAME_WIDTH ? widest : widths[i];
        m_items[i].tabRect = RECT{x, y0, x + H + w + 4, y1};
        m_items[i].textRect = RECT{x + H / 2, y0, x + H / 2 + w + 4, y1};
        x += H + w + 4 - H / 2;
    }
    return m_items.empty() ? 0 : m_items.back().tabRect.right;
}

void TabStripModel::BuildRegion(SkinTabItem& item) const {
    const LONG L = item.tabRect.left, T = item.tabRect.top, R = item.tabRect.right, Bm = item.tabRect.bottom;
    const LONG h = (Bm - T) / 2, q = (Bm - T) / 4;
    POINT* p = item.region;
    const bool up = Upward();
    switch (item.shape) {
    case 1:
        p[0] = up ? POINT{L, Bm + 1} : POINT{L, T};
        p[1] = up ? POINT{L, T} : POINT{L, Bm};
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

void TabStripModel::PositionTabs() {
    const int count = Count();
    m_firstVisible = std::max(0, std::min(m_firstVisible, count - 1));
    const int area = ButtonAreaWidth();
    const int start = m_style & TAB_BUTTONS_RIGHT ? 0 : area;
    const int H = m_thickness;
    int offset = start;
    for (int i = 0; i < m_firstVisible; ++i) {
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
            item.shape = i == m_curSel ? 1 : 2;
            item.tabRect = RECT{start, 1, start + H / 2, H - 1};
            item.textRect = empty;
        } else {
            item.shape = i == m_curSel || i == count - 1 ? 3 : 4;
            Offset(item.tabRect, offset);
            Offset(item.textRect, offset);
        }
        BuildRegion(item);
    }
}

bool TabStripModel::LastEndsBeyond() const { return !m_items.empty() && m_items.back().tabRect.right > UsableWidth(); }

void TabStripModel::RecalcLayout(int mode, int index) {
    m_buttons[BUTTON_EXTRA] = m_style & TAB_EXTRA_BUTTON ? std::max(m_buttons[BUTTON_EXTRA], 1) : 0;
    const int natural = CalcTabSizes();
    const int extraArea = m_buttons[BUTTON_EXTRA] ? ButtonSize() + 3 : 0;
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
        if (item.shape == 1 || item.shape == 2) {
            --m_firstVisible;
        } else if (item.shape == 3) {
            const int areaStart = m_style & TAB_BUTTONS_RIGHT ? 0 : ButtonAreaWidth();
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
        m_firstVisible = count - 1;
        relayout();
        [[fallthrough]];
    case 3:
        if (!m_items.empty() && m_items.back().tabRect.right < UsableWidth()) {
            do {
                --m_firstVisible;
                if (m_firstVisible < 0) break;
                relayout();
            } while (m_items.back().tabRect.right < UsableWidth());
            ++m_firstVisible;
        }
        break;
    case 4:
        m_firstVisible = 0;
        break;
    default:  // 6 and 7: the layout only
        break;
    }
    relayout();
}

int TabStripModel::InsertItem(int index, const std::string& text, DWORD param) {
    if (index < 0 || index > Count()) return TAB_BAD_INDEX;
    if (text.size() > kTabTextMax) return TAB_TEXT_TOO_LONG;
    SkinTabItem item;
    item.text = text;
    item.param = param;
    m_items.insert(m_items.begin() + index, item);
    if (m_curSel >= index) ++m_curSel;
    RecalcLayout(3, m_curSel);
    return index;
}

int TabStripModel::MoveItem(int from, int to) {
    if (from < 0 || from >= Count() || to < 0 || to > Count()) return TAB_BAD_INDEX;
    if (to == from || to == from + 1) return from;
    SkinTabItem item = m_items[static_cast<std::size_t>(from)];
    m_items.erase(m_items.begin() + from);
    if (to > from) --to;
    m_items.insert(m_items.begin() + to, item);
    m_curSel = to;
    RecalcLayout(2, to);
    return to;
}

std::string TabStripModel::CopyCaption(const std::string& caption) const {
    std::string base = caption;
    const char* format = "%s (%d)";
    const std::size_t n = caption.size();
    const bool oneDigit = n > 3 && caption[n - 1] == ')' && caption[n - 3] == '(' && caption[n - 2] >= '2' &&
                          caption[n - 2] <= '9';
    const bool twoDigits = n > 3 && caption[n - 1] == ')' && n >= 4 && caption[n - 4] == '(' &&
                           caption[n - 3] >= '1' && caption[n - 3] <= '9' && IsDigit(caption[n - 2]);
    if (oneDigit || twoDigits) {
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
    const SkinTabItem source = m_items[static_cast<std::size_t>(from)];
    const int result = InsertItem(to, CopyCaption(source.text), source.param);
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
        RecalcLayout(2, index);
    } else {
        m_firstVisible = index;
        RecalcLayout(3, index);
    }
    MultiSelectItem(index, notify, ctrl);
    return 0;
}

int TabStripModel::MultiSelectItem(int index, bool notify, bool ctrl) {
    if (!(m_style & TAB_MULTI_SELECT)) return TAB_NO_MULTI_STYLE;
    if (index < 0 || index >= Count()) return TAB_BAD_INDEX;
    for (SkinTabItem& item : m_items) item.changed = 0;
    SkinTabItem& target = m_items[static_cast<std::size_t>(index)];
    if (!ctrl) {
        if (!target.multiSelected) {
            target.multiSelected = 1;
            target.changed = 1;
        }
        for (int i = 0; i < Count(); ++i) {
            SkinTabItem& other = m_items[static_cast<std::size_t>(i)];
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
