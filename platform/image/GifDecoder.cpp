/*
 * Turns GIF bytes into full-screen RGBA frames. DecodeGifFrames walks the blocks with one read
 * position; for an image block, SubBlockBits gathers codes across sub-blocks, DecodeLzw expands
 * them to palette indexes, and FramePainter writes those to a canvas that lives on from frame to
 * frame. Each finished canvas is copied to the output. A frame's disposal is held over and carried
 * out only when the next frame starts, in a fixed order: budget check, disposal of the last frame,
 * copy for a later restore, painting.
 */
#include "platform/image/GifDecoder.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kMaxCodes = 4096; // 12-bit codes

WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

bool Fail(std::string& error, const char* reason) {
    error = reason;
    return false;
}

// The bits of a frame's data sub-blocks, least significant first.
class SubBlockBits {
public:
    // `pos` must be at the length byte of the first sub-block.
    SubBlockBits(const BYTE* data, std::size_t length, std::size_t pos) : data_(data), length_(length), pos_(pos) {}

    // False at the block terminator or the end of the data.
    bool Read(int width, int& code) {
        // Codes are at most 12 bits wide, so a byte is added only while 11 bits or fewer wait; the
        // buffer never holds more than 19 of its 32.
        while (count_ < width) {
            if (left_ == 0) {
                if (terminated_ || pos_ >= length_) return false;
                left_ = data_[pos_++];
                if (left_ == 0) {
                    terminated_ = true;
                    return false;
                }
                // A length byte that promises more than the data holds is cut to what is left,
                // which keeps the read below inside the buffer.
                if (left_ > length_ - pos_) left_ = length_ - pos_;
                if (left_ == 0) return false;
            }
            bits_ |= static_cast<std::uint32_t>(data_[pos_++]) << count_;
            count_ += 8;
            --left_;
        }
        code = static_cast<int>(bits_ & ((1u << width) - 1));
        bits_ >>= width;
        count_ -= width;
        return true;
    }

    // Position after the frame's data.
    std::size_t End() const {
        // Decoding can stop at the end code or at the last pixel, before the terminator was read.
        // The rest of the current sub-block and those after it are then skipped, so the next block
        // is found.
        if (terminated_) return pos_;
        return SkipGifSubBlocks(data_, length_, pos_ + left_);
    }

private:
    const BYTE* data_;
    std::size_t length_;
    std::size_t pos_;
    std::size_t left_ = 0; // bytes left in the current sub-block
    std::uint32_t bits_ = 0;
    int count_ = 0;
    bool terminated_ = false;
};

