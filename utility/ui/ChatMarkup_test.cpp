/*
 * Checks the markup rules through the public functions, mostly with tables of input and expected
 * result. Splitting, tag reading and neutralising are tested separately first, and the last test
 * feeds neutralised text back through SplitMarkup to show that the two agree on what counts as a
 * tag.
 */
#include "utility/ui/ChatMarkup.h"

#include <gtest/gtest.h>

namespace {

using chat::ParseTag;
using chat::SplitMarkup;

// An empty first string stands for a piece without a tag. That is unambiguous, because a real tag
// has at least the two bytes "<>".
struct SplitCase {
    const char* text;
    std::vector<std::pair<std::string, std::string>> pieces;  // tag, text
};

TEST(ChatMarkup, SplitsBeforeEveryLessThan) {
    const SplitCase cases[] = {
        {"a < b <c=255>red", {{"", "a "}, {"", "< b "}, {"<c=255>", "red"}}},
        {"<c=255>red<>black", {{"<c=255>", "red"}, {"<>", "black"}}},
        {"plain text", {{"", "plain text"}}},
        {"", {}},
        {"<", {{"", "<"}}},
        {"<c=1", {{"", "<c=1"}}},                            // unterminated: text in full
        {"<a<b>c", {{"", "<a"}, {"<b>", "c"}}},              // the '>' belongs to the next piece
        {"<>", {{"<>", ""}}},
        {"甲<c=255>乙", {{"", "甲"}, {"<c=255>", "乙"}}},    // two-byte characters next to tags
        {" <z=zr系统通知> <c=255>您好\r\n", {{"", " "}, {"<z=zr系统通知>", " "}, {"<c=255>", "您好\r\n"}}},
    };
    for (const SplitCase& c : cases) {
        std::vector<chat::Piece> got = SplitMarkup(c.text);
        // Must be an ASSERT: the loop below indexes both lists with the same i.
        ASSERT_EQ(got.size(), c.pieces.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].hasTag, !c.pieces[i].first.empty()) << c.text << " piece " << i;
            EXPECT_EQ(got[i].tag, c.pieces[i].first) << c.text << " piece " << i;
            EXPECT_EQ(got[i].text, c.pieces[i].second) << c.text << " piece " << i;
        }
    }
}

TEST(ChatMarkup, TagDefaultsAndKeys) {
    // The empty tag names no key, so this reads back the untouched defaults.
    chat::TagFormat f = ParseTag("<>", 2000, true);
    EXPECT_EQ(f.height, 180);
    EXPECT_EQ(f.color, 0u);
    EXPECT_EQ(f.face, chat::DefaultFace());
    EXPECT_EQ(f.target, "");
    EXPECT_FALSE(f.underline || f.bold || f.italic || f.link || f.sign || f.hasEmoticon);

    f = ParseTag("<s=240,c=65280,f=Arial,e=bi>", 2000, true);
    EXPECT_EQ(f.height, 240);
    EXPECT_EQ(f.color, 65280u);
    EXPECT_EQ(f.face, "Arial");
    EXPECT_TRUE(f.bold && f.italic);
    EXPECT_FALSE(f.underline || f.link);

    f = ParseTag("<c=255 s=300>", 2000, true);  // blanks separate keys too
    EXPECT_EQ(f.color, 255u);
    EXPECT_EQ(f.height, 300);
}

// The number is read first and cut afterwards. The 14-digit size saturates at INT_MAX and is then
// lowered to 300, while -40 is already below the limit and passes through.
TEST(ChatMarkup, SizeIsCutFromAboveOnly) {
    EXPECT_EQ(ParseTag("<s=5000>", 300, true).height, 300);
    EXPECT_EQ(ParseTag("<s=-40>", 300, true).height, -40);
    EXPECT_EQ(ParseTag("<s=99999999999999>", 300, true).height, 300);  // saturates, no overflow
    EXPECT_EQ(ParseTag("<s=abc>", 300, true).height, 0);                // atoi: no digits
}

