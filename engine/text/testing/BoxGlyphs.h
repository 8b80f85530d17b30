// A glyph rasteriser for layout tests: every character is a solid block of full coverage, as
// wide as its advance and as high as the font; a blank is empty. Counts what it is asked.
#pragma once

#include "engine/text/GlyphRasterizer.h"

#include <algorithm>
#include <string>
#include <vector>

class CBoxGlyphRasterizer : public IGlyphRasterizer {
public:
    struct Font {
        int height, weight, italic, underline;
        std::string face;
    };

    bool Create() override {
        if (failCreate) return false;
        buffer.assign(static_cast<std::size_t>(kBufferSide) * kBufferSide, 0);
        return true;
    }
    void Destroy() override { buffer.clear(); }
    void SelectFont(int height, int weight, const char* face, int italic, int underline) override {
        font = {height, weight, italic, underline, face ? face : ""};
        fonts.push_back(font);
    }
    const DWORD* Render(const char* bytes, int count) override {
        if (buffer.empty()) return nullptr;
        rendered.append(bytes, static_cast<std::size_t>(count));
        const int advance = count == 2 ? font.height : (font.height + 1) / 2;
        rows = std::min(font.height, static_cast<int>(kBufferSide));
        columns = std::min(advance, static_cast<int>(kBufferSide));
        for (int y = 0; y < rows; ++y) {
            std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(y) * kBufferSide, std::max(columns, 0), coverage << 16);
        }
        return buffer.data();
    }
    void Clear() override {
        for (int y = 0; y < rows; ++y) {
            std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(y) * kBufferSide, std::max(columns, 0), 0u);
        }
        rows = columns = 0;
    }

    DWORD coverage = 0xFF;
    bool failCreate = false;
    Font font{};
    std::vector<Font> fonts;
    std::string rendered;
    std::vector<DWORD> buffer;
    int rows = 0, columns = 0;
};
