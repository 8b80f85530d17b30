#include "utility/net/proxy/Base64Coder.h"
#include "utility/net/proxy/ProxyHandshake.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::uint32_t Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    const std::uint8_t bytes[4] = {a, b, c, d};
    std::uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

// Feeds the proxy's bytes one at a time, never more than the handshake asks for, and appends
// what the handshake sends to sent. Returns how many bytes were taken.
std::size_t FeedByByte(CProxyHandshake& h, const Bytes& proxy, Bytes& sent) {
    std::size_t taken = 0;
    while (taken < proxy.size() && h.BytesWanted() > 0) {
        h.Feed(&proxy[taken], 1, sent);
        ++taken;
    }
    return taken;
}

ProxyTarget ByName(const std::string& host, std::uint16_t port) {
    ProxyTarget t;
    t.host = host;
    t.port = port;
    return t;
}

ProxyTarget ByAddress(std::uint32_t address, std::uint16_t port) {
    ProxyTarget t;
    t.address = address;
    t.port = port;
    return t;
}

ProxyCredentials Credentials(const std::string& user, const std::string& password) {
    ProxyCredentials c;
    c.enabled = true;
    c.user = user;
    c.password = password;
    return c;
}

struct ExchangeCase {
    const char* name;
    ProxyKind kind;
    ProxyTarget target;
    ProxyCredentials credentials;
    Bytes first;            // the handshake's first message
    Bytes reply;            // everything the proxy answers, in order
    Bytes replies;          // everything the handshake sends after the first message
    CProxyHandshake::State end;
    ProxyError error;
};

class ProxyExchange : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(ProxyExchange, BytesAndOutcome) {
    const ExchangeCase& c = GetParam();
    CProxyHandshake h;
    Bytes first;
    ASSERT_TRUE(h.Start(c.kind, c.target, c.credentials, first));
    EXPECT_EQ(first, c.first);
    // The tunnelled stream follows the reply at once; none of it may be taken.
    Bytes stream = c.reply;
    const Bytes game = FromText("GAME");
    stream.insert(stream.end(), game.begin(), game.end());
    Bytes sent;
    const std::size_t taken = FeedByByte(h, stream, sent);
    EXPECT_EQ(h.GetState(), c.end);
    EXPECT_EQ(h.GetError(), c.error) << ProxyErrorText(h.GetError());
    EXPECT_EQ(sent, c.replies);
    if (c.end == CProxyHandshake::kDone) {
        EXPECT_EQ(taken, c.reply.size());
    }
}


INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyExchange,
    ::testing::Values(
        ExchangeCase{"socks4_address", kProxySocks4, ByAddress(Address(10, 1, 2, 3), 21231), {},
                     FromHex("04 01 52 ef 0a 01 02 03 00"), FromHex("00 5a 00 00 00 00 00 00"), {},
                     CProxyHandshake::kDone, kProxyOk},
        ExchangeCase{"socks4a_name", kProxySocks4a, ByName("h", 80), {},
                     FromHex("04 01 00 50 00 00 00 01 00 68 00"), FromHex("00 5a 00 00 00 00 00 00"), {},
                     CProxyHandshake::kDone, kProxyOk},
        ExchangeCase{"socks4_rejected_91", kProxySocks4, ByAddress(Address(1, 2, 3, 4), 1), {},
                     FromHex("04 01 00 01 01 02 03 04 00"), FromHex("00 5b 00 00 00 00 00 00"), {},
                     CProxyHandshake::kFailed, kProxySocks4Rejected},
        ExchangeCase{"socks4_rejected_93", kProxySocks4, ByAddress(Address(1, 2, 3, 4), 1), {},
                     FromHex("04 01 00 01 01 02 03 04 00"), FromHex("00 5d 00 00 00 00 00 00"), {},
                     CProxyHandshake::kFailed, kProxySocks4Rejected},
        ExchangeCase{"socks4_bad_version", kProxySocks4, ByAddress(Address(1, 2, 3, 4), 1), {},
                     FromHex("04 01 00 01 01 02 03 04 00"), FromHex("04 5a 00 00 00 00 00 00"), {},
                     CProxyHandshake::kFailed, kProxySocks4Rejected},
        ExchangeCase{"socks5_no_auth", kProxySocks5, ByAddress(Address(127, 0, 0, 1), 8080), {},
                     FromHex("05 01 00"), Bytes{0x05, 0x00, 0x05, 0x00, 0x00, 0x01, 0x7f, 0, 0, 1, 0x1f, 0x90},
                     FromHex("05 01 00 01 7f 00 00 01 1f 90"), CProxyHandshake::kDone, kProxyOk},
        ExchangeCase{"socks5_auth", kProxySocks5, ByName("gs", 80), Credentials("u", "pw"),
                     FromHex("05 02 02 00"),
                     FromHex("05 02 01 00 05 00 00 01 00 00 00 00 00 50"),
                     FromHex("01 01 75 02 70 77 05 01 00 03 02 67 73 00 50"), CProxyHandshake::kDone,
                     kProxyOk},
        ExchangeCase{"socks5_auth_offered_none_chosen", kProxySocks5, ByName("gs", 80), Credentials("u", "p"),
                     FromHex("05 02 02 00"), FromHex("05 00 05 00 00 01 00 00 00 00 00 50"),
                     FromHex("05 01 00 03 02 67 73 00 50"), CProxyHandshake::kDone, kProxyOk},
        ExchangeCase{"socks5_domain_reply", kProxySocks5, ByName("gs", 80), {}, FromHex("05 01 00"),
                     FromHex("05 00 05 00 00 03 09 61 62 63 64 65 66 67 68 69 00 50"),
                     FromHex("05 01 00 03 02 67 73 00 50"), CProxyHandshake::kDone, kProxyOk},
        ExchangeCase{"socks5_ipv6_reply", kProxySocks5, ByName("gs", 80), {}, FromHex("05 01 00"),
                     FromHex("05 00 05 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 50"),
                     FromHex("05 01 00 03 02 67 73 00 50"), CProxyHandshake::kDone, kProxyOk},
        ExchangeCase{"socks5_no_acceptable_method", kProxySocks5, ByName("gs", 80), {}, FromHex("05 01 00"),
                     FromHex("05 ff"), {}, CProxyHandshake::kFailed, kProxySocks5NoMethod},
        ExchangeCase{"socks5_method2_unconfigured", kProxySocks5, ByName("gs", 80), {}, FromHex("05 01 00"),
                     FromHex("05 02"), {}, CProxyHandshake::kFailed, kProxySocks5NeedsAuth},
        ExchangeCase{"socks5_wrong_version", kProxySocks5, ByName("gs", 80), {}, FromHex("05 01 00"),
                     FromHex("04 00"), {}, CProxyHandshake::kFailed, kProxySocks5Version},
        ExchangeCase{"socks5_auth_rejected", kProxySocks5, ByName("gs", 80), Credentials("u", "pw"),
                     FromHex("05 02 02 00"), FromHex("05 02 01 01"), FromHex("01 01 75 02 70 77"),
                     CProxyHandshake::kFailed, kProxySocks5AuthRejected},
        ExchangeCase{"socks5_refused_5", kProxySocks5, ByName("gs", 80), {}, FromHex("05 01 00"),
                     FromHex("05 00 05 05 00 01 00"), FromHex("05 01 00 03 02 67 73 00 50"),
                     CProxyHandshake::kFailed, kProxySocks5Refused},
        ExchangeCase{"socks5_refused_8", kProxySocks5, ByName("gs", 80), {}, FromHex("05 01 00"),
                     FromHex("05 00 05 08 00 01 00"), FromHex("05 01 00 03 02 67 73 00 50"),
                     CProxyHandshake::kFailed, kProxySocks5Refused},
        ExchangeCase{"socks5_reply_version", kProxySocks5, ByName("gs", 80), {}, FromHex("05 01 00"),
                     FromHex("05 00 04 00 00 01 00"), FromHex("05 01 00 03 02 67 73 00 50"),
                     CProxyHandshake::kFailed, kProxySocks5Version},
        ExchangeCase{"socks5_address_type", kProxySocks5, ByName("gs", 80), {}, FromHex("05 01 00"),
                     FromHex("05 00 05 00 00 07 00"), FromHex("05 01 00 03 02 67 73 00 50"),
                     CProxyHandshake::kFailed, kProxySocks5AddressType},
        ExchangeCase{"http_200", kProxyHttp, ByName("gs.example", 21231), {},
                     FromText("CONNECT gs.example:21231 HTTP/1.1\r\nHost: gs.example:21231\r\n\r\n"),
                     FromText("HTTP/1.1 200 Connection established\r\nVia: x\r\n\r\n"), {},
                     CProxyHandshake::kDone, kProxyOk},
        ExchangeCase{"http_basic", kProxyHttp, ByName("gs", 80), Credentials("Aladdin", "open sesame"),
                     FromText("CONNECT gs:80 HTTP/1.1\r\nHost: gs:80\r\n"
                              "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n"),
                     FromText("HTTP/1.0 200 OK\r\n\r\n"), {}, CProxyHandshake::kDone, kProxyOk},
        ExchangeCase{"http_by_address", kProxyHttp, ByAddress(Address(10, 0, 0, 7), 443), {},
                     FromText("CONNECT 10.0.0.7:443 HTTP/1.1\r\nHost: 10.0.0.7:443\r\n\r\n"),
                     FromText("HTTP/1.1 200 OK\r\n\r\n"), {}, CProxyHandshake::kDone, kProxyOk},
        ExchangeCase{"http_407", kProxyHttp, ByName("gs", 80), {},
                     FromText("CONNECT gs:80 HTTP/1.1\r\nHost: gs:80\r\n\r\n"),
                     FromText("HTTP/1.1 407 Proxy Authentication Required\r\n"), {}, CProxyHandshake::kFailed,
                     kProxyHttpRefused},
        ExchangeCase{"http_not_http", kProxyHttp, ByName("gs", 80), {},
                     FromText("CONNECT gs:80 HTTP/1.1\r\nHost: gs:80\r\n\r\n"), FromText("HTTX"), {},
                     CProxyHandshake::kFailed, kProxyHttpBadReply},
        ExchangeCase{"http_no_space", kProxyHttp, ByName("gs", 80), {},
                     FromText("CONNECT gs:80 HTTP/1.1\r\nHost: gs:80\r\n\r\n"), FromText("HTTP/1.1-200\r\n"), {},
                     CProxyHandshake::kFailed, kProxyHttpBadReply}),
    [](const ::testing::TestParamInfo<ExchangeCase>& info) { return std::string(info.param.name); });

