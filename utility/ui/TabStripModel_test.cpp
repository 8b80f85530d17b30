#include <gtest/gtest.h>

#include <string>

#include "utility/ui/TabStripModel.h"

namespace {

using namespace ui;

// Captions 6 pixels a character; a strip of 200 x 20 (buttons of 17).
TabStripModel Strip(DWORD style, int tabs, int length = 200) {
    TabStripModel m(style, [](const std::string& t) { return static_cast<int>(t.size()) * 6; });
    m.SetSize(length, 20);
    for (int i = 0; i < tabs; ++i) m.InsertItem(i, "tab" + std::to_string(i), static_cast<DWORD>(100 + i));
    return m;
}

TEST(TabStripModel, InsertMoveAndTheirCodes) {
    TabStripModel m = Strip(0, 3);
    EXPECT_EQ(m.InsertItem(3, "end", 0), 3);  // at the count: appended
    EXPECT_EQ(m.InsertItem(5, "far", 0), TAB_BAD_INDEX);
    EXPECT_EQ(m.InsertItem(0, std::string(30, 'x'), 0), TAB_TEXT_TOO_LONG);
    EXPECT_EQ(m.InsertItem(0, std::string(29, 'x'), 0), 0);
    m.SelectItem(2, false, false);
    EXPECT_EQ(m.Items()[2].text, "tab1");
    m.InsertItem(1, "new", 0);  // before the current tab: the same tab stays current
    EXPECT_EQ(m.CurSel(), 3);
    EXPECT_EQ(m.Items()[3].text, "tab1");
    EXPECT_EQ(m.Items()[3].selected, 1);
    EXPECT_EQ(m.MoveItem(2, 3), 2);  // in front of itself or its neighbour: nothing moves
    EXPECT_EQ(m.Items()[2].text, "tab0");
    EXPECT_EQ(m.MoveItem(2, 5), 4);
    EXPECT_EQ(m.Items()[4].text, "tab0");
    EXPECT_EQ(m.CurSel(), 4);
    EXPECT_EQ(m.MoveItem(9, 0), TAB_BAD_INDEX);
    EXPECT_EQ(m.MoveItem(0, 9), TAB_BAD_INDEX);
}

TEST(TabStripModel, CopiesTakeTheNextFreeNumber) {
    TabStripModel m(0, [](const std::string&) { return 10; });
    m.SetSize(400, 20);
    const char* captions[] = {"Tab", "Tab (2)", "x(1)", "y(12)", "(5)"};
    for (int i = 0; i < 5; ++i) m.InsertItem(i, captions[i], static_cast<DWORD>(i));
    const struct {
        int from;
        const char* copy;
    } cases[] = {
        {0, "Tab (3)"},   // "Tab (2)" is taken
        {1, "Tab (4)"},   // the number's space is kept once
        {2, "x(1) (2)"},  // (1) counts as no number
        {3, "y(2)"},
        {4, "(5) (2)"},   // too short to carry a number
    };
    for (const auto& c : cases) {
        const int at = m.CopyItem(c.from, m.Count());
        ASSERT_GE(at, 0) << c.copy;
        EXPECT_EQ(m.Items()[static_cast<std::size_t>(at)].text, c.copy);
        EXPECT_EQ(m.Items()[static_cast<std::size_t>(at)].param, m.Items()[static_cast<std::size_t>(c.from)].param);
        EXPECT_EQ(m.CurSel(), at);  // the copy becomes current
    }
    m.InsertItem(0, std::string(26, 'z'), 0);
    EXPECT_EQ(m.CopyItem(0, 0), TAB_TEXT_TOO_LONG);  // "zzz... (2)" is 30 bytes
}

TEST(TabStripModel, SizesOverlapAndShapes) {
    TabStripModel m = Strip(TAB_UPWARD, 3, 600);  // everything fits beside the scroll buttons
    const auto& items = m.Items();
    const int area = m.ButtonAreaWidth();
    EXPECT_EQ(area, 2 * 17 + 3);
    EXPECT_EQ(items[0].tabRect.left, area);
    EXPECT_EQ(items[0].tabRect.right - items[0].tabRect.left, 20 + 24 + 4);  // H + w + 4
    EXPECT_EQ(items[1].tabRect.left, items[0].tabRect.right - 10);          // overlapped by H/2
    EXPECT_EQ(items[0].textRect.left, area + 10);
    EXPECT_EQ(items[0].tabRect.bottom, 18);  // upward: 0 .. H - 2
    EXPECT_EQ(items[0].shape, 4);            // folded under its neighbour
    EXPECT_EQ(items[2].shape, 3);            // the last tab is whole
    const RECT& r = items[2].tabRect;
    EXPECT_EQ(items[2].region[0].x, r.left);
    EXPECT_EQ(items[2].region[0].y, r.bottom + 1);
    EXPECT_EQ(items[2].region[1].y, 9);  // the middle is h itself, not top + h
    EXPECT_EQ(items[2].region[5].x, r.right);
    EXPECT_EQ(items[0].region[5].x, items[0].tabRect.right - 9);
}

TEST(TabStripModel, HitTestingFindsButtonsAndTabs) {
    TabStripModel m = Strip(TAB_FIRST_LAST | TAB_EXTRA_BUTTON, 3, 600);
    const int B = 17;
    EXPECT_EQ(m.HitTest(1, 5), TAB_HIT_EXTRA);
    EXPECT_EQ(m.HitTest(B + 1, 5), TAB_HIT_FIRST);
    EXPECT_EQ(m.HitTest(2 * B + 2, 5), TAB_HIT_PREVIOUS);
    EXPECT_EQ(m.HitTest(3 * B + 2, 5), TAB_HIT_NEXT);
    EXPECT_EQ(m.HitTest(4 * B + 3, 5), TAB_HIT_LAST);
    const RECT& text = m.Items()[1].textRect;
    EXPECT_EQ(m.HitTest((text.left + text.right) / 2, 10), 1);
    EXPECT_EQ(m.HitTest(590, 10), TAB_HIT_NONE);
    EXPECT_EQ(m.HitTest(m.Items()[0].tabRect.left, 18), TAB_HIT_NONE);  // beside the hanging slope
    EXPECT_EQ(m.HitTest(m.Items()[0].tabRect.left + 1, 2), 0);
}

TEST(TabStripModel, ScrollButtonsComeOnlyWhenTheTabsDoNotFit) {
    TabStripModel m = Strip(TAB_HIDE_SCROLL, 3, 200);  // 3 tabs: 48 + 2 * 38 = 124 pixels
    EXPECT_EQ(m.ButtonState(BUTTON_PREVIOUS), 0);
    EXPECT_EQ(m.ButtonAreaWidth(), 0);
    EXPECT_EQ(m.Items()[0].tabRect.left, 0);
    EXPECT_EQ(m.HitTest(5, 5), 0);  // a tab, not a button
    m.InsertItem(3, "tab3", 0);
    m.InsertItem(4, "tab4", 0);     // 200 pixels: still fits
    EXPECT_EQ(m.ButtonState(BUTTON_NEXT), 0);
    m.InsertItem(5, "tab5", 0);     // one more than fits
    EXPECT_EQ(m.ButtonState(BUTTON_NEXT), 1);
    EXPECT_EQ(m.HitTest(5, 5), TAB_HIT_PREVIOUS);
}

TEST(TabStripModel, LayoutModesScroll) {
    TabStripModel m = Strip(0, 8, 200);  // far more than fit
    EXPECT_EQ(m.FirstVisible(), 0);
    m.RecalcLayout(1, 0);  // next
    EXPECT_EQ(m.FirstVisible(), 1);
    EXPECT_EQ(m.Items()[0].shape, 2);  // the stub of the tab before
    m.RecalcLayout(1, 0);
    m.RecalcLayout(0, 0);  // previous
    EXPECT_EQ(m.FirstVisible(), 1);
    m.RecalcLayout(5, 0);  // last: back to the lowest first tab that keeps the last one inside
    const int last = m.FirstVisible();
    EXPECT_GT(last, 1);
    EXPECT_LT(m.Items().back().tabRect.right, m.UsableWidth());
    m.RecalcLayout(0, 0);
    EXPECT_GE(m.Items().back().tabRect.right, m.UsableWidth());  // one more would not fit
    m.RecalcLayout(1, 0);
    m.RecalcLayout(1, 0);
    EXPECT_EQ(m.FirstVisible(), last);  // nothing more to scroll
    m.RecalcLayout(4, 0);  // first
    EXPECT_EQ(m.FirstVisible(), 0);
    m.SelectItem(7, true, false);  // brought into view
    EXPECT_LE(m.Items()[7].tabRect.right, m.UsableWidth());
    EXPECT_EQ(m.Items()[7].shape, 3);
}

TEST(TabStripModel, MultiSelectionWithCtrl) {
    TabStripModel plain = Strip(0, 3);
    EXPECT_EQ(plain.MultiSelectItem(1, true, true), TAB_NO_MULTI_STYLE);
    TabStripModel m = Strip(TAB_MULTI_SELECT, 4);
    m.SelectItem(0, true, false);
    m.MultiSelectItem(2, true, true);
    m.MultiSelectItem(3, true, true);
    EXPECT_EQ(m.Items()[2].multiSelected, 1);
    EXPECT_EQ(m.Items()[3].changed, 1);
    EXPECT_EQ(m.Items()[2].changed, 0);  // only this click's change
    m.MultiSelectItem(2, true, true);    // flips back
    EXPECT_EQ(m.Items()[2].multiSelected, 0);
    m.SelectItem(1, true, false);  // a plain click keeps only the current tab marked
    EXPECT_EQ(m.Items()[3].multiSelected, 0);
    EXPECT_EQ(m.Items()[3].changed, 1);
    EXPECT_EQ(m.Items()[1].multiSelected, 1);
}

}  // namespace
