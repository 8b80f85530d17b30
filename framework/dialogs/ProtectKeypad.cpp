/*
 * Holds the arithmetic and layout behind the password dialogs, free of window calls. A key press
 * goes through the shuffled value table into a terminated digit buffer, and that buffer together
 * with the challenge gives the answer. The glyph table starts as blank background and has its ink
 * cut out bit by bit, ready to be turned into monochrome bitmaps.
 */
#include "framework/dialogs/ProtectKeypad.h"

#include <cstring>
#include <utility>

namespace keypad {

bool IsValidChallenge(int challenge) { return challenge >= 0 && challenge <= kMaxChallenge; }

int ComputeProtectAnswer(const char* digits, int challenge) {
    long long sum = 0;
    const std::size_t length = digits ? strnlen(digits, kMaxDigits) : 0;
    for (std::size_t start = 0, groups = 0; start < length && groups < 4; start += 4, ++groups) {
        int value = 0;
        for (std::size_t i = start; i < length && i < start + 4; ++i) {
            value = value * 10 + (digits[i] - '0');
        }
        sum += value;
    }
    // Typed 123456 with challenge 12345678 gives 1234 + 56 + 1234 + 5678 = 8202.
    sum += challenge / 10000 + challenge % 10000;
    return static_cast<int>(sum);
}

CKeypadState::CKeypadState() {
    for (int i = 0; i < 10; ++i) m_values[i] = i;
    std::memset(m_digits, 0, sizeof m_digits);
}

void CKeypadState::Shuffle(lc::CTableRandom& random) {
    for (int i = 9; i > 0; --i) {
        // j may equal i, which leaves that value in place; since values are only swapped, the
        // table stays a permutation of 0 to 9.
        const int j = random.Next() % (i + 1);
        std::swap(m_values[i], m_values[j]);
    }
}

bool CKeypadState::PressDigitKey(int key) {
    if (key < 0 || key > 9 || m_count >= kMaxDigits) return false;
    m_digits[m_count++] = static_cast<char>('0' + m_values[key]);
    // The buffer has 20 bytes, so the terminator still fits at index 16 after the last digit
    // allowed.
    m_digits[m_count] = '\0';
    return true;
}

bool CKeypadState::Backspace() {
    if (m_count == 0) return false;
    m_digits[--m_count] = '\0';
    return true;
}

void CKeypadState::Wipe() {
    // volatile, so that the compiler keeps the stores into a buffer that is about to die
    volatile char* p = m_digits;
    for (std::size_t i = 0; i < sizeof m_digits; ++i) p[i] = 0;
    m_count = 0;
}

KeyRect KeyPlacement(int key, int clientWidth, int clientHeight) {
    // 164 is four keys of 34 plus a margin of 14 on both sides; a width of 200 leaves gaps of 12,
    // so columns start 46 apart.
    const int cx = (clientWidth - 164) / 3 + 34;
    const int cy = (clientHeight - 170) / 2 + 34;
    return {(key % 4) * cx + 14, (key / 4) * cy + 56, 34, 34};
}

namespace {

// Seven segments: a top, b upper right, c lower right, d bottom, e lower left, f upper left,
// g middle; each a rectangle of ink {x, y, width, height}.
const KeyRect kSegments[7] = {
    {3, 1, 8, 2}, {10, 1, 2, 9}, {10, 8, 2, 9}, {3, 15, 8, 2}, {2, 8, 2, 9}, {2, 1, 2, 9}, {3, 8, 8, 2},
};
const char* const kDigitSegments[10] = {"abcdef", "bc", "abged", "abgcd", "fgbc",
                                        "afgcd",  "afgedc", "abc", "abcdefg", "abcdfg"};

void Ink(std::uint8_t* glyph, const KeyRect& r) {
    for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) {
            // Rows are two bytes long: x = 10 clears bit 0x20 in the row's second byte.
            glyph[y * 2 + x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
        }
    }
}

}  // namespace

GlyphTable BuildDigitGlyphs() {
    GlyphTable table;
    table.fill(0xFF);
    Ink(&table[0], {2, 8, 10, 2});  // the plus sign
    Ink(&table[0], {6, 4, 2, 10});
    for (int digit = 0; digit < 10; ++digit) {
        std::uint8_t* glyph = &table[(digit + 1) * kGlyphBytes];
        for (const char* s = kDigitSegments[digit]; *s; ++s) Ink(glyph, kSegments[*s - 'a']);
    }
    return table;
}

// Digit 3 ends at 59 and digit 4 starts at 80, which leaves room for the plus sign at 64.
int ChallengeDigitX(int k) { return 15 * k + (k >= 4 ? 20 : 0); }

}  // namespace keypad
