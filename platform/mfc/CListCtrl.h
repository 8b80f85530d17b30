// CListCtrl: a list-view control (comctl32) and the header control of its columns.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "platform/mfc/CWnd.h"

// Wraps the header window a list view keeps for its columns; the count is -1 when the message
// fails.
class CHeaderCtrl : public CWnd {
public:
    int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
};

// Apart from Create, each method sends one list-view message and casts the answer. The class adds
// no fields, so columns, items and item data live in the control.
class CListCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Gives the new column's index, or -1 on failure; the mask in `column` says which of its
    // fields are read.
    int InsertColumn(int index, const LVCOLUMNA* column) const {
        return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(index),
                                            reinterpret_cast<LPARAM>(column)));
    }
    BOOL DeleteColumn(int index) const { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(index))); }
    // The caller sets the mask in `column` first, since it selects the fields to fill; text also
    // needs a buffer and its size.
    BOOL GetColumn(int index, LVCOLUMNA* column) const {
        return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column)));
    }
    // The header control's object (a temporary one unless the header was attached).
    CHeaderCtrl* GetHeaderCtrl() const {
        return static_cast<CHeaderCtrl*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER))));
    }

    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    int InsertItem(int index, const char* text) const;
    BOOL SetItemText(int item, int subItem, const char* text) const;
    BOOL SetItemData(int item, DWORD_PTR data) const;
    DWORD_PTR GetItemData(int item) const;
    BOOL SetItemState(int item, UINT state, UINT mask) const;
    // Bits outside `mask` come back as 0.
    UINT GetItemState(int item, UINT mask) const {
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask));
    }
    BOOL DeleteAllItems() const { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    // The zero WPARAM is the mask, and zero makes `style` replace the whole set; to add one flag,
    // combine it with GetExtendedStyle.
    DWORD SetExtendedStyle(DWORD style) const {
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style));
    }
};
