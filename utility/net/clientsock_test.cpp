// The client socket under Wine against the loopback server (started as a native service).
#ifdef _WIN32

#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "utility/net/testing/TestCodes.h"
#include "platform/compat/LeReader.h"
#include "utility/base/Log.h"
#include "utility/base/Settings.h"
#include "utility/base/System.h"
#include "utility/net/PacketFilter.h"
#include "utility/net/PostedRecords.h"
#include "utility/net/QepClientSock.h"

namespace {

// The port a loopback service wrote to the file its variable names.
int ServicePort(const char* variable) {
    const char* file = std::getenv(variable);
    // 0 stands for every failure: no variable, no file, or no number in it. The tests assert that
    // the port is not 0 before using it.
    if (!file) return 0;
    std::FILE* f = std::fopen(file, "r");
    int port = 0;
    if (f) {
        if (std::fscanf(f, "%d", &port) != 1) port = 0;
        std::fclose(f);
    }
    return port;
}

std::vector<BYTE> ServerKey() {
    KeySettings keys;
    std::string error;
    // A fatal assertion cannot be used in a function that returns a value, so a failed load is
    // recorded here and SetUp stops at its check of the key size. Z: is the drive under which Wine
    // shows the Unix root by default.
    EXPECT_TRUE(LoadKeySettings("Z:" LC_SOURCE_DIR "/res/mlkp.ini", keys, error)) << error;
    return keys.serverKey;
}

// A thread with a message queue that takes what the socket posts.
class NotifyThread {
public:
    NotifyThread() {
        m_thread = std::thread([this] {
            MSG msg;
            // A thread has no message queue until it first calls a message function, and posts to
            // it fail until then. This peek creates the queue before the id is published, so
            // whoever sees the id can post.
            PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
            m_id = GetCurrentThreadId();
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
                // Posted messages are taken in order, so when this one arrives, those posted
                // before it have already been stored.
                if (msg.message == kDrainMessage) SetEvent(m_drained);
                if (msg.message != WM_SERVER_MESSAGE) continue;
                MessageOrigin* o = nullptr;
                PacketRecord* r = nullptr;
                if (!TakePostedRecords(msg.wParam, msg.lParam, &o, &r)) continue;
                std::lock_guard<std::mutex> guard(m_lock);
                // The body is copied before FreeMessage releases it; a record without a body is
                // stored as an empty string.
                m_received.push_back(Item{*o, r->code, std::string(reinterpret_cast<char*>(r->body), r->body ? r->length : 0)});
                FreeMessage(o, r);
            }
        });
        while (m_id.load() == 0) Sleep(1);
    }
    ~NotifyThread() {
        // WM_QUIT makes GetMessageA return 0 and ends the loop. The event is closed only after the
        // join, because the thread may still signal it until then.
        PostThreadMessageA(m_id, WM_QUIT, 0, 0);
        m_thread.join();
        CloseHandle(m_drained);
    }
    DWORD Id() const { return m_id; }

    struct Item {
        MessageOrigin origin;
        LONG code;
        std::string body;
    };
    // Waits until n messages arrived (or 10 s passed) and returns them.
    std::vector<Item> WaitFor(std::size_t n) {
        // 1000 rounds of 10 ms. On a time-out the shorter list is returned, so callers check the
        // size themselves. WaitFor(0) returns at once with whatever is there, which proves an
        // absence only after Drain.
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (m_received.size() >= n) return m_received;
            }
            Sleep(10);
        }
        std::lock_guard<std::mutex> guard(m_lock);
        return m_received;
    }

    // Waits (up to 10 s) until the thread has taken every message posted to it before this call.
    // Once the socket is closed its worker has ended, so after this nothing more can arrive: a
    // check that something was not posted needs no fixed sleep.
    bool Drain() {
        return PostThreadMessageA(m_id, kDrainMessage, 0, 0) && WaitForSingleObject(m_drained, 10000) == WAIT_OBJECT_0;
    }

private:
    static constexpr UINT kDrainMessage = WM_APP + 1;
    std::thread m_thread;
    // An auto-reset event: each successful wait in Drain clears it for the next call.
    HANDLE m_drained = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<DWORD> m_id{0};
    std::mutex m_lock;
    std::vector<Item> m_received;
};

