/*
 * Checks the column list on a real list view in a test parent window. One test rebuilds the
 * columns from three layouts and reads them back from the control; the other fills rows and checks
 * the search by item data, the extended styles and the clearing of the selection.
 */
#include <gtest/gtest.h>

#include <string>

#include "utility/ui/CColumnListCtrl.h"
#include "utility/ui/test_windows.h"

namespace {

struct Column {
    std::string caption;
    int width;
    int format;
};

Column ReadColumn(const CColumnListCtrl& list, int i) {
    char text[64] = "";
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    c.pszText = text;
    c.cchTextMax = sizeof text;
    // EXPECT and not ASSERT: a fatal assertion needs a function that returns void.
    EXPECT_TRUE(list.GetColumn(i, &c));
    // The format can carry other bits beside the alignment, so they are masked off.
    return {text, c.cx, c.fmt & LVCFMT_JUSTIFYMASK};
}

TEST(CColumnListCtrl, ColumnsFollowTheLayoutWhenRebuilt) {
    uitest::Parent parent(500, 200);
    CColumnListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, RECT{0, 0, 480, 180}, &parent, 1));
    list.SetColumnSpec("用户名|140|0|银子|80|1|级别|60|2|");
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 0);  // nothing until rebuilt
    list.RebuildColumns();
    ASSERT_EQ(list.GetHeaderCtrl()->GetItemCount(), 3);
    const Column second = ReadColumn(list, 1);
    EXPECT_EQ(second.caption, "银子");
    EXPECT_EQ(second.width, 80);
    EXPECT_EQ(second.format, LVCFMT_RIGHT);
    EXPECT_EQ(ReadColumn(list, 2).format, LVCFMT_CENTER);
    // A new layout replaces every column.
    list.SetColumnSpec("a|10|0|b|20");
    // The group b|20 has no third field, so it makes no column and its caption is not found.
    list.RebuildColumns();
    ASSERT_EQ(list.GetHeaderCtrl()->GetItemCount(), 1);
    EXPECT_EQ(ReadColumn(list, 0).caption, "a");
    EXPECT_EQ(list.FindColumn("A"), 0);
    EXPECT_EQ(list.FindColumn("b"), -1);
    list.SetColumnSpec("");
    list.RebuildColumns();
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 0);
}

TEST(CColumnListCtrl, RowsByDataAndSelection) {
    uitest::Parent parent(500, 200);
    CColumnListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, RECT{0, 0, 480, 180}, &parent, 1));
    EXPECT_EQ(list.FindItemByData(7), -1);
    EXPECT_EQ(list.ClearSelection(), 0);
    list.SetColumnSpec("name|100|0|");
    list.RebuildColumns();
    list.AddExtendedStyle(LVS_EX_FULLROWSELECT);
    // The second call must keep the bit the first one set.
    list.AddExtendedStyle(LVS_EX_GRIDLINES);
    EXPECT_EQ(list.GetExtendedStyle() & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES),
              static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    // Values far from the row numbers, so a returned 2 can only be the index.
    const DWORD_PTR ids[] = {5001, 5002, 5003};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(list.InsertItem(i, "row"), i);
        list.SetItemData(i, ids[i]);
    }
    EXPECT_EQ(list.FindItemByData(5003), 2);
    EXPECT_EQ(list.FindItemByData(5004), -1);
    list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    // Two rows are selected, yet the result is 3: it counts all rows, not the ones cleared.
    EXPECT_EQ(list.ClearSelection(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.GetItemState(i, LVIS_SELECTED), 0u) << i;
    EXPECT_EQ(list.GetItemState(0, LVIS_FOCUSED), static_cast<UINT>(LVIS_FOCUSED));  // other bits stay
}

}  // namespace
