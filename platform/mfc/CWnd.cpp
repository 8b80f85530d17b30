/*
 * Binds window handles to C++ objects and routes the messages of a bound window through its
 * object's virtual functions. LcWndProc looks the object up by thread and handle, Dispatch keeps
 * the current message around the call of WindowProc, and OnWndMsg either takes the message or
 * leaves it to DefWindowProc. A window enters the map through Attach, reached from its first
 * message during CreateEx or from SubclassWindow, and leaves it through Unmap, which Dispatch
 * calls after WM_NCDESTROY. One mutex guards both maps; the object being created and the chain of
 * dispatches are thread-local.
 */
#include "platform/mfc/CWnd.h"

#include "platform/mfc/CMenu.h"

#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// Windows that have an object, and the temporary objects made for the others, each keyed by the
// thread that asked and the handle: a thread sees only the objects of its own windows.
using Key = std::pair<DWORD, HWND>;
// Not recursive: FromHandle and Attach must finish their call of FromHandlePermanent, which locks
// it too, before they lock it themselves.
std::mutex g_mapLock;
// Borrowed pointers, whereas g_temporary owns its objects and deletes them on erase.
std::map<Key, CWnd*> g_permanent;
std::map<Key, std::unique_ptr<CWnd>> g_temporary;

Key KeyOf(HWND hWnd) { return {::GetCurrentThreadId(), hWnd}; }

// The object whose window CreateEx is creating on this thread.
thread_local CWnd* t_creating = nullptr;

// The messages being dispatched on this thread, innermost first. A window destroyed inside a
// handler may delete its object (PostNcDestroy); the outer dispatches of that object then touch
// it no more.
struct DispatchFrame {
    CWnd* wnd;
    bool gone;
    DispatchFrame* outer;
};
thread_local DispatchFrame* t_dispatching = nullptr;

}  // namespace

CWnd::~CWnd() {
    if (m_hWnd && !m_temporary) {
        // Destroying the object destroys its window, as a window without its object cannot be
        // dispatched any more.
        HWND hWnd = m_hWnd;
        // Unmapping and restoring the old procedure come first, so the messages sent by
        // DestroyWindow no longer reach an object whose derived part is already gone.
        // PostNcDestroy therefore does not run on this path.
        Unmap();
        if (m_oldProc) {
            ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProc));
        }
        ::DestroyWindow(hWnd);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    std::lock_guard<std::mutex> lock(g_mapLock);
    auto it = g_permanent.find(KeyOf(hWnd));
    return it == g_permanent.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) {
        return nullptr;
    }
    if (CWnd* wnd = FromHandlePermanent(hWnd)) {
        return wnd;
    }
    std::lock_guard<std::mutex> lock(g_mapLock);
    // The sweep covers the entries of all threads but erases dead windows only, so the map can
    // grow past 256.
    if (g_temporary.size() >= 256) {
        // Forget the temporary objects of windows that are gone.
        for (auto it = g_temporary.begin(); it != g_temporary.end();) {
            it = ::IsWindow(it->first.second) ? std::next(it) : g_temporary.erase(it);
        }
    }
    // operator[] inserts an empty pointer for a new key, which is how a missing object shows
    // below.
    std::unique_ptr<CWnd>& temp = g_temporary[KeyOf(hWnd)];
    if (!temp) {
        temp.reset(new CWnd);
        temp->m_hWnd = hWnd;
        // Keeps the destructor from destroying a window that this object merely stands for.
        temp->m_temporary = true;
    }
    return temp.get();
}

// Fails for a null handle, for an object that already has a window and for a window that already
// has an object on this thread.
BOOL CWnd::Attach(HWND hWnd) {
    if (!hWnd || m_hWnd || FromHandlePermanent(hWnd)) {
        return FALSE;
    }
    m_hWnd = hWnd;
    std::lock_guard<std::mutex> lock(g_mapLock);
    g_permanent[KeyOf(hWnd)] = this;
    // Deletes the temporary object, if there is one, so pointers that FromHandle gave this thread
    // for the handle end here. Its destructor skips Unmap, which would lock the mutex a second
    // time.
    g_temporary.erase(KeyOf(hWnd));
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    Unmap();
    m_hWnd = nullptr;
    return hWnd;
}

void CWnd::Unmap() {
    std::lock_guard<std::mutex> lock(g_mapLock);
    auto it = g_permanent.find(KeyOf(m_hWnd));
    // A handle mapped to another object stays mapped. The key holds the calling thread, so a call
    // from a different thread does not find the entry.
    if (it != g_permanent.end() && it->second == this) {
        g_permanent.erase(it);
    }
}

