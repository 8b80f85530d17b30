/*
 * Runs real TCP connections over loopback, with listener, client and server all on the test's own
 * thread. Notifications come as window messages, so a test has to pump through PumpUntil before it
 * can expect one. Recorder logs them as letters in order of arrival, and the tests search that
 * log.
 */
#include "platform/mfc/CAsyncSocket.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Dispatches this thread's messages until done() or 5 seconds.
bool PumpUntil(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction keeps the elapsed time right even when the tick count wraps to 0.
        if (GetTickCount() - start > 5000) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        // Sleeps until a message arrives, at most 10 ms, so that done() is tried again without a
        // busy loop.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// Adds one letter for each notification: R, S, A, C or X for receive, send, accept, connect and
// close. R and C get a "!" when they carry an error.
class Recorder : public CAsyncSocket {
public:
    std::string events;
    std::string received;
    void OnReceive(int error) override {
        events += error ? "R!" : "R";
        char buffer[64];
        // One read of up to 64 bytes is enough for each call, since WinSock posts FD_READ again
        // while data remains.
        const int n = Receive(buffer, sizeof buffer);
        if (n > 0) received.append(buffer, n);
    }
    void OnSend(int) override { events += "S"; }
    void OnAccept(int) override { events += "A"; }
    void OnConnect(int error) override { events += error ? "C!" : "C"; }
    void OnClose(int) override { events += "X"; }
};

class AsyncSocketTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AfxSocketInit()); }
    // The Recorders are locals of the test body, so their sockets are closed before WinSock is
    // shut down here.
    void TearDown() override { WSACleanup(); }

    UINT ListenOnLoopback(Recorder& listener) {
        EXPECT_TRUE(listener.Create(0, SOCK_STREAM, CAsyncSocket::allEvents, "127.0.0.1"));
        EXPECT_TRUE(listener.Listen());
        // Port 0 let the system choose, so the real port is asked back from the socket.
        SOCKADDR_IN address = {};
        int length = sizeof address;
        getsockname(listener.m_hSocket, reinterpret_cast<SOCKADDR*>(&address), &length);
        return ntohs(address.sin_port);
    }
};

TEST_F(AsyncSocketTest, ConnectAcceptReceiveClose) {
    Recorder listener, client, server;
    const UINT port = ListenOnLoopback(listener);
    ASSERT_TRUE(client.Create());
    EXPECT_FALSE(client.Connect("127.0.0.1", port));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(PumpUntil([&] { return listener.events.find('A') != std::string::npos; }));
    ASSERT_TRUE(listener.Accept(server));
    // Wants the send notification straight after the connect one; from then on the client may
    // send.
    ASSERT_TRUE(PumpUntil([&] { return client.events.find("CS") != std::string::npos; }));

    EXPECT_EQ(client.Send("hello", 5), 5);
    ASSERT_TRUE(PumpUntil([&] { return server.received == "hello"; }));
    client.Close();
    EXPECT_TRUE(PumpUntil([&] { return server.events.find('X') != std::string::npos; }));
    // The server never sends, so the client must have logged no receive.
    EXPECT_EQ(client.events.find('R'), std::string::npos);
}

TEST_F(AsyncSocketTest, ResolvesNamesAndRefusesUnknownOnes) {
    Recorder socket;
    ASSERT_TRUE(socket.Create());
    // The .invalid domain is reserved and never resolves.
    EXPECT_FALSE(socket.Connect("no-such-host.invalid", 80));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEINVAL);
}

TEST_F(AsyncSocketTest, DetachedSocketStaysOpenWithoutNotifications) {
    Recorder listener, client, server;
    const UINT port = ListenOnLoopback(listener);
    ASSERT_TRUE(client.Create());
    client.Connect("127.0.0.1", port);
    ASSERT_TRUE(PumpUntil([&] { return listener.events.find('A') != std::string::npos; }));
    ASSERT_TRUE(listener.Accept(server));
    ASSERT_TRUE(PumpUntil([&] { return client.events.find('C') != std::string::npos; }));

    const SOCKET handle = server.Detach();
    ASSERT_NE(handle, INVALID_SOCKET);
    EXPECT_EQ(server.m_hSocket, INVALID_SOCKET);
    EXPECT_EQ(client.Send("late", 4), 4);
    // The handle still works (blocking read of what was sent); the object heard nothing.
    u_long blocking = 0;
    // The socket was made non-blocking by WSAAsyncSelect, and this change is accepted only because
    // Detach cancelled that selection.
    ioctlsocket(handle, FIONBIO, &blocking);
    char buffer[8] = {};
    EXPECT_EQ(recv(handle, buffer, sizeof buffer, 0), 4);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_EQ(server.events, "");
    closesocket(handle);
}

}  // namespace
