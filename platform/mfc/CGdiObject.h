// CGdiObject and its kinds (CPen, CBrush, CFont, CBitmap): owners of one GDI object each, which
// they delete in their destructors unless it was detached.
#pragma once

#include <windows.h>

// Owns one GDI handle and deletes it when the object is destroyed or given another handle. The
// derived kinds add creators, which all store their result through Attach, and a conversion to the
// typed handle. Copying is disabled because two owners would delete the same handle twice. An
// object still selected into a device context should be deselected before its owner goes.
class CGdiObject {
public:
    CGdiObject() = default;
    ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    // Takes ownership. The old object is deleted first, even when the new handle is null, so a
    // failed creation returns FALSE and leaves the owner empty. Do not pass the handle already
    // held.
    BOOL Attach(HGDIOBJ object) {
        DeleteObject();
        m_hObject = object;
        return object != nullptr;
    }
    // The caller takes over the handle and must delete it.
    HGDIOBJ Detach() {
        HGDIOBJ object = m_hObject;
        m_hObject = nullptr;
        return object;
    }
    BOOL DeleteObject() {
        if (!m_hObject) {
            return FALSE;
        }
        BOOL ok = ::DeleteObject(m_hObject);
        // Cleared whatever the result, so a second call returns FALSE and the destructor has
        // nothing left to delete.
        m_hObject = nullptr;
        return ok;
    }
};

class CPen : public CGdiObject {
public:
    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CBrush : public CGdiObject {
public:
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONTA* font) { return Attach(::CreateFontIndirectA(font)); }
    // A positive height is that of the character cell, a negative one that of the characters
    // without internal leading.
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, const char* face) {
        return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                    charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
    }
    // Returns the number of bytes copied, or 0 on failure.
    int GetLogFont(LOGFONTA* font) const { return ::GetObjectA(m_hObject, sizeof *font, font); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

class CBitmap : public CGdiObject {
public:
    // The zero sizes keep the picture's own dimensions.
    BOOL LoadFromFile(const char* path) {
        return Attach(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    }
    BOOL CreateCompatibleBitmap(HDC dc, int width, int height) {
        return Attach(::CreateCompatibleBitmap(dc, width, height));
    }
    int GetBitmap(BITMAP* info) const { return ::GetObjectA(m_hObject, sizeof *info, info); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};
