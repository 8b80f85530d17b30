// The protection password keypad without its window: the shuffled digit keys, the typed digits
// (at most 16, wiped when the keypad closes), the answer sent with the take request, the key
// layout, and the glyphs and positions of the challenge in the calculation dialog.
#pragma once

#include <array>
#include <cstdint>

#include "framework/logic/TableRandom.h"

namespace keypad {

const int kMaxDigits = 16;
const int kMaxChallenge = 99999999;  // "%08d" gives eight digits

// A challenge the dialogs can show and answer: 0 to 99999999.
bool IsValidChallenge(int challenge);

// The sum of up to four groups of the typed digits, four from the left at a time (the last group
// takes what is left), plus challenge / 10000 and challenge % 10000.
int ComputeProtectAnswer(const char* digits, int challenge);

class CKeypadState {
public:
    CKeypadState();
    ~CKeypadState() { Wipe(); }
    CKeypadState(const CKeypadState&) = delete;
    CKeypadState& operator=(const CKeypadState&) = delete;

    // Fisher-Yates over the ten key values with the given generator.
    void Shuffle(lc::CTableRandom& random);
    int KeyValue(int key) const { return m_values[key]; }

    // Digit key 0..9 types its value while fewer than 16 digits are typed; false otherwise.
    bool PressDigitKey(int key);
    // Removes the last digit; false when none is typed.
    bool Backspace();
    int TypedCount() const { return m_count; }
    const char* Digits() const { return m_digits; }
    int Answer(int challenge) const { return ComputeProtectAnswer(m_digits, challenge); }
    // Overwrites the typed digits.
    void Wipe();

private:
    std::array<int, 10> m_values;
    char m_digits[20];
    int m_count = 0;
};

struct KeyRect {
    int x, y, width, height;
};
// Where key i (0 to 11: the digits, "←", "确定") goes in a client area of width by height.
KeyRect KeyPlacement(int key, int clientWidth, int clientHeight);

// The calculation dialog's glyphs: 11 monochrome pictures of 14 x 18 pixels, 36 bytes each
// (rows of two bytes, most significant bit first, a 0 bit is ink): the plus sign, then 0 to 9.
const int kGlyphWidth = 14, kGlyphHeight = 18, kGlyphBytes = 36, kGlyphCount = 11;
using GlyphTable = std::array<std::uint8_t, kGlyphBytes * kGlyphCount>;
GlyphTable BuildDigitGlyphs();
// The x offset of the challenge's digit k (0 to 7) from the origin, and of the plus sign.
int ChallengeDigitX(int k);
const int kPlusX = 64;

}  // namespace keypad