// Gives each test a new, unconnected socket and its own notify thread. Winsock and the window
// class are set up once for the whole suite, so a test that changes the class must put it back.
class ClientSockTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA data;
        WSAStartup(MAKEWORD(1, 1), &data);
        CQepClientSock::RegisterSocketWindowClass();
    }
    static void TearDownTestSuite() {
        CQepClientSock::UnregisterSocketWindowClass();
        WSACleanup();
    }
    void SetUp() override {
        m_port = ServicePort("LC_SERVER_PORT_FILE");
        ASSERT_NE(m_port, 0) << "the loopback server's port file";
        m_key = ServerKey();
        // The socket is given a length of 128 bits below, which needs exactly these 16 bytes.
        ASSERT_EQ(m_key.size(), 16u);
        m_sock.reset(new CQepClientSock(m_key.data(), 128, FILTER_CIPHER, 0, 1, 4000));
    }
    bool Connect() {
        ConnectOptions options;
        options.notifyThread = m_notify.Id();
        options.greeting = kGreetingText;
        options.greetingLength = static_cast<int>(std::strlen(kGreetingText) + 1);
        options.connectTimeout = 5;
        return m_sock->Connect("127.0.0.1", m_port, options) == 1;
    }
    // A request through the positional form; returns the reply's body, or "<failed timedOut=N>".
    std::string Request(long code, const std::string& body, DWORD timeout, LONG* replyCode = nullptr) {
        // Both sides of the exchange are owned here: the request's body is freed whatever the
        // outcome, the reply's after it is copied. timedOut starts at -1, so a failure that left
        // it unset would show in the returned text. There, 0 means the request was not sent and 1
        // that it was sent but got no reply.
        PacketRecord request{};
        request.code = static_cast<LONG>(code);
        SetPacketBody(&request, body.data(), body.size());
        MessageOrigin origin{};
        origin.replyWanted = 1;
        PacketRecord reply{};
        int timedOut = -1;
        const int ok = m_sock->SendRequest(&origin, &request, &reply, &timedOut, timeout, 0, 0, 1, nullptr, 0);
        FreePacketBody(&request);
        if (!ok) return "<failed timedOut=" + std::to_string(timedOut) + ">";
        if (replyCode) *replyCode = reply.code;
        std::string out(reinterpret_cast<char*>(reply.body), reply.body ? reply.length : 0);
        FreePacketBody(&reply);
        return out;
    }
    static std::string Le32(std::int32_t v) {
        std::string s(4, '\0');
        // Little-endian, as the test server's numeric parameters are passed: 1500 is 0x5DC and
        // becomes DC 05 00 00.
        StoreLe32(reinterpret_cast<BYTE*>(&s[0]), static_cast<std::uint32_t>(v));
        return s;
    }

    int m_port = 0;
    std::vector<BYTE> m_key;
    NotifyThread m_notify;
    // Declared after m_notify and so destroyed before it: the thread that receives the posts
    // outlives the socket that makes them.
    std::unique_ptr<CQepClientSock> m_sock;
};

TEST_F(ClientSockTest, ConnectGreetAndGetTheReply) {
    ASSERT_TRUE(Connect());
    EXPECT_NE(m_sock->GetConnectionId(), 0u);
    EXPECT_TRUE(m_sock->IsConnected());
    LONG code = 0;
    EXPECT_EQ(Request(TEST_ECHO, "hello", 5000, &code), "hello");
    EXPECT_EQ(code, kTestReplyOk);
    const std::string big(9000, 'z');  // three pieces each way
    EXPECT_EQ(Request(TEST_ECHO, big, 5000), big);
    m_sock->Close();
    EXPECT_EQ(m_sock->GetConnectionId(), 0u);
}

TEST_F(ClientSockTest, LargeMessagesWaitForTheSocketToTakeThem) {
    ASSERT_TRUE(Connect());
    // Far more than the socket buffers hold: the sender meets WSAEWOULDBLOCK and waits for FD_WRITE.
    std::string big(3u << 20, '\0');
    // i * 131 alone repeats every 256 bytes; adding i >> 12 shifts the pattern in each 4096-byte
    // block, so a lost or swapped block changes the content and not just the length.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + (i >> 12));
    // Compared with == inside EXPECT_TRUE, so a mismatch does not print two strings of 3 MiB.
    EXPECT_TRUE(Request(TEST_ECHO, big, 60000) == big);
}

