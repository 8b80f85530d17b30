// The glyph rasteriser off Windows: stb_truetype over the CJK font the setup installs (or the
// file named by LC_TEXT_FONT). Every face name maps to that font; GBK becomes Unicode through
// iconv. Bold is drawn as the glyph and a copy one pixel to its right, italic by shearing the
// rows, underline as a line two pixels below the baseline.
#include "engine/text/GlyphRasterizer.h"

#include "engine/base/EngineLog.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Tried in this order until one loads.
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
};

// The font file, read once per process and shared by every rasteriser.
struct SharedFont {
    // stb_truetype keeps a pointer into these bytes inside info, so they must stay unchanged for
    // as long as the font is used.
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    bool ok = false;

    SharedFont() {
        std::vector<const char*> files;
        // The file from the environment goes first; if it does not load, the built-in paths are
        // still tried.
        if (const char* env = std::getenv("LC_TEXT_FONT")) files.push_back(env);
        files.insert(files.end(), std::begin(kFontFiles), std::end(kFontFiles));
        for (const char* file : files) {
            if (Load(file)) return;
        }
        WriteGameLog("%s", "字体文件无法打开");
    }

    bool Load(const char* file) {
        std::FILE* f = std::fopen(file, "rb");
        if (!f) return false;
        std::fseek(f, 0, SEEK_END);
        long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        // An empty file or a failed ftell gives no bytes, and then read is false, the offset is -1
        // and the load fails.
        bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
        bool read = size > 0 && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
        std::fclose(f);
        // Index 0 takes the first font of a .ttc collection.
        int offset = read ? stbtt_GetFontOffsetForIndex(bytes.data(), 0) : -1;
        ok = offset >= 0 && stbtt_InitFont(&info, bytes.data(), offset) != 0;
        return ok;
    }
};

// The first call loads the font. A failed load is kept as well, so the files are not tried again
// in this process.
const SharedFont& Font() {
    static const SharedFont font;
    return font;
}

class CStbGlyphRasterizer : public IGlyphRasterizer {
public:
    ~CStbGlyphRasterizer() override { Destroy(); }

    bool Create() override {
        Destroy();
        if (!Font().ok) return false;
        m_toUnicode = iconv_open("UTF-32LE", "GBK");
        if (m_toUnicode == reinterpret_cast<iconv_t>(-1)) return false;
        m_buffer.assign(static_cast<std::size_t>(kBufferSide) * kBufferSide, 0);
        m_rowsUsed = 0;
        return true;
    }

    void Destroy() override {
        // The value iconv_open returns on failure also marks that no converter is open, so Destroy
        // can follow a failed Create or another Destroy.
        if (m_toUnicode != reinterpret_cast<iconv_t>(-1)) iconv_close(m_toUnicode);
        m_toUnicode = reinterpret_cast<iconv_t>(-1);
        m_buffer.clear();
        m_buffer.shrink_to_fit();
    }

    // Only stores numbers for Render; the shared font itself is not changed. A height of 0, or no
    // font, gives scale 0, and Render then returns null.
    void SelectFont(int height, int weight, const char*, int italic, int underline) override {
        m_height = std::clamp(height, 0, kBufferSide);
        // Weight 400 is drawn plain and 700 bold.
        m_bold = weight >= 600;
        m_italic = italic != 0;
        m_underline = underline != 0;
        const stbtt_fontinfo& font = Font().info;
        m_scale = Font().ok && m_height > 0 ? stbtt_ScaleForMappingEmToPixels(&font, static_cast<float>(m_height)) : 0.0f;
        int ascent = 0, descent = 0, gap = 0;
        if (Font().ok) stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
        // The cell of an em-sized font: the baseline where the ascent puts it, within the cell.
        m_baseline = static_cast<int>(std::lround(ascent * m_scale));
    }

