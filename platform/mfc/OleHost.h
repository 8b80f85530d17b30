// A small host for one ActiveX control in a window of ours (MinGW has no ATL): the client site,
// the in-place site and frame the control asks for, and an IDispatch sink for its event
// interface. Plus the BSTR and VARIANT helpers its users need.
#pragma once

#include <windows.h>

#include <ole2.h>
#include <oleauto.h>
#include <ocidl.h>

#include <string>
#include <vector>

// Receives the events of the hosted control's event interface.
class IOleEventTarget {
public:
    virtual ~IOleEventTarget() = default;
    virtual void OnControlEvent(DISPID id, DISPPARAMS* params) = 0;
};

class COleControlHost final : public IOleClientSite,
                        public IOleInPlaceSite,
                        public IOleInPlaceFrame,
                        public IDispatch {
public:
    COleControlHost(HWND window, IOleEventTarget* target);
    COleControlHost(const COleControlHost&) = delete;
    COleControlHost& operator=(const COleControlHost&) = delete;

    // Creates the control of the class in the window, activates it in place and connects the
    // sink to its event interface; false (and nothing held) when any step fails.
    bool Create(REFCLSID clsid, REFIID events);
    // Disconnects and closes the control; the host may then be released.
    void Close();
    // The control's interface, AddRef'd; null without a control.
    HRESULT QueryControl(REFIID iid, void** out) const;
    bool HasControl() const { return m_object != nullptr; }
    // Fits the control to the window's client area.
    void Resize() const;

    // IUnknown (the host is reference counted; its creator holds the first reference).
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** out) override;
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
    // IOleWindow (both sites)
    STDMETHODIMP GetWindow(HWND* out) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }
    // IOleInPlaceUIWindow, IOleInPlaceFrame: the host has no menus, tools or accelerators.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
    // IDispatch: the event sink.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;

private:
    ~COleControlHost() = default;

    LONG m_refs = 1;
    HWND m_window;
    IOleEventTarget* m_target;
    IOleObject* m_object = nullptr;
    IConnectionPoint* m_point = nullptr;
    IID m_events = IID_NULL;  // the event interface the sink answers for
    DWORD m_cookie = 0;
};

// Text helpers: ANSI (the system code page) to a BSTR (free it with SysFreeString), and back.
BSTR AnsiToBstr(const char* text);
std::string BstrToAnsi(BSTR text);
// The text of a VARIANT holding a BSTR or a reference to one; empty otherwise.
std::string VariantText(const VARIANT* v);
// The bytes of a VARIANT holding a one-dimensional byte array (or a reference to one).
std::vector<BYTE> VariantBytes(const VARIANT* v);
