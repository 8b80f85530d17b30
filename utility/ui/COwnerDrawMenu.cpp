/*
 * Builds and edits a tree of popup menus whose items carry a pointer to a MenuItemData record as
 * their item data. LoadMenu parses a resource, Build creates one object for each popup and adds
 * its items, and AlignLevel then evens out the texts of that level. Each menu owns its records in
 * m_items and lists its popup handles in m_subMenus for teardown. Edits by command first search
 * the tree for the owning menu and then work there by position. Windows holds bare pointers to the
 * records, so an item has to leave the menu before its record is freed.
 */
#include "utility/ui/COwnerDrawMenu.h"

#include <algorithm>

#include "platform/mfc/CWinApp.h"
#include "utility/ui/MenuTemplate.h"

void MenuItemData::SetText(const char* ansi) {
    if (!ansi) {
        SetWideText(nullptr);
        return;
    }
    // With a length of -1 the count includes the terminator, and 0 means the conversion failed;
    // the buffer then has a single zero and the text becomes empty.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<std::size_t>(n) : 1, L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, ansi, -1, &wide[0], n);
    SetWideText(wide.c_str());
}

void MenuItemData::SetWideText(const wchar_t* wide) {
    // Null and "" both leave an empty text; this flag is what tells them apart later.
    hasText = wide != nullptr;
    text = wide ? wide : L"";
}

CString MenuItemData::GetText() const {
    if (text.empty()) return CString();
    // Characters that the ANSI code page lacks are replaced, so text set as wide characters may
    // not come back unchanged.
    const int n = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(n > 0 ? static_cast<std::size_t>(n) : 1, '\0');
    if (n > 0) ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &ansi[0], n, nullptr, nullptr);
    return CString(ansi.c_str());
}

namespace {

// The text in wide characters; null stays null (the buffer keeps the converted text alive).
const wchar_t* Widen(const char* text, MenuItemData& buffer) {
    // ModifyItem takes null as "keep the text", so null must not turn into an empty string here.
    if (!text) return nullptr;
    buffer.SetText(text);
    return buffer.text.c_str();
}

UINT_PTR ItemData(HMENU menu, int position) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    // The 0 returned on failure matches no record, as a record's address is not null.
    return ::GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info) ? info.dwItemData : 0;
}

}  // namespace

COwnerDrawMenu::~COwnerDrawMenu() { DestroyOwnerDrawMenu(); }

// Returns an owning raw pointer; the callers put it into m_items at once, and that is what frees
// it later.
MenuItemData* COwnerDrawMenu::NewRecord(const wchar_t* text, UINT flags, UINT_PTR commandId) {
    auto record = std::make_unique<MenuItemData>();
    record->SetWideText(text);
    record->menuFlags = flags;
    record->commandId = commandId;
    return record.release();
}

BOOL COwnerDrawMenu::AppendItem(const char* text, UINT flags, UINT_PTR commandId) {
    MenuItemData buffer;
    // The buffer lives until the wide version returns, and by then the record has its own copy of
    // the text.
    return AppendItem(Widen(text, buffer), flags, commandId);
}

BOOL COwnerDrawMenu::AppendItem(const wchar_t* text, UINT flags, UINT_PTR commandId) {
    if (commandId == 0) {
        // Other flags are dropped, MF_POPUP included, so a zero handle does not reach m_subMenus.
        flags = (flags & MF_BYPOSITION) | MF_SEPARATOR | MF_OWNERDRAW;
    } else {
        flags |= MF_OWNERDRAW;
    }
    // For a popup the command is the submenu's handle. Listing it hands the submenu over:
    // DestroyOwnerDrawMenu deletes its object.
    if (flags & MF_POPUP) m_subMenus.push_back(reinterpret_cast<HMENU>(commandId));
    MenuItemData* record = NewRecord(text, flags, commandId);
    m_items.emplace_back(record);
    // With MF_OWNERDRAW the last argument is not a string but the item data, which comes back as
    // itemData when the item is measured or drawn. The record is on the heap, so growth of m_items
    // does not move it.
    return ::AppendMenuW(m_hMenu, flags, commandId, reinterpret_cast<LPCWSTR>(record));
}

BOOL COwnerDrawMenu::InsertItem(UINT position, const char* text, UINT flags, UINT_PTR commandId) {
    MenuItemData buffer;
    return InsertItem(position, Widen(text, buffer), flags, commandId);
}