TEST(ProxyHandshake, EveryRefusalCodeFailsWithItsError) {
    Bytes out, sent;
    for (int code : {91, 92, 93, 0, 89, 255}) {
        CProxyHandshake h;
        ASSERT_TRUE(h.Start(kProxySocks4, ByAddress(Address(1, 2, 3, 4), 1), {}, out));
        Bytes reply = FromHex("00 5a 00 00 00 00 00 00");
        reply[1] = static_cast<unsigned char>(code);
        EXPECT_EQ(h.Feed(reply.data(), reply.size(), sent), CProxyHandshake::kFailed) << code;
        EXPECT_EQ(h.GetError(), kProxySocks4Rejected) << code;
    }
    for (int code = 1; code <= 255; ++code) {
        CProxyHandshake h;
        ASSERT_TRUE(h.Start(kProxySocks5, ByName("gs", 80), {}, out));
        Bytes reply = FromHex("05 00 05 00 00 01 00");
        reply[3] = static_cast<unsigned char>(code);
        EXPECT_EQ(h.Feed(reply.data(), reply.size(), sent), CProxyHandshake::kFailed) << code;
        EXPECT_EQ(h.GetError(), kProxySocks5Refused) << code;
    }
}

TEST(ProxyHandshake, EveryErrorHasATextOfItsOwn) {
    std::vector<std::string> texts;
    for (int e = kProxyOk; e <= kProxyReceiveFailed; ++e) {
        const std::string text = ProxyErrorText(static_cast<ProxyError>(e));
        EXPECT_NE(text, ProxyErrorText(static_cast<ProxyError>(kProxyReceiveFailed + 1))) << e;
        for (const auto& other : texts) EXPECT_NE(text, other) << e;
        texts.push_back(text);
    }
    EXPECT_STREQ(ProxyErrorText(kProxySocks4Rejected), "SOCKS4 request rejected");
    EXPECT_STREQ(ProxyErrorText(kProxyHttpRefused), "HTTP proxy refused the tunnel");
}