TEST(ChatMarkup, KeyCountsOnlyAtItsFirstOccurrenceAfterASeparator) {
    // The only "s=" stands after an 'x', so the key counts as absent and the height keeps its
    // default of 180.
    EXPECT_EQ(ParseTag("<xs=300>", 2000, true).height, 180);
    // The target runs to the comma, so the '=' inside "page=2" stays part of it. The search for
    // "e=" stops at the one inside "page=" and never tries the later, properly separated one.
    chat::TagFormat f = ParseTag("<l=page=2,e=l>", 2000, true);
    EXPECT_FALSE(f.link);  // the first "e=" follows 'g'
    EXPECT_EQ(f.target, "page=2");
}

// Switching links off suppresses the 'l' effect alone; underline from the same key still applies.
// The link flag and the target come from different keys, so a link can have an empty target.
TEST(ChatMarkup, LinksAndSign) {
    chat::TagFormat off = ParseTag("<e=ul>", 2000, false);
    EXPECT_TRUE(off.underline);
    EXPECT_FALSE(off.link);
    chat::TagFormat on = ParseTag("<e=ul>", 2000, true);
    EXPECT_TRUE(on.link);
    EXPECT_EQ(on.target, "");
    chat::TagFormat sign = ParseTag("<l=a.htm,e=lp>", 2000, true);
    EXPECT_TRUE(sign.link && sign.sign);
    EXPECT_EQ(sign.target, "a.htm");
}

// The value of "<z=1234>" starts at offset 3 and its window ends at 6, giving 123. For "<z=7" the
// window is clipped to the tag's four bytes. A value without leading digits still sets
// hasEmoticon, with number 0.
TEST(ChatMarkup, EmoticonReadsAtMostThreeCharactersOfTheTag) {
    struct Case {
        const char* tag;
        bool has;
        int number;
    };
    const Case cases[] = {
        {"<z=12>", true, 12}, {"<z=1234>", true, 123}, {"<z=zr系统通知>", true, 0},
        {"<z=>", true, 0},    {"<z=7", true, 7},       {"<c=1>", false, 0},
    };
    for (const Case& c : cases) {
        chat::TagFormat f = ParseTag(c.tag, 2000, true);
        EXPECT_EQ(f.hasEmoticon, c.has) << c.tag;
        EXPECT_EQ(f.emoticon, c.number) << c.tag;
    }
}

TEST(ChatMarkup, LongValuesAreCutOnCharacterBoundaries) {
    std::string face(40, 'a');
    EXPECT_EQ(ParseTag("<f=" + face + ">", 2000, true).face, std::string(31, 'a'));
    // 30 ASCII bytes then a two-byte character: byte 31 would split it.
    std::string gbkFace = std::string(30, 'a') + "字字";
    EXPECT_EQ(ParseTag("<f=" + gbkFace + ">", 2000, true).face, std::string(30, 'a'));
    // 254 bytes plus a two-byte character make 256, one over the limit, so the whole character
    // goes and 254 bytes remain.
    std::string target = std::string(254, 'b') + "字";
    EXPECT_EQ(ParseTag("<l=" + target + ">", 2000, true).target, std::string(254, 'b'));
    EXPECT_EQ(ParseTag("<l=" + std::string(300, 'c') + ">", 2000, true).target.size(), 255u);
}

TEST(ChatMarkup, NeutralisedTextKeepsOnlyTheChatsOwnEmoticonTag) {
    const std::pair<const char*, const char*> cases[] = {
        {"<c=255>【系统】fake", "＜c=255>【系统】fake"},
        {"<><z=12>", "<><z=12>"},
        {"hi<z=7>there", "hi<z=7>there"},
        {"<z=1234>", "＜z=1234>"},
        {"<z=>", "＜z=>"},
        {"<z=12", "＜z=12"},
        {"a<b", "a＜b"},
        {"甲<l=x,e=l>乙", "甲＜l=x,e=l>乙"},
    };
    for (const auto& c : cases) {
        std::string got = chat::NeutraliseText(c.first);
        EXPECT_EQ(got, c.second) << c.first;
        // No tag of the result but the kept ones sets a format.
        for (const chat::Piece& p : SplitMarkup(got)) {
            if (p.hasTag) {
                EXPECT_TRUE(p.tag == "<>" || p.tag.compare(0, 3, "<z=") == 0) << p.tag;
            }
        }
    }
}

}  // namespace