// An override may edit the structure, because CreateEx creates the window from its fields and not
// from its own arguments. FALSE cancels the creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCTA&) { return TRUE; }

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menuOrId, LPVOID param) {
    if (m_hWnd) {
        return FALSE;
    }
    CREATESTRUCTA cs{};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = menuOrId;
    cs.hInstance = ::GetModuleHandleA(nullptr);
    cs.lpCreateParams = param;
    if (!PreCreateWindow(cs)) {
        return FALSE;
    }
    // Saved and put back because a handler that runs during creation, such as one for WM_CREATE,
    // may itself create a window on this thread.
    CWnd* outer = t_creating;
    t_creating = this;
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style),
                                  cs.x, cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance,
                                  cs.lpCreateParams);
    t_creating = outer;
    if (!hWnd) {
        if (m_hWnd) {  // WM_NCCREATE or WM_CREATE refused: the window is gone already
            Unmap();
            m_hWnd = nullptr;
        }
        return FALSE;
    }
    // With a class that uses LcWndProc the first message has already attached the object, so the
    // handles agree. With a class such as "EDIT" m_hWnd is still null, and the object has seen
    // none of the creation messages.
    if (m_hWnd != hWnd) {
        // A class with a procedure of its own (a control): take it over now.
        return SubclassWindow(hWnd);
    }
    return TRUE;
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id) {
    // The API wants a size, not corners: left 10 and right 60 give a width of 50. For a child
    // window the menu argument carries the control id.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) {
        return FALSE;
    }
    // Dispatch clears m_hWnd during this call and PostNcDestroy may delete the object, so no
    // member may be touched afterwards.
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd)) {
        return FALSE;
    }
    // Runs with m_hWnd set but before the procedure is swapped, so messages sent from an override
    // still go to the window's present procedure.
    PreSubclassWindow();
    m_oldProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LcWndProc)));
    // The window already used LcWndProc. Kept as the old procedure, it would make DefWindowProc
    // call back into this object without end.
    if (m_oldProc == &LcWndProc) {
        m_oldProc = nullptr;
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    HWND item = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
    return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    // Must come before Detach, which clears the handle needed here.
    if (m_oldProc) {
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProc));
        m_oldProc = nullptr;
    }
    return Detach();
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_oldProc) {
        // CallWindowProcA is required, as the value SetWindowLongPtrA returned may be a special
        // handle and not a callable address.
        return ::CallWindowProcA(m_oldProc, m_hWnd, message, wParam, lParam);
    }
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Uses the parameters as they arrived, even if the handler has changed its own copies.
LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    HWND child = nullptr;
    switch (message) {
    case WM_COMMAND:
        // Zero for a command from a menu or an accelerator, which is then not reflected.
        child = reinterpret_cast<HWND>(lParam);
        break;
    case WM_NOTIFY:
        child = lParam ? reinterpret_cast<NMHDR*>(lParam)->hwndFrom : nullptr;
        break;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (item && item->CtlType == ODT_MENU) {
            // For a menu item hwndItem holds the menu's handle, not a window.
            CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(item->hwndItem));
            if (!menu) return FALSE;
            menu->DrawItem(item);
            *result = TRUE;
            return TRUE;
        }
        child = item ? item->hwndItem : nullptr;
        break;
    }
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!item || item->CtlType != ODT_MENU) return FALSE;
        // This structure carries no menu handle, so the menu has to be found through the item's
        // data.
        CMenu* menu = CMenu::FromItemData(item->itemData);
        if (!menu) return FALSE;
        menu->MeasureItem(item);
        *result = TRUE;
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
        child = reinterpret_cast<HWND>(lParam);
        break;
    default:
        return FALSE;
    }
    // WM_CTLCOLORDLG names the dialog itself, and the comparison stops it from being reflected to
    // its own sender. A child without a permanent object leaves the message to the default
    // handling.
    CWnd* wnd = child && child != m_hWnd ? FromHandlePermanent(child) : nullptr;
    return wnd && wnd->OnChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) const {
    DWORD style = GetStyle();
    // With style 5, remove 1 and add 2 this gives (5 & ~1) | 2 = 6. A bit present in both masks
    // ends up set.
    DWORD changed = (style & ~remove) | add;
    if (changed == style) {
        return FALSE;
    }
    ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
    if (flags) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    }
    return TRUE;
}

LRESULT CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    Current outer = m_current;
    m_current = {message, wParam, lParam};
    // Handle and procedure are copied because the handler may clear both members, for instance
    // through UnsubclassWindow.
    HWND hWnd = m_hWnd;
    WNDPROC oldProc = m_oldProc;
    DispatchFrame frame{this, false, t_dispatching};
    t_dispatching = &frame;
    LRESULT result = WindowProc(message, wParam, lParam);
    t_dispatching = frame.outer;
    // An inner dispatch has finished this object's WM_NCDESTROY, so the object may be deleted. The
    // frame is on the stack and can still be read.
    if (frame.gone) {
        return result;
    }
    m_current = outer;
    if (message == WM_NCDESTROY) {
        // If another procedure has been installed since, it stays in place.
        if (oldProc && ::GetWindowLongPtrA(hWnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&LcWndProc)) {
            ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc));
        }
        // The object is unbound before PostNcDestroy, so a destructor run from there finds no
        // handle and does not destroy the window again.
        Unmap();
        m_hWnd = nullptr;
        m_oldProc = nullptr;
        // When WM_CLOSE leads to DestroyWindow, the WM_CLOSE dispatch is still waiting further out
        // and is marked here. This call's own frame has already left the chain.
        for (DispatchFrame* f = t_dispatching; f; f = f->outer) {
            if (f->wnd == this) f->gone = true;
        }
        PostNcDestroy();  // may delete this
    }
    return result;
}

LRESULT CALLBACK LcWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    // The first message of a window under creation binds it. The test of m_hWnd stops a second
    // window from being bound to the same object.
    if (!wnd && t_creating && !t_creating->m_hWnd) {
        wnd = t_creating;
        wnd->Attach(hWnd);
    }
    if (!wnd) {
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    }
    return wnd->Dispatch(message, wParam, lParam);
}

const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    // One name per set of arguments, kept for the life of the process.
    static thread_local char name[96];
    // The buffer belongs to the thread and is rewritten by the next call there, so a caller that
    // needs the name longer must copy it.
    std::snprintf(name, sizeof name, "LcWnd:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                  static_cast<void*>(background), static_cast<void*>(icon));
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    // Success means that an earlier call with the same arguments has registered the class.
    if (!::GetClassInfoA(instance, name, &wc)) {
        wc.style = classStyle;
        wc.lpfnWndProc = &LcWndProc;
        wc.hInstance = instance;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = name;
        if (!::RegisterClassA(&wc)) {
            return nullptr;
        }
    }
    return name;
}
