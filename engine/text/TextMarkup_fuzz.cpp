// Markup from outside (scripts, labels) laid out, drawn and fitted: no input may read or write
// outside the target, hang, or lay out differently when measured twice.
#include "engine/text/TextRenderer.h"

#include "engine/text/testing/BoxGlyphs.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const int width = 1 + data[0] % 200;
    const int height = 1 + data[1] % 120;
    const int wrap = data[2] & 1;
    const int fontHeight = data[3] % 64;
    std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
    text = text.c_str();  // the renderer reads up to the first NUL

    CTextRenderer renderer(std::make_unique<CBoxGlyphRasterizer>());
    renderer.Create();
    renderer.SelectFont(fontHeight, 400, "face", 0, 0);
    TextStyle style{};
    renderer.GetStyle(&style);
    style.wrap = wrap;
    renderer.SetStyle(style);

    std::vector<DWORD> canvas(static_cast<std::size_t>(width) * height);
    renderer.DrawMarkupText(canvas.data(), width, height, data[0] % 7, data[1] % 5, text.c_str());
    renderer.SetStyle(style);
    int w1 = 0, b1 = 0, w2 = 0, b2 = 0;
    renderer.MeasureText(0, 0, text.c_str(), &w1, &b1);
    renderer.SetStyle(style);
    renderer.MeasureText(0, 0, text.c_str(), &w2, &b2);
    if (w1 != w2 || b1 != b2) __builtin_trap();

    std::vector<char> box(text.begin(), text.end());
    box.push_back('\0');
    TextStyle fitted = style;
    FitTextInBox(width, height, box.data(), &fitted, data[2] % 9, data[3] % 9, (data[2] >> 4) * 4);
    if (std::strlen(box.data()) > text.size()) __builtin_trap();
    return 0;
}
