// The client end of a socket pair to a loopback server session, for the server's tests: sends
// requests in the wire format and collects the replies and notifications.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <thread>

#include "platform/compat/LeReader.h"
#include "tools/server/Scenario.h"
#include "tools/server/Session.h"
#include "utility/net/FrameReceiver.h"
#include "utility/net/PacketFilter.h"
#include "utility/net/ReplySlot.h"
#include "utility/net/WireFormat.h"

namespace lc {

inline const BYTE kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
inline const FilterSettings kFilters{kKey, 128, FILTER_CIPHER, 0, kMaxPieceBytes};

struct Message {
    long code;
    std::string body;
};

inline std::string Ints(std::initializer_list<std::int32_t> values) {
    std::string out(values.size() * 4, '\0');
    std::size_t i = 0;
    for (std::int32_t v : values) StoreLe32(reinterpret_cast<std::uint8_t*>(&out[4 * i++]), static_cast<std::uint32_t>(v));
    return out;
}

// The client end: sends requests and collects replies and notifications.
class Client : private CFrameReceiver::Handler {
public:
    explicit Client(int fd) : fd_(fd), receiver_(slot_) {
        timeval limit{5, 0};  // a server that waits for nothing fails the test instead of hanging it
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        CByteBuffer greeting;
        BuildGreeting(kGreetingText, greeting);
        Send(std::string(reinterpret_cast<const char*>(greeting.GetData()), greeting.GetLength()));
    }

    // Sends the request; with wait, reads until its reply has come and returns it.
    Message Request(long code, const std::string& body, bool wait) {
        PacketRecord record{};
        record.code = static_cast<LONG>(code);
        SetPacketBody(&record, body.data(), body.size());
        CByteBuffer chunks, frames;
        EXPECT_TRUE(EncodeMessage(record, kFilters, chunks));
        FreePacketBody(&record);
        PieceHeader header{};
        header.kind = PIECE_START;
        header.sequence = ++sequence_;
        header.replyWanted = wait ? 1 : 0;
        if (wait) slot_.Begin(header.sequence);
        AppendFrames(chunks, header, serial_, true, frames);
        Send(std::string(reinterpret_cast<const char*>(frames.GetData()), frames.GetLength()));
        reply_.reset();
        if (!wait) return {0, std::string()};
        while (!reply_ && Read()) {
        }
        return reply_ ? *reply_ : Message{-1, std::string()};
    }
    // Reads until a notification of the code has come (false when the connection ends first).
    bool WaitFor(long code) {
        for (;;) {
            for (const Message& m : notifications) {
                if (m.code == code) return true;
            }
            if (!Read()) return false;
        }
    }

    bool ReadMore() { return Read(); }

    std::vector<Message> notifications;
    int received = 0;

private:
    bool Read() {
        char block[4096];
        const ssize_t n = recv(fd_, block, sizeof block, 0);
        if (n <= 0) return false;
        return receiver_.Feed(block, static_cast<std::size_t>(n), {0, 0}, *this) == CFrameReceiver::Result::Ok;
    }
    void Send(const std::string& bytes) { ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size())); }
    Message Unpack(const BYTE* bytes, std::size_t length) {
        MessageOrigin* origin = nullptr;
        PacketRecord* record = nullptr;
        Message m{-1, std::string()};
        if (UnpackMessage(bytes, length, &origin, &record, kFilters)) {
            m.code = static_cast<long>(record->code);
            if (record->body) m.body.assign(reinterpret_cast<const char*>(record->body), record->length);
            FreeMessage(origin, record);
        }
        ++received;
        return m;
    }
    void OnMessageAssembled(const BYTE* bytes, std::size_t length) override { notifications.push_back(Unpack(bytes, length)); }
    void OnReplyAssembled(DWORD, const BYTE* bytes, std::size_t length) override {
        reply_.reset(new Message(Unpack(bytes, length)));
    }

    int fd_;
    CReplySlot slot_;
    CFrameReceiver receiver_;
    std::atomic<DWORD> serial_{0};
    DWORD sequence_ = 0;
    std::unique_ptr<Message> reply_;
};

// A session of the scenario served on its own thread over a socket pair; the session ends when
// the client end is shut down, also when a test stops early.
class ServedSession {
public:
    explicit ServedSession(const CScenario& scenario, int id = 1) {
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds), 0);
        m_thread = std::thread([this, &scenario, id] {
            CSession session(m_fds[0], id, kFilters, scenario);
            session.Run();
        });
    }
    ~ServedSession() {
        shutdown(m_fds[1], SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        close(m_fds[1]);
    }
    int ClientFd() const { return m_fds[1]; }

private:
    int m_fds[2] = {-1, -1};
    std::thread m_thread;
};

}  // namespace lc
