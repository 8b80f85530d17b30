// CBitmapDataObject: the smallest IDataObject that hands one bitmap to OLE, so that a rich edit
// can take it as a static picture. It deletes itself at its last Release.
#pragma once

#include <windows.h>

#include <ole2.h>
#include <richole.h>

class CBitmapDataObject : public IDataObject {
public:
    CBitmapDataObject() = default;
    virtual ~CBitmapDataObject();

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // IDataObject
    STDMETHOD(GetData)(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHOD(GetDataHere)(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHOD(QueryGetData)(FORMATETC*) override { return E_NOTIMPL; }
    STDMETHOD(GetCanonicalFormatEtc)(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHOD(SetData)(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    STDMETHOD(EnumFormatEtc)(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHOD(DAdvise)(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(DUnadvise)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumDAdvise)(IEnumSTATDATA**) override { return E_NOTIMPL; }

    // Takes the bitmap over as a CF_BITMAP medium.
    HRESULT SetBitmap(HBITMAP bitmap);
    // A static OLE object made from the held bitmap, on the client site and storage.
    HRESULT CreateStaticObject(IOleClientSite* site, IStorage* storage, IOleObject** object);

private:
    int m_refs = 0;  // the object never leaves the user-interface thread
    BOOL m_ownsMedium = FALSE;
    STGMEDIUM m_medium{};
    FORMATETC m_format{};
};

// Inserts the bitmap as a static picture at the rich edit's selection; the picture takes the
// bitmap over. Returns the failing result instead of throwing; the bitmap is freed on failure.
HRESULT InsertBitmapObject(IRichEditOle* richEditOle, HBITMAP bitmap);
