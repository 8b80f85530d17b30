/*
 * Checks the menu template parser and the accelerator padding on templates assembled word by word
 * in memory. A small builder writes the header and items in the layout the parser reads, so each
 * test can state a menu as a chain of items and then cut it short, nest it too deeply or patch its
 * header bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utility/ui/MenuTemplate.h"

namespace {

// A menu template: header, then items (option, id unless popup, text).
class Template {
public:
    // Version 0 and offset 0, so the first item follows the header directly.
    Template() { Word(0).Word(0); }
    Template& Item(WORD option, WORD id, const std::u16string& text) {
        Word(option);
        if (!(option & ui::kMenuPopup)) Word(id);
        for (char16_t c : text) Word(c);
        return Word(0);
    }
    // Low byte first, the order in which the parser joins two bytes to a word.
    Template& Word(WORD w) {
        bytes.push_back(static_cast<BYTE>(w));
        bytes.push_back(static_cast<BYTE>(w >> 8));
        return *this;
    }
    std::vector<BYTE> bytes;
};

TEST(MenuTemplate, NestedPopupEndsBothLevels) {
    Template t;
    // The end flag on "top" and on "more" takes effect only once their children are done. "three"
    // closes the level of "more", then that of "top", then the root, which empties the parser's
    // stack.
    t.Item(ui::kMenuPopup | ui::kMenuEnd, 0, u"top")
        .Item(0, 11, u"one")
        .Item(0x800, 0, u"")  // a separator
        .Item(ui::kMenuPopup | ui::kMenuEnd, 0, u"more")
        .Item(0, 21, u"two")
        .Item(ui::kMenuEnd | 0x1, 22, u"three");  // grayed, last of both levels
    std::vector<ui::MenuNode> top;
    ASSERT_TRUE(ui::ParseMenuTemplate(t.bytes.data(), t.bytes.size(), top));
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].flags, ui::kMenuPopup);  // MF_END is not passed on
    ASSERT_EQ(top[0].children.size(), 3u);
    EXPECT_EQ(top[0].children[1].flags, 0x800);
    const ui::MenuNode& more = top[0].children[2];
    EXPECT_EQ(more.text, u"more");
    ASSERT_EQ(more.children.size(), 2u);
    EXPECT_EQ(more.children[1].id, 22);
    EXPECT_EQ(more.children[1].flags, 0x1);
}

TEST(MenuTemplate, RefusesCutShortOrEndlessTemplates) {
    Template good;
    good.Item(ui::kMenuEnd, 5, u"only");
    std::vector<ui::MenuNode> top;
    ASSERT_TRUE(ui::ParseMenuTemplate(good.bytes.data(), good.bytes.size(), top));
    // The template has 18 bytes: 4 of header, 4 of option and id, 10 of text with its zero.
    // Lengths 0 to 17 each stop inside a word or before the terminator.
    for (std::size_t n = 0; n < good.bytes.size(); ++n) {
        EXPECT_FALSE(ui::ParseMenuTemplate(good.bytes.data(), n, top)) << n;  // every cut
    }
    Template endless;
    // Neither item has the end flag, so the parser looks for a third option word and finds no
    // bytes.
    endless.Item(0, 1, u"a").Item(0, 2, u"b");
    EXPECT_FALSE(ui::ParseMenuTemplate(endless.bytes.data(), endless.bytes.size(), top));
    Template deep;
    // The root counts as the first level, so the sixteenth popup would open level 17 and is
    // refused before the leaf is reached.
    for (int i = 0; i < 40; ++i) deep.Item(ui::kMenuPopup | ui::kMenuEnd, 0, u"p");
    deep.Item(ui::kMenuEnd, 1, u"leaf");
    EXPECT_FALSE(ui::ParseMenuTemplate(deep.bytes.data(), deep.bytes.size(), top));
    Template offset;  // the header's offset skips bytes
    // Offset 2 moves the first item from byte 4 to byte 6, past the two filler bytes.
    offset.bytes = {0, 0, 2, 0, 0xEE, 0xEE};
    offset.Item(ui::kMenuEnd, 7, u"x");
    ASSERT_TRUE(ui::ParseMenuTemplate(offset.bytes.data(), offset.bytes.size(), top));
    EXPECT_EQ(top.at(0).id, 7);
    // 4 + 200 lies past the 14 bytes of the template, so the parser stops before it reads an item.
    offset.bytes[2] = 200;  // beyond the end
    EXPECT_FALSE(ui::ParseMenuTemplate(offset.bytes.data(), offset.bytes.size(), top));
}

TEST(MenuTemplate, AcceleratorsAlignBehindTheWidestText) {
    auto width = [](const std::u16string& t) { return static_cast<int>(t.size()) * 2; };  // 2 a unit
    std::vector<std::u16string> texts = {u"Go\tF5", u"A longer item", u"Mid\tCtrl+M", u""};
    ui::AlignAccelerators(texts, width);
    // The widest item measures 13 units and one space, 28 in width, so "Go" gets 12 spaces.
    EXPECT_EQ(texts[0], u"Go            \tF5");  // 14 units: the longest text and one space
    EXPECT_EQ(texts[1], u"A longer item");
    EXPECT_EQ(texts[2], u"Mid           \tCtrl+M");
    // A font whose spaces take no room cannot make the padding run for ever.
    std::vector<std::u16string> more = {u"a\tb", u"long"};
    // The measure stays at 1 for the padded text and never reaches 100, so the cap of 256 spaces
    // applies and the tab lands at 1 + 256.
    ui::AlignAccelerators(more, [](const std::u16string& t) { return t == u"long " ? 100 : 1; });
    EXPECT_EQ(more[0].find(u'\t'), 257u);
}

}  // namespace
