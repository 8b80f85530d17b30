/*
 * Lays out GBK text with inline tags and draws it into a 32-bit pixel target, or only measures it.
 * Run walks the bytes, passing characters to Character and tags to ParseTag, which changes m_style
 * on the way. When drawing, a line is walked twice: the first walk finds its height and where it
 * ends, then NewLine rewinds and the second walk writes the pixels. Measuring needs a single walk
 * and no buffer. Because tags change the style in the middle of a line, the style at the line's
 * start is kept for the rewind.
 */
#include "engine/text/TextRenderer.h"

#include "engine/base/EngineLog.h"
#include "engine/base/EngineText.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Copies a face name cut to 31 bytes on a character boundary.
void CopyFace(char (&out)[32], const char* face) {
    std::size_t n = face ? GbkPrefixLength(face, std::strlen(face), sizeof out - 1) : 0;
    if (n) std::memcpy(out, face, n);
    out[n] = '\0';
}

}  // namespace

CTextRenderer::CTextRenderer() : CTextRenderer(NewGlyphRasterizer()) {}

// Takes ownership of the rasteriser, which lets a test supply its own glyphs.
CTextRenderer::CTextRenderer(std::unique_ptr<IGlyphRasterizer> rasterizer)
    : m_rasterizer(std::move(rasterizer)) {}

