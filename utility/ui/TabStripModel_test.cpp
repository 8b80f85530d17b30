#include <gtest/gtest.h>

#include <string>

#include "utility/ui/TabStripModel.h"

namespace {

using namespace ui;

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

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

TEST(TabStripModel, ButtonBoxesAndToolAreas) {
    // B = 17 on a strip 200 long and 20 thick.
    struct Case {
        const char* what;
        DWORD style;
        TabButton button;
        RECT box, tool;
    } cases[] = {
        {"previous of two", 0, BUTTON_PREVIOUS, {1, 2, 18, 19}, {0, 0, 18, 20}},
        {"next of two", 0, BUTTON_NEXT, {19, 2, 36, 19}, {18, 0, 37, 20}},
        {"extra, upward", TAB_EXTRA_BUTTON | TAB_FIRST_LAST | TAB_UPWARD, BUTTON_EXTRA, {1, 1, 18, 18}, {0, 0, 18, 20}},
        {"first of four", TAB_EXTRA_BUTTON | TAB_FIRST_LAST | TAB_UPWARD, BUTTON_FIRST, {18, 1, 35, 18}, {17, 0, 35, 20}},
        // The previous button's tool reaches on to the next button's box.
        {"previous of four", TAB_EXTRA_BUTTON | TAB_FIRST_LAST | TAB_UPWARD, BUTTON_PREVIOUS, {35, 1, 52, 18}, {35, 0, 54, 20}},
        {"next of four", TAB_EXTRA_BUTTON | TAB_FIRST_LAST | TAB_UPWARD, BUTTON_NEXT, {53, 1, 70, 18}, {52, 0, 70, 20}},
        {"last of four", TAB_EXTRA_BUTTON | TAB_FIRST_LAST | TAB_UPWARD, BUTTON_LAST, {70, 1, 87, 18}, {70, 0, 88, 20}},
        // At the right end the scroll buttons come first and the extra button last.
        {"previous at the right", TAB_EXTRA_BUTTON | TAB_BUTTONS_RIGHT, BUTTON_PREVIOUS, {147, 2, 164, 19}, {163, 0, 181, 20}},
        {"extra at the right", TAB_EXTRA_BUTTON | TAB_BUTTONS_RIGHT, BUTTON_EXTRA, {182, 2, 199, 19}, {146, 0, 164, 20}},
        {"absent", 0, BUTTON_FIRST, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TabStripModel m = Strip(c.style, 12);
        m.RecalcLayout(3, 0);
        const RECT box = m.ButtonBox(c.button), tool = m.ButtonToolRect(c.button);
        EXPECT_TRUE(Same(box, c.box)) << c.what << ": box " << box.left << "," << box.top << "," << box.right << "," << box.bottom;
        EXPECT_TRUE(Same(tool, c.tool)) << c.what << ": tool " << tool.left << "," << tool.right;
    }
}

TEST(TabStripModel, TabToolsEndAtTheUsableWidthAndTipsMoveWithTheirTabs) {
    TabStripModel m = Strip(TAB_BUTTONS_RIGHT, 12);
    m.RecalcLayout(4, 0);
    const int usable = m.UsableWidth();
    int cut = -1, beyond = -1;
    for (int i = 0; i < m.Count(); ++i) {
        const RECT& text = m.Items()[static_cast<std::size_t>(i)].textRect;
        if (cut < 0 && text.left < usable && text.right > usable) cut = i;
        if (beyond < 0 && text.left >= usable) beyond = i;
    }
    ASSERT_GE(cut, 0);
    ASSERT_GT(beyond, cut);
    EXPECT_EQ(m.TabToolRect(cut).right, usable);
    EXPECT_EQ(m.TabToolRect(cut).left, m.Items()[static_cast<std::size_t>(cut)].textRect.left);
    EXPECT_TRUE(Empty(m.TabToolRect(beyond)));
    EXPECT_TRUE(Same(m.TabToolRect(0), m.Items()[0].textRect));
    EXPECT_TRUE(Empty(m.TabToolRect(12)));
    EXPECT_EQ(m.SetItemTip(12, "x"), TAB_BAD_INDEX);
    ASSERT_EQ(m.SetItemTip(1, "the second"), 0);
    m.InsertItem(0, "new", 0);  // a new tab has no tip; the others keep theirs
    EXPECT_EQ(m.Items()[0].tip, "");
    EXPECT_EQ(m.Items()[2].tip, "the second");
    m.MoveItem(2, 5);
    EXPECT_EQ(m.Items()[4].tip, "the second");
    const int copy = m.CopyItem(4, 0);
    EXPECT_EQ(m.Items()[static_cast<std::size_t>(copy)].tip, "");
}

TEST(TabStripModel, ButtonSkinSidesAndGlyphCells) {
    const bool S = true, E = true, n = false;
    struct Case {
        TabButton button;
        bool rtl, right, start, end;
        TabSkinSide side;
    } cases[] = {
        {BUTTON_PREVIOUS, false, false, S, E, SKIN_START}, {BUTTON_PREVIOUS, false, false, n, E, SKIN_NONE},
        {BUTTON_NEXT, false, false, S, E, SKIN_END},       {BUTTON_LAST, false, false, S, n, SKIN_NONE},
        {BUTTON_FIRST, true, false, S, E, SKIN_END},       {BUTTON_FIRST, true, false, S, n, SKIN_START},
        {BUTTON_NEXT, true, false, S, E, SKIN_START},      {BUTTON_NEXT, true, false, n, E, SKIN_END},
        {BUTTON_EXTRA, false, false, S, E, SKIN_START},    {BUTTON_EXTRA, false, false, n, E, SKIN_NONE},
        {BUTTON_EXTRA, true, false, S, E, SKIN_END},       {BUTTON_EXTRA, false, true, S, n, SKIN_START},
        {BUTTON_EXTRA, true, true, S, E, SKIN_START},      {BUTTON_LAST, true, true, n, n, SKIN_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ButtonSkinSide(c.button, c.rtl, c.right, c.start, c.end), c.side)
            << c.button << " rtl " << c.rtl << " right " << c.right << " start " << c.start << " end " << c.end;
    }
    const int ltr[BUTTON_COUNT] = {1, 2, 0, 3, 4}, rtl[BUTTON_COUNT] = {3, 4, 2, 5, 1};
    for (int b = 0; b < BUTTON_COUNT; ++b) {
        EXPECT_EQ(ButtonGlyphCell(static_cast<TabButton>(b), false), ltr[b]) << b;
        EXPECT_EQ(ButtonGlyphCell(static_cast<TabButton>(b), true), rtl[b]) << b;
    }
}

TEST(TabStripModel, SkinCellsAndTheirNineGrid) {
    EXPECT_TRUE(Same(SkinCellRect(40, 10, true, 2), RECT{20, 0, 30, 10}));
    EXPECT_TRUE(Same(SkinCellRect(10, 40, false, 3), RECT{0, 30, 10, 40}));
    EXPECT_TRUE(Same(SkinCellRect(40, 10, true, 7), RECT{30, 0, 40, 10}));  // past the last cell: the last
    // Corners copied at their size, edges stretched one way, the centre both ways.
    const std::vector<NinePiece> pieces = NineGrid(RECT{10, 0, 20, 10}, RECT{100, 5, 120, 21}, 3, 2, 3, 4);
    ASSERT_EQ(pieces.size(), 9u);
    EXPECT_TRUE(Same(pieces[0].source, RECT{10, 0, 13, 3}));
    EXPECT_TRUE(Same(pieces[0].target, RECT{100, 5, 103, 8}));
    EXPECT_TRUE(Same(pieces[4].source, RECT{13, 3, 18, 6}));
    EXPECT_TRUE(Same(pieces[4].target, RECT{103, 8, 118, 17}));
    EXPECT_TRUE(Same(pieces[8].source, RECT{18, 6, 20, 10}));
    EXPECT_TRUE(Same(pieces[8].target, RECT{118, 17, 120, 21}));
    // Margins wider than half the box are cut; pieces without area are left out.
    const std::vector<NinePiece> small = NineGrid(RECT{0, 0, 10, 10}, RECT{0, 0, 4, 4}, 3, 3, 3, 3);
    ASSERT_EQ(small.size(), 4u);
    EXPECT_TRUE(Same(small[3].source, RECT{8, 8, 10, 10}));
    EXPECT_TRUE(Same(small[3].target, RECT{2, 2, 4, 4}));
    EXPECT_TRUE(NineGrid(RECT{0, 0, 10, 10}, RECT{0, 0, 0, 4}, 0, 0, 0, 0).empty());
}

}  // namespace