TEST_F(ClientSockTest, LateReplyIsNotTheNextRequestsAnswer) {
    ASSERT_TRUE(Connect());
    // The server sleeps 1500 ms but the wait ends after 100, so this reply is still to come when
    // the next request goes out. That request waits about 1400 ms behind it, well within its 5000.
    EXPECT_EQ(Request(TEST_DELAY, Le32(1500) + "late", 100), "<failed timedOut=1>");
    EXPECT_EQ(Request(TEST_ECHO, "second", 5000), "second");
    EXPECT_EQ(Request(TEST_ECHO, "third", 5000), "third");
    // The late reply arrived with no one waiting (before "second": the test server answers in
    // order, sleeping inside its handler) and was no protocol break.
    m_sock->Close();
    ASSERT_TRUE(m_notify.Drain());
    EXPECT_TRUE(m_notify.WaitFor(0).empty());
}

TEST_F(ClientSockTest, RequestOutcomeTellsNotSentFromTimedOut) {
    // The same exchange as Request, but through the form that takes RequestOptions and returns the
    // outcome as one value in place of a result and a flag.
    auto send = [this](long code, const std::string& body, DWORD timeout) {
        PacketRecord request{};
        request.code = static_cast<LONG>(code);
        SetPacketBody(&request, body.data(), body.size());
        MessageOrigin origin{};
        origin.replyWanted = 1;
        PacketRecord reply{};
        RequestOptions options;
        options.timeout = timeout;
        const RequestOutcome outcome = m_sock->SendRequest(&origin, &request, &reply, options);
        FreePacketBody(&request);
        FreePacketBody(&reply);
        return outcome;
    };
    EXPECT_EQ(send(TEST_ECHO, "x", 1000), RequestOutcome::NotSent);  // not connected
    ASSERT_TRUE(Connect());
    EXPECT_EQ(send(TEST_DELAY, Le32(1000) + "late", 100), RequestOutcome::TimedOut);
    // The server may still be asleep over the previous request for some 900 ms; the longer
    // time-out covers that, and the late reply must not be taken for this one.
    EXPECT_EQ(send(TEST_ECHO, "x", 5000), RequestOutcome::Done);
}

TEST_F(ClientSockTest, NotificationsReachTheNotifyThread) {
    ASSERT_TRUE(Connect());
    // The body holds the number of notifications, the code they carry and their text. The request
    // itself is answered with an empty body.
    EXPECT_EQ(Request(TEST_NOTIFY, Le32(3) + Le32(211080) + "note", 5000), "");
    const auto items = m_notify.WaitFor(3);
    ASSERT_EQ(items.size(), 3u);
    for (const auto& item : items) {
        EXPECT_EQ(item.code, 211080);
        EXPECT_EQ(item.body, "note");
        EXPECT_EQ(item.origin.connectionId, m_sock->GetConnectionId());
        // Each notification carries the id and socket of its connection, so a receiver can tell
        // which connection it came from.
        EXPECT_EQ(item.origin.socket, static_cast<DWORD>(m_sock->GetSocket()));
    }
    EXPECT_LT(items[0].origin.sequence, items[1].origin.sequence);
}