BOOL COwnerDrawMenu::InsertItem(UINT position, const wchar_t* text, UINT flags, UINT_PTR commandId) {
    if (!(flags & MF_BYPOSITION)) {
        int found = -1;
        COwnerDrawMenu* owner = FindItemOwner(position, found);
        if (!owner) return FALSE;
        // The flag makes the nested call take the position branch, so the search is not repeated.
        return owner->InsertItem(static_cast<UINT>(found), text, flags | MF_BYPOSITION, commandId);
    }
    if (commandId == 0) {
        flags = MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW;
    } else {
        flags |= MF_OWNERDRAW;
    }
    if (flags & MF_POPUP) m_subMenus.push_back(reinterpret_cast<HMENU>(commandId));
    const int count = ::GetMenuItemCount(m_hMenu);
    int at = static_cast<int>(position) == -1 ? count : static_cast<int>(position);
    // Clamped to the records as well, because the vector insert below needs a valid place: with 3
    // records, position 7 becomes 3 and -5 becomes 0.
    at = std::max(0, std::min(at, static_cast<int>(m_items.size())));
    MenuItemData* record = NewRecord(text, flags, commandId);
    m_items.emplace(m_items.begin() + at, record);
    return ::InsertMenuW(m_hMenu, static_cast<UINT>(at), flags, commandId, reinterpret_cast<LPCWSTR>(record));
}

COwnerDrawMenu* COwnerDrawMenu::FindItemOwner(UINT commandId, int& position) {
    return FindItemOwnerExcept(commandId, position, {});
}

COwnerDrawMenu* COwnerDrawMenu::FindItemOwnerExcept(UINT commandId, int& position,
                                                    const std::vector<std::pair<COwnerDrawMenu*, int>>& skip) {
    const int n = ::GetMenuItemCount(m_hMenu);
    for (int i = 0; i < n; ++i) {
        if (HMENU sub = ::GetSubMenu(m_hMenu, i)) {
            // The cast is unchecked: a permanent object found for a submenu handle must be a
            // COwnerDrawMenu. A submenu without an object is passed over with its contents.
            if (auto* menu = static_cast<COwnerDrawMenu*>(CMenu::FromHandlePermanent(sub))) {
                if (COwnerDrawMenu* found = menu->FindItemOwnerExcept(commandId, position, skip)) return found;
            }
            // A popup item is not itself compared, since it has no command of its own.
            continue;
        }
        if (::GetMenuItemID(m_hMenu, i) == commandId &&
            std::find(skip.begin(), skip.end(), std::make_pair(this, i)) == skip.end()) {
            position = i;
            return this;
        }
    }
    // A submenu searched in vain also writes -1 here, but a later match overwrites it.
    position = -1;
    return nullptr;
}

MenuItemData* COwnerDrawMenu::RecordAt(int position) const {
    const UINT_PTR data = ItemData(m_hMenu, position);
    // The item data is compared with the owned addresses and not dereferenced, so an item added by
    // other means gives null and not a wild pointer.
    for (const auto& record : m_items) {
        if (reinterpret_cast<UINT_PTR>(record.get()) == data) return record.get();
    }
    return nullptr;
}

int COwnerDrawMenu::IndexOfRecord(const MenuItemData* record) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == record) return static_cast<int>(i);
    }
    return -1;
}

void COwnerDrawMenu::ForgetRecord(const MenuItemData* record) {
    // A null record is not found and nothing is erased. Otherwise the erase frees the record, so
    // its item must already be out of the menu.
    const int index = IndexOfRecord(record);
    if (index >= 0) m_items.erase(m_items.begin() + index);
}

BOOL COwnerDrawMenu::ModifyItem(const char* text, UINT commandId, const CImageList* source, int sourceIndex) {
    MenuItemData buffer;
    return ModifyItem(Widen(text, buffer), commandId, source, sourceIndex);
}

