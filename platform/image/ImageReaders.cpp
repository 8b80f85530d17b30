/*
 * Turns the bytes of RLE-packed BMP, WBMP, PCX, ICO and TIFF pictures into a DecodedImage, top row
 * first, holding either palette indexes or four-byte blue, green, red, alpha pixels. Each decoder
 * reads its header, refuses layouts it does not handle, and tests the size against the pixel
 * budget before it allocates pixel buffers. ReadDib serves both the BMP and the ICO decoder, and
 * an ICO image stored as PNG goes on to DecodeImageBytes. A failure returns false with a reason in
 * the error string, and the output may by then be partly filled, so callers must drop it.
 */
#include "platform/image/ImageReaders.h"

#include "platform/compat/LeReader.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Returns false in every case, so a decoder can set the reason and leave in one statement.
bool Fail(std::string& error, const std::string& reason) {
    error = reason;
    return false;
}

bool ReadU8(LeReader& r, unsigned& v) {
    BYTE b = 0;
    if (!r.ReadBytes(&b, 1)) return false;
    v = b;
    return true;
}

// Joins two bytes with the low one first: 0x34 0x12 gives 0x1234. On a failed read v keeps its
// earlier value.
bool ReadU16(LeReader& r, unsigned& v) {
    BYTE b[2] = {};
    if (!r.ReadBytes(b, 2)) return false;
    v = static_cast<unsigned>(b[0] | (b[1] << 8));
    return true;
}

// The parameters are 64 bits wide so that the product of two 32-bit sizes cannot wrap. A negative
// size would turn into a huge one here, so callers with signed sizes refuse those first.
bool WithinBudget(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width * height <= ImagePixelBudget();
}

// Sets up a single frame with a delay of 0. The palette, pixels and alpha are left alone, and
// DecodePcx relies on that because it fills the palette before this call.
void StartPicture(DecodedImage& out, int width, int height) {
    out.width = width;
    out.height = height;
    out.frameCount = 1;
    out.delays.assign(1, 0);
}

// A device-independent bitmap header of 40 bytes or more and its colour table.
struct Dib {
    std::int32_t width = 0;
    std::int32_t height = 0;
    unsigned bits = 0;
    std::uint32_t compression = 0;
    std::vector<BYTE> palette; // triples red, green, blue
    std::size_t end = 0;       // the offset after the header and the colour table
};

// Leaves the sign of the sizes, the depth and the compression for the caller to judge, since BMP
// and ICO accept different values. On success dib.end is at most length, so callers may subtract
// it without a wrap.
bool ReadDib(const BYTE* p, std::size_t length, Dib& dib, std::string& error) {
    LeReader r(p, length);
    std::uint32_t size = 0, used = 0;
    unsigned planes = 0;
    if (!r.ReadU32(size) || size < 40 || size > length) return Fail(error, "bitmap header is cut or shorter than 40 bytes");
    r.ReadI32(dib.width);
    r.ReadI32(dib.height);
    ReadU16(r, planes);
    ReadU16(r, dib.bits);
    r.ReadU32(dib.compression);
    // Passes over the image size and the two resolutions to reach the number of colours used.
    r.Skip(12);
    r.ReadU32(used);
    if (!r.Ok()) return Fail(error, "bitmap header is cut");
    std::size_t count = 0;
    // A used count of 0 stands for the full table, so depth 4 gives 16 entries. Deeper bitmaps get
    // no palette here, and dib.end then lies right after the header.
    if (dib.bits <= 8) {
        const std::uint32_t full = 1u << dib.bits;
        count = used ? used : full;
        if (count > full) return Fail(error, "bitmap colour table is larger than its depth allows");
    }
    // The room is divided rather than the count multiplied, so no product can overflow. The header
    // size was already checked against length, which keeps the subtraction from wrapping.
    if (count > (length - size) / 4) return Fail(error, "bitmap colour table passes the end");
    dib.palette.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const BYTE* e = p + size + i * 4;
        // The file stores blue, green, red and a spare byte; the palette wants red first.
        dib.palette[i * 3] = e[2];
        dib.palette[i * 3 + 1] = e[1];
        dib.palette[i * 3 + 2] = e[0];
    }
    dib.end = size + count * 4;
    return true;
}

// A colour table may be shorter than its depth allows: with 10 entries at depth 4, index 12 would
// read past the palette. Call this only once both the palette and the indexes are filled.
bool FinishPalettePicture(DecodedImage& out, std::string& error) {
    const std::size_t entries = out.palette.size() / 3;
    for (BYTE v : out.indexes)
        if (v >= entries) return Fail(error, "pixel index passes the palette");
    return true;
}

} // namespace