TEST_F(ClientSockTest, WithAWindowAndAThreadOnlyTheThreadIsPosted) {
    const HWND window = CreateWindowExA(0, kSocketWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(m_sock->Connect("127.0.0.1", m_port, 5, window, m_notify.Id(), 0, kGreetingText, 21, 0, 0), 1);
    EXPECT_EQ(Request(TEST_NOTIFY, Le32(2) + Le32(211080) + "once", 5000), "");
    EXPECT_EQ(m_notify.WaitFor(2).size(), 2u);
    m_sock->Close();  // its worker, the only poster, has ended
    MSG msg;
    // The window belongs to this thread, which runs no message loop, so a message posted to the
    // window would still lie in the queue and be found here.
    EXPECT_FALSE(PeekMessageA(&msg, window, WM_SERVER_MESSAGE, WM_SERVER_MESSAGE, PM_REMOVE));
    DestroyWindow(window);
}

TEST_F(ClientSockTest, KeyIsCopied) {
    std::vector<BYTE> key = m_key;
    m_sock.reset(new CQepClientSock(key.data(), 128, FILTER_CIPHER, 0, 1, 4000));
    // The caller's bytes are wiped before the connection opens. Had the socket kept only the
    // pointer, it would encipher with zeros and the server could not read the request.
    std::fill(key.begin(), key.end(), 0);
    ASSERT_TRUE(Connect());
    EXPECT_EQ(Request(TEST_ECHO, "copied", 5000), "copied");
    key = m_key;
    // The same check for a key set on a live connection: it equals the server's, so requests go on
    // working, and the caller's copy is wiped again before the next one.
    ASSERT_EQ(m_sock->SetFilterParams(key.data(), 128, FILTER_CIPHER, 0), 1);
    std::fill(key.begin(), key.end(), 0);
    EXPECT_EQ(Request(TEST_ECHO, "again", 5000), "again");
}

TEST_F(ClientSockTest, BurstOfNotificationsArrivesWhole) {
    ASSERT_TRUE(Connect());
    EXPECT_EQ(Request(TEST_NOTIFY, Le32(10000) + Le32(229500) + "burst", 5000), "");
    const auto items = m_notify.WaitFor(10000);
    ASSERT_EQ(items.size(), 10000u);
    // A step of exactly 1 between neighbours rules out a gap, a repeat and a change of order; the
    // count alone would not show the last two.
    for (std::size_t i = 1; i < items.size(); ++i) ASSERT_EQ(items[i].origin.sequence, items[i - 1].origin.sequence + 1);
}

TEST_F(ClientSockTest, ServerClosingMidFrameIsReportedAsClosed) {
    ASSERT_TRUE(Connect());
    // The request did leave, so it ends as timedOut=1 although the connection is gone.
    EXPECT_EQ(Request(TEST_DROP, "x", 1500), "<failed timedOut=1>");
    const auto items = m_notify.WaitFor(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].code, CONNECTION_CLOSED);
    // The id is still set: the server's closing is only reported, and the id becomes 0 when this
    // side calls Close or opens anew.
    EXPECT_EQ(items[0].origin.connectionId, m_sock->GetConnectionId());
}

TEST_F(ClientSockTest, BrokenFrameIsReportedAndTheStreamGoesOn) {
    ASSERT_TRUE(Connect());
    // The broken frame is skipped and reported; the good reply behind it completes the request.
    EXPECT_EQ(Request(TEST_BREAK, "after", 5000), "after");
    const auto items = m_notify.WaitFor(1);
    ASSERT_EQ(items.size(), 1u);
    // Reported as an error, not as closed: the frame's length still told where the next frame
    // begins, so the connection stays usable.
    EXPECT_EQ(items[0].code, CONNECTION_ERROR);
    EXPECT_EQ(Request(TEST_ECHO, "still", 5000), "still");
}

TEST_F(ClientSockTest, LengthOfZeroIsReportedOnceAndEndsTheStream) {
    ASSERT_TRUE(Connect());
    // Frames are found by their length fields and the shortest length is 57. A length of 0 gives
    // no place where the next frame could begin, so unlike a frame with broken content it cannot
    // be skipped.
    EXPECT_EQ(Request(TEST_JAM, "lost", 1000), "<failed timedOut=1>");
    const auto items = m_notify.WaitFor(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].code, CONNECTION_ERROR);
    // timedOut=0: after the jam the request is turned away before sending instead of waiting out
    // its second.
    EXPECT_EQ(Request(TEST_ECHO, "refused", 1000), "<failed timedOut=0>");
    m_sock->Close();
    ASSERT_TRUE(m_notify.Drain());
    EXPECT_EQ(m_notify.WaitFor(0).size(), 1u);  // once
}

