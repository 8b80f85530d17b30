// Presents the renderer's frames with GDI: a 32-bit top-down DIB section as the memory bitmap
// (the work buffer's pixels go in without any depth conversion) and BitBlt of the dirty rectangles.
#pragma once

#include <windows.h>

#include "engine/render/ScreenRenderer.h"

class CGdiPresenter : public IFramePresenter {
public:
    CGdiPresenter() = default;
    CGdiPresenter(const CGdiPresenter&) = delete;
    CGdiPresenter& operator=(const CGdiPresenter&) = delete;
    ~CGdiPresenter() override { Release(); }

    int DeviceBits(void* deviceContext) override;
    // The size of the bitmap selected into the target, or the client area of a window's DC.
    bool TargetSize(void* deviceContext, int* width, int* height) override;
    void CreateSurface(void* deviceContext, int width, int height) override;
    bool CaptureTarget(void* deviceContext, DWORD* pixels, int width, int height) override;
    void Present(void* deviceContext, const DWORD* pixels, int width, int height,
                 const std::vector<RECT>* rects) override;
    void Release() override;

    HDC MemoryDC() const { return m_dc; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    DWORD* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
};