// Offset 30 is the compression field, 16 bytes into the header that follows the 14-byte file
// header. The result 0 is also the value for plain uncompressed pixels, so it does not prove that
// the bytes are a BMP.
DWORD BmpCompression(const BYTE* data, std::size_t length) {
    if (length < 34 || data[0] != 'B' || data[1] != 'M' || LoadLe32(data + 14) < 40) return 0;
    return LoadLe32(data + 30);
}

bool DecodeBmpRle(const BYTE* data, std::size_t length, DecodedImage& out, std::string& error) {
    if (length < 14 || data[0] != 'B' || data[1] != 'M') return Fail(error, "bytes are not a BMP picture");
    const std::uint32_t offset = LoadLe32(data + 10);
    Dib dib;
    if (!ReadDib(data + 14, length - 14, dib, error)) return false;
    // Compression 1 packs one pixel a byte; any other value is read as two pixels a byte, and the
    // depth has to agree with that choice.
    const bool rle8 = dib.compression == 1;
    if (dib.bits != (rle8 ? 8u : 4u)) return Fail(error, "BMP RLE depth does not match its compression");
    if (dib.width <= 0 || dib.height <= 0) return Fail(error, "BMP RLE picture has no size or runs top down");
    if (!WithinBudget(dib.width, dib.height)) return Fail(error, "picture passes the pixel budget");
    // Pixels that the runs skip keep index 0, so the palette needs at least one entry.
    if (dib.palette.empty()) return Fail(error, "BMP RLE picture has no colour table");
    // The pixel offset counts from the start of the file but dib.end from the bitmap header, hence
    // the added 14. An offset below length also keeps the first length - pos in the loop from
    // wrapping.
    if (offset < 14 + dib.end || offset >= length) return Fail(error, "BMP RLE pixels start outside the file");
    const std::size_t w = static_cast<std::size_t>(dib.width), h = static_cast<std::size_t>(dib.height);
    StartPicture(out, dib.width, dib.height);
    out.palette = dib.palette;
    out.indexes.assign(w * h, 0);
    std::size_t pos = offset, x = 0, y = 0; // y counts rows from the bottom
    // Writes n pixels at x in row y and moves x on. It checks nothing, so y < h and n <= w - x
    // must hold before the call. Rows are flipped: with h = 3, y = 0 lands in output row 2.
    auto put = [&](std::size_t n, auto pixel) {
        BYTE* row = out.indexes.data() + (h - 1 - y) * w;
        for (std::size_t i = 0; i < n; ++i) row[x + i] = pixel(i);
        x += n;
    };
    // At the top of each pass pos <= length and x <= w hold, which is what makes the unsigned
    // subtractions below valid. Any new branch has to keep both.
    for (;;) {
        if (length - pos < 2) return Fail(error, "BMP RLE data ends before its end mark");
        const BYTE n = data[pos], v = data[pos + 1];
        pos += 2;
        if (n > 0) {
            if (y >= h || n > w - x) return Fail(error, "BMP RLE run passes its row");
            // At 4 bits the two halves of the byte alternate, high half first: count 3 with value
            // 0x5A gives 5, 10, 5.
            put(n, [&](std::size_t i) { return static_cast<BYTE>(rle8 ? v : (i & 1 ? v & 15 : v >> 4)); });
        } else if (v == 0) {
            x = 0;
            // y may reach h, because the last row can have its own end-of-line mark before the end
            // mark. Pixels or a delta after that are refused by the y >= h tests.
            if (++y > h) return Fail(error, "BMP RLE rows pass the picture");
        } else if (v == 1) {
            break;
        } else if (v == 2) {
            if (length - pos < 2) return Fail(error, "BMP RLE delta is cut");
            // A delta moves right and towards the top of the picture, and the pixels it jumps over
            // stay at index 0.
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
            if (x > w || y >= h) return Fail(error, "BMP RLE delta moves outside the picture");
        } else {
            // A literal holds v separate pixels and is padded to an even number of bytes. Five
            // 4-bit pixels fill 3 bytes, and pos moves on by 4.
            const std::size_t bytes = rle8 ? v : (v + 1u) / 2;
            if (length - pos < ((bytes + 1) & ~static_cast<std::size_t>(1)))
                return Fail(error, "BMP RLE literal passes the end");
            if (y >= h || v > w - x) return Fail(error, "BMP RLE literal passes its row");
            const BYTE* src = data + pos;
            put(v, [&](std::size_t i) { return static_cast<BYTE>(rle8 ? src[i] : (i & 1 ? src[i / 2] & 15 : src[i / 2] >> 4)); });
            pos += (bytes + 1) & ~static_cast<std::size_t>(1);
        }
    }
    return FinishPalettePicture(out, error);
}

