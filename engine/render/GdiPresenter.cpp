/*
 * Moves finished pixels from a caller's buffer through a memory bitmap to a device context, and
 * can read a device context back through the same bitmap. CreateSurface has to come first: capture
 * and presenting give up unless the caller's size equals that of the surface. The bitmap is
 * reached both by GDI calls and directly through m_bits, so GdiFlush stands where one hands over
 * to the other.
 */
#include "engine/render/GdiPresenter.h"

#include <algorithm>
#include <cstring>

int CGdiPresenter::DeviceBits(void* deviceContext) {
    HDC dc = static_cast<HDC>(deviceContext);
    return dc ? GetDeviceCaps(dc, BITSPIXEL) : 32;
}

bool CGdiPresenter::TargetSize(void* deviceContext, int* width, int* height) {
    HDC dc = static_cast<HDC>(deviceContext);
    if (!dc) return false;
    BITMAP bm = {};
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    // A new memory DC holds a 1 by 1 bitmap, which is not taken for a target; the window behind
    // the DC is tried next.
    if (bitmap && GetObject(bitmap, sizeof bm, &bm) && bm.bmWidth > 1 && bm.bmHeight > 1) {
        *width = bm.bmWidth;
        *height = bm.bmHeight;
        return true;
    }
    RECT client;
    HWND window = WindowFromDC(dc);
    if (window && GetClientRect(window, &client)) {
        *width = client.right - client.left;
        *height = client.bottom - client.top;
        return true;
    }
    return false;
}

void CGdiPresenter::CreateSurface(void* deviceContext, int width, int height) {
    // Releasing first means that a failure further down leaves no surface at all, with m_bits
    // null, and not the old one.
    Release();
    if (width <= 0 || height <= 0) return;
    m_dc = CreateCompatibleDC(static_cast<HDC>(deviceContext));
    if (!m_dc) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as the work buffer
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_bitmap || !bits) {
        Release();
        return;
    }
    m_bits = static_cast<DWORD*>(bits);
    m_previous = SelectObject(m_dc, m_bitmap);
    // World transforms need the advanced graphics mode, and the transparent mode keeps text from
    // filling its background.
    SetGraphicsMode(m_dc, GM_ADVANCED);
    SetBkMode(m_dc, TRANSPARENT);
    m_width = width;
    m_height = height;
}

bool CGdiPresenter::CaptureTarget(void* deviceContext, DWORD* pixels, int width, int height) {
    if (!m_bits || !pixels || width != m_width || height != m_height) return false;
    if (!BitBlt(m_dc, 0, 0, width, height, static_cast<HDC>(deviceContext), 0, 0, SRCCOPY)) return false;
    // GDI may batch the copy, so it has to finish before m_bits is read.
    GdiFlush();
    const std::size_t n = std::size_t(width) * height;
    for (std::size_t i = 0; i < n; ++i) pixels[i] = m_bits[i] & 0x00FFFFFFu;
    return true;
}

void CGdiPresenter::Present(void* deviceContext, const DWORD* pixels, int width, int height,
                            const std::vector<RECT>* rects) {
    HDC target = static_cast<HDC>(deviceContext);
    if (!m_bits || !pixels || !target || width != m_width || height != m_height) return;
    // A null list means the whole frame, while an empty list presents nothing.
    const std::vector<RECT> whole = {{0, 0, width, height}};
    GdiFlush();
    for (const RECT& r : rects ? *rects : whole) {
        // Clipping keeps memcpy inside both buffers: {-5, 0, 10, 10} copies columns 0 to 9.
        const LONG left = std::max<LONG>(r.left, 0), top = std::max<LONG>(r.top, 0);
        const LONG right = std::min<LONG>(r.right, width), bottom = std::min<LONG>(r.bottom, height);
        if (left >= right || top >= bottom) continue;
        for (LONG y = top; y < bottom; ++y)
            std::memcpy(m_bits + std::size_t(y) * width + left, pixels + std::size_t(y) * width + left,
                        std::size_t(right - left) * 4);
    }
    GdiFlush();
    for (const RECT& r : rects ? *rects : whole) {
        const LONG left = std::max<LONG>(r.left, 0), top = std::max<LONG>(r.top, 0);
        const LONG right = std::min<LONG>(r.right, width), bottom = std::min<LONG>(r.bottom, height);
        if (left >= right || top >= bottom) continue;
        BitBlt(target, left, top, right - left, bottom - top, m_dc, left, top, SRCCOPY);
    }
}

void CGdiPresenter::Release() {
    // A bitmap should not be deleted while a DC has it selected, so the first one goes back in
    // before that.
    if (m_dc && m_previous) SelectObject(m_dc, m_previous);
    if (m_bitmap) DeleteObject(m_bitmap);
    if (m_dc) DeleteDC(m_dc);
    m_dc = nullptr;
    m_bitmap = nullptr;
    m_previous = nullptr;
    m_bits = nullptr;
    m_width = m_height = 0;
}
