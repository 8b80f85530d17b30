/*
 * Checks the charge rules against written-out results: the exact text that is signed, the exact
 * address, the bases that are turned down, and the template's words at their byte offsets. The
 * cases start from one set of sample fields and change only what they are about.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/app/WebLinks.h"
#include "game/dialogs/ChargeRules.h"

namespace {

using namespace charge;

// The initial amount is left at its default of 10, which is where init_money=10 in the expected
// address comes from.
ChargeFields Fields() {
    ChargeFields f;
    f.baseAddress = "https://pay.example.com/charge.php";
    f.hallId = 7;
    f.gameCode = "mlkp";
    f.userId = 42;
    f.now = 900;
    f.sign = "ab12";
    f.signKey = "k3v0977759875xvl";
    return f;
}

TEST(ChargeRules, TheSignedTextRunsTheFieldsTogether) {
    EXPECT_EQ(SignedText(Fields()), "hall_id7game_id231game_codemlkpuser_id42unix_time900k3v0977759875xvl");
}

TEST(ChargeRules, TheAddressCarriesTheQueryAndItsSignature) {
    // The hash is taken from literal text, not from SignedText, so a change in the field order
    // shows up here as well.
    const std::string vSign = weblinks::Md5Hex("hall_id7game_id231game_codemlkpuser_id42unix_time900k3v0977759875xvl");
    EXPECT_EQ(ChargeAddress(Fields()), "https://pay.example.com/charge.php?hall_id=7&game_id=231&game_code=mlkp&uid=42"
                                       "&sign=ab12&unix_time=900&v_sign=" + vSign + "&init_money=10");
    EXPECT_EQ(vSign.size(), 32u);
}

TEST(ChargeRules, BadBasesLongAddressesAndHostileSignsAreHandled) {
    // The query of the sample fields is 122 characters long and the http bases start with 24 or
    // fewer. With 800 letters the address has 946 characters and opens; with 1000 it would have
    // 1146 and comes back empty.
    struct Case {
        std::string base;
        bool opens;
    } cases[] = {{"", false},
                 {"file:///c:/windows/x.htm", false},
                 {"javascript:alert(1)", false},
                 {"http://pay.example.com/", true},
                 {"https://pay.example.com/" + std::string(800, 'a'), true},
                 {"https://pay.example.com/" + std::string(1000, 'a'), false}};
    for (const Case& c : cases) {
        ChargeFields f = Fields();
        f.baseAddress = c.base;
        const std::string address = ChargeAddress(f);
        EXPECT_EQ(!address.empty(), c.opens) << c.base.substr(0, 40);
        EXPECT_LE(address.size(), kMaxAddress);
    }
    ChargeFields f = Fields();
    // A sign that tries to add its own uid field must stay one value. The real field is "&uid=42",
    // so the search for "&uid=1" could only hit the added one.
    f.sign = "x&uid=1#";
    const std::string address = ChargeAddress(f);
    EXPECT_NE(address.find("&sign=x%26uid%3D1%23&"), std::string::npos) << address;
    EXPECT_EQ(address.find("&uid=1"), std::string::npos);
}

TEST(ChargeRules, TheTemplateHoldsItsHeaderCaptionAndFont) {
    TemplateFields fields;
    fields.style = 0x80000000;
    fields.width = 187;
    fields.height = 97;
    const std::u16string caption = u"充值";
    const std::vector<BYTE> t = BuildDialogTemplate(fields, caption);
    auto word = [&](std::size_t at) { return t[at] | (t[at + 1] << 8); };
    // The upper word is made unsigned before the shift, so that a style with its top bit set does
    // not run into the sign of an int.
    auto dword = [&](std::size_t at) { return static_cast<unsigned>(word(at)) | (static_cast<unsigned>(word(at + 2)) << 16); };
    // For two characters this is 42 bytes; the face's terminator at offset 40 is the last word.
    EXPECT_GE(t.size(), 2 * (caption.size() + 1) + 36);
    EXPECT_EQ(dword(0), 0x80000000u);
    EXPECT_EQ(dword(4), 0u);
    EXPECT_EQ(word(8), 0);          // controls
    EXPECT_EQ(word(14), 187);
    EXPECT_EQ(word(16), 97);
    EXPECT_EQ(word(18), 0);         // menu
    EXPECT_EQ(word(20), 0);         // class
    // The caption starts right after the 18-byte header and the two zero words, and the later
    // offsets move with its length.
    EXPECT_EQ(word(22), 0x5145);    // 充
    EXPECT_EQ(word(24), 0x503C);    // 值
    EXPECT_EQ(word(26), 0);
    EXPECT_EQ(word(28), 11);        // point size
    const char face[] = "ARIAL";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(word(30 + 2 * i), face[i]);
    EXPECT_EQ(word(40), 0);
    const TemplateFields defaults;
    EXPECT_EQ(defaults.style, 0x90CB00C0u);
    EXPECT_EQ(defaults.width, 200);
    EXPECT_EQ(defaults.height, 50);
}

}  // namespace
