/*
 * Turns player portrait files into images for a large and a small list, and remembers the index
 * under the portrait number. LoadPortrait adds to the large list first and then makes the small
 * image from that one, so both lists show the same picture. A failure at either step takes back
 * what was added, which keeps one index valid in both lists.
 */
#include "framework/hall/Portraits.h"

#include <cstdio>

namespace {

// COLORREF keeps blue in the high byte, so this is red 0, green 128, blue 128.
const COLORREF kPortraitMask = 0x808000;

}  // namespace

CPortraitImages::CPortraitImages()
    : m_large(ImageList_Create(32, 32, ILC_COLORDDB | ILC_MASK, 4, 1)),
      m_small(ImageList_Create(16, 16, ILC_COLORDDB | ILC_MASK, 4, 1)) {}

CPortraitImages::~CPortraitImages() {
    if (m_large) ImageList_Destroy(m_large);
    if (m_small) ImageList_Destroy(m_small);
}

int CPortraitImages::AddToLarge(const std::string& path, HICON fallback) {
    const int before = ImageList_GetImageCount(m_large);
    HBITMAP picture = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    int index = -1;
    if (picture) {
        index = ImageList_AddMasked(m_large, picture, kPortraitMask);
        // The image list has its own copy of the pixels, so the bitmap can go at once.
        DeleteObject(picture);
        // A picture wider than 32 pixels makes several images: keep the first only, so that
        // both lists keep one image per portrait.
        while (ImageList_GetImageCount(m_large) > before + 1)
            ImageList_Remove(m_large, ImageList_GetImageCount(m_large) - 1);
        // Anything but exactly one new image at the old end counts as a failure and leads to the
        // fallback icon.
        if (index != before || ImageList_GetImageCount(m_large) != before + 1) index = -1;
    }
    if (index < 0 && fallback) index = ImageList_AddIcon(m_large, fallback);
    return index;
}

int CPortraitImages::LoadPortrait(const std::string& folder, int number, HICON fallback) {
    const auto known = m_indices.find(number);
    if (known != m_indices.end()) return known->second;
    if (!m_large || !m_small) return -1;
    char name[32];
    std::snprintf(name, sizeof name, "%d_0.bmp", number);
    const int index = AddToLarge(folder + name, fallback);
    // A failure is not stored in m_indices, so a later call for the number tries again.
    if (index < 0) return -1;
    HICON icon = ImageList_GetIcon(m_large, index, ILD_NORMAL);
    const int small = icon ? ImageList_AddIcon(m_small, icon) : -1;
    if (icon) DestroyIcon(icon);
    if (small != index) {
        // Keep the two lists in step.
        ImageList_Remove(m_large, index);
        if (small >= 0) ImageList_Remove(m_small, small);
        return -1;
    }
    m_indices[number] = index;
    return index;
}

void CPortraitImages::LoadChairPortraits(const CTableRecords& records, const std::string& folder, HICON fallback) {
    for (const std::int32_t number : records.ChairPortraitNumbers()) LoadPortrait(folder, number, fallback);
}

int CPortraitImages::GetPortraitImageIndex(int number) const {
    const auto known = m_indices.find(number);
    return known != m_indices.end() ? known->second : -1;
}
