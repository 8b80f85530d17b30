/*
 * Turns the bytes of a pps structure into an ImageRes record. DecodePps checks the header, takes
 * the palette part, then walks the frames in file order and has DecodePpsFrame expand each into
 * its own slice of one zeroed pixel buffer. A compressed frame's planes go through run-length or
 * zlib decoding, and MergePlanes interleaves them unless a pixel is a single index byte. Buffers
 * stay in local owners until the last check has passed, so a refusal leaves the caller's image as
 * it was.
 */
#include "engine/resources/PpsDecoder.h"

#include "platform/compat/LeReader.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// One run-length stream of `Unit`-byte units.
template <std::size_t Unit>
bool DecodeRle(const BYTE* part, BYTE* plane, std::size_t partSize, std::size_t planeSize) {
    // in never passes partSize and out never passes planeSize, so the subtractions in the checks
    // below cannot wrap. Running out of input ends the loop even if the plane is not full; bytes
    // not reached keep what the caller put there.
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < partSize) {
        BYTE control = part[in];
        int type = control & 3;
        std::size_t count = control >> 2;
        std::size_t head = 1;
        if (type >= 2) {
            if (partSize - in < 2) return false;
            // The second byte supplies bits 6 to 13, so a long packet holds up to 16383 units.
            // Control 0x02 followed by 0x01 gives 0 | 1 << 6 = 64 units of type 2.
            count |= static_cast<std::size_t>(part[in + 1]) << 6;
            head = 2;
        }
        in += head;
        std::size_t bytes = count * Unit;
        // Compares with the room left before anything is written. A count of 0 passes, yet a
        // repeat packet still consumes its unit from the input.
        if (bytes > planeSize - out) return false;
        if (type == 0 || type == 2) {
            if (partSize - in < Unit) return false;
            if (Unit == 1) {
                std::memset(plane + out, part[in], bytes);
            } else {
                for (std::size_t i = 0; i < count; ++i)
                    std::memcpy(plane + out + i * Unit, part + in, Unit);
            }
            in += Unit;
        } else {
            if (partSize - in < bytes) return false;
            std::memcpy(plane + out, part + in, bytes);
            in += bytes;
        }
        out += bytes;
    }
    return true;
}

std::unique_ptr<BYTE[]> NewZeroed(std::size_t n) { return std::unique_ptr<BYTE[]>(new BYTE[n ? n : 1]()); }

bool ReadU8(LeReader& r, BYTE& value) { return r.ReadBytes(&value, 1); }

bool ReadU16(LeReader& r, WORD& value) {
    BYTE b[2];
    if (!r.ReadBytes(b, 2)) return false;
    value = static_cast<WORD>(b[0] | (b[1] << 8));
    return true;
}

bool ReadU32(LeReader& r, DWORD& value) {
    std::uint32_t v = 0;
    if (!r.ReadU32(v)) return false;
    value = v;
    return true;
}

// Hands out the next n bytes in place.
bool Take(LeReader& r, std::size_t n, const BYTE*& out) {
    // The pointer is taken before Skip moves on, and may be used only when Skip succeeds and while
    // the caller's data lives.
    out = r.Current();
    return r.Skip(n);
}

bool Fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

// For codecs 3 and 4 the indexed flag picks the unit size, and codec 5 is zlib whatever the flags
// say. The default serves codec 6, as DecodePpsFrame handles or refuses the other codecs before
// calling.
bool DecodeFirstPlane(BYTE codec, const BYTE* part, BYTE* plane, std::size_t partSize,
                      std::size_t planeSize, WORD frameFlags) {
    switch (codec) {
    case 3:
    case 4:
        return (frameFlags & kPpsFrameIndexed) ? DecodeByteRle(part, plane, partSize, planeSize)
                                               : DecodeTripleRle(part, plane, partSize, planeSize);
    case 5:
        return InflatePlane(part, plane, partSize, planeSize);
    default:
        return DecodePpsPlane(part, plane, partSize, planeSize, frameFlags);
    }
}

bool DecodeAlphaPlane(BYTE codec, const BYTE* part, BYTE* plane, std::size_t partSize,
                      std::size_t planeSize) {
    return codec == 3 ? DecodeByteRle(part, plane, partSize, planeSize)
                      : InflatePlane(part, plane, partSize, planeSize);
}

} // namespace

bool DecodeByteRle(const BYTE* part, BYTE* plane, std::size_t partSize, std::size_t planeSize) {
    return DecodeRle<1>(part, plane, partSize, planeSize);
}

bool DecodeTripleRle(const BYTE* part, BYTE* plane, std::size_t partSize, std::size_t planeSize) {
    return DecodeRle<3>(part, plane, partSize, planeSize);
}