TEST_F(ClientSockTest, EndlessStreamThatCannotBeCutIsShutAfterABoundedRead) {
    // Once armed, every read gets a full block: first a frame length out of range, then more
    // bytes for as long as they are asked for (up to 64 MiB).
    class FloodedSock : public CQepClientSock {
    public:
        using CQepClientSock::CQepClientSock;
        // Off while connecting, so the real reads serve the handshake. Both members are atomic
        // because the test's thread and the reading thread share them.
        std::atomic<bool> armed{false};
        std::atomic<int> reads{0};

    protected:
        int Recv(SOCKET socket, char* buffer, int size) override {
            if (!armed) return CQepClientSock::Recv(socket, buffer, size);
            // The test's own end to the flood, in case the socket never stops: with blocks of 4096
            // bytes it comes after 16384 reads. The socket then sees an ordinary "nothing to read
            // now".
            if (reads >= (64 << 20) / size) {
                WSASetLastError(WSAEWOULDBLOCK);
                return SOCKET_ERROR;
            }
            std::memset(buffer, 'f', static_cast<std::size_t>(size));
            // Only the first block starts with the length, 0x7FFFFFFF, far above any frame of at
            // most 4000 chunk bytes. Later blocks are plain filler.
            if (reads++ == 0) StoreLe32(reinterpret_cast<BYTE*>(buffer), 0x7FFFFFFF);
            return size;
        }
    };
    // m_sock owns the object; this pointer keeps the derived type, which is needed to reach armed
    // and reads.
    auto* flooded = new FloodedSock(m_key.data(), 128, FILTER_CIPHER, 0, 1, 4000);
    m_sock.reset(flooded);
    ASSERT_TRUE(Connect());
    flooded->armed = true;
    // The echo's real reply makes the socket readable and so starts the flood; the reply itself is
    // never read.
    EXPECT_EQ(Request(TEST_ECHO, "flood", 1000), "<failed timedOut=1>");
    // Far below the flood's own limit, so passing means the socket stopped reading by itself.
    EXPECT_LE(flooded->reads.load(), 64);
    const auto items = m_notify.WaitFor(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].code, CONNECTION_ERROR);
}

TEST_F(ClientSockTest, CloseFromAnotherThreadEndsTheWait) {
    ASSERT_TRUE(Connect());
    std::thread closer([this] {
        // Gives the request time to go out and start waiting; a close before that would end it as
        // timedOut=0.
        Sleep(300);
        m_sock->Close();
    });
    // Without the wake-up this would wait for two minutes.
    EXPECT_EQ(Request(TEST_DELAY, Le32(120000), 120000), "<failed timedOut=1>");
    closer.join();
    EXPECT_EQ(m_sock->GetConnectionId(), 0u);
    EXPECT_EQ(Request(TEST_ECHO, "closed", 1000), "<failed timedOut=0>");
}

TEST_F(ClientSockTest, TwoClosesAtOnceCloseOnce) {
    for (int round = 0; round < 5; ++round) {
        // Each round needs a new connection, since the one before closed it. Repeating gives the
        // two threads several chances to overlap.
        ASSERT_TRUE(Connect()) << round;
        std::thread first([this] { m_sock->Close(); });
        std::thread second([this] { m_sock->Close(); });
        first.join();
        second.join();
        EXPECT_EQ(m_sock->GetConnectionId(), 0u) << round;
    }
    ASSERT_TRUE(Connect());
    // A double close must leave nothing behind that spoils the next connection.
    EXPECT_EQ(Request(TEST_ECHO, "after", 5000), "after");
}

TEST_F(ClientSockTest, ReopenGetsANewIdAndRefusedConnectFails) {
    ASSERT_TRUE(Connect());
    const DWORD first = m_sock->GetConnectionId();
    m_sock->Close();
    ASSERT_TRUE(Connect());
    // Ids rise from one connection to the next, so a message left over from the first cannot pass
    // for one of the second.
    EXPECT_GT(m_sock->GetConnectionId(), first);
    EXPECT_EQ(Request(TEST_ECHO, "again", 5000), "again");
    m_sock->Close();
    // Nothing listens on port 1.
    EXPECT_EQ(m_sock->Connect("127.0.0.1", 1, 2, nullptr, m_notify.Id(), 0, kGreetingText, 21, 0, 0), 0);
    EXPECT_EQ(m_sock->GetConnectionId(), 0u);
    // The top-level name .invalid is reserved and never resolves, so this fails at the name lookup
    // and not at the connect.
    EXPECT_EQ(m_sock->Connect("no-such-host.invalid", m_port, 2, nullptr, m_notify.Id(), 0, kGreetingText, 21, 0, 0), 0);
}

