// The players' portraits in two image lists (32 and 16 pixels), one image per portrait number.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>

#include "framework/hall/TableRecords.h"

class CPortraitImages {
public:
    CPortraitImages();
    ~CPortraitImages();
    CPortraitImages(const CPortraitImages&) = delete;
    CPortraitImages& operator=(const CPortraitImages&) = delete;

    // Loads "<folder><number>_0.bmp" (mask colour 0x808000) once per number; a missing or
    // unusable file gives the fallback icon. The image index in both lists, -1 on failure.
    int LoadPortrait(const std::string& folder, int number, HICON fallback);
    // The portraits of every chair record that holds a player.
    void LoadChairPortraits(const CTableRecords& records, const std::string& folder, HICON fallback);
    // -1 when the number was never loaded.
    int GetPortraitImageIndex(int number) const;

    HIMAGELIST Large() const { return m_large; }
    HIMAGELIST Small() const { return m_small; }

private:
    int AddToLarge(const std::string& path, HICON fallback);

    HIMAGELIST m_large = nullptr;
    HIMAGELIST m_small = nullptr;
    std::map<int, int> m_indices;
};
