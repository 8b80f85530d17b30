/*
 * Pins down the edge cases of the text helpers; the comma-list test fills one list over three
 * calls, so its later results build on the earlier ones.
 */
#include "engine/base/EngineText.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(EngineText, ExtractQuoted) {
    const std::pair<const char*, const char*> cases[] = {
        {"say\"hi\"now", "hi"}, {"\"", "\""}, {"a\"b\"c\"d", "b\"c"}, {"plain", "plain"}, {"\"\"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractQuoted(c.first), c.second) << c.first;
}

TEST(EngineText, SplitCommaList) {
    std::vector<std::string> list;
    EXPECT_EQ(SplitCommaList("a,,b,", list), 3);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "", "b"}));
    // The list still holds the three earlier parts, and the leading comma adds an empty one before
    // "a", giving 5.
    EXPECT_EQ(SplitCommaList(",a", list), 5);
    EXPECT_EQ(list[3], "");
    EXPECT_EQ(list[4], "a");
    EXPECT_EQ(SplitCommaList("", list), 5);
}

TEST(EngineText, MakeLowerMbcsKeepsDoubleByteCharacters) {
    char text[] = "ABC\xC1\xC3xY";  // 0xC1 0x43 would lower to 0x63 if the trail byte were touched
    text[4] = 'C';
    MakeLowerMbcs(text);
    EXPECT_STREQ(text, "abc\xC1" "Cxy");
    char lead[] = "A\xC1";  // a lead byte right before the NUL
    MakeLowerMbcs(lead);
    EXPECT_STREQ(lead, "a\xC1");
}

TEST(EngineText, GbkPrefixNeverSplitsACharacter) {
    const char text[] = "ab\xCB\xCE" "c";
    // The two-byte character fills offsets 2 and 3, so a limit of 3 falls inside it and the prefix
    // ends at 2.
    EXPECT_EQ(GbkPrefixLength(text, 5, 3), 2u);
    EXPECT_EQ(GbkPrefixLength(text, 5, 4), 4u);
    EXPECT_EQ(GbkPrefixLength(text, 5, 10), 5u);
}

TEST(EngineText, TextToIntClamps) {
    EXPECT_EQ(TextToInt("42abc"), 42);
    EXPECT_EQ(TextToInt("-7"), -7);
    // The value is beyond the int range and must come back as INT_MAX.
    EXPECT_EQ(TextToInt("99999999999999"), 2147483647);
    EXPECT_EQ(TextToInt(""), 0);
}

}  // namespace
