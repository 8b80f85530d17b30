// CImageList: an image list (comctl32), destroyed with the object.
#pragma once

#include <windows.h>

#include <commctrl.h>

// Owns one image list handle and frees it in the destructor; copying is disabled so that it is
// freed once.
class CImageList {
public:
    CImageList() = default;
    ~CImageList() { DeleteImageList(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    HIMAGELIST m_hImageList = nullptr;
    operator HIMAGELIST() const { return m_hImageList; }

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // Returns the new image's index, or -1 on failure; the bitmaps are copied and stay the
    // caller's.
    int Add(HBITMAP image, HBITMAP mask) const { return ImageList_Add(m_hImageList, image, mask); }
    int Add(HICON icon) const { return ImageList_AddIcon(m_hImageList, icon); }
    // Makes a new icon, which the caller must destroy.
    HICON ExtractIcon(int image) const { return ImageList_ExtractIcon(nullptr, m_hImageList, image); }
    // Without a list the count is 0.
    int GetImageCount() const { return m_hImageList ? ImageList_GetImageCount(m_hImageList) : 0; }
    BOOL Draw(HDC dc, int image, POINT at, UINT style) const {
        return ImageList_Draw(m_hImageList, image, dc, at.x, at.y, style);
    }
    BOOL DeleteImageList();
};
