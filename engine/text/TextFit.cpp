// FitTextInBox: a character size, pitch and start point that fit a short text into a box, on
// one line or, for an even number of two-byte characters, on two.
#include "engine/text/TextRenderer.h"

#include "engine/base/EngineText.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsLead(char c) { return static_cast<unsigned char>(c) >= 0x81; }

// Ends the text in "..": the last four bytes become the two dots when they start on a character
// boundary, else the last three (found by walking the text from its start, since a trail byte
// can be below 0x80).
void ShortenWithDots(char* text) {
    const std::size_t length = std::strlen(text);
    if (length < 4) return;
    std::size_t cut = length - 4;
    if (GbkPrefixLength(text, length, cut) != cut) cut = length - 3;
    text[cut] = '.';
    text[cut + 1] = '.';
    text[cut + 2] = '\0';
}

// Cuts the text to its first character.
void KeepFirstCharacter(char* text) { text[IsLead(text[0]) && text[1] ? 2 : 1] = '\0'; }

int EvenDown(int v) { return v - (v & 1); }

}  // namespace

std::uint64_t FitTextInBox(int W, int H, char* text, TextStyle* style, int hm, int vm, int fixedSize) {
    int x = 0, y = 0;
    auto point = [&] {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) |
               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 32);
    };
    if (!text || !style) return point();
    // Sizes are kept in a sane range so that no product below can overflow.
    W = std::clamp(W, 0, 1 << 20);
    H = std::clamp(H, 0, 1 << 20);
    hm = std::clamp(hm, 0, 1 << 20);
    vm = std::clamp(vm, 0, 1 << 20);
    fixedSize = std::clamp(fixedSize, 0, 1 << 20);
    bool shortened = false;
    for (;;) {
        int len = static_cast<int>(std::min<std::size_t>(std::strlen(text), 1 << 20));
        if (len == 0) return point();
        int mh = hm, mv = vm;
        int size = hm ? 2 * (W - 2 * mh) / len : 2 * W / (len + 2);
        const int limit = vm ? H - 2 * mv : static_cast<int>(H / 1.5);
        size = std::max(0, std::min(size, limit));
        if (!hm) mh = size / 2;
        if (!vm) mv = size / 4;
        int height = EvenDown(fixedSize ? fixedSize : size);
        style->height = height;
        const int minimum = H < W ? std::max(12, H / 5) : std::max(12, W / 5);

        if (fixedSize) {
            while ((W - 2 * mh) - height * len / 2 < 0) {
                if (len <= 2) {
                    text[0] = '\0';
                    return point();
                }
                if (len <= 4) {
                    KeepFirstCharacter(text);
                } else {
                    ShortenWithDots(text);
                }
                shortened = true;
                len = static_cast<int>(std::strlen(text));
            }
        }

        // Characters after the first, by kind: each has a pitch gap before it, twice the pitch
        // before a two-byte character.
        int singles = 0, doubles = 0, characters = 0;
        bool anySingle = false, onlyDoubles = true;
        for (int i = 0; i < len; ++characters) {
            const bool wide = IsLead(text[i]) && i + 1 < len;
            if (characters > 0) (wide ? doubles : singles) += 1;
            if (!wide) anySingle = true, onlyDoubles = false;
            i += wide ? 2 : 1;
        }
        const int units = singles + 2 * doubles;
        const int textWidth = height * len / 2;
        x = std::max(mh, (W - textWidth) / (units + 2));
        y = (H - height) / 2;
        int pitch = 0;
        if (units > 0 && (len > 2 || (len > 1 && anySingle))) pitch = std::max(0, ((W - 2 * x) - textWidth) / units);
        style->pitch = pitch;
        style->rowSpace = 0;
        style->leftMargin = (W - pitch * units - textWidth) / 2;
        x = style->leftMargin;

        if (onlyDoubles && len % 4 == 0 && !shortened && !fixedSize) {
            int size2 = hm ? 4 * (W - 2 * mh) / len : 2 * W / (len / 2 + 2);
            const int limit2 = vm ? (H - 2 * mv) / 2 : H / 3;
            size2 = std::min(size2, limit2);
            if (!hm) mh = size2 / 2;
            if (height <= size2) {
                height = EvenDown(size2);
                style->height = height;
                const int gaps = characters - 2;
                const int lineWidth = height * len / 4;
                x = std::max(mh, (W - lineWidth) / (gaps + 2));
                y = std::max(vm, (H - 2 * height) / 3);
                pitch = (len < 5 || gaps <= 0) ? 0 : std::max(0, ((W - 2 * x) - lineWidth) / gaps);
                style->pitch = pitch;
                style->rowSpace = H - 2 * y - 2 * height;
                style->leftMargin = (W - pitch * gaps - lineWidth) / 2;
                x = style->leftMargin;
            }
        }

        if (height < minimum && len > 4 && !fixedSize) {
            ShortenWithDots(text);
            shortened = true;
            continue;
        }
        return point();
    }
}
