/*
 * Rebuilds a report list's columns from a stored layout text and looks rows up by their item data.
 * FindColumn answers from the layout, not from the control, so between SetColumnSpec and
 * RebuildColumns its index can differ from the columns shown.
 */
#include "utility/ui/CColumnListCtrl.h"

#include <vector>

#include "utility/ui/ColumnLayout.h"

void CColumnListCtrl::RebuildColumns() {
    CHeaderCtrl* header = GetHeaderCtrl();
    // Later columns move down after each deletion, so column 0 is deleted as often as there were
    // columns.
    for (int n = header ? header->GetItemCount() : 0; n > 0; --n) {
        DeleteColumn(0);
    }
    const std::vector<ui::ColumnEntry> columns = ui::ParseColumnLayout(m_columnSpec.str());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        LVCOLUMNA column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = columns[i].format;
        column.cx = columns[i].width;
        // Points into columns, which outlives the insertion.
        column.pszText = const_cast<char*>(columns[i].caption.c_str());
        column.iSubItem = static_cast<int>(i);
        InsertColumn(static_cast<int>(i), &column);
    }
}

int CColumnListCtrl::FindColumn(const char* caption) const {
    return ui::FindColumnInLayout(m_columnSpec.str(), caption ? caption : "");
}

int CColumnListCtrl::FindItemByData(DWORD_PTR value) const {
    const int n = GetItemCount();
    for (int i = 0; i < n; ++i) {
        if (GetItemData(i) == value) return i;
    }
    return -1;
}

int CColumnListCtrl::ClearSelection() const {
    const int n = GetItemCount();
    for (int i = 0; i < n; ++i) {
        SetItemState(i, 0, LVIS_SELECTED);
    }
    return n;
}