BOOL COwnerDrawMenu::ModifyItem(const wchar_t* text, UINT commandId, const CImageList* source, int sourceIndex) {
    std::vector<std::pair<COwnerDrawMenu*, int>> done;
    BOOL result = FALSE;
    int position = -1;
    while (COwnerDrawMenu* owner = FindItemOwnerExcept(commandId, position, done)) {
        // Noted before anything else, so that the continue below cannot find the same item again
        // and loop for ever. For a command at positions 1 and 4 the passes give 1, then 4, then
        // null.
        done.emplace_back(owner, position);
        MenuItemData* record = owner->RecordAt(position);
        if (!record) continue;  // an item this object did not add
        if (text) record->SetWideText(text);
        if (source) {
            // The record gets its own one-picture list in the source's icon size, so it does not
            // depend on the source list after the call.
            if (!record->imageList) record->imageList = std::make_unique<CImageList>();
            int cx = 0, cy = 0;
            ImageList_GetIconSize(source->m_hImageList, &cx, &cy);
            record->imageList->Create(cx, cy, ILC_COLORDDB | ILC_MASK, 1, 1);
            record->imageIndex = 0;
            if (sourceIndex >= 0) {
                if (HICON icon = source->ExtractIcon(sourceIndex)) {
                    record->imageList->Add(icon);
                    ::DestroyIcon(icon);
                }
            }
        } else {
            // The painting code needs both a list and an index other than -1, so this is enough to
            // hide an old picture.
            record->imageIndex = -1;
        }
        record->commandId = commandId;
        record->menuFlags = (record->menuFlags & ~MF_BYPOSITION) | MF_OWNERDRAW;
        // Each occurrence keeps its own record; the item's state (checked, grayed) stays.
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        ::GetMenuItemInfoW(owner->m_hMenu, static_cast<UINT>(position), TRUE, &info);
        // The type was read first and is written back with one bit added, which keeps its other
        // bits.
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        info.fType |= MFT_OWNERDRAW;
        info.dwItemData = reinterpret_cast<ULONG_PTR>(record);
        result = ::SetMenuItemInfoW(owner->m_hMenu, static_cast<UINT>(position), TRUE, &info);
    }
    // The outcome of the last item written, or 0 when none was.
    return result;
}

BOOL COwnerDrawMenu::RemoveItem(UINT position, UINT flags) {
    if (!(flags & MF_BYPOSITION)) {
        int found = -1;
        COwnerDrawMenu* owner = FindItemOwner(position, found);
        // No match in the tree still leaves the system's own search by command.
        if (!owner) return ::RemoveMenu(m_hMenu, position, MF_BYCOMMAND);
        return owner->RemoveItem(static_cast<UINT>(found), MF_BYPOSITION);
    }
    const int at = static_cast<int>(position);
    // The record is the item's own, found by its item data (a duplicate command never takes
    // another item's record with it).
    const MenuItemData* record = RecordAt(at);
    if (HMENU sub = ::GetSubMenu(m_hMenu, at)) {
        // Left in the list, the handle would be stale when DestroyOwnerDrawMenu walks it.
        // RemoveMenu then detaches the submenu without destroying it, so it can be deleted once,
        // through its object.
        m_subMenus.erase(std::remove(m_subMenus.begin(), m_subMenus.end(), sub), m_subMenus.end());
        ::RemoveMenu(m_hMenu, position, MF_BYPOSITION);
        ForgetRecord(record);
        if (CMenu* object = CMenu::FromHandlePermanent(sub)) {
            delete object;  // removes its items and deeper submenus, then destroys it
        } else {
            ::DestroyMenu(sub);
        }
        return TRUE;
    }
    const BOOL result = ::RemoveMenu(m_hMenu, position, MF_BYPOSITION);
    // If the removal fails the item still points to the record, which therefore has to stay.
    if (result) ForgetRecord(record);
    return result;
}

int COwnerDrawMenu::SetItemText(UINT position, const char* text, UINT flags) {
    if (!(flags & MF_BYPOSITION)) {
        int found = -1;
        COwnerDrawMenu* owner = FindItemOwner(position, found);
        return owner ? owner->SetItemText(static_cast<UINT>(found), text, MF_BYPOSITION) : 0;
    }
    // The cast catches values such as -1 passed as an unsigned position.
    if (static_cast<int>(position) < 0 || position >= m_items.size()) return 0;
    MenuItemData* record = RecordAt(static_cast<int>(position));
    if (!record) return 0;
    record->SetText(text);
    return 1;
}

COwnerDrawMenu* COwnerDrawMenu::GetSubMenu(int position) const {
    HMENU sub = ::GetSubMenu(m_hMenu, position);
    return sub ? static_cast<COwnerDrawMenu*>(CMenu::FromHandlePermanent(sub)) : nullptr;
}