bool InflatePlane(const BYTE* part, BYTE* plane, std::size_t partSize, std::size_t planeSize) {
    // uncompress takes the room available in outLength and returns the size produced there. That
    // size is not compared with planeSize, so a stream that inflates short succeeds and leaves the
    // rest of the plane alone.
    uLongf outLength = static_cast<uLongf>(planeSize);
    // uLong is 32 bits wide on Windows, where the casts would cut larger sizes.
    if (partSize > 0xFFFFFFFFu || planeSize > 0xFFFFFFFFu) return false;
    return uncompress(plane, &outLength, part, static_cast<uLong>(partSize)) == Z_OK;
}

bool DecodePpsPlane(const BYTE* part, BYTE* plane, std::size_t partSize, std::size_t planeSize,
                    WORD frameFlags) {
    if (frameFlags & kPpsFrameZlib) return InflatePlane(part, plane, partSize, planeSize);
    if (frameFlags & kPpsFrameIndexed) return DecodeByteRle(part, plane, partSize, planeSize);
    return DecodeTripleRle(part, plane, partSize, planeSize);
}

// Kind 8 reads alpha without a null test, so it needs both planes; DecodePpsFrame uses it only for
// indexed frames with an alpha plane. out must hold 2 bytes per pixel for kind 8 and 4 otherwise.
void MergePlanes(const BYTE* first, const BYTE* alpha, BYTE* out, std::size_t pixelCount, int kind) {
    if (kind == 8) {
        for (std::size_t i = 0; i < pixelCount; ++i) {
            out[2 * i] = first[i];
            out[2 * i + 1] = alpha[i];
        }
        return;
    }
    for (std::size_t i = 0; i < pixelCount; ++i) {
        out[4 * i] = first[3 * i];
        out[4 * i + 1] = first[3 * i + 1];
        out[4 * i + 2] = first[3 * i + 2];
        out[4 * i + 3] = alpha ? alpha[i] : 255;
    }
}

bool DecodePpsFrame(const BYTE* frameData, BYTE* out, const PpsHeader& header,
                    const PpsFrameHeader& frame, BYTE codec) {
    const std::size_t pixels = static_cast<std::size_t>(header.width) * header.height;
    const BYTE* part1 = frameData;
    const BYTE* part2 = frameData + frame.part1Size;
    const bool indexed = (frame.flags & kPpsFrameIndexed) != 0;
    const bool alphaPlane = (frame.flags & kPpsFrameAlphaPlane) != 0;

    switch (codec) {
    case 1:
        // A raw part may be larger than the frame, and its tail is ignored; a smaller one would be
        // read past its end.
        if (frame.part1Size < frame.decodedSize) return false;
        std::memcpy(out, part1, frame.decodedSize);
        return true;
    case 2:
        return true; // stored undecoded; the frame stays blank
    case 3:
    case 4:
    case 5:
    case 6:
        break;
    default:
        return false;
    }

    // One byte per pixel needs no interleaving, so the plane is decoded straight into the frame.
    if (indexed && !alphaPlane) return DecodeFirstPlane(codec, part1, out, frame.part1Size, pixels, frame.flags);

    std::unique_ptr<BYTE[]> first = NewZeroed(indexed ? pixels : pixels * 3);
    if (!DecodeFirstPlane(codec, part1, first.get(), frame.part1Size, indexed ? pixels : pixels * 3, frame.flags))
        return false;
    std::unique_ptr<BYTE[]> alpha;
    if (alphaPlane) {
        alpha = NewZeroed(pixels);
        if (!DecodeAlphaPlane(codec, part2, alpha.get(), frame.part2Size, pixels)) return false;
    }
    MergePlanes(first.get(), alpha.get(), out, pixels, indexed ? 8 : 32);
    return true;
}