TEST(ProxyHandshake, HttpFailsAtTheFirstWrongByteAndStatusAtItsLineEnd) {
    CProxyHandshake h;
    Bytes out;
    ASSERT_TRUE(h.Start(kProxyHttp, ByName("gs", 80), {}, out));
    Bytes sent;
    EXPECT_EQ(FeedByByte(h, FromText("HTTX/1.1 200 OK\r\n"), sent), 4u);
    EXPECT_EQ(h.GetError(), kProxyHttpBadReply);

    ASSERT_TRUE(h.Start(kProxyHttp, ByName("gs", 80), {}, out));
    const Bytes refused = FromText("HTTP/1.1 407 No\r\nmore");
    EXPECT_EQ(FeedByByte(h, refused, sent), refused.size() - 4);
    EXPECT_EQ(h.GetError(), kProxyHttpRefused);
}

TEST(ProxyHandshake, SocksReplyCompletesAtItsExactLength) {
    // A domain-name reply of length 9 is complete after 16 bytes.
    CProxyHandshake h;
    Bytes out, sent;
    ASSERT_TRUE(h.Start(kProxySocks5, ByName("gs", 80), {}, out));
    FeedByByte(h, FromHex("05 00"), sent);
    const Bytes reply = FromHex("05 00 00 03 09 61 62 63 64 65 66 67 68 69 00 50");
    for (std::size_t i = 0; i + 1 < reply.size(); ++i) {
        ASSERT_EQ(h.Feed(&reply[i], 1, sent), CProxyHandshake::kRunning) << i;
    }
    EXPECT_EQ(h.Feed(&reply.back(), 1, sent), CProxyHandshake::kDone);
    EXPECT_EQ(h.GetBoundPort(), 80);
}

TEST(ProxyHandshake, HttpHeaderIsCapped) {
    CProxyHandshake h;
    Bytes out, sent;
    ASSERT_TRUE(h.Start(kProxyHttp, ByName("gs", 80), {}, out));
    std::string endless = "HTTP/1.1 200 OK\r\n";
    while (endless.size() < 9000) {
        endless += "X-Filler: 0123456789\r\n";
    }
    const std::size_t taken = FeedByByte(h, FromText(endless), sent);
    EXPECT_EQ(h.GetError(), kProxyHttpHeaderTooLong);
    EXPECT_EQ(taken, 8193u);
}

TEST(ProxyHandshake, BindReportsTheBoundAddressThenTheAcceptedPeer) {
    struct Case {
        ProxyKind kind;
        Bytes first, bound, accepted;
    };
    const Case cases[] = {
        {kProxySocks4, FromHex("04 02 00 00 0a 00 00 05 00"), FromHex("00 5a 04 d2 c0 a8 00 01"),
         FromHex("00 5a 00 00 0a 00 00 05")},
        {kProxySocks5, FromHex("05 01 00"), FromHex("05 00 05 00 00 01 c0 a8 00 01 04 d2"),
         FromHex("05 00 00 01 0a 00 00 05 00 00")},
    };
    for (const Case& c : cases) {
        CProxyHandshake h;
        ProxyTarget target = ByAddress(Address(10, 0, 0, 5), 0);
        target.mode = kProxyModeBind;
        Bytes out, sent;
        ASSERT_TRUE(h.Start(c.kind, target, {}, out));
        EXPECT_EQ(out, c.first);
        EXPECT_EQ(FeedByByte(h, c.bound, sent), c.bound.size());
        ASSERT_EQ(h.GetState(), CProxyHandshake::kBound);
        EXPECT_EQ(h.GetBoundAddress(), Address(192, 168, 0, 1));
        EXPECT_EQ(h.GetBoundPort(), 1234);
        h.ContinueAfterBound();
        EXPECT_EQ(FeedByByte(h, c.accepted, sent), c.accepted.size());
        EXPECT_EQ(h.GetState(), CProxyHandshake::kAccepted);
    }
}