bool DecodeWbmp(const BYTE* data, std::size_t length, DecodedImage& out, std::string& error) {
    LeReader r(data, length);
    // Integers of 7 bits a byte, the high bit set on every byte but the last.
    auto readNumber = [&](std::uint32_t& v) {
        v = 0;
        // The bytes 0x81 0x00 give 1 * 128 + 0 = 128. Stopping at four bytes limits a number to 28
        // bits, so the sizes fit an int and width + 7 cannot wrap.
        for (int i = 0; i < 4; ++i) {
            unsigned b = 0;
            if (!ReadU8(r, b)) return false;
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    };
    std::uint32_t type = 0, width = 0, height = 0;
    unsigned fixed = 0;
    if (!readNumber(type)) return Fail(error, "WBMP header is cut");
    if (type != 0) return Fail(error, "WBMP of type " + std::to_string(type) + " is not decoded");
    if (!ReadU8(r, fixed) || fixed != 0) return Fail(error, "WBMP header is cut or has extension headers");
    if (!readNumber(width) || !readNumber(height)) return Fail(error, "WBMP size is cut");
    if (!WithinBudget(width, height)) return Fail(error, "WBMP has no size or passes the pixel budget");
    // Each row starts on a byte boundary, so a width of 10 takes 2 bytes. The stride is never more
    // than the width, so stride * height stays within the pixel count already tested.
    const std::size_t stride = (width + 7) / 8;
    if (stride * height > r.Remaining()) return Fail(error, "WBMP rows pass the end");
    StartPicture(out, static_cast<int>(width), static_cast<int>(height));
    // Bit 0 is black and bit 1 is white, so the bits serve directly as indexes and need no palette
    // check.
    out.palette = {0, 0, 0, 255, 255, 255};
    out.indexes.resize(static_cast<std::size_t>(width) * height);
    const BYTE* bits = r.Current();
    // The leftmost pixel is the highest bit of its byte: x = 0 shifts by 7 and x = 7 by 0.
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            out.indexes[y * width + x] = (bits[y * stride + x / 8] >> (7 - x % 8)) & 1;
    return true;
}

bool DecodePcx(const BYTE* data, std::size_t length, DecodedImage& out, std::string& error) {
    if (length < 128 || data[0] != 0x0A) return Fail(error, "bytes are not a PCX picture");
    if (data[2] != 1) return Fail(error, "PCX encoding " + std::to_string(data[2]) + " is not decoded");
    // The 128-byte test above covers these eight bytes, so the four reads need no checks of their
    // own.
    LeReader r(data + 4, 8);
    unsigned xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    ReadU16(r, xMin);
    ReadU16(r, yMin);
    ReadU16(r, xMax);
    ReadU16(r, yMax);
    const unsigned bits = data[3], planes = data[65];
    // The length of one plane's line in bytes. It may be longer than the pixels need, and the
    // surplus is unpacked but not copied to the picture.
    const std::size_t lineBytes = static_cast<std::size_t>(data[66] | (data[67] << 8));
    if (xMax < xMin || yMax < yMin) return Fail(error, "PCX window is empty");
    // The window's corners are inclusive: xMin 0 and xMax 319 make a width of 320.
    const std::size_t w = xMax - xMin + 1u, h = yMax - yMin + 1u;
    if (!WithinBudget(w, h)) return Fail(error, "picture passes the pixel budget");
    const bool mono = bits == 1 && planes == 1, ega = bits == 1 && planes == 4;
    const bool indexed = bits == 8 && planes == 1, colour = bits == 8 && planes == 3;
    if (!mono && !ega && !indexed && !colour)
        return Fail(error, "PCX of " + std::to_string(bits) + " bits and " + std::to_string(planes) + " planes is not decoded");
    // This keeps every later read at x or x / 8 inside its own plane's part of the line.
    if (lineBytes < (w * bits + 7) / 8) return Fail(error, "PCX line is shorter than the picture");

    std::size_t end = length;
    if (indexed) {
        // The palette is the last 769 bytes: a mark byte and 256 triples. Moving end to the mark
        // stops the run decoder from taking palette bytes for pixels.
        if (length < 128 + 769 || data[length - 769] != 0x0C) return Fail(error, "PCX 256-colour palette is missing");
        end = length - 769;
        out.palette.assign(data + end + 1, data + length);
    } else if (ega) {
        out.palette.assign(data + 16, data + 16 + 48);
    } else if (mono) {
        out.palette.assign(data + 16, data + 16 + 6);
        // Two entries that are both black would hide the picture, so black and white take their
        // place.
        if (out.palette == std::vector<BYTE>(6, 0)) out.palette = {0, 0, 0, 255, 255, 255};
    }

    // The runs of every line of every plane, one after the other.
    const std::size_t scan = lineBytes * planes;
    // A run gives at most 63 bytes for its 2.
    if (scan * h / 63 > (end - 128) / 2 + 1) return Fail(error, "PCX runs are too few for its lines");
    std::vector<BYTE> raw(scan * h);
    std::size_t pos = 128, filled = 0;
    // The lines are filled as one stream, so a run may cross from one plane or line into the next.
    while (filled < raw.size()) {
        if (pos >= end) return Fail(error, "PCX runs end before the picture");
        BYTE v = data[pos++];
        std::size_t n = 1;
        // Two set high bits mark a run whose low six bits are the count: 0xC5 0x07 gives five
        // bytes of 7. A plain value of 0xC0 or more therefore has to be stored as a run of 1. A
        // count of 0 adds nothing but still uses input, so the loop ends.
        if ((v & 0xC0) == 0xC0) {
            n = v & 0x3F;
            if (pos >= end) return Fail(error, "PCX run is cut");
            v = data[pos++];
        }
        if (n > raw.size() - filled) return Fail(error, "PCX run passes the picture");
        std::memset(raw.data() + filled, v, n);
        filled += n;
    }

    StartPicture(out, static_cast<int>(w), static_cast<int>(h));
    if (colour) {
        out.bgra.resize(w * h * 4);
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x) {
                const BYTE* line = raw.data() + y * scan + x;
                BYTE* p = out.bgra.data() + (y * w + x) * 4;
                // Each line holds its red, green and blue parts one after the other, lineBytes
                // apart, while the output wants blue first.
                p[0] = line[2 * lineBytes];
                p[1] = line[lineBytes];
                p[2] = line[0];
                p[3] = 255;
            }
        return true;
    }
    out.indexes.resize(w * h);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            const BYTE* line = raw.data() + y * scan;
            BYTE v = 0;
            if (indexed) {
                v = line[x];
            } else {
                // Each plane gives one bit of the index, plane 0 the lowest: bits 1, 0, 1, 0 from
                // planes 0 to 3 make 5.
                for (unsigned p = 0; p < planes; ++p)
                    v |= static_cast<BYTE>(((line[p * lineBytes + x / 8] >> (7 - x % 8)) & 1) << p);
            }
            out.indexes[y * w + x] = v;
        }
    return FinishPalettePicture(out, error);
}

