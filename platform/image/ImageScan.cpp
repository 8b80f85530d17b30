/*
 * Reads headers, palettes and transparency from BMP, PNG and GIF bytes, and Huffman table sizes
 * from JPEG bytes, without decoding a pixel. Each Scan function tests the signature, then walks
 * the format with a position checked against the length and fills the caller's ScannedPalette as
 * it goes, so a false return may leave some fields written. ScanPng and ScanGif rely on the
 * struct's defaults (colourType -1, empty rgb), so each picture needs a freshly constructed one.
 */
#include "platform/image/ImageScan.h"

#include "platform/image/GifDecoder.h"

#include <cstdint>
#include <cstring>

namespace {

WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD Le32(const BYTE* p) { return Le16(p) | (static_cast<DWORD>(Le16(p + 2)) << 16); }
DWORD Be32(const BYTE* p) {
    return (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) | (static_cast<DWORD>(p[2]) << 8) | p[3];
}

// Replaces rgb with count entries; the caller must already have checked that count * 3 bytes exist
// at p.
void TakeTriples(const BYTE* p, int count, std::vector<BYTE>& rgb) {
    rgb.assign(p, p + count * 3);
}

} // namespace

bool ScanBmp(const BYTE* data, std::size_t length, ScannedPalette& out) {
    if (length < 26 || data[0] != 'B' || data[1] != 'M') return false;
    const DWORD pixelOffset = Le32(data + 10);
    const DWORD headerSize = Le32(data + 14);
    // The length is at least 26 here, so the subtraction cannot wrap; the header starts at offset
    // 14 and must end inside the data.
    if (headerSize < 12 || headerSize > length - 14) return false;
    std::size_t entryBytes = 4;
    int bpp;
    DWORD used = 0;
    std::size_t table = 14 + headerSize;
    if (headerSize == 12) {
        out.width = Le16(data + 18);
        out.height = Le16(data + 20);
        bpp = Le16(data + 24);
        // The 12-byte header goes with 3-byte palette entries; the later headers use 4, the last
        // byte of which is skipped below.
        entryBytes = 3;
    } else {
        if (headerSize < 40) return false;
        out.width = static_cast<int>(Le32(data + 18));
        const std::int32_t h = static_cast<std::int32_t>(Le32(data + 22)); // negative: top down
        // This value has no positive counterpart in 32 bits, so negating it below would overflow.
        if (h == INT32_MIN) return false;
        out.height = h < 0 ? -h : h;
        bpp = Le16(data + 28);
        // Only the 40-byte header has its three 4-byte masks after it; larger headers hold them
        // inside, so their table starts right at the header's end.
        if (Le32(data + 30) == 3 && headerSize == 40) table += 12; // BI_BITFIELDS masks
        used = Le32(data + 46);
    }
    out.bitsPerPixel = bpp;
    const DWORD compression = headerSize >= 40 ? Le32(data + 30) : 0;
    if ((compression == 0 || compression == 3) && bpp > 0 && out.width > 0) {
        // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 units,
        // so 16 bytes.
        const std::uint64_t stride = (static_cast<std::uint64_t>(out.width) * bpp + 31) / 32 * 4;
        // The offset is compared first because length - pixelOffset would wrap for an offset past
        // the end.
        out.pixelsCut = pixelOffset > length || stride * out.height > length - pixelOffset;
    }
    if (bpp > 8 || bpp < 1) return true;
    // A zero count means the full palette of the depth, for example 16 entries at 4 bits.
    DWORD count = used ? used : (1u << bpp);
    if (count > 256) count = 256;
    // The table lies between the headers and the pixels.
    std::size_t end = pixelOffset > table && pixelOffset <= length ? pixelOffset : length;
    if (table > end) return true;
    // A short table gives only its whole entries: a table at 54 with pixels at 118 has room for
    // (118 - 54) / 4 = 16.
    std::size_t fit = (end - table) / entryBytes;
    if (fit < count) count = static_cast<DWORD>(fit);
    out.rgb.resize(count * 3);
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* e = data + table + i * entryBytes;
        out.rgb[i * 3] = e[2];
        out.rgb[i * 3 + 1] = e[1];
        out.rgb[i * 3 + 2] = e[0];
    }
    return true;
}

