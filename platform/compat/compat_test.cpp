/*
 * Checks the colour, word and rectangle helpers against fixed values, then the bytes the compiler
 * gives a narrow literal, then the layout check of RecordCodec.h. The layout cases share one small
 * struct and pass one right field list and three wrong ones.
 */
#include "platform/compat/compat.h"

#include "platform/compat/RecordCodec.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Compat, ColourPartsRoundTrip) {
    const COLORREF c = RGB(0x12, 0x34, 0x56);
    EXPECT_EQ(c, 0x00563412u);
    EXPECT_EQ(GetRValue(c), 0x12);
    EXPECT_EQ(GetGValue(c), 0x34);
    EXPECT_EQ(GetBValue(c), 0x56);
}

TEST(Compat, WordsSplitAndJoin) {
    EXPECT_EQ(LOWORD(0xABCD1234u), 0x1234);
    EXPECT_EQ(HIWORD(0xABCD1234u), 0xABCD);
    // The cast makes both sides unsigned where MAKELONG gives a LONG.
    EXPECT_EQ(static_cast<DWORD>(MAKELONG(0x1234, 0xABCD)), 0xABCD1234u);
}

TEST(Compat, RectLayoutIsFourLongsInOrder) {
    const LONG raw[4] = {1, -2, 300, 40000};
    RECT r;
    std::memcpy(&r, raw, sizeof r);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, -2);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 40000);
}

TEST(Compat, NarrowLiteralsAreGbk) {
    // "中" is D6 D0 in code page 936.
    const char* text = "中";
    // Fatal, so the byte checks below run only on a two-byte text; the same character in UTF-8
    // takes three.
    ASSERT_EQ(std::strlen(text), 2u);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xD6);
    EXPECT_EQ(static_cast<unsigned char>(text[1]), 0xD0);
}

namespace {

struct TwoInts {
    // 4 + 4 + 4 bytes, with no padding between the fields.
    static constexpr std::size_t kWireSize = 12;
    std::int32_t a;
    char cell[4];
    std::int32_t b;
};

}  // namespace

// The layout check finds a field list out of the struct's order, one that misses a field and one
// whose cell is the wrong size.
TEST(RecordCodec, LayoutCheckFindsAMisplacedOrMissingField) {
    EXPECT_TRUE(lc::FieldListMatchesLayout<TwoInts>([](auto& v, const auto& r) {
        v.Int(r.a);
        v.Text(r.cell, 4);
        v.Int(r.b);
    }));
    // The swapped integers still add up to 12 bytes, so only their positions give the mistake
    // away.
    EXPECT_FALSE(lc::FieldListMatchesLayout<TwoInts>([](auto& v, const auto& r) {
        v.Int(r.b);
        v.Text(r.cell, 4);
        v.Int(r.a);
    }));
    EXPECT_FALSE(lc::FieldListMatchesLayout<TwoInts>([](auto& v, const auto& r) {
        v.Int(r.a);
        v.Int(r.b);
    }));
    // Three bytes for a four-byte cell: 11 in all instead of 12.
    EXPECT_FALSE(lc::FieldListMatchesLayout<TwoInts>([](auto& v, const auto& r) {
        v.Int(r.a);
        v.Text(r.cell, 3);
        v.Int(r.b);
    }));
}
