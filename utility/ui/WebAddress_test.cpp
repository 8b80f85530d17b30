#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "utility/net/AesCipher.h"
#include "utility/ui/AllowList.h"
#include "utility/ui/WebAddress.h"

namespace {

const std::vector<std::string> kList = {"x.y", "[::1]", "10.0.0.1", "shop.example.cn."};

TEST(WebAddress, AllowListVerdicts) {
    const struct {
        const char* address;
        bool allowed;
    } cases[] = {
        {"http://w.x.y/a", true},           // a label under the listed host
        {"http://a.b.x.y/", true},          // any depth under it
        {"HTTP://X.Y/", true},              // scheme and host case folded
        {"http://x.y", true},               // no path
        {"https://w.x.y/", true},           // https is a web address too
        {"http://x.y:8080/", true},         // the port is not part of the host
        {"http://x.y:/", true},             // an empty port
        {"http://x.y./", true},             // a trailing dot
        {"http://www.shop.example.cn/", true},
        {"http://x.y?q=1", true},
        {"", false},
        {"http:///", false},                // no host
        {"http://", false},
        {"x.y/a", false},                   // no scheme
        {"http:x.y/", false},               // no authority
        {"javascript:alert(1)", false},
        {"JavaScript://x.y/%0aalert(1)", false},
        {"ftp://x.y/", false},
        {"file://x.y/c$/", false},
        {"zorold://x.y/", false},
        {"http://evil.com?.x.y/", false},   // the query is not the host
        {"http://evil.com#.x.y", false},    // nor the fragment
        {"http://evil.com/.x.y", false},
        {"http://x.y@evil.com/", false},    // user information
        {"http://evil.com@x.y/", false},
        {"http://evil.com\\.x.y/", false},  // backslash forms
        {"http:\\\\x.y\\", false},
        {"http://x.y\\@evil.com/", false},
        {"http://evilx.y/", false},         // not on a label boundary
        {"http://x.y.evil.com/", false},
        {"http://y/", false},               // above the listed host
        {"http://a..x.y/", false},          // an empty label
        {"http://.x.y/", false},
        {"http://x.y%2eevil.com/", false},  // percent-encoded host bytes
        {"http://x.y:99999/", false},
        {"http://x.y:80a/", false},
        {"http://x.y /", false},            // blanks and control characters
        {"http://x\t.y/", false},
        {"http://xn--fiqs8s.x.y/", true},   // an IDN in its ASCII form
        {"http://中国.x.y/", false},         // an IDN in raw bytes
        {"http://[::1]/", true},            // IPv6 literal, listed as written
        {"http://[::1]:8080/p", true},
        {"http://[::1/", false},
        {"http://[::g]/", false},
        {"http://[1:2:3:4:5:6:7:8:9]/", false},
        {"http://[::1]x/", false},
        {"http://[::ffff:10.0.0.1]/", false},
        {"http://10.0.0.1/", true},         // IPv4 literal, exactly
        {"http://1.10.0.0.1/", false},      // never a suffix of an address
        {"http://0x0a.0.0.1/", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(web::IsAddressAllowed(c.address, kList), c.allowed) << c.address;
    }
    EXPECT_FALSE(web::IsAddressAllowed("http://x.y/", {}));
    // Entries that are no host never match anything.
    EXPECT_FALSE(web::IsAddressAllowed("http://x.y:8080/", {"x.y:8080", "", "*.y", "y@"}));
}

TEST(WebAddress, ParsesSchemeHostAndPort) {
    web::ParsedAddress parsed;
    ASSERT_TRUE(web::ParseAddress("HTTPS://WWW.X.Y.:443/Path?Q#F", parsed));
    EXPECT_EQ(parsed.scheme, "https");
    EXPECT_EQ(parsed.host, "www.x.y");
    EXPECT_EQ(parsed.port, 443);
    EXPECT_FALSE(parsed.ipLiteral);
    ASSERT_TRUE(web::ParseAddress("http://[FE80::1]/", parsed));
    EXPECT_EQ(parsed.host, "[fe80::1]");
    EXPECT_EQ(parsed.port, -1);
    EXPECT_TRUE(parsed.ipLiteral);
}

TEST(WebAddress, RoutesCommandsOnlyFromAllowedTopLevelPages) {
    using web::Navigation;
    const struct {
        const char* address;
        bool topFrame;
        const char* page;
        bool filterOn;
        Navigation verdict;
    } cases[] = {
        {"zornew://a.x.y/pay", true, "http://w.x.y/", true, Navigation::Command},
        {"ZOROLD://a/", true, "https://x.y/", false, Navigation::Command},
        {"zorapp://changeclothing/", true, "http://x.y/", true, Navigation::Command},
        {"zornew://a.x.y/pay", false, "http://w.x.y/", true, Navigation::Refuse},  // from a frame
        {"zornew://a.x.y/pay", true, "http://evil.com/", true, Navigation::Refuse},
        {"zornew://a.x.y/pay", true, "http://evil.com/", false, Navigation::Refuse},
        {"zorapp://becomemember/", true, "about:blank", true, Navigation::Refuse},
        {"http://evil.com/", true, "http://x.y/", true, Navigation::Refuse},
        {"http://evil.com/", true, "http://x.y/", false, Navigation::Allow},
        {"http://w.x.y/", false, "http://evil.com/", true, Navigation::Allow},
        {"about:blank", true, "", true, Navigation::Refuse},
        {"about:blank", true, "", false, Navigation::Allow},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(web::RouteNavigation(c.address, c.topFrame, c.page, c.filterOn, kList), c.verdict)
            << c.address << " from " << c.page;
    }
}

const BYTE kKey[16] = {0x3e, 0x9b, 0x1c, 0x7a, 0x52, 0xd4, 0x0f, 0x86, 0xe1, 0xa7, 0xc2, 0xb9, 0x5d, 0x3f, 0x60, 0x48};

// One enciphered record holding the bytes of `text` (at most 64, zero-filled).
std::string Record(const std::string& text, const BYTE* key = kKey) {
    BYTE plain[64] = {};
    std::memcpy(plain, text.data(), text.size() < 64 ? text.size() : 64);
    CAesCipher aes;
    aes.SetKey(key, 128);
    BYTE out[80];
    std::size_t n = 0;
    aes.EncryptEcb(plain, 64, out, &n);
    return std::string(reinterpret_cast<const char*>(out), 64);
}

std::vector<std::string> Decode(const std::string& bytes) {
    std::vector<std::string> hosts;
    web::DecodeAllowList(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), kKey, hosts);
    return hosts;
}

TEST(AllowList, DecodesWholeRecordsOnly) {
    const std::string long64(64, 'A');
    EXPECT_TRUE(Decode("").empty());
    EXPECT_TRUE(Decode(std::string(63, '\x11')).empty());  // shorter than a record
    EXPECT_EQ(Decode(Record("Shop.X.Y")), std::vector<std::string>{"shop.x.y"});
    // Two whole records and a tail: the tail is ignored.
    EXPECT_EQ(Decode(Record("a.b") + Record("c.d") + "tail"), (std::vector<std::string>{"a.b", "c.d"}));
    // A record without a zero byte ends at the record's end.
    EXPECT_EQ(Decode(Record(long64)), std::vector<std::string>{std::string(64, 'a')});
    // Garbage and a record under another key give texts that match no address.
    BYTE other[16] = {1};
    const std::vector<std::string> junk = Decode(std::string(64, '\x5a') + Record("x.y", other));
    ASSERT_EQ(junk.size(), 2u);
    EXPECT_FALSE(web::IsAddressAllowed("http://x.y/", junk));
}

TEST(AllowList, ReadsTheFileAndFailsWithoutOne) {
    const char* path = "allowlist_test.dat";
    std::remove(path);
    std::vector<std::string> hosts;
    EXPECT_FALSE(web::ReadAllowListFile(path, kKey, hosts));
    EXPECT_TRUE(hosts.empty());
    const std::string bytes = Record("x.y") + Record("Z.Y") + std::string(10, '\x01');
    std::FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    EXPECT_TRUE(web::ReadAllowListFile(path, kKey, hosts));
    EXPECT_EQ(hosts, (std::vector<std::string>{"x.y", "z.y"}));
    std::remove(path);
    f = std::fopen(path, "wb");
    std::fclose(f);
    hosts.clear();
    EXPECT_TRUE(web::ReadAllowListFile(path, kKey, hosts));  // an empty file lists no host
    EXPECT_TRUE(hosts.empty());
    std::remove(path);
}

}  // namespace
