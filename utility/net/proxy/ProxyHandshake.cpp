/*
 * Drives the proxy protocols as a state machine that works on byte buffers. Start checks the
 * target and writes the first message; Feed then collects each reply until m_expected bytes are
 * in, interprets it according to m_step, and either appends the next message or ends the exchange.
 * Expect arms the next step, while Complete and Fail disarm it, after which BytesWanted returns 0.
 * A SOCKS bind takes two replies, with a pause in kBound between them that ContinueAfterBound
 * ends.
 */
#include "utility/net/proxy/ProxyHandshake.h"

#include "utility/net/proxy/Base64Coder.h"

#include <cstdio>
#include <cstring>

namespace {

const std::size_t kSocks4ReplySize = 8;
const std::size_t kSocks5ReplyHeadSize = 5;
const std::size_t kMaxNameLength = 255;
const std::size_t kMaxHttpReply = 8192;

// 255 is the largest length that fits SOCKS5's single length byte. Control characters are refused
// because a zero byte would end a SOCKS4A name early and CR or LF would break the CONNECT header
// lines.
bool IsSendableHost(const std::string& host) {
    if (host.empty() || host.size() > kMaxNameLength) {
        return false;
    }
    for (unsigned char c : host) {
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

void PutAddress(std::vector<std::uint8_t>& out, std::uint32_t networkOrder) {
    // The address is kept in network order, so its bytes in memory are already the wire bytes.
    std::uint8_t bytes[4];
    std::memcpy(bytes, &networkOrder, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

std::uint32_t GetAddress(const std::uint8_t* p) {
    std::uint32_t networkOrder;
    std::memcpy(&networkOrder, p, 4);
    return networkOrder;
}

// Shifting writes the high byte first on any processor: port 1080 is 0x0438 and goes out as 04 38.
void PutPort(std::vector<std::uint8_t>& out, std::uint16_t port) {
    out.push_back(static_cast<std::uint8_t>(port >> 8));
    out.push_back(static_cast<std::uint8_t>(port & 0xFF));
}

std::uint16_t GetPort(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::string DottedAddress(std::uint32_t networkOrder) {
    std::uint8_t b[4];
    std::memcpy(b, &networkOrder, 4);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

const char* ProxyErrorText(ProxyError error) {
    switch (error) {
    case kProxyOk: return "no error";
    case kProxyBadKind: return "unknown proxy kind";
    case kProxyBadHost: return "target host cannot be sent to the proxy";
    case kProxyBadCredentials: return "proxy user name or password too long";
    case kProxyNotStarted: return "proxy data before the handshake started";
    case kProxySocks4Rejected: return "SOCKS4 request rejected";
    case kProxySocks5Version: return "SOCKS5 reply with a wrong version";
    case kProxySocks5NoMethod: return "SOCKS5 proxy accepts none of the offered methods";
    case kProxySocks5NeedsAuth: return "SOCKS5 proxy asks for credentials that are not configured";
    case kProxySocks5AuthRejected: return "SOCKS5 proxy rejected the credentials";
    case kProxySocks5Refused: return "SOCKS5 request refused";
    case kProxySocks5AddressType: return "SOCKS5 reply with an unknown address type";
    case kProxyHttpBadReply: return "HTTP proxy reply is not an HTTP status line";
    case kProxyHttpRefused: return "HTTP proxy refused the tunnel";
    case kProxyHttpHeaderTooLong: return "HTTP proxy reply header too long";
    case kProxySendFailed: return "proxy request not sent in full";
    case kProxyReceiveFailed: return "proxy connection failed during the handshake";
    }
    return "unknown proxy error";
}

// The kind, target and credentials stay, so GetMode still returns the last mode; Start overwrites
// all three.
void CProxyHandshake::Reset() {
    m_state = kIdle;
    m_error = kProxyOk;
    m_step = kStepNone;
    m_reply.clear();
    m_expected = 0;
    m_httpReply.clear();
    m_boundAddress = 0;
    m_boundPort = 0;
}

// Drops partial replies but keeps the bound address and port. Bytes already appended to the
// caller's buffer are not taken back.
void CProxyHandshake::Fail(ProxyError error) {
    m_state = kFailed;
    m_error = error;
    m_step = kStepNone;
    m_expected = 0;
    m_reply.clear();
    m_httpReply.clear();
}

// Emptying m_reply makes the next reply start at offset 0, which the fixed offsets in Feed depend
// on. It must therefore not be called between the head and the rest of one SOCKS5 reply.
void CProxyHandshake::Expect(Step step, std::size_t bytes) {
    m_step = step;
    m_expected = bytes;
    m_reply.clear();
}

// Appends to out without clearing it. The checks that can fail come before the first byte is
// written, so out is unchanged when this returns false.
bool CProxyHandshake::Start(ProxyKind kind, const ProxyTarget& target,
                            const ProxyCredentials& credentials, std::vector<std::uint8_t>& out) {
    Reset();
    m_kind = kind;
    m_target = target;
    m_credentials = credentials;
    m_state = kRunning;
    const std::uint8_t command = target.mode == kProxyModeBind ? 0x02 : 0x01;
    const bool byName = target.address == 0;
    if (byName && !IsSendableHost(target.host)) {
        Fail(kProxyBadHost);
        return false;
    }
    switch (kind) {
    case kProxySocks4:
    case kProxySocks4a:
        out.push_back(0x04);
        out.push_back(command);
        PutPort(out, target.port);
        if (byName) {
            const std::uint8_t marker[4] = {0, 0, 0, 1};
            out.insert(out.end(), marker, marker + 4);
        } else {
            PutAddress(out, target.address);
        }
        out.push_back(0x00);  // empty user id
        if (byName) {
            PutText(out, target.host);
            out.push_back(0x00);
        }
        Expect(kSocks4Reply, kSocks4ReplySize);
        return true;
    case kProxySocks5:
        // Each of the two is later sent behind a one-byte length, so 256 bytes would be announced
        // as 0.
        if (credentials.enabled && (credentials.user.size() > kMaxNameLength ||
                                    credentials.password.size() > kMaxNameLength)) {
            Fail(kProxyBadCredentials);
            return false;
        }
        if (credentials.enabled) {
            // Version 5, two methods offered: 2 (user name and password) and 0 (no
            // authentication). The proxy picks one, so credentials are sent only if it asks for
            // them.
            const std::uint8_t hello[4] = {0x05, 0x02, 0x02, 0x00};
            out.insert(out.end(), hello, hello + 4);
        } else {
            const std::uint8_t hello[3] = {0x05, 0x01, 0x00};
            out.insert(out.end(), hello, hello + 3);
        }
        Expect(kSocks5Method, 2);
        return true;
    case kProxyHttp: {
        // A known name is preferred even when the address is resolved, so the proxy receives the
        // name; the dotted address is used only when there is no name. The check is repeated below
        // because the earlier one ran only for targets without an address.
        const std::string host = byName || !target.host.empty() ? target.host : DottedAddress(target.address);
        if (!IsSendableHost(host)) {
            Fail(kProxyBadHost);
            return false;
        }
        // The worst case fits: two hosts of 255 bytes, two ports of 5 digits and 29 fixed
        // characters make 549, plus the terminating zero.
        char line[600];
        std::snprintf(line, sizeof line, "CONNECT %s:%u HTTP/1.1\r\nHost: %s:%u\r\n", host.c_str(),
                      static_cast<unsigned>(target.port), host.c_str(), static_cast<unsigned>(target.port));
        PutText(out, line);
        if (credentials.enabled) {
            // Basic credentials are the Base64 form of user, colon and password: "a" and "b" give
            // "a:b", encoded as "YTpi".
            std::string plain = credentials.user + ":" + credentials.password;
            std::string encoded;
            CBase64Coder().EncodeText(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(),
                                      encoded);
            PutText(out, "Proxy-Authorization: Basic ");
            PutText(out, encoded);
            PutText(out, "\r\n");
        }
        PutText(out, "\r\n");
        // The header's length is unknown beforehand, so it is requested one byte at a time; a
        // larger read could swallow the start of the tunnelled stream.
        Expect(kHttpReply, 1);
        return true;
    }
    case kProxyNone:
        break;
    }
    Fail(kProxyBadKind);
    return false;
}

std::size_t CProxyHandshake::BytesWanted() const {
    if (m_state != kRunning || m_step == kStepNone) {
        return 0;
    }
    // With an IPv4 SOCKS5 reply, m_expected grows from 5 to 10 once the head is in, which leaves
    // 5. For HTTP m_reply stays empty, so this remains 1.
    return m_expected - m_reply.size();
}

// Feed has already armed the step for the second reply, so only the state has to change. In other
// states the call does nothing.
void CProxyHandshake::ContinueAfterBound() {
    if (m_state == kBound) {
        m_state = kRunning;
    }
}

// Leaves the bound address and port in place, so the owner can still query them after the
// handshake has ended.
CProxyHandshake::State CProxyHandshake::Complete(State next) {
    m_state = next;
    m_step = kStepNone;
    m_expected = 0;
    m_reply.clear();
    m_httpReply.clear();
    return next;
}

// The host length fits its byte because Start has checked the name. Connecting to "a.b" on port 80
// gives 05 01 00, 03 03 61 2E 62, 00 50.
void CProxyHandshake::BuildSocks5Request(std::vector<std::uint8_t>& out) const {
    out.push_back(0x05);
    out.push_back(m_target.mode == kProxyModeBind ? 0x02 : 0x01);
    out.push_back(0x00);
    if (m_target.address != 0) {
        out.push_back(0x01);
        PutAddress(out, m_target.address);
    } else {
        out.push_back(0x03);
        out.push_back(static_cast<std::uint8_t>(m_target.host.size()));
        PutText(out, m_target.host);
    }
    PutPort(out, m_target.port);
}

// The reply head (5 bytes) is in; sizes the whole reply by its address type.
bool CProxyHandshake::SizeSocks5Reply() {
    // Byte 3 is the address type and byte 4 is either a name's length or the first address byte.
    // The totals include the head: 10 for IPv4, 22 for IPv6, and 4 + 1 + 3 + 2 = 10 for a
    // three-letter name. Even an empty name gives 7, so there is always a rest to read.
    switch (m_reply[3]) {
    case 0x01: m_expected = 4 + 4 + 2; return true;
    case 0x03: m_expected = 4 + 1 + m_reply[4] + 2; return true;
    case 0x04: m_expected = 4 + 16 + 2; return true;
    default: return false;
    }
}

// Called once per byte, so each test below fires on the exact byte that completes its pattern.
CProxyHandshake::State CProxyHandshake::FeedHttp(std::uint8_t byte) {
    static const char kPrefix[] = "HTTP/";
    m_httpReply.push_back(static_cast<char>(byte));
    const std::size_t n = m_httpReply.size();
    // Checking the first five bytes as they arrive rejects a peer that does not speak HTTP without
    // waiting for a line end.
    if (n <= 5 && m_httpReply[n - 1] != kPrefix[n - 1]) {
        Fail(kProxyHttpBadReply);
        return m_state;
    }
    if (n > kMaxHttpReply) {
        Fail(kProxyHttpHeaderTooLong);
        return m_state;
    }
    const std::size_t lineEnd = m_httpReply.find("\r\n");
    // find returns the first line end, so this holds only at the byte that completes the status
    // line; later header lines are not examined.
    if (lineEnd != std::string::npos && lineEnd + 2 == n) {
        // The status line is complete: its first space must be followed by a 2xx status.
        const std::size_t space = m_httpReply.find(' ');
        if (space == std::string::npos || space > lineEnd) {
            Fail(kProxyHttpBadReply);
            return m_state;
        }
        // In "HTTP/1.1 200 OK" the space is at 8 and index 9 holds '2'. A 407 has '4' there and is
        // refused.
        if (space + 1 >= lineEnd || m_httpReply[space + 1] != '2') {
            Fail(kProxyHttpRefused);
            return m_state;
        }
    }
    // The blank line ends the header. The size test keeps n - 4 from wrapping below zero.
    if (n >= 4 && m_httpReply.compare(n - 4, 4, "\r\n\r\n") == 0) {
        return Complete(kDone);
    }
    return m_state;
}

CProxyHandshake::State CProxyHandshake::Feed(const std::uint8_t* data, std::size_t n,
                                             std::vector<std::uint8_t>& out) {
    if (m_state != kRunning || m_step == kStepNone) {
        // Data in the idle, bound or finished states is an error, but an earlier failure keeps its
        // own reason. Feeding zero bytes just returns the state.
        if (n > 0 && m_state != kFailed) {
            Fail(kProxyNotStarted);
        }
        return m_state;
    }
    for (std::size_t i = 0; i < n && m_state == kRunning; ++i) {
        if (m_step == kHttpReply) {
            FeedHttp(data[i]);
            continue;
        }
        m_reply.push_back(data[i]);
        // A reply may arrive split over several calls; nothing is interpreted until the expected
        // count is reached.
        if (m_reply.size() < m_expected) {
            continue;
        }
        const std::uint8_t* r = m_reply.data();
        switch (m_step) {
        case kSocks4Reply:
        case kSocks4Accept:
            if (r[0] != 0 || r[1] != 90) {
                Fail(kProxySocks4Rejected);
                break;
            }
            m_boundPort = GetPort(r + 2);
            m_boundAddress = GetAddress(r + 4);
            // The first bind reply gives the address where the proxy listens, and the second comes
            // when the peer has connected. The next step is armed before the pause, and leaving
            // kRunning also ends the loop.
            if (m_target.mode == kProxyModeBind && m_step == kSocks4Reply) {
                Expect(kSocks4Accept, kSocks4ReplySize);
                m_state = kBound;
            } else {
                Complete(m_target.mode == kProxyModeBind ? kAccepted : kDone);
            }
            break;
        case kSocks5Method:
            if (r[0] != 0x05) {
                Fail(kProxySocks5Version);
            } else if (r[1] == 0x00) {
                BuildSocks5Request(out);
                Expect(kSocks5ReplyHead, kSocks5ReplyHeadSize);
            } else if (r[1] == 0x02 && !m_credentials.enabled) {
                Fail(kProxySocks5NeedsAuth);
            } else if (r[1] == 0x02) {
                // This exchange has its own version number, 1, separate from the 5 of the SOCKS
                // messages.
                out.push_back(0x01);
                out.push_back(static_cast<std::uint8_t>(m_credentials.user.size()));
                PutText(out, m_credentials.user);
                out.push_back(static_cast<std::uint8_t>(m_credentials.password.size()));
                PutText(out, m_credentials.password);
                Expect(kSocks5Auth, 2);
            } else {
                Fail(kProxySocks5NoMethod);
            }
            break;
        case kSocks5Auth:
            if (r[1] != 0x00) {
                Fail(kProxySocks5AuthRejected);
                break;
            }
            BuildSocks5Request(out);
            Expect(kSocks5ReplyHead, kSocks5ReplyHeadSize);
            break;
        case kSocks5ReplyHead:
        case kSocks5AcceptHead:
            if (r[0] != 0x05) {
                Fail(kProxySocks5Version);
            } else if (r[1] != 0x00) {
                Fail(kProxySocks5Refused);
            } else if (!SizeSocks5Reply()) {
                Fail(kProxySocks5AddressType);
            } else {
                // Only the step changes: the five head bytes stay in m_reply, so the offsets below
                // count from the start of the whole reply.
                m_step = m_step == kSocks5ReplyHead ? kSocks5ReplyRest : kSocks5AcceptRest;
            }
            break;
        case kSocks5ReplyRest:
        case kSocks5AcceptRest:
            if (r[3] == 0x01) {
                m_boundAddress = GetAddress(r + 4);
            } else {
                // An IPv6 address or a name does not fit the field, so 0 stands for no usable IPv4
                // address.
                m_boundAddress = 0;
            }
            // The port is the last two bytes whatever the address type, at offset 8 of a 10-byte
            // IPv4 reply.
            m_boundPort = GetPort(r + m_expected - 2);
            if (m_target.mode == kProxyModeBind && m_step == kSocks5ReplyRest) {
                Expect(kSocks5AcceptHead, kSocks5ReplyHeadSize);
                m_state = kBound;
            } else {
                Complete(m_target.mode == kProxyModeBind ? kAccepted : kDone);
            }
            break;
        case kHttpReply:
        case kStepNone:
            break;
        }
    }
    return m_state;
}