// Decodes LZW codes into at most `count` indexes, each handed to `put`. False on a code that is
// not in the table; running out of data is not an error.
template <typename Put>
bool DecodeLzw(SubBlockBits& in, int minCodeSize, std::uint64_t count, Put put) {
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    std::uint16_t prefix[kMaxCodes];
    BYTE suffix[kMaxCodes];
    BYTE stack[kMaxCodes + 1];
    for (int i = 0; i < clear; ++i) suffix[i] = static_cast<BYTE>(i);
    int width = minCodeSize + 1;
    int next = clear + 2;
    int prev = -1;
    BYTE first = 0;
    int code;
    while (count > 0 && in.Read(width, code)) {
        if (code == clear) {
            width = minCodeSize + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == end) break;
        if (prev < 0) {
            // After a clear there is no previous string to build on, so the first code must be a
            // plain index.
            if (code > clear) return false;
            first = static_cast<BYTE>(code);
            put(first);
            --count;
            prev = code;
            continue;
        }
        // `next` is the entry about to be added; a code above it refers to nothing yet.
        if (code > next) return false;
        // A code one past the table is the previous string followed by its own first index.
        int depth = 0;
        int c = code;
        // With minCodeSize 2, clear is 4, end is 5 and next is 6. Codes 4, 1, 6 arrive: 1 puts
        // index 1, then 6 equals next, so the stack gets 1 and the walk starts at 1, putting 1, 1.
        if (code == next) {
            stack[depth++] = first;
            c = prev;
        }
        // The chain runs from a string's last index back to its first; the stack turns it round.
        // Each prefix is lower than its own code, so the walk ends.
        while (c >= clear) {
            stack[depth++] = suffix[c];
            c = prefix[c];
        }
        first = static_cast<BYTE>(c);
        stack[depth++] = first;
        while (depth > 0 && count > 0) {
            put(stack[--depth]);
            --count;
        }
        // A full table stays as it is and codes stay 12 bits wide until a clear code comes.
        if (next < kMaxCodes) {
            prefix[next] = static_cast<std::uint16_t>(prev);
            suffix[next] = first;
            ++next;
            // With minCodeSize 2, adding entry 7 makes next 8, which is 1 << 3, so the following
            // code is read with 4 bits.
            if (next == (1 << width) && width < 12) ++width;
        }
        prev = code;
    }
    return true;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Puts the frame's indexes, in stream order, on the screen.
class FramePainter {
public:
    FramePainter(BYTE* canvas, int screenWidth, int screenHeight, const Rect& r, bool interlaced,
                 const BYTE* palette, int entries, int transIndex)
        : canvas_(canvas), screenWidth_(screenWidth), screenHeight_(screenHeight), r_(r), interlaced_(interlaced),
          palette_(palette), entries_(entries), transIndex_(transIndex), step_(interlaced ? 8 : 1) {}

    void operator()(BYTE index) {
        const int x = r_.x + column_;
        const int y = r_.y + row_;
        // Only the upper edges need a test, as the position comes from unsigned 16-bit values. A
        // transIndex of -1 matches no index.
        if (x < screenWidth_ && y < screenHeight_ && index != transIndex_ && index < entries_) {
            BYTE* p = canvas_ + (static_cast<std::size_t>(y) * screenWidth_ + x) * 4;
            const BYTE* c = palette_ + index * 3;
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
        if (++column_ < r_.w) return;
        column_ = 0;
        row_ += step_;
        // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th
        // from 2, every 2nd from 1.
        while (interlaced_ && row_ >= r_.h && pass_ < 3) {
            static const int kStart[] = {0, 4, 2, 1};
            static const int kStep[] = {8, 8, 4, 2};
            ++pass_;
            row_ = kStart[pass_];
            step_ = kStep[pass_];
        }
    }

private:
    BYTE* canvas_;
    int screenWidth_, screenHeight_;
    Rect r_;
    bool interlaced_;
    const BYTE* palette_;
    int entries_;
    int transIndex_;
    int column_ = 0, row_ = 0, pass_ = 0, step_;
};

// Clears the part of the rectangle that lies on the screen. One that starts past the right edge is
// skipped, because its negative width would become a huge size.
void ClearRect(std::vector<BYTE>& canvas, int screenWidth, int screenHeight, const Rect& r) {
    const int right = r.x + r.w < screenWidth ? r.x + r.w : screenWidth;
    const int bottom = r.y + r.h < screenHeight ? r.y + r.h : screenHeight;
    for (int y = r.y; y < bottom; ++y)
        if (r.x < right)
            std::memset(canvas.data() + (static_cast<std::size_t>(y) * screenWidth + r.x) * 4, 0,
                        static_cast<std::size_t>(right - r.x) * 4);
}

} // namespace

// A sub-block that runs past the data moves the position to `length`, never beyond it.
std::size_t SkipGifSubBlocks(const BYTE* data, std::size_t length, std::size_t pos) {
    while (pos < length) {
        const BYTE n = data[pos++];
        if (n == 0) break;
        pos += n < length - pos ? n : length - pos;
    }
    return pos;
}

bool DecodeGifFrames(const BYTE* data, std::size_t length, std::size_t pixelBudget, GifFrames& out,
                     std::string& error) {
    out = GifFrames{};
    if (!data || length < 13 || std::memcmp(data, "GIF8", 4) != 0 || (data[4] != '7' && data[4] != '9') ||
        data[5] != 'a')
        return Fail(error, "bytes are not a GIF picture");
    const int width = Le16(data + 6);
    const int height = Le16(data + 8);
    if (width == 0 || height == 0) return Fail(error, "GIF picture has no size");
    const std::uint64_t screen = static_cast<std::uint64_t>(width) * height;
    if (screen > pixelBudget) return Fail(error, "GIF passes the pixel budget");

    std::size_t pos = 13;
    BYTE globalPalette[256 * 3];
    int globalEntries = 0;
    if (data[10] & 0x80) {
        // The three low bits give 2 to 256 entries: 0 gives 2, 7 gives 256, the size of the
        // buffer.
        globalEntries = 2 << (data[10] & 7);
        if (length - pos < static_cast<std::size_t>(globalEntries) * 3)
            return Fail(error, "GIF palette passes the end of the file");
        std::memcpy(globalPalette, data + pos, globalEntries * 3);
        pos += globalEntries * 3;
    }

    std::vector<BYTE> canvas(screen * 4, 0); // the screen starts clear
    std::vector<BYTE> saved;                 // the screen before a frame that restores it
    std::uint64_t decodedPixels = 0;
    // The graphic control for the next frame, and the disposal owed by the last one.
    int dispose = 0, transIndex = -1;
    DWORD delay = 0;
    int lastDispose = 0;
    Rect lastRect;
    // After the first frame, damage ends the picture and the frames before it are kept.
    const char* damage = nullptr;

    while (pos < length && !damage) {
        const BYTE block = data[pos++];
        if (block == 0x3B) break;
        if (block == 0x21) {
            if (pos >= length) break;
            const BYTE label = data[pos++];
            // Five bytes are needed: the length byte and the four read here. The values wait for
            // the next image block.
            if (label == 0xF9 && pos < length && data[pos] >= 4 && length - pos >= 5) {
                const BYTE* g = data + pos + 1;
                dispose = (g[0] >> 2) & 7;
                // The file counts in hundredths of a second: 5 becomes 50 ms.
                delay = static_cast<DWORD>(Le16(g + 1)) * 10;
                transIndex = (g[0] & 1) ? g[3] : -1;
            }
            pos = SkipGifSubBlocks(data, length, pos);
            continue;
        }
        if (block != 0x2C) {
            damage = "GIF holds an unknown block";
            break;
        }
        // Nine descriptor bytes and at least one more, the code size read further down.
        if (length - pos < 10) break; // the data ends inside the frame's descriptor
        Rect r;
        r.x = Le16(data + pos);
        r.y = Le16(data + pos + 2);
        r.w = Le16(data + pos + 4);
        r.h = Le16(data + pos + 6);
        const BYTE flags = data[pos + 8];
        pos += 9;
        BYTE localPalette[256 * 3];
        const BYTE* palette = globalPalette;
        int entries = globalEntries;
        if (flags & 0x80) {
            entries = 2 << (flags & 7);
            // The extra byte again keeps the code size inside the data.
            if (length - pos < static_cast<std::size_t>(entries) * 3 + 1) break;
            std::memcpy(localPalette, data + pos, entries * 3);
            palette = localPalette;
            pos += entries * 3;
        }
        if (entries == 0) {
            damage = "GIF frame has no palette";
            break;
        }
        const int minCodeSize = data[pos++];
        if (minCodeSize < 1 || minCodeSize > 8) {
            damage = "GIF frame has a bad code size";
            break;
        }
        const std::uint64_t area = static_cast<std::uint64_t>(r.w) * r.h;
        // The frame's area is summed apart from the screen's, since a rectangle may be larger than
        // the screen and cost decoding time without adding output. On a 4 x 1 screen with a budget
        // of 7, the second frame fails at 8. Unlike damage, this also drops the finished frames.
        decodedPixels += area;
        if ((out.frameCount + 1) * screen > pixelBudget || decodedPixels > pixelBudget) {
            out = GifFrames{};
            return Fail(error, "GIF passes the pixel budget");
        }

        // Must come before the copy below, or a frame with disposal 3 would save the last frame's
        // leftovers and bring them back.
        if (lastDispose == 2) ClearRect(canvas, width, height, lastRect);
        if (lastDispose == 3 && !saved.empty()) canvas.swap(saved);
        if (dispose == 3) saved = canvas;
        else saved.clear();

        SubBlockBits bits(data, length, pos);
        FramePainter painter(canvas.data(), width, height, r, (flags & 0x40) != 0, palette, entries, transIndex);
        // Leaves before the canvas is copied out, so a half-painted damaged frame is not added.
        if (!DecodeLzw(bits, minCodeSize, area, painter)) {
            damage = "GIF pixel data holds a code that is not in its table";
            break;
        }
        pos = bits.End();

        out.rgba.insert(out.rgba.end(), canvas.begin(), canvas.end());
        out.delays.push_back(delay);
        ++out.frameCount;
        lastDispose = dispose;
        lastRect = r;
        // A graphic control holds for one frame; without this reset the next one would inherit its
        // transparency and delay.
        dispose = 0;
        transIndex = -1;
        delay = 0;
    }
    // Damage is a failure only when no frame was finished; otherwise the result is true and the
    // reason is not passed on.
    if (out.frameCount == 0) {
        out = GifFrames{};
        return Fail(error, damage ? damage : "GIF holds no frame");
    }
    out.width = width;
    out.height = height;
    return true;
}