TEST(ProxyHandshake, RefusesTargetsAndCredentialsThatCannotBeSent) {
    struct Case {
        ProxyKind kind;
        std::string host;
        ProxyCredentials credentials;
        ProxyError error;
    };
    const Case cases[] = {
        {kProxyHttp, "gs\r\nX-Injected: 1", {}, kProxyBadHost},
        {kProxyHttp, std::string(256, 'a'), {}, kProxyBadHost},
        {kProxySocks5, std::string(256, 'a'), {}, kProxyBadHost},
        {kProxySocks4a, "", {}, kProxyBadHost},
        {kProxySocks5, "gs", Credentials(std::string(256, 'u'), "p"), kProxyBadCredentials},
        {kProxySocks5, "gs", Credentials("u", std::string(256, 'p')), kProxyBadCredentials},
        {kProxyNone, "gs", {}, kProxyBadKind},
    };
    for (const Case& c : cases) {
        CProxyHandshake h;
        Bytes out;
        EXPECT_FALSE(h.Start(c.kind, ByName(c.host, 80), c.credentials, out));
        EXPECT_EQ(h.GetState(), CProxyHandshake::kFailed);
        EXPECT_EQ(h.GetError(), c.error);
        EXPECT_EQ(h.BytesWanted(), 0u);
    }
    CProxyHandshake ok;
    Bytes out;
    EXPECT_TRUE(ok.Start(kProxyHttp, ByName(std::string(255, 'a'), 80), {}, out));
}

TEST(ProxyHandshake, DataBeforeTheStartFails) {
    CProxyHandshake h;
    Bytes sent;
    const std::uint8_t byte = 0;
    EXPECT_EQ(h.Feed(&byte, 1, sent), CProxyHandshake::kFailed);
    EXPECT_EQ(h.GetError(), kProxyNotStarted);
}

TEST(Base64Coder, EncodesTheStandardForm) {
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"user:pass", "dXNlcjpwYXNz"},  // 9 bytes: 12 characters and nothing more
    };
    CBase64Coder coder;
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(coder.EncodeText(reinterpret_cast<const std::uint8_t*>(c.plain), std::strlen(c.plain), text), 1);
        EXPECT_EQ(text, c.encoded);
        Bytes bytes;
        coder.EncodeBytes(reinterpret_cast<const std::uint8_t*>(c.plain), std::strlen(c.plain), bytes);
        EXPECT_EQ(bytes, FromText(c.encoded));
        Bytes decoded;
        EXPECT_EQ(coder.DecodeText(c.encoded, decoded), 1);
        EXPECT_EQ(decoded, FromText(c.plain));
    }
    // 65 bytes of credentials stay on one line.
    const std::string longCredentials(65, 'x');
    std::string text;
    coder.EncodeText(reinterpret_cast<const std::uint8_t*>(longCredentials.data()), longCredentials.size(), text);
    EXPECT_EQ(text.size(), 88u);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(Base64Coder, DecodingSkipsBlanksAndRefusesBadInput) {
    CBase64Coder coder;
    Bytes out;
    EXPECT_EQ(coder.DecodeText(" Zm9v\r\nYmE= ", out), 1);
    EXPECT_EQ(out, FromText("fooba"));
    for (const char* bad : {"Zm9", "Zm9v!", "Z===", "Zg=a", "====", "Zm=v"}) {
        out = FromText("stale");
        EXPECT_EQ(coder.DecodeText(bad, out), 0) << bad;
        EXPECT_TRUE(out.empty()) << bad;
    }
}

}  // namespace
