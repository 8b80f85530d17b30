// COwnerDrawMenu: the right-click menus. Every item added through it is owner-drawn and carries
// a MenuItemData record (text, picture, flags, command); the menu measures and paints its items
// in a classic raised look or a flat look with a tinted picture column. Built on the stack for
// one showing: LoadMenu, change the popup of GetSubMenu(0), TrackPopupMenu, DestroyOwnerDrawMenu.
// Every submenu reached through it is itself a COwnerDrawMenu attached to its handle.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/CDC.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CString.h"

namespace ui {
struct MenuNode;
}

struct MenuItemData {
    std::wstring text;
    bool hasText = false;  // an item added without text (read as empty)
    int imageIndex = -1;   // 0 while the item's own image list holds its picture
    UINT menuFlags = 0;
    UINT_PTR commandId = 0;  // a popup item's submenu handle
    std::unique_ptr<CImageList> imageList;

    void SetText(const char* ansi);
    void SetWideText(const wchar_t* text);
    CString GetText() const;
};

class COwnerDrawMenu : public CMenu {
public:
    COwnerDrawMenu() = default;
    ~COwnerDrawMenu() override;

    // Builds the menu from a menu resource of the program; the top level's items stay plain text
    // items, the submenus are owner-drawn. 0 when the resource is missing or malformed.
    virtual BOOL LoadMenu(UINT id) { return LoadMenu(MAKEINTRESOURCEA(id & 0xFFFF)); }
    virtual BOOL LoadMenu(const char* name);
    // Frees the submenus and the records and destroys the menu.
    virtual BOOL DestroyOwnerDrawMenu();

    BOOL AppendItem(const char* text, UINT flags, UINT_PTR commandId);
    BOOL AppendItem(const wchar_t* text, UINT flags, UINT_PTR commandId);
    // `position` with MF_BYPOSITION (-1: at the end), else the command before whose item (in this
    // menu or a submenu) the new one goes; 0 when that command is not found.
    BOOL InsertItem(UINT position, const char* text, UINT flags, UINT_PTR commandId);
    BOOL InsertItem(UINT position, const wchar_t* text, UINT flags, UINT_PTR commandId);
    // Every item with the command, here and in the submenus: the text (unless null) and the
    // picture (the source list's picture `sourceIndex`; none for a null list). 0 when no item has it.
    BOOL ModifyItem(const char* text, UINT commandId, const CImageList* source, int sourceIndex);
    BOOL ModifyItem(const wchar_t* text, UINT commandId, const CImageList* source, int sourceIndex);
    // By position (MF_BYPOSITION) or by command (searching submenus); a popup item takes its
    // submenu tree with it.
    BOOL RemoveItem(UINT position, UINT flags);
    // Replaces the record's text only; 1 when a record changed.
    int SetItemText(UINT position, const char* text, UINT flags);
    void SetDefaultItem(UINT commandId) { m_defaultCommand = commandId; }
    COwnerDrawMenu* GetSubMenu(int position) const;

    // The (sub)menu and position of the first item with the command, depth first; null and -1
    // when none. The second form skips the pairs already listed.
    COwnerDrawMenu* FindItemOwner(UINT commandId, int& position);
    COwnerDrawMenu* FindItemOwnerExcept(UINT commandId, int& position,
                                        const std::vector<std::pair<COwnerDrawMenu*, int>>& skip);

    const std::vector<std::unique_ptr<MenuItemData>>& Items() const { return m_items; }
    MenuItemData* RecordAt(int position) const;

    void MeasureItem(MEASUREITEMSTRUCT* item) override;
    void DrawItem(const DRAWITEMSTRUCT* item) override;
    void DrawClassicItem(const DRAWITEMSTRUCT* item);
    void DrawFlatItem(const DRAWITEMSTRUCT* item);

    int m_iconWidth = 16;
    int m_iconHeight = 15;
    UINT m_defaultCommand = 0;
    COLORREF m_disabledTextColor = RGB(128, 128, 128);

private:
    MenuItemData* NewRecord(const wchar_t* text, UINT flags, UINT_PTR commandId);
    void AlignLevel();
    void Build(const std::vector<ui::MenuNode>& nodes);
    int IndexOfRecord(const MenuItemData* record) const;
    void ForgetRecord(const MenuItemData* record);
    void DrawItemText(HDC dc, const DRAWITEMSTRUCT* item, const MenuItemData& record, bool disabledHighlight,
                      COLORREF color);
    bool HasRadioMark(const DRAWITEMSTRUCT* item) const;

    std::vector<std::unique_ptr<MenuItemData>> m_items;
    std::vector<HMENU> m_subMenus;
};

// Lightens each channel towards white by the fraction (0 < f <= 1; otherwise unchanged).
COLORREF LightenColor(COLORREF color, double fraction);
// 0 or 1 on the 9x family (1 from major version 4), 2 or 3 on NT (3 from major version 4).
int OsGeneration(bool win9xFamily, DWORD majorVersion);
// The generation of this system, computed once at start.
int QueryOsGeneration();
bool IsNewShell();

// An off-screen DC over a rectangle of a target DC, drawn in the target's coordinates and copied
// to it when destroyed.
class CMenuMemDC : public CDC {
public:
    CMenuMemDC(HDC target, const RECT& rect);
    ~CMenuMemDC() override;

private:
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    HDC m_target;
    RECT m_rect;
    bool m_offScreen = false;
};