TEST_F(ClientSockTest, OpenFailsWhenTheWorkerCannotMakeItsWindow) {
    // Without the class the worker's CreateWindow fails. The open must report that and leave no
    // connection id, not wait for a window that never comes.
    CQepClientSock::UnregisterSocketWindowClass();
    EXPECT_EQ(m_sock->Connect("127.0.0.1", m_port, 5, nullptr, m_notify.Id(), 0, kGreetingText, 21, 0, 0), 0);
    EXPECT_EQ(m_sock->GetConnectionId(), 0u);
    // Registered again before anything else, because the later tests rely on the class from
    // SetUpTestSuite.
    ASSERT_TRUE(CQepClientSock::RegisterSocketWindowClass());
    ASSERT_TRUE(Connect());
    EXPECT_EQ(Request(TEST_ECHO, "window", 5000), "window");
}

TEST_F(ClientSockTest, AttachTakesAConnectedSocketUnderAnEmptyPeerKey) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(m_port));
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // The socket is already connected, so only the greeting and the worker's start remain. From
    // here on the test uses it through m_sock and does not close it itself.
    ASSERT_EQ(m_sock->Attach(s, nullptr, m_notify.Id(), 0, kGreetingText, 21, 0, nullptr, 0, 5), 1);
    // With no address the host part is empty and only the colon and the port remain.
    EXPECT_EQ(CQepClientSock::MakePeerKey(nullptr, 0), ":0");
    EXPECT_EQ(Request(TEST_ECHO, "attached", 5000), "attached");
}

TEST_F(ClientSockTest, RequestWithoutWaitingReturnsAtOnce) {
    ASSERT_TRUE(Connect());
    PacketRecord request{};
    request.code = TEST_ECHO;
    MessageOrigin origin{};
    int timedOut = -1;
    // No reply is wanted in the origin, the eighth argument (1 in Request) is 0, and the reply
    // pointer may be null. timedOut must change from -1 to 0, so it is written on this path too.
    EXPECT_EQ(m_sock->SendRequest(&origin, &request, nullptr, &timedOut, 1000, 0, 0, 0, nullptr, 0), 1);
    EXPECT_EQ(timedOut, 0);
    // The server sends no reply to it, so the next request gets its own.
    EXPECT_EQ(Request(TEST_ECHO, "next", 5000), "next");
    EXPECT_TRUE(m_notify.WaitFor(0).empty());
}

TEST_F(ClientSockTest, FailedPostIsLoggedAndTheConnectionGoesOn) {
    // A notify thread that has ended: every post to it fails.
    DWORD gone = 0;
    // The thread is joined at once, so its id names no running thread when the connection uses it.
    std::thread([&] { gone = GetCurrentThreadId(); }).join();
    char folder[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
    SetLogFolder(folder);
    // A fixed time makes the name of the log file known beforehand, so the test can find it.
    SetLogClock([] { return LogTime{2001, 2, 3, 4, 5, 6}; });
    const std::string path = GetLogFilePath(LogTime{2001, 2, 3, 4, 5, 6});
    // A file left by an earlier run would add its lines to the count below.
    std::remove(path.c_str());
    ASSERT_EQ(m_sock->Connect("127.0.0.1", m_port, 5, nullptr, gone, 0, kGreetingText, 21, 0, 0), 1);
    EXPECT_EQ(Request(TEST_NOTIFY, Le32(2) + Le32(211080) + "lost", 5000), "");
    EXPECT_EQ(Request(TEST_ECHO, "still here", 5000), "still here");
    m_sock->Close();  // the worker, which logs the failed posts, has ended
    // Clock and folder are global to the process, so they are put back before the log is checked.
    SetLogClock(nullptr);
    std::string programDir;
    GetProgramDir(programDir);
    SetLogFolder(programDir);
    std::string log;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char block[4096];
        for (std::size_t n; (n = std::fread(block, 1, sizeof(block), f)) > 0;) log.append(block, n);
        std::fclose(f);
    }
    std::remove(path.c_str());
    std::size_t lost = 0;
    // Counts the matches; each search starts one past the last hit, or it would find the same one
    // for ever. The two notifications asked for must give two lines.
    for (std::size_t at = 0; (at = log.find("message 211080 of connection", at)) != std::string::npos; ++at) ++lost;
    EXPECT_EQ(lost, 2u) << log;
    EXPECT_NE(log.find("lost: the post failed"), std::string::npos) << log;
}

