/*
 * Shows web pages through a hosted browser control, or draws a notice and a clickable address when
 * there is none. A navigation event enters at OnBeforeNavigate2: the command control first takes
 * out command addresses, and the others go on to the allow-list check, which refuses by setting
 * *cancel. The allow-list key and the external opener are shared by the whole process, while the
 * filter switch, list path and shown address belong to one view. A command can outlive the event
 * that made it, so m_posted records those waiting for WM_URL_COMMAND to bring them back.
 */
#include "utility/ui/HtmlControls.h"

#include <mshtml.h>
#include <shellapi.h>

#include <algorithm>

#include "utility/base/Log.h"
#include "utility/ui/AllowList.h"
#include "utility/ui/WebAddress.h"

namespace {

std::vector<BYTE> g_allowListKey;

void OpenWithSystem(const char* address) {
    // The address is the one argument: no command line is built from it.
    ::ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

// Not null at any time, because SetExternalOpener turns null into OpenWithSystem; OpenShownAddress
// relies on this and calls it unchecked.
void (*g_open)(const char*) = &OpenWithSystem;

const char* kNoBrowserText = "网页无法显示：本机没有可用的浏览器控件。";
// COLORREF is laid out as 0x00BBGGRR, so this is a blue of 238, not a red.
const COLORREF kLinkColor = 0xEE0000;
const int kMargin = 8;

}  // namespace

void CFixHtmlView::SetAllowListKey(const std::vector<BYTE>& key) { g_allowListKey = key; }

void CFixHtmlView::SetExternalOpener(void (*open)(const char*)) { g_open = open ? open : &OpenWithSystem; }

void CFixHtmlView::Navigate(const char* address, DWORD flags, const char* targetFrame, const char* headers,
                            const void* postData, DWORD postLength) {
    // Without a browser only the address is kept; the flags, target, headers and posted data are
    // dropped. The window may not exist yet, hence the m_hWnd test before repainting.
    if (!m_pBrowserApp) {
        m_shownAddress = address ? address : "";
        if (m_hWnd) Invalidate();
        return;
    }
    BSTR url = AnsiToBstr(address ? address : "");
    VARIANT vFlags, vTarget, vPost, vHeaders;
    ::VariantInit(&vFlags);
    ::VariantInit(&vTarget);
    ::VariantInit(&vPost);
    ::VariantInit(&vHeaders);
    vFlags.vt = VT_I4;
    vFlags.lVal = static_cast<LONG>(flags);
    // A null argument leaves its VARIANT as VT_EMPTY, which the browser takes as not given.
    if (targetFrame) {
        vTarget.vt = VT_BSTR;
        vTarget.bstrVal = AnsiToBstr(targetFrame);
    }
    if (headers) {
        vHeaders.vt = VT_BSTR;
        vHeaders.bstrVal = AnsiToBstr(headers);
    }
    if (postData) {
        // A zero length means postData is null-terminated text: "a=1" sends 3 bytes, without the
        // terminator. Data that may contain zero bytes needs its length passed.
        const ULONG n = postLength ? postLength : static_cast<ULONG>(lstrlenA(static_cast<const char*>(postData)));
        if (SAFEARRAY* array = ::SafeArrayCreateVector(VT_UI1, 0, n)) {
            void* bytes = nullptr;
            if (SUCCEEDED(::SafeArrayAccessData(array, &bytes))) {
                memcpy(bytes, postData, n);
                ::SafeArrayUnaccessData(array);
            }
            // From here vPost owns the array, and the VariantClear after the call destroys it.
            vPost.vt = VT_ARRAY | VT_UI1;
            vPost.parray = array;
        }
    }
    m_pBrowserApp->Navigate(url, &vFlags, &vTarget, &vPost, &vHeaders);
    ::SysFreeString(url);
    ::VariantClear(&vTarget);
    ::VariantClear(&vPost);
    ::VariantClear(&vHeaders);
}

int CFixHtmlView::LoadAllowList(std::vector<std::string>& hosts) {
    // ReadAllowListFile receives only a pointer to the key, so its 16-byte length has to be
    // checked here. On this path hosts is left as it was.
    if (g_allowListKey.size() != 16 || m_allowListFile.IsEmpty()) return 0;
    if (!web::ReadAllowListFile(m_allowListFile.str(), g_allowListKey.data(), hosts)) return 0;
    return static_cast<int>(hosts.size());
}

std::vector<std::string> CFixHtmlView::ReadHosts() {
    std::vector<std::string> hosts;
    LoadAllowList(hosts);
    return hosts;
}

BOOL CFixHtmlView::IsUrlAllowed(const char* address) {
    return web::IsAddressAllowed(address ? address : "", ReadHosts());
}

void CFixHtmlView::OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame,
                                     std::vector<BYTE>& postedData, const char* headers, BOOL* cancel) {
    if (!m_filter || IsUrlAllowed(url)) {
        CHtmlView::OnBeforeNavigate2(url, flags, targetFrame, postedData, headers, cancel);
        return;
    }
    WriteLog("web: navigation refused by the allow list");
    *cancel = TRUE;
}

