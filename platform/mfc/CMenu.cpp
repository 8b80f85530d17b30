/*
 * Keeps a process-wide map from thread and menu handle to CMenu object, guarded by one mutex.
 * Attach adds an entry, and Detach removes it through Unmap. DestroyMenu detaches before it
 * destroys, so the map does not keep a dead handle.
 */
#include "platform/mfc/CMenu.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

using Key = std::pair<DWORD, HMENU>;
std::mutex g_lock;
std::map<Key, CMenu*> g_menus;

Key KeyOf(HMENU menu) { return {::GetCurrentThreadId(), menu}; }

}  // namespace

// An attached menu dies with its object; call Detach first to keep it.
CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandlePermanent(HMENU menu) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_menus.find(KeyOf(menu));
    return it == g_menus.end() ? nullptr : it->second;
}

CMenu* CMenu::FromItemData(ULONG_PTR itemData) {
    const DWORD thread = ::GetCurrentThreadId();
    std::lock_guard<std::mutex> hold(g_lock);
    // Null sorts before the other handles, so the scan starts at this thread's first menu and
    // stops at the next thread's.
    for (auto it = g_menus.lower_bound({thread, nullptr}); it != g_menus.end() && it->first.first == thread; ++it) {
        // A failed count is -1, which skips the loop.
        const int n = ::GetMenuItemCount(it->first.second);
        for (int i = 0; i < n; ++i) {
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_DATA;
            if (::GetMenuItemInfoW(it->first.second, static_cast<UINT>(i), TRUE, &info) && info.dwItemData == itemData) {
                return it->second;
            }
        }
    }
    return nullptr;
}

BOOL CMenu::Attach(HMENU menu) {
    // The lookup takes g_lock itself, so it must finish before the lock below: the mutex is not
    // recursive.
    if (!menu || m_hMenu || FromHandlePermanent(menu)) return FALSE;
    m_hMenu = menu;
    std::lock_guard<std::mutex> hold(g_lock);
    g_menus[KeyOf(menu)] = this;
    return TRUE;
}

void CMenu::Unmap() {
    std::lock_guard<std::mutex> hold(g_lock);
    // The key holds the calling thread's id, so the entry is found only on the thread that
    // attached the menu.
    auto it = g_menus.find(KeyOf(m_hMenu));
    if (it != g_menus.end() && it->second == this) g_menus.erase(it);
}

HMENU CMenu::Detach() {
    HMENU menu = m_hMenu;
    if (menu) Unmap();
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    return ::DestroyMenu(Detach());
}

void CMenu::MeasureItem(MEASUREITEMSTRUCT*) {}

void CMenu::DrawItem(const DRAWITEMSTRUCT*) {}
