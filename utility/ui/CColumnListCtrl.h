// CColumnListCtrl: the panes' report list, its columns built from a column layout (ColumnLayout.h);
// columns are found by caption in the layout and rows by their item data.
#pragma once

#include "platform/mfc/CListCtrl.h"
#include "platform/mfc/CString.h"

class CColumnListCtrl : public CListCtrl {
public:
    // Stores the layout; the columns change at the next RebuildColumns.
    void SetColumnSpec(const char* layout) { m_columnSpec = layout; }
    const CString& GetColumnSpec() const { return m_columnSpec; }
    // Deletes every column and inserts one per group of the layout, in order.
    void RebuildColumns();
    // The index of the layout's first group with that caption (ASCII case ignored); -1 when none.
    int FindColumn(const char* caption) const;
    // The first row whose item data equals the value; -1 when none.
    int FindItemByData(DWORD_PTR value) const;
    // Clears the selected state of every row (other state bits stay); the number of rows.
    int ClearSelection() const;
    void AddExtendedStyle(DWORD bits) const { SetExtendedStyle(GetExtendedStyle() | bits); }

private:
    CString m_columnSpec;
};