    const DWORD* Render(const char* bytes, int count) override {
        if (m_buffer.empty() || m_scale <= 0.0f) return nullptr;
        const int codepoint = ToUnicode(bytes, count);
        const stbtt_fontinfo& font = Font().info;
        const int glyph = stbtt_FindGlyphIndex(&font, codepoint);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&font, glyph, m_scale, m_scale, &x0, &y0, &x1, &y1);
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&font, glyph, &advance, &bearing);
        const int w = x1 - x0, h = y1 - y0;
        // A space has an empty box and skips this block, but its advance still gives the underline
        // a width.
        if (w > 0 && h > 0 && w <= kBufferSide && h <= kBufferSide) {
            m_glyph.assign(static_cast<std::size_t>(w) * h, 0);
            stbtt_MakeGlyphBitmap(&font, m_glyph.data(), w, h, w, m_scale, m_scale, glyph);
            const int left = x0;
            // y0 counts from the baseline and is negative above it: baseline 18 and y0 -15 put the
            // top at row 3.
            const int top = m_baseline + y0;
            for (int row = 0; row < h; ++row) {
                const int by = top + row;
                if (by < 0 || by >= kBufferSide) continue;
                // A row 8 above the baseline moves 2 pixels right, and a row 4 below it moves 1
                // pixel left.
                const int shear = m_italic ? (m_baseline - by) / 4 : 0;
                for (int col = 0; col < w; ++col) {
                    const unsigned char c = m_glyph[static_cast<std::size_t>(row) * w + col];
                    if (!c) continue;
                    Put(left + col + shear, by, c);
                    if (m_bold) Put(left + col + shear + 1, by, c);
                }
            }
        }
        if (m_underline) {
            // Kept inside the font height, since the text renderer copies no more rows than that:
            // height 20 and baseline 18 give row 19, not 20.
            const int by = std::min(m_baseline + 2, m_height - 1);
            const int width = static_cast<int>(std::lround(advance * m_scale));
            for (int x = 0; x < width; ++x) Put(x, by, 255);
        }
        return m_buffer.data();
    }

    void Clear() override {
        if (m_rowsUsed > 0) std::fill_n(m_buffer.begin(), static_cast<std::size_t>(m_rowsUsed) * kBufferSide, 0u);
        m_rowsUsed = 0;
    }

private:
    // Drops pixels outside the buffer, which shear, bold and the underline can produce, and
    // records the lowest row touched so that Clear wipes no more than needed.
    void Put(int x, int y, unsigned char coverage) {
        if (x < 0 || x >= kBufferSide || y < 0 || y >= kBufferSide) return;
        DWORD& p = m_buffer[static_cast<std::size_t>(y) * kBufferSide + x];
        // The stronger coverage wins, so the faint edge of the bold copy does not thin the stroke
        // already there.
        const DWORD c = std::max<DWORD>((p >> 16) & 0xFF, coverage);
        p = (c << 16) | (c << 8) | c;
        m_rowsUsed = std::max(m_rowsUsed, y + 1);
    }

    // With a count of 2, both bytes must be readable. A lead byte cut off at the end of the text
    // comes with count 1 and is used as its plain byte value.
    int ToUnicode(const char* bytes, int count) {
        if (count == 1 || static_cast<unsigned char>(bytes[0]) < 0x81) return static_cast<unsigned char>(bytes[0]);
        char in[2] = {bytes[0], bytes[1]};
        unsigned char out[4] = {};
        char* inPtr = in;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t inLeft = 2, outLeft = sizeof out;
        // Puts the converter back in its initial state, so that an earlier failed character has no
        // effect on this one.
        iconv(m_toUnicode, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_toUnicode, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return '?';
        // The low byte comes first: GBK B0 A1 becomes 4A 55 00 00, which is 0x554A.
        return out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24);
    }

    iconv_t m_toUnicode = reinterpret_cast<iconv_t>(-1);
    std::vector<DWORD> m_buffer;
    std::vector<unsigned char> m_glyph;
    int m_rowsUsed = 0;
    int m_height = 0;
    int m_baseline = 0;
    float m_scale = 0.0f;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
};

}  // namespace

std::unique_ptr<IGlyphRasterizer> NewGlyphRasterizer() { return std::make_unique<CStbGlyphRasterizer>(); }