BOOL COwnerDrawMenu::DestroyOwnerDrawMenu() {
    for (auto it = m_subMenus.rbegin(); it != m_subMenus.rend(); ++it) {
        // Taken out of this menu first, so that destroying this menu does not destroy it again.
        const int n = ::GetMenuItemCount(m_hMenu);
        for (int i = 0; i < n; ++i) {
            if (::GetSubMenu(m_hMenu, i) == *it) {
                ::RemoveMenu(m_hMenu, static_cast<UINT>(i), MF_BYPOSITION);
                break;
            }
        }
        // Deleting the object runs this same teardown for its own submenus, level by level.
        if (CMenu* object = CMenu::FromHandlePermanent(*it)) delete object;
    }
    // With both lists empty, the destructor finds no submenus or records left after an explicit
    // call.
    m_subMenus.clear();
    m_items.clear();
    return DestroyMenu();
}

void COwnerDrawMenu::AlignLevel() {
    CWnd* main = AfxGetMainWnd();
    const HWND wnd = main ? main->m_hWnd : nullptr;
    HDC dc = ::GetDC(wnd);  // the screen's DC when there is no main window
    // MakeItemFont starts from this same stock font, so the widths measured here fit the text as
    // it is drawn.
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    std::vector<std::u16string> texts;
    // One entry for each record, in the same order, so that index i means the same item when the
    // texts are written back.
    for (const auto& record : m_items) texts.emplace_back(record->text.begin(), record->text.end());
    ui::AlignAccelerators(texts, [dc](const std::u16string& t) {
        SIZE size{0, 0};
        ::GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(t.c_str()), static_cast<int>(t.size()), &size);
        return static_cast<int>(size.cx);
    });
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Items added without text keep none.
        if (m_items[i]->hasText) m_items[i]->text.assign(texts[i].begin(), texts[i].end());
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(wnd, dc);
}

void COwnerDrawMenu::Build(const std::vector<ui::MenuNode>& nodes) {
    for (const ui::MenuNode& node : nodes) {
        const std::wstring text(node.text.begin(), node.text.end());
        if (node.flags & MF_POPUP) {
            auto* sub = new COwnerDrawMenu;
            if (!sub->CreatePopupMenu()) {
                // A popup that cannot be created is dropped together with its children; the rest
                // of the level is still built.
                delete sub;
                continue;
            }
            // The handle does not change while the submenu is filled, so it can be added before
            // its children. From here on this menu is responsible for the object.
            AppendItem(text.c_str(), node.flags, reinterpret_cast<UINT_PTR>(sub->m_hMenu));
            sub->Build(node.children);
        } else {
            AppendItem(text.c_str(), node.flags, node.id);
        }
    }
    // Runs after the whole level is in place, since the alignment compares its texts; each submenu
    // has aligned its own level by then.
    AlignLevel();
}

BOOL COwnerDrawMenu::LoadMenu(const char* name) {
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC found = ::FindResourceA(module, name, reinterpret_cast<LPCSTR>(RT_MENU));
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const BYTE* data = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    std::vector<ui::MenuNode> top;
    // The template is parsed completely before a menu is created, so a malformed one leaves this
    // object as it was.
    if (!data || !ui::ParseMenuTemplate(data, ::SizeofResource(module, found), top)) return FALSE;
    if (m_hMenu || !Attach(::CreateMenu())) return FALSE;
    Build(top);
    // The top level is drawn by the system: its items become plain text items again.
    const int n = ::GetMenuItemCount(m_hMenu);
    for (int i = 0; i < n && i < static_cast<int>(m_items.size()); ++i) {
        MenuItemData* record = RecordAt(i);
        if (!record) continue;
        HMENU sub = ::GetSubMenu(m_hMenu, i);
        // ModifyMenuW replaces the whole item, so a popup has to be given its submenu handle again
        // along with MF_POPUP.
        const UINT flags = sub ? MF_BYPOSITION | MF_POPUP : MF_BYPOSITION;
        record->menuFlags = flags;
        ::ModifyMenuW(m_hMenu, static_cast<UINT>(i), flags,
                      sub ? reinterpret_cast<UINT_PTR>(sub) : ::GetMenuItemID(m_hMenu, i), record->text.c_str());
    }
    return TRUE;
}
