#include "utility/net/proxy/BlockingProxySocket.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "utility/net/proxy/service_port.h"

namespace {

// The loopback proxies resolve this name to 127.0.0.1; the client cannot.
const char kProxyOnlyName[] = "lc-target.invalid";

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

bool PumpUntil(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 5000) return false;
        Pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// The target: accepts one connection and collects what arrives.
class Target : public CAsyncSocket {
public:
    class Peer : public CAsyncSocket {
    public:
        std::string received;
        void OnReceive(int) override {
            char buffer[256];
            const int n = Receive(buffer, sizeof buffer);
            if (n > 0) received.append(buffer, n);
        }
    };
    Peer peer;
    bool accepted = false;
    void OnAccept(int) override { accepted = Accept(peer) != FALSE; }

    UINT Start() {
        EXPECT_TRUE(Create(0, SOCK_STREAM, allEvents, "127.0.0.1"));
        EXPECT_TRUE(Listen());
        SOCKADDR_IN address = {};
        int length = sizeof address;
        getsockname(m_hSocket, reinterpret_cast<SOCKADDR*>(&address), &length);
        return ntohs(address.sin_port);
    }
};

class ProxySocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AfxSocketInit());
        openPort = ReadServicePort("LC_PROXY_PORT_FILE");
        authPort = ReadServicePort("LC_PROXY_AUTH_PORT_FILE");
        ASSERT_GT(openPort, 0);
        ASSERT_GT(authPort, 0);
    }
    void TearDown() override { WSACleanup(); }

    int openPort = 0;
    int authPort = 0;
};

TEST_F(ProxySocketTest, EveryKindReachesTheTargetAndHandsOverTheHandle) {
    const struct {
        int kind;
        const char* host;  // the target as the client names it
        bool credentials;
    } cases[] = {
        {kProxySocks4, "127.0.0.1", false},  {kProxySocks4a, "localhost", false},
        {kProxySocks5, "127.0.0.1", false},  {kProxySocks5, "localhost", true},
        {kProxyHttp, "127.0.0.1", false},    {kProxyHttp, "localhost", true},
        // A name only the proxy resolves goes to it by name.
        {kProxySocks4a, kProxyOnlyName, false}, {kProxySocks5, kProxyOnlyName, false},
        {kProxySocks5, kProxyOnlyName, true},   {kProxyHttp, kProxyOnlyName, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.credentials ? " with credentials" : ""));
        Target target;
        const UINT port = target.Start();
        CBlockingProxySocket proxy;
        const int proxyPort = c.credentials ? authPort : openPort;
        ASSERT_TRUE(proxy.ConnectThroughProxy(c.host, port, c.kind, "127.0.0.1", proxyPort,
                                              c.credentials ? "tester" : nullptr,
                                              c.credentials ? "s3cret pw" : nullptr, 5, 1));
        const SOCKET handle = proxy.Detach();
        ASSERT_NE(handle, INVALID_SOCKET);
        EXPECT_EQ(send(handle, "game bytes", 10, 0), 10);
        EXPECT_TRUE(PumpUntil([&] { return target.peer.received == "game bytes"; }));
        closesocket(handle);
    }
}