bool ScanPng(const BYTE* data, std::size_t length, ScannedPalette& out) {
    static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (length < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
    std::size_t pos = 8;
    std::vector<BYTE> trns;
    // Every chunk up to IEND must lie in the file: stb reserves a chunk's announced length
    // before it reads it.
    out.pixelsCut = true;
    // A chunk takes 12 bytes besides its body: length, type and checksum. The check of n below
    // keeps pos from passing length, so this unsigned subtraction cannot wrap.
    while (length - pos >= 12) {
        const DWORD n = Be32(data + pos);
        const BYTE* type = data + pos + 4;
        if (n > length - pos - 12) break;
        const BYTE* body = data + pos + 8;
        if (std::memcmp(type, "IEND", 4) == 0) {
            out.pixelsCut = false;
            break;
        }
        if (std::memcmp(type, "IHDR", 4) == 0 && n >= 13) {
            out.width = static_cast<int>(Be32(body));
            out.height = static_cast<int>(Be32(body + 4));
            out.bitsPerPixel = body[8];
            out.colourType = body[9];
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            int count = static_cast<int>(n / 3);
            TakeTriples(body, count > 256 ? 256 : count, out.rgb);
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            trns.assign(body, body + n);
        }
        pos += 12 + n;
    }
    // An RGB picture may carry a PLTE as a mere suggestion; it is dropped so that rgb describes
    // indexed pictures only.
    if (out.colourType != 3) out.rgb.clear();
    if (out.colourType == 3) {
        // tRNS may be shorter than the palette, and entries it does not reach stay opaque; surplus
        // tRNS bytes are ignored.
        out.alpha.assign(out.rgb.size() / 3, 255);
        for (std::size_t i = 0; i < trns.size() && i < out.alpha.size(); ++i) out.alpha[i] = trns[i];
    } else if ((out.colourType == 0 && trns.size() >= 2) || (out.colourType == 2 && trns.size() >= 6)) {
        // Samples as stb scales them to 8 bits.
        auto scale = [&](const BYTE* p) {
            int v = (p[0] << 8) | p[1];
            int depth = out.bitsPerPixel;
            if (depth == 16) return static_cast<BYTE>(v >> 8);
            // Stretches a shallow sample to the full range: at depth 4, sample 5 becomes 5 * 255 /
            // 15 = 85.
            if (depth < 8 && depth > 0) return static_cast<BYTE>(v * 255 / ((1 << depth) - 1));
            return static_cast<BYTE>(v);
        };
        out.hasTransColour = true;
        // Grey has a single 2-byte sample, repeated for all three channels; RGB has three in a
        // row.
        for (int c = 0; c < 3; ++c) out.transColour[c] = scale(trns.data() + (out.colourType == 2 ? 2 * c : 0));
    }
    // colourType is still -1 when no usable IHDR was met, which makes the scan fail.
    return out.colourType >= 0;
}

bool ScanGif(const BYTE* data, std::size_t length, ScannedPalette& out) {
    if (length < 13 || std::memcmp(data, "GIF8", 4) != 0) return false;
    out.width = Le16(data + 6);
    out.height = Le16(data + 8);
    std::size_t pos = 13;
    const BYTE packed = data[10];
    if (packed & 0x80) {
        // The low three bits give the size as a power of two: 0 means 2 entries, 7 means 256.
        const int count = 2 << (packed & 7);
        if (length - pos < static_cast<std::size_t>(count) * 3) return false;
        TakeTriples(data + pos, count, out.rgb);
        pos += count * 3;
    }
    // The first frame's graphic control and palette are the picture's.
    bool transSeen = false;
    while (pos < length) {
        const BYTE block = data[pos++];
        if (block == 0x21) {
            if (pos >= length) break;
            const BYTE label = data[pos++];
            // The six bytes are the size (4), flags, a 2-byte delay, the transparent index and the
            // terminator. transSeen is set even when the flag bit is clear, so a later frame's
            // control cannot supply an index.
            if (label == 0xF9 && length - pos >= 6 && data[pos] == 4 && !transSeen) {
                transSeen = true;
                if (data[pos + 1] & 1) out.transIndex = data[pos + 4];
            }
            pos = SkipGifSubBlocks(data, length, pos);
        } else if (block == 0x2C) {
            // The image descriptor has 9 bytes after its marker, with the packed flags last, at
            // pos + 8.
            if (length - pos < 10) break;
            const BYTE imagePacked = data[pos + 8];
            pos += 9;
            if (imagePacked & 0x80) {
                const int count = 2 << (imagePacked & 7);
                // A frame's own palette counts only when the file has no global one.
                if (out.rgb.empty() && length - pos >= static_cast<std::size_t>(count) * 3)
                    TakeTriples(data + pos, count, out.rgb);
            }
            break;
        } else {
            break;
        }
    }
    return true;
}

bool JpegTablesSound(const BYTE* data, std::size_t length) {
    // Huffman tables are read wherever a DHT marker stands, as stb reads them: counts past the
    // end read as 0. Entropy-coded data never holds FF C4 (an FF there is followed by 00 or a
    // restart), so every DHT is found.
    auto at = [&](std::size_t i) -> int { return i < length ? data[i] : 0; };
    // Moves on one byte at a time rather than by segment lengths, so a wrong length elsewhere
    // cannot hide a table.
    for (std::size_t pos = 0; pos + 1 < length; ++pos) {
        if (data[pos] != 0xFF || data[pos + 1] != 0xC4) continue;
        // The segment length counts its own two bytes, hence the 2 taken off.
        long remaining = ((at(pos + 2) << 8) | at(pos + 3)) - 2;
        std::size_t p = pos + 4;
        while (remaining > 0 && p < length) {
            long values = 0;
            for (int i = 1; i <= 16; ++i) values += at(p + i);
            if (values > 256) return false;
            // A table is one id byte, 16 counts and its values. A segment length of 31 leaves 29,
            // which one table of 12 values (17 + 12) uses up exactly.
            remaining -= 17 + values;
            p += 17 + static_cast<std::size_t>(values);
        }
    }
    return true;
}