DWORD DecodePps(const BYTE* data, std::size_t length, ImageRes& image, std::string* paletteName,
                std::string* error) {
    if (!data || length < 3 || std::memcmp(data, "pps", 3) != 0)
        return Fail(error, "not a pps structure");
    LeReader r(data, length);
    PpsHeader h{};
    r.Skip(3);
    ReadU8(r, h.codec);
    ReadU32(r, h.flags);
    ReadU16(r, h.frameCount);
    ReadU16(r, h.width);
    ReadU16(r, h.height);
    r.Skip(2);
    ReadU32(r, h.key);
    ReadU32(r, h.decodedSize);
    r.Skip(4);
    ReadU16(r, h.paletteCount);
    r.Skip(2);
    // This one test covers all the unchecked reads above, whose fields and gaps add up to 32
    // bytes.
    if (!r.Ok()) return Fail(error, "pps header is short");

    // With both palette flags set the global one wins. The bit is cleared in h.flags itself, so
    // image.flags reports only the palette in use.
    if (h.flags & kImageGlobalPalette) h.flags &= ~static_cast<DWORD>(kImageLocalPalette);
    const bool withPalette = (h.flags & (kImageGlobalPalette | kImageLocalPalette)) != 0;
    if (h.codec < 1 || h.codec > 6) return Fail(error, "pps codec is not 1 to 6");
    if (h.frameCount == 0) return Fail(error, "pps has no frames");
    if (h.width == 0 || h.height == 0) return Fail(error, "pps frame is empty");
    // Three 16-bit factors fit in 64 bits, so nothing wraps before the budget test.
    const std::uint64_t framePixels = static_cast<std::uint64_t>(h.width) * h.height;
    if (framePixels * h.frameCount > kPpsPixelBudget) return Fail(error, "pps passes the pixel budget");
    const std::uint64_t bytesPerPixel = withPalette ? ((h.flags & kImageAlpha) ? 2 : 1) : 4;
    const std::uint64_t frameBytes = framePixels * bytesPerPixel;
    // The exact match ties the returned size to the buffer the frames are written to. As width,
    // height and frame count are non-zero, it also rules out 0, which is the failure result.
    if (h.decodedSize != frameBytes * h.frameCount) return Fail(error, "pps decoded size does not match its frames");

    std::string name;
    std::unique_ptr<BYTE[]> palette;
    if (h.flags & kImageGlobalPalette) {
        const BYTE* p = nullptr;
        if (!Take(r, kPpsPaletteNameSize, p)) return Fail(error, "pps palette name is short");
        const void* end = std::memchr(p, 0, kPpsPaletteNameSize);
        if (!end) return Fail(error, "pps palette name is not terminated");
        name.assign(reinterpret_cast<const char*>(p), static_cast<const BYTE*>(end) - p);
    } else if (h.flags & kImageLocalPalette) {
        // Every entry the file holds is kept (an index byte reaches the first 256); the buffer
        // never holds fewer than 256, so any index can be looked up.
        const std::size_t entries = h.paletteCount > kPaletteEntries ? h.paletteCount : kPaletteEntries;
        if (h.paletteCount * std::size_t{3} > r.Remaining()) return Fail(error, "pps palette is short");
        palette = NewZeroed(entries * 3);
        r.ReadBytes(palette.get(), h.paletteCount * 3u);
    }

    // Zeroed so that codec 2 frames and streams that end short leave blank pixels.
    std::unique_ptr<BYTE[]> pixels = NewZeroed(h.decodedSize);
    std::unique_ptr<DWORD[]> delays;
    if (h.flags & kImageDelays) delays.reset(new DWORD[h.frameCount]());

    for (WORD k = 0; k < h.frameCount; ++k) {
        PpsFrameHeader f{};
        ReadU16(r, f.flags);
        r.Skip(2);
        ReadU32(r, f.delay);
        ReadU32(r, f.part1Size);
        ReadU32(r, f.part2Size);
        ReadU32(r, f.decodedSize);
        if (!r.Ok()) return Fail(error, "pps frame header is short");
        const bool indexed = (f.flags & kPpsFrameIndexed) != 0;
        if (indexed != withPalette) return Fail(error, "pps frame kind contradicts the picture");
        // The alpha flag decided whether a palette pixel takes 1 or 2 bytes, so a frame that
        // disagrees would write the wrong amount. A colour pixel takes 4 bytes either way and
        // needs no such test.
        if (withPalette && ((f.flags & kPpsFrameAlphaPlane) != 0) != ((h.flags & kImageAlpha) != 0))
            return Fail(error, "pps frame alpha contradicts the picture");
        if (f.decodedSize != frameBytes) return Fail(error, "pps frame size does not match the picture");
        // Summed in 64 bits: 0xFFFFFFFF + 2 would wrap to 1 in 32 bits and pass the test below.
        const std::uint64_t parts = static_cast<std::uint64_t>(f.part1Size) + f.part2Size;
        const BYTE* frameData = nullptr;
        if (parts > r.Remaining() || !Take(r, static_cast<std::size_t>(parts), frameData))
            return Fail(error, "pps frame data passes the end");
        if (!DecodePpsFrame(frameData, pixels.get() + k * frameBytes, h, f, h.codec))
            return Fail(error, "pps frame data is malformed");
        if (delays) delays[k] = f.delay;
    }

    DWORD hotSpot = 0;
    if ((h.flags & kImageHotSpot) && !ReadU32(r, hotSpot)) return Fail(error, "pps hot spot is short");

    // Nothing can fail from here on. The releases hand the buffers to the image, whose holder
    // gives them back with FreeImageContents.
    image.width = h.width;
    image.height = h.height;
    image.frameCount = h.frameCount;
    // A palette picture without the transparent flag gets a key that no index byte can equal, so
    // no pixel matches it.
    image.key = (withPalette && !(h.flags & kImageTransparent)) ? kNoTransparentIndex : h.key;
    image.pixelBytes = h.decodedSize;
    image.flags = h.flags;
    image.paletteCount = h.paletteCount;
    image.pixels = pixels.release();
    image.palette = palette.release();
    image.delays = delays.release();
    image.hotSpot[0] = HIWORD(hotSpot);
    image.hotSpot[1] = LOWORD(hotSpot);
    if (paletteName) *paletteName = name;
    return h.decodedSize;
}