BOOL CFixHtmlView::OpenShownAddress() {
    const std::string address = m_shownAddress.str();
    web::ParsedAddress parsed;
    // Parsed even while the filter is off, so that a javascript: or file: address does not reach
    // the opener, which by default hands it to the system to run.
    const bool web = web::ParseWebAddress(address, parsed);
    if (!web || (m_filter && !IsUrlAllowed(address.c_str()))) {
        WriteLog("web: the address is not opened outside the client");
        return FALSE;
    }
    g_open(address.c_str());
    return TRUE;
}

// The caller must have DEFAULT_GUI_FONT selected in dc, or the result will not match the drawn
// text. The link sits one line below the notice: with a text height of 13 it runs from y = 8 + 13
// + 6 = 27 to 8 + 26 + 6 = 40. DT_CALCRECT then widens the empty rectangle to the address without
// drawing.
RECT CFixHtmlView::LinkRect(HDC dc) const {
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc, &metrics);
    RECT r{kMargin, kMargin + metrics.tmHeight + 6, kMargin, kMargin + 2 * metrics.tmHeight + 6};
    ::DrawTextA(dc, m_shownAddress, -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    return r;
}

void CFixHtmlView::OnDraw(CDC* dc) {
    if (HasBrowser()) return;
    RECT client;
    GetClientRect(&client);
    dc->FillSolidRect(client, ::GetSysColor(COLOR_WINDOW));
    HGDIOBJ oldFont = ::SelectObject(*dc, ::GetStockObject(DEFAULT_GUI_FONT));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    RECT text{kMargin, kMargin, client.right - kMargin, client.bottom};
    ::DrawTextA(*dc, kNoBrowserText, -1, &text, DT_SINGLELINE | DT_NOPREFIX);
    if (!m_shownAddress.IsEmpty()) {
        // Measured before the underlined font is selected, so it agrees with the rectangle the
        // mouse handling computes.
        RECT link = LinkRect(*dc);
        LOGFONTA lf{};
        ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        lf.lfUnderline = TRUE;
        // This font is owned here; the stock font is selected back before DeleteObject, since a
        // font still selected in a DC must not be deleted.
        HFONT underlined = ::CreateFontIndirectA(&lf);
        ::SelectObject(*dc, underlined);
        dc->SetTextColor(kLinkColor);
        ::DrawTextA(*dc, m_shownAddress, -1, &link, DT_SINGLELINE | DT_NOPREFIX);
        ::SelectObject(*dc, ::GetStockObject(DEFAULT_GUI_FONT));
        ::DeleteObject(underlined);
    }
    ::SelectObject(*dc, oldFont);
}

BOOL CFixHtmlView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_LBUTTONUP && !HasBrowser() && !m_shownAddress.IsEmpty()) {
        HDC dc = ::GetDC(m_hWnd);
        HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
        const RECT link = LinkRect(dc);
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        // The coordinates are signed 16-bit values: 0xFFFB means -5, and without the cast to short
        // it would become 65531.
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (::PtInRect(&link, at)) OpenShownAddress();
        *result = 0;
        return TRUE;
    }
    // WM_SETCURSOR carries no position, so the cursor is asked for it and converted to client
    // coordinates. Off the link the message goes on to the base class, which keeps the normal
    // cursor.
    if (message == WM_SETCURSOR && !HasBrowser() && !m_shownAddress.IsEmpty()) {
        POINT at;
        ::GetCursorPos(&at);
        ScreenToClient(&at);
        HDC dc = ::GetDC(m_hWnd);
        HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
        const RECT link = LinkRect(dc);
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        if (::PtInRect(&link, at)) {
            ::SetCursor(::LoadCursorA(nullptr, IDC_HAND));
            *result = TRUE;
            return TRUE;
        }
    }
    return CHtmlView::OnWndMsg(message, wParam, lParam, result);
}

BOOL CHtmlCtrl::CreateFromStatic(UINT id, CWnd* parent) {
    HWND item = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
    if (!item) return FALSE;
    // The rectangle must be read before the control is destroyed. It comes in screen coordinates,
    // while a child is created in its parent's client coordinates, so both corners are mapped.
    RECT r;
    ::GetWindowRect(item, &r);
    ::MapWindowPoints(nullptr, parent->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::DestroyWindow(item);
    return Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, parent, id);
}

