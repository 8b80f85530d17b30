// CMenu: a menu object bound to one HMENU. Like windows, menus that have an object are found by
// handle on the thread that attached them; a window passes the WM_MEASUREITEM and WM_DRAWITEM
// of owner-drawn menu items to the object of the item's menu (CWnd's default handling).
//
// Overridables: DrawItem, MeasureItem.
#pragma once

#include <windows.h>

#include "platform/mfc/RuntimeClass.h"

class CMenu : public CObject {
public:
    CMenu() = default;
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    // The object attached to the menu on this thread, or null.
    static CMenu* FromHandlePermanent(HMENU menu);
    // The object of the menu on this thread that holds an item with this item data, or null.
    static CMenu* FromItemData(ULONG_PTR itemData);

    BOOL Attach(HMENU menu);
    HMENU Detach();
    BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
    // Destroys the menu (and the submenus it still holds) and detaches it.
    BOOL DestroyMenu();

    virtual void MeasureItem(MEASUREITEMSTRUCT* item);
    virtual void DrawItem(const DRAWITEMSTRUCT* item);

    UINT GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
    UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
    UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
    BOOL EnableMenuItem(UINT item, UINT flags) const { return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, flags)) != static_cast<UINT>(-1); }
    DWORD CheckMenuItem(UINT item, UINT flags) const { return ::CheckMenuItem(m_hMenu, item, flags); }
    int TrackPopupMenu(UINT flags, int x, int y, HWND owner) const {
        return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner, nullptr);
    }

private:
    void Unmap();
};
