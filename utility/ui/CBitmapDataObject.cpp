/*
 * Wraps a bitmap in a COM data object and uses it to place a static picture in a rich edit.
 * InsertBitmapObject drives it: it takes a reference, stores the bitmap with its format, and has
 * OLE build the picture from the data object before inserting it. Storing must come first, because
 * both GetData and the format request read what SetData kept.
 */
#include "utility/ui/CBitmapDataObject.h"

CBitmapDataObject::~CBitmapDataObject() = default;

STDMETHODIMP CBitmapDataObject::QueryInterface(REFIID iid, void** object) {
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CBitmapDataObject::AddRef() { return static_cast<ULONG>(++m_refs); }

STDMETHODIMP_(ULONG) CBitmapDataObject::Release() {
    // The count is kept in a local because the members are gone after the delete.
    int refs = --m_refs;
    if (refs == 0) {
        if (m_ownsMedium) {
            ::ReleaseStgMedium(&m_medium);
        }
        delete this;
    }
    return static_cast<ULONG>(refs);
}

STDMETHODIMP CBitmapDataObject::GetData(FORMATETC*, STGMEDIUM* medium) {
    // The receiver gets a duplicate that it frees itself, which the null pUnkForRelease tells it;
    // the held bitmap stays with this object.
    HANDLE copy = ::OleDuplicateData(m_medium.hBitmap, CF_BITMAP, 0);
    if (!copy) {
        return E_HANDLE;
    }
    medium->tymed = TYMED_GDI;
    medium->hBitmap = static_cast<HBITMAP>(copy);
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

STDMETHODIMP CBitmapDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
    m_format = *format;
    m_medium = *medium;
    // With FALSE the caller keeps ownership, and the bitmap must outlive this object's use of it.
    m_ownsMedium = release;
    return S_OK;
}

HRESULT CBitmapDataObject::SetBitmap(HBITMAP bitmap) {
    FORMATETC format{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
    STGMEDIUM medium{};
    medium.tymed = TYMED_GDI;
    medium.hBitmap = bitmap;
    medium.pUnkForRelease = nullptr;
    return SetData(&format, &medium, TRUE);
}

HRESULT CBitmapDataObject::CreateStaticObject(IOleClientSite* site, IStorage* storage, IOleObject** object) {
    return ::OleCreateStaticFromData(this, IID_IOleObject, OLERENDER_FORMAT, &m_format, site, storage,
                                     reinterpret_cast<void**>(object));
}

HRESULT InsertBitmapObject(IRichEditOle* richEditOle, HBITMAP bitmap) {
    auto* data = new CBitmapDataObject;
    IDataObject* dataObject = nullptr;
    // A new object has a count of 0, so this call takes the reference that the final Release gives
    // back.
    data->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&dataObject));
    data->SetBitmap(bitmap);  // from here on the data object frees the bitmap

    IOleClientSite* site = nullptr;
    ILockBytes* lockBytes = nullptr;
    IStorage* storage = nullptr;
    IOleObject* object = nullptr;
    HRESULT hr = richEditOle->GetClientSite(&site);
    if (SUCCEEDED(hr)) {
        // TRUE ties the memory to lockBytes, so its last release frees it.
        hr = ::CreateILockBytesOnHGlobal(nullptr, TRUE, &lockBytes);
    }
    if (SUCCEEDED(hr)) {
        hr = ::StgCreateDocfileOnILockBytes(lockBytes, STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0,
                                            &storage);
    }
    if (SUCCEEDED(hr)) {
        hr = data->CreateStaticObject(site, storage, &object);
    }
    CLSID clsid{};
    if (SUCCEEDED(hr)) {
        ::OleSetContainedObject(object, TRUE);
        hr = object->GetUserClassID(&clsid);
    }
    if (SUCCEEDED(hr)) {
        REOBJECT reobject{};
        reobject.cbStruct = sizeof reobject;
        reobject.clsid = clsid;
        reobject.cp = REO_CP_SELECTION;
        reobject.dvaspect = DVASPECT_CONTENT;
        reobject.poleobj = object;
        reobject.polesite = site;
        reobject.pstg = storage;
        richEditOle->InsertObject(&reobject);  // its result is not needed
    }
    // The rich edit holds its own references to what it took in, so the local ones are given back
    // here. Pointers that were not reached are still null and are skipped.
    if (object) {
        object->Release();
    }
    if (storage) {
        storage->Release();
    }
    if (lockBytes) {
        lockBytes->Release();
    }
    if (site) {
        site->Release();
    }
    dataObject->Release();
    return hr;
}