BOOL CHtmlCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_MOUSEACTIVATE) {
        *result = ::DefWindowProcA(m_hWnd, message, wParam, lParam);  // no frame activation
        return TRUE;
    }
    return CFixHtmlView::OnWndMsg(message, wParam, lParam, result);
}

// Frees the commands whose message never arrived; those that ran were already taken out of the set
// by OnUrlCommand.
CCommandHtmlCtrl::~CCommandHtmlCtrl() {
    for (IUrlCommand* command : m_posted) delete command;
}

void CCommandHtmlCtrl::OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame,
                                         std::vector<BYTE>& postedData, const char* headers, BOOL* cancel) {
    const std::string address = url ? url : "";
    if (web::IsCommandAddress(address)) {
        // The page and its frame are judged here even while the filter is off; any route other
        // than Command cancels the navigation before a command object is made.
        if (web::RouteNavigation(address, FromTopFrame(), PageAddress().str(), IsFilterOn(), ReadHosts()) !=
            web::Navigation::Command) {
            WriteLog("web: a command address from a frame or a page outside the allow list is refused");
            *cancel = TRUE;
            return;
        }
        // With no factory, or when it returns null, the address is treated like an ordinary one
        // and the filter decides.
        IUrlCommand* command = m_factory ? m_factory(this, url) : nullptr;
        if (command) {
            const bool pageCommand = command->IsOldScheme() || command->IsNewScheme();
            if (pageCommand) m_posted.insert(command);  // before HandleUrl posts it
            if (command->HandleUrl()) {
                // passedOn tells whether someone else will delete the command: this control when
                // its own message arrives, or the parent after a successful post. A member-close
                // command with the switch off, without a parent or with a failed post is deleted
                // here.
                bool passedOn = pageCommand;
                if (m_postMemberClose && command->IsMemberClose()) {
                    CWnd* parent = GetParent();
                    passedOn = parent && parent->PostMessage(WM_URL_COMMAND, reinterpret_cast<WPARAM>(command));
                }
                *cancel = TRUE;
                if (!passedOn) delete command;
                return;
            }
            // The command declined the address, so it must leave the set before it is deleted, or
            // the destructor would delete it again. The erase does nothing for a command that was
            // not inserted.
            m_posted.erase(command);
            delete command;
        }
    }
    CFixHtmlView::OnBeforeNavigate2(url, flags, targetFrame, postedData, headers, cancel);
}

// The pointer comes from a window message, so it is looked up in m_posted before it is used.
// Erasing it also makes a repeated message for the same command harmless and moves ownership to
// this method, which deletes it after OpenUrl.
void CCommandHtmlCtrl::OnUrlCommand(WPARAM wParam) {
    auto* command = reinterpret_cast<IUrlCommand*>(wParam);
    if (!m_posted.erase(command)) {
        WriteLog("web: a command message that this control did not post is ignored");
        return;
    }
    command->OpenUrl();
    delete command;
}

BOOL CCommandHtmlCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_URL_COMMAND) {
        OnUrlCommand(wParam);
        *result = 0;
        return TRUE;
    }
    return CHtmlCtrl::OnWndMsg(message, wParam, lParam, result);
}

void CCommandHtmlCtrl::ClickLinkByText(const char* text) {
    IDispatch* dispatch = GetHtmlDocument();
    if (!dispatch || !text) {
        if (dispatch) dispatch->Release();
        return;
    }
    IHTMLDocument2* document = nullptr;
    IHTMLElementCollection* links = nullptr;
    if (SUCCEEDED(dispatch->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document))) && document &&
        SUCCEEDED(document->get_links(&links)) && links) {
        long length = 0;
        links->get_length(&length);
        // The walk does not stop at the first match. The length is read once, so if a click
        // shortens the collection, a missing item ends the loop.
        for (long i = 0; i < length; ++i) {
            VARIANT index, none;
            ::VariantInit(&index);
            ::VariantInit(&none);
            index.vt = VT_I4;
            index.lVal = i;
            IDispatch* item = nullptr;
            if (FAILED(links->item(index, none, &item)) || !item) break;
            IHTMLElement* element = nullptr;
            const bool isElement =
                SUCCEEDED(item->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&element))) && element;
            item->Release();
            if (!isElement) break;  // a missing interface ends the walk
            // Stays null if get_innerText fails; SysFreeString accepts null, so the release below
            // needs no check.
            BSTR inner = nullptr;
            if (SUCCEEDED(element->get_innerText(&inner)) && BstrToAnsi(inner) == text) element->click();
            ::SysFreeString(inner);
            element->Release();
        }
    }
    if (links) links->Release();
    if (document) document->Release();
    dispatch->Release();
}
