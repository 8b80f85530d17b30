// The one platform piece of the text renderer: a font and a 300 x 300 buffer into which one
// character at a time is drawn white on black at (0, 0). GDI on Windows, stb_truetype elsewhere.
#pragma once

#include "platform/compat/compat.h"

#include <memory>

class IGlyphRasterizer {
public:
    static constexpr int kBufferSide = 300;

    virtual ~IGlyphRasterizer() = default;
    // Makes the buffer; false when it cannot be made.
    virtual bool Create() = 0;
    virtual void Destroy() = 0;
    // Makes and selects a font of that character height (not cell height).
    virtual void SelectFont(int height, int weight, const char* face, int italic, int underline) = 0;
    // Draws the GBK character (1 or 2 bytes) at (0, 0) and gives the buffer: kBufferSide x
    // kBufferSide pixels 0x00RRGGBB, rows top-down, where the red byte is the coverage.
    // Null without a buffer.
    virtual const DWORD* Render(const char* bytes, int count) = 0;
    // Clears what the last Render drew.
    virtual void Clear() = 0;
};

// The platform's rasteriser.
std::unique_ptr<IGlyphRasterizer> NewGlyphRasterizer();