// Milliseconds a call takes.
template <typename F>
long long Elapsed(F&& call) {
    // The steady clock does not jump when the system time is set, so the limits in the tests hold.
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(ClientSockTest, ConnectGivesUpAfterItsTimeOutAndAtOnceWhenRefused) {
    const int unanswered = ServicePort("LC_BLACK_HOLE_PORT_FILE");
    ASSERT_NE(unanswered, 0) << "the port file of the server that never accepts";
    int result = -1;
    const long long waited = Elapsed([&] {
        result = m_sock->Connect("127.0.0.1", unanswered, 1, nullptr, m_notify.Id(), 0, kGreetingText, 21, 0, 0);
    });
    EXPECT_EQ(result, 0);
    // The limits are looser than the 1 s time-out on both sides to allow for coarse timers and a
    // busy machine.
    EXPECT_GE(waited, 900);   // it did wait: the connect was never answered
    EXPECT_LT(waited, 3000);  // and gave up after its second
    EXPECT_EQ(m_sock->GetConnectionId(), 0u);
    // Nothing listens on port 1: refused at once, long before the time-out.
    const long long refused = Elapsed([&] {
        result = m_sock->Connect("127.0.0.1", 1, 10, nullptr, m_notify.Id(), 0, kGreetingText, 21, 0, 0);
    });
    EXPECT_EQ(result, 0);
    // The time-out here is 10 s, so staying under 3 proves that the refusal ended the call.
    EXPECT_LT(refused, 3000);
    ASSERT_TRUE(Connect());
    EXPECT_EQ(Request(TEST_ECHO, "after", 5000), "after");
}

TEST_F(ClientSockTest, ServerSpeakingFirstIsWaitedForAndItsDataDropped) {
    const int first = ServicePort("LC_SERVER_FIRST_PORT_FILE");
    ASSERT_NE(first, 0) << "the port file of the server that speaks first";
    // No greeting goes out (the server would take one as a broken frame), and what the server
    // said first is no frame: the requests after it get their replies, nothing is reported.
    ASSERT_EQ(m_sock->Connect("127.0.0.1", first, 5, nullptr, m_notify.Id(), 1, kGreetingText, 21, 5000, 0), 1);
    EXPECT_EQ(Request(TEST_ECHO, "first", 5000), "first");
    EXPECT_EQ(Request(TEST_ECHO, std::string(9000, 'f'), 5000), std::string(9000, 'f'));
    m_sock->Close();
    ASSERT_TRUE(m_notify.Drain());
    EXPECT_TRUE(m_notify.WaitFor(0).empty());
    // A server that waits for the greeting never speaks: the wait runs out and the open fails.
    int result = -1;
    const long long waited = Elapsed([&] {
        result = m_sock->Connect("127.0.0.1", m_port, 5, nullptr, m_notify.Id(), 1, kGreetingText, 21, 500, 0);
    });
    EXPECT_EQ(result, 0);
    // Just under the 500 ms the open was told to wait, so an immediate failure would not pass.
    EXPECT_GE(waited, 450);
    EXPECT_EQ(m_sock->GetConnectionId(), 0u);
}

TEST_F(ClientSockTest, TwoThreadsRequestingAtOnceEachGetTheirOwnReply) {
    ASSERT_TRUE(Connect());
    std::atomic<int> wrong{0}, failed{0};
    auto run = [&](char tag) {
        for (int round = 0; round < 400; ++round) {
            // Every 16th a body of three pieces, so frames of the two requests could interleave.
            const std::string body = std::string(round % 16 == 0 ? 9000 : 1 + round % 7, tag) + std::to_string(round);
            const std::string got = Request(TEST_ECHO, body, 3000);
            if (got == body) continue;
            // Keeps two faults apart: a request that got no reply, and one that got somebody
            // else's.
            ++(got.compare(0, 8, "<failed ") == 0 ? failed : wrong);
            return;  // one failure is enough; the rest would only wait out their time-outs
        }
    };
    std::thread a(run, 'a');
    std::thread b(run, 'b');
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_TRUE(m_notify.WaitFor(0).empty());
}

}  // namespace

#endif
