/*
 * Hosts the web browser control inside a view's window and turns its events into virtual calls.
 * Create makes the window, starts OLE, checks that pages can be shown and then creates the
 * control; if a step after the window fails, the view stays without a browser. Events arrive in
 * OnControlEvent, which unpacks their arguments and writes the cancel answer back. CloseBrowser
 * undoes the setup, from Create, WM_DESTROY or the destructor.
 */
#include "platform/mfc/CHtmlView.h"

#include <exdispid.h>

namespace {

// The HTML document class: the browser's HTML engine.
const CLSID kHtmlDocumentClass = {0x25336920, 0x03f9, 0x11cf, {0x8f, 0xd0, 0x00, 0xaa, 0x00, 0x68, 0x6f, 0x13}};

}  // namespace

CHtmlView::~CHtmlView() { CloseBrowser(); }

// The order matters: the browser interface goes first, then the host, and OLE last, since no COM
// object may outlive it. Each step clears its member, so calling this again does nothing.
void CHtmlView::CloseBrowser() {
    if (m_pBrowserApp) {
        m_pBrowserApp->Release();
        m_pBrowserApp = nullptr;
    }
    if (m_host) {
        m_host->Close();
        m_host->Release();
        m_host = nullptr;
    }
    if (m_oleInitialised) {
        ::OleUninitialize();
        m_oleInitialised = false;
    }
}

BOOL CHtmlView::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                       UINT id, CCreateContext*) {
    if (!className) {
        className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                        reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    if (!CreateEx(0, className, windowName ? windowName : "", style | WS_CHILD, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)))) {
        return FALSE;
    }
    // Also true when OLE was already running on this thread; that success must be balanced by
    // OleUninitialize too.
    m_oleInitialised = SUCCEEDED(::OleInitialize(nullptr));
    // Asked after OLE is started, because the check itself creates a COM object.
    if (!CanHostBrowser()) {
        CloseBrowser();
        return TRUE;
    }
    m_host = new COleControlHost(m_hWnd, this);
    if (!m_host->Create(CLSID_WebBrowser, DIID_DWebBrowserEvents2) ||
        FAILED(m_host->QueryControl(IID_IWebBrowser2, reinterpret_cast<void**>(&m_pBrowserApp)))) {
        CloseBrowser();  // no browser control here: the view stays, without it
    }
    return TRUE;
}

// Tests for the engine by creating an instance and releasing it at once.
BOOL CHtmlView::CanHostBrowser() {
    IUnknown* engine = nullptr;
    if (FAILED(::CoCreateInstance(kHtmlDocumentClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&engine))) ||
        !engine) {
        return FALSE;
    }
    engine->Release();
    return TRUE;
}

IDispatch* CHtmlView::GetHtmlDocument() const {
    IDispatch* document = nullptr;
    if (m_pBrowserApp && FAILED(m_pBrowserApp->get_Document(&document))) document = nullptr;
    return document;
}

CString CHtmlView::GetLocationURL() const {
    if (!m_pBrowserApp) return CString();
    BSTR location = nullptr;
    if (FAILED(m_pBrowserApp->get_LocationURL(&location))) return CString();
    // The text is copied before the BSTR, which belongs to the caller, is freed.
    const std::string text = BstrToAnsi(location);
    ::SysFreeString(location);
    return CString(text.c_str());
}

void CHtmlView::OnBeforeNavigate2(const char*, DWORD, const char*, std::vector<BYTE>&, const char*, BOOL*) {}

void CHtmlView::OnDocumentComplete(const char*) {}

void CHtmlView::OnNavigateError(const char*, const char*, DWORD, BOOL*) {}

// Compares the two objects by their IUnknown pointers, the only ones COM guarantees to be the same
// for one object.
bool CHtmlView::IsTopFrame(const VARIANT& frame) const {
    if (frame.vt != VT_DISPATCH || !frame.pdispVal || !m_pBrowserApp) return false;
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    frame.pdispVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
    m_pBrowserApp->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
    // The test of a keeps two failed queries, both null, from counting as a match.
    const bool same = a && a == b;
    if (a) a->Release();
    if (b) b->Release();
    return same;
}

void CHtmlView::OnControlEvent(DISPID id, DISPPARAMS* p) {
    // The arguments come in reverse order.
    auto cancelOut = [](VARIANT& v, BOOL cancel) {
        // Writes only to a real by-reference boolean; an argument of another type is left alone.
        if (v.vt == (VT_BYREF | VT_BOOL) && v.pboolVal) *v.pboolVal = cancel ? VARIANT_TRUE : VARIANT_FALSE;
    };
    // The count is checked because the fixed indexes rely on it. With seven arguments, the first
    // (the frame) is at index 6, the address at 5 and the cancel flag at 0.
    if (id == DISPID_BEFORENAVIGATE2 && p->cArgs == 7) {
        BOOL cancel = FALSE;
        std::vector<BYTE> posted = VariantBytes(&p->rgvarg[2]);
        // The flags may sit behind by-reference variants, which are followed to the value; a type
        // other than VT_I4 is passed on as 0.
        const VARIANT* flags = &p->rgvarg[4];
        while (flags->vt == (VT_BYREF | VT_VARIANT)) flags = flags->pvarVal;
        // Holds only during this call, so IsEventFromTopFrame is false in the other two handlers.
        m_topFrameEvent = IsTopFrame(p->rgvarg[6]);
        OnBeforeNavigate2(VariantText(&p->rgvarg[5]).c_str(), flags->vt == VT_I4 ? static_cast<DWORD>(flags->lVal) : 0,
                          VariantText(&p->rgvarg[3]).c_str(), posted, VariantText(&p->rgvarg[1]).c_str(), &cancel);
        m_topFrameEvent = false;
        cancelOut(p->rgvarg[0], cancel);
    } else if (id == DISPID_DOCUMENTCOMPLETE && p->cArgs == 2) {
        OnDocumentComplete(VariantText(&p->rgvarg[0]).c_str());
    } else if (id == DISPID_NAVIGATEERROR && p->cArgs == 5) {
        BOOL cancel = FALSE;
        const VARIANT* status = &p->rgvarg[1];
        while (status->vt == (VT_BYREF | VT_VARIANT)) status = status->pvarVal;
        OnNavigateError(VariantText(&p->rgvarg[3]).c_str(), VariantText(&p->rgvarg[2]).c_str(),
                        status->vt == VT_I4 ? static_cast<DWORD>(status->lVal) : 0, &cancel);
        cancelOut(p->rgvarg[0], cancel);
    }
}

BOOL CHtmlView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The host is still null for a WM_SIZE sent while the window is being created.
    if (message == WM_SIZE && m_host) m_host->Resize();
    // The control is closed while its parent window still exists, before the base class handles
    // the message.
    if (message == WM_DESTROY) CloseBrowser();
    return CView::OnWndMsg(message, wParam, lParam, result);
}