TEST_F(ProxySocketTest, Socks4CannotSendAName) {
    Target target;
    CBlockingProxySocket proxy;
    EXPECT_FALSE(proxy.ConnectThroughProxy(kProxyOnlyName, target.Start(), kProxySocks4, "127.0.0.1", openPort,
                                           nullptr, nullptr, 5, 1));
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST_F(ProxySocketTest, RejectedCredentialsEndTheWaitAtOnce) {
    for (int kind : {kProxySocks5, kProxyHttp}) {
        Target target;
        const UINT port = target.Start();
        CBlockingProxySocket proxy;
        const DWORD start = GetTickCount();
        EXPECT_FALSE(proxy.ConnectThroughProxy("127.0.0.1", port, kind, "127.0.0.1", authPort, "tester", "wrong", 10, 1));
        EXPECT_LT(GetTickCount() - start, 5000u);
        EXPECT_EQ(proxy.m_hSocket, INVALID_SOCKET);
        EXPECT_NE(proxy.GetProxyError(), kProxyOk);
    }
    // SOCKS5 without credentials at a proxy that wants them: no acceptable method.
    Target target;
    CBlockingProxySocket proxy;
    EXPECT_FALSE(proxy.ConnectThroughProxy("127.0.0.1", target.Start(), kProxySocks5, "127.0.0.1", authPort, nullptr,
                                           nullptr, 10, 1));
    EXPECT_EQ(proxy.GetProxyError(), kProxySocks5NoMethod);
}

TEST_F(ProxySocketTest, SilentProxyTimesOutUnreachableProxyFailsAtOnce) {
    Target silent;  // accepts and never answers
    const UINT silentPort = silent.Start();
    CBlockingProxySocket proxy;
    DWORD start = GetTickCount();
    EXPECT_FALSE(proxy.ConnectThroughProxy("127.0.0.1", 1, kProxySocks5, "127.0.0.1", silentPort, nullptr, nullptr, 1, 1));
    const DWORD waited = GetTickCount() - start;
    EXPECT_GE(waited, 900u);
    EXPECT_LT(waited, 4000u);

    // Messages dispatched meanwhile do not move the deadline.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, nullptr);
    start = GetTickCount();
    EXPECT_FALSE(proxy.ConnectThroughProxy("127.0.0.1", 1, kProxySocks5, "127.0.0.1", silentPort, nullptr, nullptr, 1, 1));
    KillTimer(nullptr, timer);
    EXPECT_LT(GetTickCount() - start, 4000u);

    // Nothing listens on the port any more.
    Target gone;
    const UINT gonePort = gone.Start();
    gone.Close();
    start = GetTickCount();
    EXPECT_FALSE(proxy.ConnectThroughProxy("127.0.0.1", 1, kProxyHttp, "127.0.0.1", gonePort, nullptr, nullptr, 10, 1));
    EXPECT_LT(GetTickCount() - start, 5000u);

    // SOCKS4 cannot carry a name it cannot resolve.
    EXPECT_FALSE(proxy.ConnectThroughProxy("no-such-host.invalid", 80, kProxySocks4, "127.0.0.1", openPort, nullptr,
                                           nullptr, 10, 1));
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST_F(ProxySocketTest, ProxyClosingMidHandshakeEndsTheWaitAtOnce) {
    // A proxy that accepts and closes, before answering or after the first byte of its answer.
    class Closer : public Target {
    public:
        explicit Closer(const char* answer) : m_answer(answer) {}
        void OnAccept(int) override {
            if (!Accept(peer)) return;
            if (*m_answer) peer.Send(m_answer, static_cast<int>(std::strlen(m_answer)));
            peer.Close();
        }

    private:
        const char* m_answer;
    };
    for (const char* answer : {"", "\x05"}) {
        SCOPED_TRACE(*answer ? "after one byte" : "before answering");
        Closer closer(answer);
        const UINT port = closer.Start();
        CBlockingProxySocket proxy;
        const DWORD start = GetTickCount();
        EXPECT_FALSE(proxy.ConnectThroughProxy("127.0.0.1", 1, kProxySocks5, "127.0.0.1", port, nullptr, nullptr, 10, 1));
        EXPECT_LT(GetTickCount() - start, 5000u);
        EXPECT_EQ(proxy.GetProxyError(), kProxyReceiveFailed);
        EXPECT_EQ(proxy.m_hSocket, INVALID_SOCKET);
    }
}

TEST_F(ProxySocketTest, QuitMessageEndsTheWaitAndIsPostedAgain) {
    Target silent;
    const UINT port = silent.Start();
    CBlockingProxySocket proxy;
    PostQuitMessage(7);
    EXPECT_FALSE(proxy.ConnectThroughProxy("127.0.0.1", 1, kProxySocks5, "127.0.0.1", port, nullptr, nullptr, 10, 1));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

}  // namespace
