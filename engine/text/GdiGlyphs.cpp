// The glyph rasteriser on Windows: a GDI font selected into a memory DC over a 32-bit DIB
// section, each character drawn with TextOutA, white on black.
#include "engine/text/GlyphRasterizer.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {

// The DC holds the bitmap and the font while they are in use, and m_dcBitmap and m_dcFont keep
// what it held before, to be put back before anything is deleted.
class CGdiGlyphRasterizer : public IGlyphRasterizer {
public:
    ~CGdiGlyphRasterizer() override { Destroy(); }

    // Begins with Destroy, which also releases the font, so SelectFont has to come after Create.
    bool Create() override {
        Destroy();
        m_dc = CreateCompatibleDC(nullptr);
        if (!m_dc) return false;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kBufferSide;
        // A negative height makes the DIB top-down: row 0 of m_pixels is the top row of the
        // character.
        info.bmiHeader.biHeight = -kBufferSide;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_pixels = static_cast<DWORD*>(bits);
        if (!m_bitmap || !m_pixels) {
            Destroy();
            return false;
        }
        m_dcBitmap = SelectObject(m_dc, m_bitmap);
        SetBkColor(m_dc, 0);
        SetTextColor(m_dc, 0xFFFFFF);
        SetBkMode(m_dc, OPAQUE);
        return true;
    }

    // Both objects leave the DC before they are deleted, because GDI objects must not be deleted
    // while selected into one. The handles end as null, so a second call does nothing.
    void Destroy() override {
        ReleaseFont();
        if (m_dc && m_dcBitmap) SelectObject(m_dc, m_dcBitmap);
        if (m_bitmap) DeleteObject(m_bitmap);
        if (m_dc) DeleteDC(m_dc);
        m_dc = nullptr;
        m_bitmap = nullptr;
        m_dcBitmap = nullptr;
        m_pixels = nullptr;
    }

    void SelectFont(int height, int weight, const char* face, int italic, int underline) override {
        ReleaseFont();
        // The minus sign asks for character height; the cell can be taller, so its height is read
        // back below for Clear.
        m_font = CreateFontA(-height, 0, 0, 0, weight, italic ? TRUE : FALSE, underline ? TRUE : FALSE, FALSE,
                             GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                             VARIABLE_PITCH, face ? face : "");
        if (m_font && m_dc) {
            m_dcFont = SelectObject(m_dc, m_font);
            TEXTMETRICA metrics{};
            m_cellHeight = GetTextMetricsA(m_dc, &metrics) ? metrics.tmHeight : kBufferSide;
        }
    }

    const DWORD* Render(const char* bytes, int count) override {
        if (!m_pixels) return nullptr;
        TextOutA(m_dc, 0, 0, bytes, count);
        // GDI may batch the drawing call, and the pixels are read directly, so the batch must be
        // finished first.
        GdiFlush();
        return m_pixels;
    }

    void Clear() override {
        if (!m_pixels) return;
        // A cell of 20 rows clears 21, and the clamp keeps the count within the buffer.
        const int rows = std::clamp(m_cellHeight + 1, 0, static_cast<int>(kBufferSide));
        std::memset(m_pixels, 0, static_cast<std::size_t>(rows) * kBufferSide * sizeof(DWORD));
    }

private:
    void ReleaseFont() {
        if (!m_font) return;
        if (m_dc && m_dcFont) SelectObject(m_dc, m_dcFont);
        DeleteObject(m_font);
        m_font = nullptr;
        m_dcFont = nullptr;
    }

    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_dcBitmap = nullptr;
    HFONT m_font = nullptr;
    HGDIOBJ m_dcFont = nullptr;
    DWORD* m_pixels = nullptr;
    int m_cellHeight = kBufferSide;
};

}  // namespace

std::unique_ptr<IGlyphRasterizer> NewGlyphRasterizer() { return std::make_unique<CGdiGlyphRasterizer>(); }
