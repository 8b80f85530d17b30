/*
 * Pins the exact texts the link functions produce, since servers and web pages depend on them
 * character by character. Most checks compare complete strings. The command table runs each
 * address through all scheme and command tests, so a false match is caught as well as a missed
 * one.
 */
#include "framework/app/WebLinks.h"

#include <gtest/gtest.h>

namespace {

TEST(WebLinks, AppendUrlQueryJoinsWithQuestionMarkOrAmpersand) {
    EXPECT_EQ(weblinks::AppendUrlQuery("http://x/a", "uid=1"), "http://x/a?uid=1");
    // The address already has a '?', so the query is joined with '&'.
    EXPECT_EQ(weblinks::AppendUrlQuery("http://x/a?b=2", "uid=1"), "http://x/a?b=2&uid=1");
    EXPECT_EQ(weblinks::AppendUrlQuery("http://x/a?b=2", ""), "http://x/a?b=2");
}

TEST(WebLinks, Md5HexIsTheDigestInLowerCase) {
    // These are well-known MD5 test values, so the digest is checked against something outside
    // this code.
    EXPECT_EQ(weblinks::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(weblinks::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(WebLinks, RechargeSignatureSignsTheIdentifyingFields) {
    weblinks::SignedUrlFields f;
    f.hallId = 3;
    f.gameId = 101;
    f.gameCode = "mlkp";
    f.userId = 4321;
    f.now = 1700000000;
    f.signKey = "abcdefgh12345678";
    // The expected value goes through Md5Hex itself, so this checks which fields are signed and in
    // what order, not the digest.
    EXPECT_EQ(weblinks::RechargeSignature(f),
              "&v_sign=" + weblinks::Md5Hex("hall_id3game_id101game_codemlkpuser_id4321unix_time1700000000abcdefgh12345678") +
                  "&unix_time=1700000000");
    EXPECT_EQ(weblinks::GameQuery(f), "&game_id=101&game_code=mlkp&hall_id=3");
}

TEST(WebLinks, NoticeAddressesAndText) {
    // The doubled slash is expected, and a host without a scheme gets http.
    EXPECT_EQ(weblinks::NoticeAddress("notice.example", 101), "http://notice.example//notify/game/101.txt");
    // A scheme that is already there is kept, https included.
    EXPECT_EQ(weblinks::NoticeAddress("https://n.example", 7), "https://n.example//notify/game/7.txt");
    EXPECT_EQ(weblinks::NoticeFileName("C:\\temp\\", 12, 101), "C:\\temp\\12_101.txt");
    // The length is 8 for the mark and 5 for "hello".
    EXPECT_TRUE(weblinks::IsNoticeText("<notify>hello", 13));
    EXPECT_TRUE(weblinks::IsNoticeText("<NOTIFY>", 8));
    // One character short of the mark, so it must be refused before any comparison.
    EXPECT_FALSE(weblinks::IsNoticeText("<notify", 7));
    // The mark counts only at the very start, not further inside.
    EXPECT_FALSE(weblinks::IsNoticeText("<html><notify>", 14));
    EXPECT_FALSE(weblinks::IsNoticeText(nullptr, 0));
}

TEST(WebLinks, CommandAddresses) {
    struct Case {
        const char* address;
        // The flags stand in the order of the checks below. A command address sets two of them,
        // its scheme and its command; without the final '/' or with a query only the scheme
        // remains.
        bool old, fresh, app, clothing, member, close, blank;
        const char* http;
    } cases[] = {
        {"ZOROLD://x.y/a?b", true, false, false, false, false, false, false, "http://x.y/a?b"},
        {"zornew:\\\\h\\s", false, true, false, false, false, false, false, "http:\\\\h\\s"},
        {"zorapp://changeclothing/", false, false, true, true, false, false, false, "http://changeclothing/"},
        {"ZORAPP://CHANGECLOTHING/", false, false, true, true, false, false, false, "http://CHANGECLOTHING/"},
        {"zorapp://changeclothing", false, false, true, false, false, false, false, "http://changeclothing"},
        {"zorapp://changeclothing/?a=1", false, false, true, false, false, false, false, "http://changeclothing/?a=1"},
        {"zorapp://becomemember/", false, false, true, false, true, false, false, "http://becomemember/"},
        {"zorapp://memberclose/", false, false, true, false, false, true, false, "http://memberclose/"},
        {"about:blank", false, false, false, false, false, false, true, "http:blank"},
        {"no colon", false, false, false, false, false, false, false, "http"},
    };
    for (const Case& c : cases) {
        // Adds the address to each failure message, since all rows share the same checks.
        SCOPED_TRACE(c.address);
        EXPECT_EQ(weblinks::IsOldScheme(c.address), c.old);
        EXPECT_EQ(weblinks::IsNewScheme(c.address), c.fresh);
        EXPECT_EQ(weblinks::IsAppScheme(c.address), c.app);
        EXPECT_EQ(weblinks::IsChangeClothing(c.address), c.clothing);
        EXPECT_EQ(weblinks::IsBecomeMember(c.address), c.member);
        EXPECT_EQ(weblinks::IsMemberClose(c.address), c.close);
        EXPECT_EQ(weblinks::IsBlank(c.address), c.blank);
        // The http form is defined for any text: "about:blank" gives "http:blank", and a text
        // without a colon gives just "http".
        EXPECT_EQ(weblinks::ToHttpUrl(c.address), c.http);
    }
    EXPECT_TRUE(weblinks::IsHttp("HTTP://x"));
    // The fifth character is 's' where the prefix wants ':'.
    EXPECT_FALSE(weblinks::IsHttp("https://x"));
}

}  // namespace
