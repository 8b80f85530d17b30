// The byte side of a proxy handshake (SOCKS4, SOCKS4A, SOCKS5, HTTP CONNECT), apart from any
// socket: the owner sends what Start and Feed put out, reads exactly BytesWanted() bytes from the
// proxy and hands them to Feed, until the state is Done, Bound, Accepted or Failed. Reading no
// more than asked keeps the first bytes of the tunnelled stream out of the handshake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum ProxyKind {
    kProxyNone = 0,
    kProxySocks4 = 1,
    kProxySocks4a = 2,
    kProxySocks5 = 3,
    kProxyHttp = 4,
};

enum ProxyMode {
    kProxyModeNone = 0,
    kProxyModeConnect = 1,
    kProxyModeBind = 2,
};

// One precise reason per failure; ProxyErrorText gives its log text.
enum ProxyError {
    kProxyOk = 0,
    kProxyBadKind,
    kProxyBadHost,          // empty, over 255 bytes or holding a control character
    kProxyBadCredentials,   // user name or password over 255 bytes
    kProxyNotStarted,       // data before the handshake started
    kProxySocks4Rejected,   // reply code other than 90 (or a bad version byte)
    kProxySocks5Version,    // reply version is not 5
    kProxySocks5NoMethod,   // 0xFF or a method we did not offer
    kProxySocks5NeedsAuth,  // method 2 without credentials configured
    kProxySocks5AuthRejected,
    kProxySocks5Refused,    // request reply code not 0
    kProxySocks5AddressType,
    kProxyHttpBadReply,     // does not start with "HTTP/" or has no status
    kProxyHttpRefused,      // status not 2xx
    kProxyHttpHeaderTooLong,
    kProxySendFailed,       // set by the owner: a message not sent in full
    kProxyReceiveFailed,    // set by the owner: a receive error or the proxy closed
};

const char* ProxyErrorText(ProxyError error);

struct ProxyTarget {
    ProxyMode mode = kProxyModeConnect;
    std::string host;        // sent to the proxy when address is 0
    std::uint32_t address = 0;  // IPv4, network order; 0 = send the host name
    std::uint16_t port = 0;     // host order
};

struct ProxyCredentials {
    bool enabled = false;
    std::string user;
    std::string password;
};

class CProxyHandshake {
public:
    enum State { kIdle, kRunning, kDone, kBound, kAccepted, kFailed };

    // Builds the first message into out; false (state Failed) when the target cannot be sent.
    bool Start(ProxyKind kind, const ProxyTarget& target, const ProxyCredentials& credentials,
               std::vector<std::uint8_t>& out);

    // How many bytes to read before the next Feed (0 when the handshake is not running).
    std::size_t BytesWanted() const;

    // Takes n bytes (at most BytesWanted()) and appends any reply to out. Returns the state.
    State Feed(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out);

    // After a bind reply, from kBound the handshake runs on until kAccepted.
    void ContinueAfterBound();

    void Fail(ProxyError error);
    void Reset();

    State GetState() const { return m_state; }
    ProxyError GetError() const { return m_error; }
    ProxyMode GetMode() const { return m_target.mode; }
    // The address (network order) and port (host order) of the last SOCKS reply.
    std::uint32_t GetBoundAddress() const { return m_boundAddress; }
    std::uint16_t GetBoundPort() const { return m_boundPort; }

private:
    enum Step {
        kStepNone,
        kSocks4Reply,
        kSocks4Accept,
        kSocks5Method,
        kSocks5Auth,
        kSocks5ReplyHead,
        kSocks5ReplyRest,
        kSocks5AcceptHead,
        kSocks5AcceptRest,
        kHttpReply,
    };

    State Complete(State next);
    void BuildSocks5Request(std::vector<std::uint8_t>& out) const;
    bool SizeSocks5Reply();
    State FeedHttp(std::uint8_t byte);
    void Expect(Step step, std::size_t bytes);

    ProxyKind m_kind = kProxyNone;
    ProxyTarget m_target;
    ProxyCredentials m_credentials;
    State m_state = kIdle;
    ProxyError m_error = kProxyOk;
    Step m_step = kStepNone;
    std::vector<std::uint8_t> m_reply;  // bytes of the current reply collected so far
    std::size_t m_expected = 0;
    std::string m_httpReply;
    std::uint32_t m_boundAddress = 0;
    std::uint16_t m_boundPort = 0;
};
