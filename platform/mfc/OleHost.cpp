/*
 * Hosts an in-process OLE control in a window and passes its events to a target, and converts
 * strings and variants for such controls. Create makes the control, activates it in place with
 * this object as its site, and connects the event interface; during activation the control calls
 * back through QueryInterface and GetWindowContext. Events arrive in Invoke and go to the target
 * until Close cuts the connection. The conversion functions keep no state and return copies.
 */
#include "platform/mfc/OleHost.h"

COleControlHost::COleControlHost(HWND window, IOleEventTarget* target) : m_window(window), m_target(target) {}

bool COleControlHost::Create(REFCLSID clsid, REFIID events) {
    IOleObject* object = nullptr;
    if (FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  reinterpret_cast<void**>(&object))) ||
        !object) {
        return false;
    }
    RECT client;
    ::GetClientRect(m_window, &client);
    // The site has to be set before activation, because the control asks it for its window and its
    // rectangles while DoVerb runs.
    if (FAILED(object->SetClientSite(this)) ||
        FAILED(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, m_window, &client))) {
        // Makes the control drop its reference to this site before it is closed and released.
        object->SetClientSite(nullptr);
        object->Close(OLECLOSE_NOSAVE);
        object->Release();
        return false;
    }
    m_object = object;
    // Set before Advise, during which the control may ask this object for the event interface;
    // QueryInterface recognises it by this value.
    m_events = events;
    IConnectionPointContainer* container = nullptr;
    // Events are optional: Create still succeeds when the control offers no connection point or
    // refuses the connection.
    if (SUCCEEDED(object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) {
        if (SUCCEEDED(container->FindConnectionPoint(events, &m_point)) &&
            FAILED(m_point->Advise(static_cast<IDispatch*>(this), &m_cookie))) {
            // Without a connection there is no valid cookie, and the null pointer keeps Close from
            // calling Unadvise.
            m_point->Release();
            m_point = nullptr;
        }
        container->Release();
    }
    Resize();
    return true;
}

void COleControlHost::Close() {
    // Disconnecting first keeps the control from sending events over this connection while it
    // closes. The pointers are cleared on the way, so a second call does nothing.
    if (m_point) {
        m_point->Unadvise(m_cookie);
        m_point->Release();
        m_point = nullptr;
    }
    if (m_object) {
        m_object->Close(OLECLOSE_NOSAVE);
        m_object->SetClientSite(nullptr);
        m_object->Release();
        m_object = nullptr;
    }
    m_target = nullptr;
}

HRESULT COleControlHost::QueryControl(REFIID iid, void** out) const {
    *out = nullptr;
    // On success the caller owns a reference and must release it.
    return m_object ? m_object->QueryInterface(iid, out) : E_NOINTERFACE;
}

void COleControlHost::Resize() const {
    if (!m_object) return;
    IOleInPlaceObject* inPlace = nullptr;
    if (SUCCEEDED(m_object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
        RECT client;
        ::GetClientRect(m_window, &client);
        // The same rectangle serves as position and clip, so the control fills the client area.
        inPlace->SetObjectRects(&client, &client);
        inPlace->Release();
    }
}

STDMETHODIMP COleControlHost::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The casts matter, as each interface base has its own address within the object. IUnknown has
    // to give the same pointer on every request, since COM compares objects by it.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
        *out = static_cast<IOleClientSite*>(this);
    } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
        *out = static_cast<IOleInPlaceSite*>(this);
    } else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
        *out = static_cast<IOleInPlaceFrame*>(this);
    } else if (iid == IID_IDispatch || iid == m_events) {
        *out = static_cast<IDispatch*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) COleControlHost::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }

STDMETHODIMP_(ULONG) COleControlHost::Release() {
    // Kept in a local, because the member is gone after the delete.
    const LONG refs = ::InterlockedDecrement(&m_refs);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
}

STDMETHODIMP COleControlHost::GetContainer(IOleContainer** out) {
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP COleControlHost::GetWindow(HWND* out) {
    *out = m_window;
    return S_OK;
}

STDMETHODIMP COleControlHost::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT position,
                                               LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The caller receives the frame as a counted reference and releases it.
    AddRef();
    *doc = nullptr;
    ::GetClientRect(m_window, position);
    ::GetClientRect(m_window, clip);
    info->fMDIApp = FALSE;
    info->hwndFrame = m_window;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP COleControlHost::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

STDMETHODIMP COleControlHost::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
    // After Close the target is null, and a late event is accepted and dropped.
    if (m_target) m_target->OnControlEvent(id, params);
    return S_OK;
}

BSTR AnsiToBstr(const char* text) {
    if (!text) return nullptr;
    // The count includes the terminator: "abc" gives 4, so 3 characters are allocated.
    // SysAllocStringLen adds room for the terminator, and the second conversion can write all 4.
    // The caller frees the result with SysFreeString.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    BSTR out = ::SysAllocStringLen(nullptr, n > 0 ? static_cast<UINT>(n - 1) : 0);
    if (out && n > 0) ::MultiByteToWideChar(CP_ACP, 0, text, -1, out, n);
    return out;
}

std::string BstrToAnsi(BSTR text) {
    if (!text) return std::string();
    // A length of -1 means up to the first null character, so text after an embedded null is lost.
    const int n = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 1, '\0');
    if (n > 0) ::WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], n, nullptr, nullptr);
    // Drops the terminator that the conversion wrote: a count of 4 leaves 3 characters.
    out.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return out;
}

namespace {

// Follows variants that refer to other variants, as script callers pass them, down to the value. A
// null link gives null.
const VARIANT* Deref(const VARIANT* v) {
    while (v && v->vt == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
    return v;
}

}  // namespace

// Takes strings held directly or by reference; any other type gives empty text, without
// conversion.
std::string VariantText(const VARIANT* v) {
    v = Deref(v);
    if (!v) return std::string();
    if (v->vt == VT_BSTR) return BstrToAnsi(v->bstrVal);
    if (v->vt == (VT_BYREF | VT_BSTR) && v->pbstrVal) return BstrToAnsi(*v->pbstrVal);
    return std::string();
}

std::vector<BYTE> VariantBytes(const VARIANT* v) {
    v = Deref(v);
    std::vector<BYTE> bytes;
    if (!v) return bytes;
    SAFEARRAY* array = nullptr;
    if (v->vt == (VT_ARRAY | VT_UI1)) array = v->parray;
    if (v->vt == (VT_BYREF | VT_ARRAY | VT_UI1) && v->pparray) array = *v->pparray;
    // Arrays of more than one dimension give an empty result.
    if (!array || ::SafeArrayGetDim(array) != 1) return bytes;
    // These starting values describe an empty range, so bounds that cannot be read yield no bytes.
    LONG low = 0, high = -1;
    ::SafeArrayGetLBound(array, 1, &low);
    ::SafeArrayGetUBound(array, 1, &high);
    void* data = nullptr;
    if (high >= low && SUCCEEDED(::SafeArrayAccessData(array, &data))) {
        const BYTE* p = static_cast<const BYTE*>(data);
        // Both bounds are inclusive: 0 to 3 gives 4 bytes. The copy stays valid after the array is
        // unlocked or freed.
        bytes.assign(p, p + (high - low + 1));
        ::SafeArrayUnaccessData(array);
    }
    return bytes;
}