// Icons (type 1) and cursors (type 2) are both accepted, but only one image of the directory is
// decoded.
bool DecodeIco(const BYTE* data, std::size_t length, DecodedImage& out, std::string& error) {
    LeReader r(data, length);
    unsigned reserved = 1, type = 0, count = 0;
    ReadU16(r, reserved);
    ReadU16(r, type);
    ReadU16(r, count);
    if (!r.Ok() || reserved != 0 || (type != 1 && type != 2)) return Fail(error, "bytes are not an ICO picture");
    if (count == 0) return Fail(error, "ICO holds no image");
    if (count > r.Remaining() / 16) return Fail(error, "ICO directory passes the end");
    // The largest image, the deepest of those, the first of those.
    std::uint32_t bestOffset = 0, bestSize = 0;
    unsigned bestArea = 0, bestBits = 0;
    for (unsigned i = 0; i < count; ++i) {
        const BYTE* e = r.Current() + i * 16;
        // A size byte cannot hold 256, so 0 stands for it.
        const unsigned w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256, bits = e[6] | (e[7] << 8);
        const std::uint32_t size = LoadLe32(e + 8), offset = LoadLe32(e + 12);
        // Every entry is checked, not just the chosen one, so one bad entry refuses the file. The
        // offset is tested first so that length - offset cannot wrap.
        if (offset > length || size > length - offset) return Fail(error, "ICO image passes the end");
        if (i == 0 || w * h > bestArea || (w * h == bestArea && bits > bestBits)) {
            bestArea = w * h;
            bestBits = bits;
            bestOffset = offset;
            bestSize = size;
        }
    }
    const BYTE* p = data + bestOffset;
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // A PNG image is stored whole, with its own header, so the general decoder takes it. Anything
    // else must be a bitmap header without a file header.
    if (bestSize >= 8 && std::memcmp(p, kPng, 8) == 0) return DecodeImageBytes(p, bestSize, kFormatPng, out, error);

    Dib dib;
    if (!ReadDib(p, bestSize, dib, error)) return false;
    if (dib.compression != 0) return Fail(error, "ICO bitmap is compressed");
    const unsigned bits = dib.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return Fail(error, "ICO bitmap of " + std::to_string(bits) + " bits is not decoded");
    if (bits <= 8 && dib.palette.empty()) return Fail(error, "ICO bitmap has no colour table");
    // The height counts the colour rows and the mask rows.
    if (dib.width <= 0 || dib.height <= 0 || dib.height % 2) return Fail(error, "ICO bitmap size is not valid");
    // A 32-pixel-high image is stored with height 64, so half of it is the picture.
    const std::size_t w = static_cast<std::size_t>(dib.width), h = static_cast<std::size_t>(dib.height) / 2;
    if (!WithinBudget(w, h)) return Fail(error, "picture passes the pixel budget");
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits and take 16 bytes, and a
    // 17-pixel mask row takes 4.
    const std::size_t colourStride = (w * bits + 31) / 32 * 4, maskStride = (w + 31) / 32 * 4;
    if ((colourStride + maskStride) * h > bestSize - dib.end) return Fail(error, "ICO bitmap rows pass the end");
    // All colour rows come first and then all mask rows, both from the bottom up.
    const BYTE* colourRows = p + dib.end;
    const BYTE* maskRows = colourRows + colourStride * h;

    StartPicture(out, static_cast<int>(w), static_cast<int>(h));
    // Holds the alpha from the mask at first; the last loop replaces it with the values finally
    // used.
    std::vector<BYTE> alpha(w * h);
    bool ownAlpha = false;
    if (bits <= 8) {
        out.palette = dib.palette;
        out.indexes.resize(w * h);
    } else {
        out.bgra.resize(w * h * 4);
    }
    for (std::size_t y = 0; y < h; ++y) {
        const BYTE* row = colourRows + (h - 1 - y) * colourStride;
        const BYTE* mask = maskRows + (h - 1 - y) * maskStride;
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t i = y * w + x;
            // A set mask bit makes the pixel transparent.
            alpha[i] = (mask[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
            if (bits <= 8) {
                const std::size_t bit = x * bits;
                // The first pixel lies in the high bits: at depth 4, x = 0 shifts by 4 and x = 1
                // by 0.
                out.indexes[i] = static_cast<BYTE>((row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
            } else {
                const BYTE* s = row + x * (bits / 8);
                BYTE* d = out.bgra.data() + i * 4;
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = bits == 32 ? s[3] : 255;
                ownAlpha = ownAlpha || (bits == 32 && s[3] != 0);
            }
        }
    }
    // A 32-bit image carries its own alpha unless every pixel's alpha is 0; otherwise the mask gives it.
    bool clear = false;
    // This has to wait until all pixels are read, since a single non-zero alpha decides for the
    // whole image. ownAlpha can be true only at 32 bits, so bgra is filled whenever it is read
    // here.
    for (std::size_t i = 0; i < w * h; ++i) {
        BYTE a = ownAlpha ? out.bgra[i * 4 + 3] : alpha[i];
        if (bits > 8) out.bgra[i * 4 + 3] = a;
        clear = clear || a != 255;
        alpha[i] = a;
    }
    // A picture whose pixels are all fully opaque is marked as having no alpha.
    out.alphaValid = clear;
    if (bits <= 8) {
        // Palette pixels have no room for alpha, so it travels as a separate plane, and only when
        // some pixel needs it.
        if (clear) out.alpha = std::move(alpha);
        return FinishPalettePicture(out, error);
    }
    return true;
}

namespace {

// Bounds-checked reads at offsets of a TIFF file, in its own byte order.
class TiffBytes {
public:
    // Keeps the pointer without copying the bytes, so the data must outlive this object.
    TiffBytes(const BYTE* data, std::size_t length, bool big) : m_data(data), m_length(length), m_big(big) {}

    bool U8(std::uint64_t at, std::uint32_t& v) const {
        if (at >= m_length) return false;
        v = m_data[at];
        return true;
    }
    bool U16(std::uint64_t at, std::uint32_t& v) const {
        // Offsets are 64 bits wide so that a 32-bit file offset plus a step does not wrap. Testing
        // at > m_length first keeps the subtraction valid.
        if (at > m_length || m_length - at < 2) return false;
        const BYTE* p = m_data + at;
        v = m_big ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8);
        return true;
    }
    bool U32(std::uint64_t at, std::uint32_t& v) const {
        std::uint32_t a = 0, b = 0;
        if (!U16(at, a) || !U16(at + 2, b)) return false;
        v = m_big ? (a << 16) | b : a | (b << 16);
        return true;
    }
    std::size_t Length() const { return m_length; }

private:
    const BYTE* m_data;
    std::size_t m_length;
    bool m_big;
};

// A field whose tag is not in the directory keeps present at false, and the decoder then uses a
// default or refuses the picture.
struct TiffField {
    bool present = false;
    std::uint32_t type = 0;
    std::uint32_t count = 0;
    std::uint64_t at = 0; // where the values lie
};

// The size in bytes of one value; 0 marks a type that is not read.
unsigned TiffTypeSize(std::uint32_t type) { return type == 1 ? 1 : type == 3 ? 2 : type == 4 ? 4 : 0; }

// Value `i` of a BYTE, SHORT or LONG field.
bool TiffValue(const TiffBytes& b, const TiffField& f, std::uint32_t i, std::uint32_t& v) {
    if (!f.present || i >= f.count) return false;
    const std::uint64_t at = f.at + static_cast<std::uint64_t>(i) * TiffTypeSize(f.type);
    switch (f.type) {
    case 1: return b.U8(at, v);
    case 3: return b.U16(at, v);
    case 4: return b.U32(at, v);
    default: return false;
    }
}

// Expands one strip of PackBits runs into exactly `size` bytes.
bool UnpackBits(const BYTE* in, std::size_t inLength, BYTE* out, std::size_t size) {
    std::size_t pos = 0, filled = 0;
    // A control byte n from 0 to 127 copies the next n + 1 bytes, and one from -1 to -127 repeats
    // the next byte 1 - n times. So FE AA 02 80 00 2A unpacks to AA AA AA 80 00 2A. Input left
    // over once the strip is full is ignored.
    while (filled < size) {
        if (pos >= inLength) return false;
        const int n = static_cast<signed char>(in[pos++]);
        // -128 is a filler that writes nothing; its byte is already used up, so the loop still
        // moves on.
        if (n == -128) continue;
        if (n >= 0) {
            const std::size_t count = static_cast<std::size_t>(n) + 1;
            if (count > inLength - pos || count > size - filled) return false;
            std::memcpy(out + filled, in + pos, count);
            pos += count;
            filled += count;
        } else {
            const std::size_t count = static_cast<std::size_t>(1 - n);
            if (pos >= inLength || count > size - filled) return false;
            std::memset(out + filled, in[pos++], count);
            filled += count;
        }
    }
    return true;
}

} // namespace

// Decodes the first directory only. The fields are gathered first because later checks depend on
// several of them together, then the strips are checked, joined into raw, and turned into pixels.
bool DecodeTiff(const BYTE* data, std::size_t length, DecodedImage& out, std::string& error) {
    if (length < 8) return Fail(error, "bytes are not a TIFF picture");
    const bool big = data[0] == 'M';
    if (!((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M')))
        return Fail(error, "bytes are not a TIFF picture");
    const TiffBytes b(data, length, big);
    std::uint32_t magic = 0, ifd = 0, fieldCount = 0;
    b.U16(2, magic);
    b.U32(4, ifd);
    if (magic != 42) return Fail(error, "bytes are not a TIFF picture");
    if (!b.U16(ifd, fieldCount)) return Fail(error, "TIFF directory passes the end");
    enum { kWidth, kHeight, kBits, kCompression, kPhotometric, kFillOrder, kOffsets, kSamples, kRowsPerStrip,
           kByteCounts, kPlanar, kPredictor, kColourMap, kTileWidth, kExtra, kFieldCount };
    // The tag numbers stand in the same order as the enum above, which indexes both this table and
    // fields. A new tag has to go in the same place in both.
    static const std::uint32_t kTags[kFieldCount] = {256, 257, 258, 259, 262, 266, 273, 277, 278, 279, 284, 317, 320, 322, 338};
    TiffField fields[kFieldCount];
    for (std::uint32_t i = 0; i < fieldCount; ++i) {
        const std::uint64_t e = ifd + 2 + 12ull * i;
        std::uint32_t tag = 0, type = 0, count = 0;
        // The last four bytes of the entry go into magic, which is free again after the signature
        // test.
        if (!b.U16(e, tag) || !b.U16(e + 2, type) || !b.U32(e + 4, count) || !b.U32(e + 8, magic))
            return Fail(error, "TIFF directory passes the end");
        for (int k = 0; k < kFieldCount; ++k) {
            if (kTags[k] != tag) continue;
            TiffField& f = fields[k];
            f.present = true;
            f.type = type;
            f.count = count;
            const std::uint64_t bytes = static_cast<std::uint64_t>(count) * TiffTypeSize(type);
            // Up to four bytes of values sit in the entry itself; otherwise the entry holds their
            // offset. One SHORT stays in place, while three take 6 bytes and lie elsewhere.
            // Reading through f.at rather than from magic finds a lone SHORT in either byte order,
            // as it fills the first two bytes.
            f.at = bytes <= 4 ? e + 8 : magic;
            if (TiffTypeSize(type) == 0 || bytes > length) return Fail(error, "TIFF field " + std::to_string(tag) + " is not valid");
        }
    }
    auto value = [&](int k, std::uint32_t fallback) {
        // A missing tag gives the fallback, but one that is present and unreadable gives
        // 0xFFFFFFFF. A broken compression, depth or planar tag is thus refused instead of being
        // taken for the default.
        std::uint32_t v = fallback;
        if (fields[k].present && !TiffValue(b, fields[k], 0, v)) v = 0xFFFFFFFF;
        return v;
    };
    const std::uint32_t w = value(kWidth, 0), h = value(kHeight, 0);
    const std::uint32_t compression = value(kCompression, 1), photometric = value(kPhotometric, 0xFFFF);
    const std::uint32_t samples = value(kSamples, 1), bits = value(kBits, 1);
    // Without this tag the largest value stands in, so that all rows form a single strip.
    const std::uint32_t rowsPerStrip = value(kRowsPerStrip, 0xFFFFFFFF);
    if (fields[kTileWidth].present) return Fail(error, "TIFF tiles are not decoded");
    if (compression != 1 && compression != 32773)
        return Fail(error, "TIFF compression " + std::to_string(compression) + " is not decoded");
    if (value(kPlanar, 1) != 1) return Fail(error, "TIFF separate planes are not decoded");
    if (value(kPredictor, 1) != 1) return Fail(error, "TIFF predictors are not decoded");
    if (value(kFillOrder, 1) != 1) return Fail(error, "TIFF fill order 2 is not decoded");
    for (std::uint32_t i = 1; i < samples && i < 4; ++i) {
        std::uint32_t other = 0;
        if (TiffValue(b, fields[kBits], i, other) && other != bits) return Fail(error, "TIFF samples differ in depth");
    }
    const bool grey = photometric <= 1 && samples == 1 && (bits == 1 || bits == 4 || bits == 8);
    const bool mapped = photometric == 3 && samples == 1 && (bits == 1 || bits == 4 || bits == 8);
    const bool rgb = photometric == 2 && (samples == 3 || samples == 4) && bits == 8;
    if (!grey && !mapped && !rgb)
        return Fail(error, "TIFF of photometric " + std::to_string(photometric) + ", " + std::to_string(samples) +
                               " samples of " + std::to_string(bits) + " bits is not decoded");
    if (!WithinBudget(w, h)) return Fail(error, "TIFF has no size or passes the pixel budget");
    if (rowsPerStrip == 0) return Fail(error, "TIFF strips hold no rows");

    // Every row starts on a new byte: 10 pixels of 1 bit take 2 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(w) * bits * samples + 7) / 8;
    // Rounds up, in 64 bits because rowsPerStrip may be the largest 32-bit value. 100 rows at 32 a
    // strip give 4 strips, the last with 4 rows.
    const std::uint32_t strips = static_cast<std::uint32_t>((h + static_cast<std::uint64_t>(rowsPerStrip) - 1) / rowsPerStrip);
    if (!fields[kOffsets].present || !fields[kByteCounts].present) return Fail(error, "TIFF strips are not listed");
    if (fields[kOffsets].count != strips || fields[kByteCounts].count != strips)
        return Fail(error, "TIFF strip count does not match the rows");
    // Every strip is checked before the rows are allocated: a PackBits pair gives at most 128 bytes.
    std::vector<std::uint32_t> offsets(strips), counts(strips);
    for (std::uint32_t s = 0; s < strips; ++s) {
        if (!TiffValue(b, fields[kOffsets], s, offsets[s]) || !TiffValue(b, fields[kByteCounts], s, counts[s]))
            return Fail(error, "TIFF strip list passes the end");
        if (offsets[s] > length || counts[s] > length - offsets[s]) return Fail(error, "TIFF strip passes the end");
        const std::size_t first = static_cast<std::size_t>(s) * rowsPerStrip;
        // The last strip may hold fewer rows. first is below h for every strip, so h - first does
        // not wrap.
        const std::size_t rows = h - first < rowsPerStrip ? h - first : rowsPerStrip;
        if (compression == 1 && counts[s] < rows * rowBytes) return Fail(error, "TIFF strip is shorter than its rows");
        // Two bytes give at most 128, so 64 for each byte of input; the added 1 leaves room for
        // rounding.
        if (compression != 1 && (counts[s] + 1ull) * 64 < rows * rowBytes)
            return Fail(error, "TIFF PackBits runs do not fill their strip");
    }
    std::vector<BYTE> raw(rowBytes * h);
    for (std::uint32_t s = 0; s < strips; ++s) {
        const std::size_t first = static_cast<std::size_t>(s) * rowsPerStrip;
        const std::size_t rows = h - first < rowsPerStrip ? h - first : rowsPerStrip;
        BYTE* target = raw.data() + first * rowBytes;
        // Only the bytes the rows need are copied, and a longer strip's surplus is ignored.
        if (compression == 1) std::memcpy(target, data + offsets[s], rows * rowBytes);
        else if (!UnpackBits(data + offsets[s], counts[s], target, rows * rowBytes))
            return Fail(error, "TIFF PackBits runs do not fill their strip");
    }

    StartPicture(out, static_cast<int>(w), static_cast<int>(h));
    if (rgb) {
        // Associated alpha (extra sample 1) is multiplied into the colours.
        const bool premultiplied = samples == 4 && value(kExtra, 2) == 1;
        out.bgra.resize(static_cast<std::size_t>(w) * h * 4);
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x) {
                const BYTE* s = raw.data() + y * rowBytes + x * samples;
                BYTE* d = out.bgra.data() + (y * w + x) * 4;
                const BYTE a = samples == 4 ? s[3] : 255;
                for (int c = 0; c < 3; ++c) {
                    unsigned v = s[2 - c];
                    // Divides the alpha back out with rounding: a stored 64 at alpha 128 gives
                    // (16320 + 64) / 128 = 128. Alpha 0 would divide by zero and gives black. A
                    // colour above its alpha can pass 255, which the next line cuts off.
                    if (premultiplied) v = a ? (v * 255 + a / 2) / a : 0;
                    d[c] = static_cast<BYTE>(v > 255 ? 255 : v);
                }
                d[3] = a;
                out.alphaValid = out.alphaValid || a != 255;
            }
        return true;
    }
    // The palette has an entry for every value the depth can hold, so the masked indexes below
    // cannot pass it and need no check.
    const std::uint32_t entries = 1u << bits;
    out.palette.resize(entries * 3);
    if (mapped) {
        if (fields[kColourMap].count != 3 * entries) return Fail(error, "TIFF colour map does not match the depth");
        for (std::uint32_t i = 0; i < 3 * entries; ++i) {
            std::uint32_t v = 0;
            if (!TiffValue(b, fields[kColourMap], i, v)) return Fail(error, "TIFF colour map passes the end");
            // The map lists all reds, then all greens, then all blues, in 16 bits, of which the
            // high byte is kept. With 16 entries, i = 18 is the green of entry 2 and goes to
            // palette byte 7.
            out.palette[(i % entries) * 3 + i / entries] = static_cast<BYTE>(v >> 8);
        }
    } else {
        for (std::uint32_t i = 0; i < entries; ++i) {
            // Spreads the levels over 0 to 255: at 4 bits index 5 gives 85. Photometric 0 counts
            // from white down, so the same index gives 170.
            const BYTE level = static_cast<BYTE>(i * 255 / (entries - 1));
            std::memset(&out.palette[i * 3], photometric == 0 ? 255 - level : level, 3);
        }
    }
    out.indexes.resize(static_cast<std::size_t>(w) * h);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t bit = x * bits;
            const BYTE byte = raw[y * rowBytes + bit / 8];
            out.indexes[y * w + x] = static_cast<BYTE>((byte >> (8 - bits - bit % 8)) & (entries - 1));
        }
    return true;
}
