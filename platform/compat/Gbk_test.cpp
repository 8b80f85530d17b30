/*
 * Runs the GBK helpers on pairs split by a limit, trail bytes that look like ASCII, lone lead
 * bytes, and empty or null text.
 */
#include "platform/compat/Gbk.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Gbk, CutsOnCharacterBoundaries) {
    struct Case { const char* text; std::size_t max; std::size_t want; };
    const Case cases[] = {
        {"abc", 2, 2},
        {"中文", 3, 2},        // would split the second character
        {"中文", 4, 4},
        {"a中", 2, 1},
        {"a中", 3, 3},
        {"abc", 10, 3},
        {"\x81", 5, 1},        // a lone lead byte at the end counts as one
        {"", 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gbk::CutLength(c.text, std::strlen(c.text), c.max), c.want) << c.text << " max " << c.max;
    }
}

TEST(Gbk, FindCharSkipsTrailBytes) {
    // Bytes 1 and 4 are trail bytes equal to the characters searched for, so the first matches
    // standing alone are at 2 and 5.
    const char* text = "\x81\x7c|\x95\x5c\\";
    EXPECT_EQ(gbk::FindChar(text, '|'), text + 2);
    EXPECT_EQ(gbk::FindChar(text, '\\'), text + 5);
    EXPECT_EQ(gbk::FindChar("\x81\x7c", '|'), nullptr);
    EXPECT_EQ(gbk::FindChar("\x81", 'x'), nullptr);  // a lone lead byte at the end
    EXPECT_EQ(gbk::FindChar(static_cast<const char*>(nullptr), 'x'), nullptr);
}

TEST(Gbk, CopyCutAlwaysTerminates) {
    // Four bytes leave three for text, so one two-byte character fits and the next is dropped
    // whole. The literals must be compiled as GBK for these lengths to hold.
    char buf[4];
    EXPECT_EQ(gbk::CopyCut(buf, sizeof buf, "中文"), 2u);
    EXPECT_STREQ(buf, "中");
    EXPECT_EQ(gbk::CopyCut(buf, sizeof buf, "abcdef"), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(gbk::CopyCut(buf, 1, "abc"), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(gbk::CopyCut(buf, sizeof buf, nullptr), 0u);
    EXPECT_STREQ(buf, "");
}