CTextRenderer::~CTextRenderer() { Destroy(); }

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int CTextRenderer::Clamp32(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// Destroy clears m_hasFont, so the next SelectFont reaches the rasteriser even if it names the
// same font as before. After a failure DrawMarkupText draws nothing, but MeasureText still works.
int CTextRenderer::Create() {
    Destroy();
    m_hasBuffer = m_rasterizer && m_rasterizer->Create();
    if (!m_hasBuffer) {
        WriteGameLog("%s", "字体创建错误，m_hBitmap==NULL||m_data==NULL");
        ShowSystemError("字体创建");
    }
    SetColor(0xFF7D327D);
    m_style.pitch = 0;
    m_style.rowSpace = 0;
    m_lineStartStyle = TextStyle{};
    return m_hasBuffer ? 1 : 0;
}

void CTextRenderer::Destroy() {
    // Either flag is enough, since a font can be selected without a buffer.
    if (m_rasterizer && (m_hasBuffer || m_hasFont)) m_rasterizer->Destroy();
    m_hasBuffer = false;
    m_hasFont = false;
}

// Makes the font current in both m_style and the rasteriser, which must agree because layout uses
// the one and drawing the other.
void CTextRenderer::SelectFont(int height, int weight, const char* face, int italic, int underline) {
    char cut[32];
    CopyFace(cut, face);
    // Compared with the cut name, as that is the form stored; a long name would otherwise never
    // match. Tags and rewinds often ask for the font already in use, and this spares making it
    // again.
    if (m_hasFont && height == m_style.height && weight == m_style.weight && italic == m_style.italic &&
        underline == m_style.underline && std::strcmp(cut, m_style.faceName) == 0) {
        return;
    }
    // A height that reaches the limit makes Run return without laying anything out.
    height = std::min(height, kSizeLimit);
    m_style.height = height;
    m_style.wideAdvance = height;
    m_style.weight = weight;
    m_style.italic = italic;
    m_style.underline = underline;
    std::memcpy(m_style.faceName, cut, sizeof cut);
    if (m_rasterizer) m_rasterizer->SelectFont(height, weight, cut, italic, underline);
    m_hasFont = true;
    UpdateMetrics();
}

// Also turns italic and underline off.
void CTextRenderer::SetFontSize(int height) { SelectFont(height, m_style.weight, m_style.faceName, 0, 0); }

void CTextRenderer::SetColor(COLORREF color) {
    m_style.color = color;
    m_drawColor = color;
}

// SelectFont compares its arguments with the old m_style, so it must run before the assignment;
// the other way round, the font would look selected already and the rasteriser would keep the old
// one. The assignment then brings in the fields SelectFont does not set, such as pitch, margins
// and wrap.
void CTextRenderer::SetStyle(const TextStyle& style) {
    TextStyle copy = style;
    copy.faceName[sizeof copy.faceName - 1] = '\0';
    SelectFont(copy.height, copy.weight, copy.faceName, copy.italic, copy.underline);
    SetColor(copy.color);
    m_style = copy;
}

void CTextRenderer::GetStyle(TextStyle* out) {
    if (out) *out = m_style;
}

// A one-byte character takes half the height, rounded up: 8 pixels for height 15 or 16. The 64-bit
// sum keeps the addition from overflowing.
void CTextRenderer::UpdateMetrics() {
    m_narrowAdvance = static_cast<int>((static_cast<std::int64_t>(m_style.height) + 1) / 2);
    m_style.wideAdvance = m_style.height;
}

// The results are zeroed before the checks, so a refused call leaves no sizes from an earlier one.
void CTextRenderer::DrawMarkupText(DWORD* pixels, int width, int height, int x, int y, const char* markup) {
    m_widestX = m_lastBottom = 0;
    if (!markup || !m_hasBuffer || !pixels || width <= 0 || height <= 0) return;
    m_measureOnly = false;
    Run(pixels, width, height, x, y, markup);
}

void CTextRenderer::MeasureText(int x, int y, const char* markup, int* width, int* bottom) {
    m_widestX = m_lastBottom = 0;
    if (markup) {
        m_measureOnly = true;
        // The target is so large that ordinary text breaks only at break tags.
        Run(nullptr, 9999999, 999999, x, y, markup);
        m_measureOnly = false;
    }
    if (width) *width = GetWidestX();
    if (bottom) *bottom = GetLastBottom();
}

// Tags leave their changes in m_style after the walk, so a caller who wants the same layout again
// must set the style again first.
void CTextRenderer::Run(DWORD* pixels, int width, int height, int x, int y, const char* text) {
    if (m_style.height >= kSizeLimit) return;
    m_position = 0;
    // The style that closing tags return to.
    m_startStyle = m_style;
    UpdateMetrics();
    m_drawColor = m_style.color;
    m_target = pixels;
    m_targetWidth = width;
    m_targetHeight = height;
    // With y 90, font height 16 and target height 100, not even the first line fits.
    if (static_cast<std::int64_t>(y) + m_style.height > height) {
        EndEarly();
        return;
    }
    m_penX = x;
    // The margin only pushes the pen right: x 5 with margin 20 starts at 20, while x 30 stays.
    if (m_style.leftMargin > 0 && m_style.leftMargin > m_penX) m_penX = m_style.leftMargin;
    m_lineTop = y;
    m_lineStartPenX = m_penX;
    m_lineHeight = 1;
    m_lineBottom = m_lineTop + 1;
    m_lineStartPosition = 0;
    m_drawingPass = false;
    m_placedOnLine = false;
    m_lineStartStyle = m_style;

    // The bound leaves room to add character and tag lengths to an int position.
    const int length = static_cast<int>(std::min<std::size_t>(std::strlen(text), INT_MAX / 2));
    while (m_position < length) {
        const unsigned char c = static_cast<unsigned char>(text[m_position]);
        if (c >= 0x81) {
            if (Character(text, length, 2) == Step::kEnd) return;
            continue;
        }
        if (c == '<') {
            int n = 0;
            const int start = m_position + 1;
            while (start + n < length && n <= kMaxTagLength && text[start + n] != '>') ++n;
            // The scan may reach one past the limit, which tells content that is too long from
            // content that just fits ParseTag's buffer. What is refused here falls through and is
            // drawn as an ordinary character.
            if (n >= 1 && n <= kMaxTagLength && start + n < length && ParseTag(text + start, n)) {
                m_position = start + n + 1;
                // This is how a break tag takes effect. On the first walk NewLine rewinds, the tag
                // is read again on the second, and only then does the next line begin.
                if (m_penX >= static_cast<std::int64_t>(m_targetWidth) - m_style.rightMargin) {
                    NewLine();
                } else if (m_position >= length && !m_drawingPass && !m_measureOnly) {
                    // The text ends with a tag, so no character will trigger the rewind; without
                    // this the last line would be laid out but not drawn.
                    NewLine();
                }
                continue;
            }
        }
        if (Character(text, length, 1) == Step::kEnd) return;
    }
    m_lastBottom = m_lineBottom;
}

// Places one character, or first wraps the line. After kNext the caller must read m_position
// again, since a rewind may have moved it back to the start of the line.
CTextRenderer::Step CTextRenderer::Character(const char* text, int length, int size) {
    const bool wide = size == 2;
    const std::int64_t advance = wide ? m_style.wideAdvance : m_narrowAdvance;
    // Pitch 3 gives a gap of 3 before a one-byte character and 6 before a two-byte one.
    const std::int64_t gap = (wide ? 2 : 1) * static_cast<std::int64_t>(m_style.pitch);
    // With width 100, right margin 10 and no pitch, a 16-pixel character at pen 80 would end at
    // 96, past 90, and wraps.
    while (m_penX + advance + gap > static_cast<std::int64_t>(m_targetWidth) - m_style.rightMargin) {
        if (!m_style.wrap) {
            // The characters before this one are drawn: lay the line out again in the drawing
            // pass, which then ends here.
            if (!m_drawingPass && !m_measureOnly && m_placedOnLine) {
                NewLine();
                return Step::kNext;
            }
            EndEarly();
            return Step::kEnd;
        }
        // Tested only on the drawing walk, when this line is already on the target and the next
        // one would pass its bottom.
        if (m_drawingPass &&
            m_lineTop + m_style.height + m_lineHeight + m_style.rowSpace > m_targetHeight) {
            EndEarly();
            return Step::kEnd;
        }
        // A line that holds nothing and cannot take this character never will: wrapping again
        // would run forever (a negative row space, or a right margin wider than the target).
        if (!m_placedOnLine) {
            EndEarly();
            return Step::kEnd;
        }
        NewLine();
        if (m_penX + advance > m_targetWidth) {
            EndEarly();
            return Step::kEnd;
        }
        if (m_drawingPass) return Step::kNext;  // the rewound line is walked again from its start
    }
    // The first character of a line gets no gap.
    if (m_penX != m_lineStartPenX) m_penX += gap;
    // A lead byte at the very end is passed alone. The position still moves by two and passes
    // length, which ends the loop in Run.
    const int count = std::min(size, length - m_position);
    DrawGlyph(text + m_position, count, wide, m_lineBottom - m_style.height);
    m_placedOnLine = true;
    m_widestX = std::max(m_widestX, m_penX + m_style.rightMargin);
    m_position += size;
    // The last line has no overflow to end its first walk, so the rewind is started here.
    if (m_position >= length && !m_drawingPass && !m_measureOnly) NewLine();
    return Step::kNext;
}

// Moves the pen and grows the line on both walks, so that they give the same layout; pixels are
// written only on the drawing walk.
void CTextRenderer::DrawGlyph(const char* bytes, int count, bool wide, std::int64_t topY) {
    std::int64_t advance = wide ? m_style.wideAdvance : m_narrowAdvance;
    // The last character is cut at the right edge: pen 95, width 100 and advance 16 leave 5
    // columns.
    if (m_penX + advance >= m_targetWidth) {
        advance = m_targetWidth - m_penX;
        if (advance <= 0) return;
    }
    if (m_style.height > m_lineHeight) {
        m_lineHeight = m_style.height;
        m_lineBottom = m_lineTop + m_lineHeight;
    }
    // A character that starts left of or above the target is skipped whole, so the row pointer
    // below never begins before the buffer.
    const bool visible = m_drawingPass && m_target && m_penX >= m_style.leftMargin && m_penX >= 0 && topY >= 0;
    const bool blank = count == 1 && bytes[0] == ' ' && !m_style.underline;
    if (visible && !blank) {
        if (const DWORD* glyph = m_rasterizer ? m_rasterizer->Render(bytes, count) : nullptr) {
            const int side = IGlyphRasterizer::kBufferSide;
            // With topY 90, target height 100 and font height 16, 10 rows are copied. A start
            // below the target gives a negative count and no rows.
            const int rows = static_cast<int>(std::min<std::int64_t>({m_style.height, side, m_targetHeight - topY}));
            const int columns = static_cast<int>(std::min<std::int64_t>(advance, side));
            // COLORREF has red in its low byte and the target has blue there, so the channels are
            // swapped here.
            const DWORD cr = m_drawColor & 0xFF, cg = (m_drawColor >> 8) & 0xFF, cb = (m_drawColor >> 16) & 0xFF;
            for (int i = 0; i < rows; ++i) {
                DWORD* row = m_target + (topY + i) * m_targetWidth + m_penX;
                const DWORD* source = glyph + static_cast<std::size_t>(i) * side;
                for (int j = 0; j < columns; ++j) {
                    if (!source[j]) continue;
                    const DWORD g = (source[j] >> 16) & 0xFF;
                    DWORD& t = row[j];
                    // Alpha 0 means there is nothing to blend with: the pixel takes the text
                    // colour and the coverage as its alpha.
                    const DWORD a = t >> 24;
                    if (a) {
                        // The shift replaces a division by 255, so 255 at full coverage becomes
                        // 254.
                        const DWORD b = (cb * g + (t & 0xFF) * (255 - g)) >> 8;
                        const DWORD gr = (cg * g + ((t >> 8) & 0xFF) * (255 - g)) >> 8;
                        const DWORD r = (cr * g + ((t >> 16) & 0xFF) * (255 - g)) >> 8;
                        // Text can raise the alpha of a pixel but not lower it.
                        t = (std::max(a, g) << 24) | (r << 16) | (gr << 8) | b;
                    } else {
                        t = (g << 24) | (cr << 16) | (cg << 8) | cb;
                    }
                }
            }
            // The next character is drawn into the same buffer and would otherwise show the
            // remains of this one.
            m_rasterizer->Clear();
        }
    }
    m_penX += advance;
}

// Called at the end of either walk. After the first walk of a drawn line it only rewinds; after
// the second, or when measuring, it moves on to the next line.
void CTextRenderer::NewLine() {
    if (!m_measureOnly && !m_drawingPass) {
        m_drawingPass = true;
        RewindLine();
        return;
    }
    // Top 0, line height 24 and row space 4 put the next line at 28.
    m_lineTop += m_lineHeight + m_style.rowSpace;
    m_penX = m_style.leftMargin;
    m_lineStartPenX = m_penX;
    m_lineHeight = m_measureOnly ? 1 : m_style.height;
    m_lineBottom = m_lineTop + m_lineHeight;
    // The character that did not fit has not been consumed, so it becomes the first of the new
    // line.
    m_lineStartPosition = m_position;
    m_lineStartStyle = m_style;
    m_drawingPass = false;
    m_placedOnLine = false;
}

// Goes back to the line start with the style held there, as the line's tags will be read and
// applied again. Line height and bottom stay as the first walk found them, because the second walk
// places characters by them.
void CTextRenderer::RewindLine() {
    m_position = m_lineStartPosition;
    m_penX = m_lineStartPenX;
    m_placedOnLine = false;
    SetStyle(m_lineStartStyle);
}

// Returns false only when nothing has been applied, so the caller can show the text as it stands.
// The length must not exceed kMaxTagLength.
bool CTextRenderer::ParseTag(const char* content, int length) {
    char buffer[kMaxTagLength + 1] = {};
    std::memcpy(buffer, content, static_cast<std::size_t>(length));
    MakeLowerMbcs(buffer);
    const int n = static_cast<int>(std::strlen(buffer));  // MakeLowerMbcs may stop early at a NUL

    // Prefix forms: the word before the first ":" (or the whole content) is "script" or "//".
    int p = 0;
    while (p < n && IsBlank(buffer[p])) ++p;
    const char* colon = std::strchr(buffer + p, ':');
    const std::size_t word = colon ? static_cast<std::size_t>(colon - (buffer + p)) : std::strlen(buffer + p);
    if ((word == 6 && std::memcmp(buffer + p, "script", 6) == 0) ||
        (word == 2 && std::memcmp(buffer + p, "//", 2) == 0)) {
        // Accepted without touching the style, so the content is neither drawn nor applied.
        return true;
    }

    // Splits the content into pairs: "size=20;c=255" applies size with 20, then c with 255.
    int i = 0;
    bool first = true;
    for (;;) {
        while (i < n && (IsBlank(buffer[i]) || buffer[i] == ';')) ++i;
        const int keyStart = i;
        while (i < n && buffer[i] != '=' && buffer[i] != ';') ++i;
        // Blanks before the equals sign stay in the key, and keys are compared exactly.
        std::string key(buffer + keyStart, static_cast<std::size_t>(i - keyStart));
        std::string value;
        if (i < n && buffer[i] == '=') {
            ++i;
            while (i < n && (IsBlank(buffer[i]) || buffer[i] == '=')) ++i;
            const int valueStart = i;
            while (i < n && buffer[i] != ';') ++i;
            value.assign(buffer + valueStart, static_cast<std::size_t>(i - valueStart));
        }
        // An unknown first key means this is no tag. After a later one, the pairs already applied
        // stand and the rest is dropped; the empty key after a closing semicolon ends here too.
        if (!ApplyTagPair(key.c_str(), value.c_str())) return !first;
        first = false;
        if (i >= n) return true;
    }
}

bool CTextRenderer::ApplyTagPair(const char* key, const char* value) {
    const std::string k = key;
    const int number = TextToInt(value);
    TextStyle& s = m_style;
    const TextStyle& start = m_startStyle;
    if (k == "color" || k == "c") {
        // Colour goes back one step, not to the start of the text: after red and then blue, the
        // closing tag gives red.
        m_startStyle.color = s.color;
        SetColor(static_cast<COLORREF>(number));
    } else if (k == "rgb") {
        std::vector<std::string> parts;
        // Checked before any change, so a refused list leaves the style alone.
        if (SplitCommaList(value, parts) != 3) return false;
        m_startStyle.color = s.color;
        const DWORD r = static_cast<DWORD>(TextToInt(parts[0].c_str())) & 0xFF;
        const DWORD g = static_cast<DWORD>(TextToInt(parts[1].c_str())) & 0xFF;
        const DWORD b = static_cast<DWORD>(TextToInt(parts[2].c_str())) & 0xFF;
        // 255,128,0 is packed as 0x0080FF, red lowest.
        SetColor(r | (g << 8) | (b << 16));
    } else if (k == "/color") {
        SetColor(start.color);
    } else if (k == "size") {
        // Size, face and weight tags turn italic and underline off, whereas the italic and
        // underline tags keep each other's state.
        SelectFont(number, s.weight, s.faceName, 0, 0);
    } else if (k == "/size") {
        SelectFont(start.height, s.weight, s.faceName, 0, 0);
    } else if (k == "fontname") {
        SelectFont(s.height, s.weight, ExtractQuoted(value).c_str(), 0, 0);
    } else if (k == "/fontname") {
        SelectFont(s.height, s.weight, start.faceName, 0, 0);
    } else if (k == "bold") {
        // Without a value the weight is 700; "bold=900" gives 900.
        SelectFont(s.height, *value ? number : 700, s.faceName, 0, 0);
    } else if (k == "/bold") {
        SelectFont(s.height, start.weight, s.faceName, 0, 0);
    } else if (k == "underline" || k == "/underline") {
        SelectFont(s.height, s.weight, s.faceName, s.italic, k == "underline");
    } else if (k == "italic" || k == "/italic") {
        SelectFont(s.height, s.weight, s.faceName, k == "italic", s.underline);
    } else if (k == "rowspace") {
        s.rowSpace = number;
    } else if (k == "/rowspace") {
        s.rowSpace = start.rowSpace;
    } else if (k == "pitch") {
        s.pitch = number;
    } else if (k == "/pitch") {
        s.pitch = start.pitch;
    } else if (k == "rightmargin") {
        s.rightMargin = number;
    } else if (k == "/rightmargin") {
        s.rightMargin = start.rightMargin;
    } else if (k == "leftmargin") {
        s.leftMargin = number;
        // The pen stays where it is. When drawing, the second walk of this line then starts at the
        // new margin, unless the line already began further right.
        if (m_lineStartPenX < number) m_lineStartPenX = number;
    } else if (k == "/leftmargin") {
        s.leftMargin = start.leftMargin;
    } else if (k == "break") {
        // Puts the pen at the right limit, so that Run starts a new line after the tag. The widest
        // position is taken only when a character is placed, so this jump does not count in a
        // measurement.
        m_penX = static_cast<std::int64_t>(m_targetWidth) - s.rightMargin;
    } else {
        return false;
    }
    return true;
}

// Replaces each less-than sign that could open a tag with its full-width form, so the text is
// shown as written.
std::string PlainTextMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Pairs bytes as Run does, so a second byte is not looked at on its own. A lead byte with
        // nothing after it is copied alone.
        if (c >= 0x81 && i + 1 < text.size()) {
            out.append(text, i, 2);
            ++i;
        } else if (c == '<') {
            out += "＜";
        } else {
            out += text[i];
        }
    }
    return out;
}
