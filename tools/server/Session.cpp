/*
 * Runs one client connection over a socket: a greeting is exchanged first, then a loop feeds
 * received bytes to the frame receiver, which calls back with assembled messages. Each request
 * that unpacks goes to the scenario, which can answer through Reply, Notify or SendRaw on the same
 * session. All outgoing bytes pass through SendRaw, so replay logging and the dropped flag are
 * handled there once. SetReplay has to come before Run if the log is to include the greeting.
 */
#include "tools/server/Session.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tools/server/ReplayLog.h"
#include "tools/server/Scenario.h"
#include "platform/compat/LeReader.h"

namespace {

// Loops because recv on a stream may return fewer bytes than asked for. A close or an error
// partway gives false, with the buffer possibly partly filled.
bool ReadExact(int fd, void* out, std::size_t n) {
    char* p = static_cast<char*>(out);
    while (n > 0) {
        const ssize_t got = recv(fd, p, n, 0);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

// The settings are copied but the scenario is held by reference, so it must outlive the session.
CSession::CSession(int fd, int id, const FilterSettings& settings, const CScenario& scenario)
    : m_fd(fd), m_id(id), m_settings(settings), m_scenario(scenario), m_receiver(m_slot, settings.maxPiece) {}

CSession::~CSession() {
    close(m_fd);
}

void CSession::SetReplay(std::unique_ptr<lc::CReplayWriter> replay) {
    m_replay = std::move(replay);
}

bool CSession::ReadGreeting() {
    BYTE length[4];
    if (!ReadExact(m_fd, length, 4)) return false;
    const std::uint32_t g = LoadLe32(length);
    // The count includes the terminating zero, which the client must send too.
    const std::size_t expected = std::strlen(kGreetingText) + 1;
    std::string text(expected, '\0');
    // The length is compared before anything more is read, so the client's number never sizes a
    // buffer or a read.
    const bool read = g == expected && ReadExact(m_fd, &text[0], expected);
    if (m_replay) {
        m_replay->Write(lc::REPLAY_FROM_CLIENT, length, 4);
        if (read) m_replay->Write(lc::REPLAY_FROM_CLIENT, text.data(), expected);
    }
    if (!read || std::memcmp(text.data(), kGreetingText, expected) != 0) {
        std::printf("session %d: bad greeting (length %u)\n", m_id, g);
        return false;
    }
    std::printf("session %d: greeting ok\n", m_id);
    return true;
}

void CSession::Run(bool speakFirst) {
    if (speakFirst) {
        CByteBuffer greeting;
        BuildGreeting(kGreetingText, greeting);
        if (!SendRaw(std::string(reinterpret_cast<const char*>(greeting.GetData()), greeting.GetLength()))) return;
        std::printf("session %d: spoke first\n", m_id);
    } else if (!ReadGreeting()) {
        return;
    }
    char block[4096];
    const CFrameReceiver::Context context{static_cast<DWORD>(m_fd), static_cast<DWORD>(m_id)};
    while (!m_dropped) {
        pollfd ready{m_fd, POLLIN, 0};
        // Idle runs only after 100 ms without input. A poll error is nonzero and falls through to
        // recv.
        if (poll(&ready, 1, 100) == 0) {
            m_scenario.Idle(*this);
            continue;
        }
        const ssize_t n = recv(m_fd, block, sizeof(block), 0);
        if (n <= 0) {
            std::printf("session %d: closed by the client\n", m_id);
            return;
        }
        if (m_replay) m_replay->Write(lc::REPLAY_FROM_CLIENT, block, static_cast<std::size_t>(n));
        CFrameReceiver::Result r = m_receiver.Feed(block, static_cast<std::size_t>(n), context, *this);
        // Process takes no new bytes: it carries on with what the receiver holds, so one broken
        // frame does not end the session. A Fatal result does.
        while (r == CFrameReceiver::Result::Broken && !m_dropped) {
            std::printf("session %d: protocol break: %s\n", m_id, m_receiver.GetLastError());
            r = m_receiver.Process(context, *this);
        }
        if (r == CFrameReceiver::Result::Fatal) {
            std::printf("session %d: stream broken: %s\n", m_id, m_receiver.GetLastError());
            return;
        }
        std::fflush(stdout);
    }
}

void CSession::OnMessageAssembled(const BYTE* bytes, std::size_t size) {
    MessageOrigin* origin = nullptr;
    PacketRecord* record = nullptr;
    if (!UnpackMessage(bytes, size, &origin, &record, m_settings)) {
        std::printf("session %d: a request could not be unpacked\n", m_id);
        return;
    }
    // Bodies are logged whole up to 512 bytes, longer ones by their start and length.
    const std::size_t length = record->body ? static_cast<std::size_t>(record->length) : 0;
    std::printf("session %d: request seq=%u code=%ld wait=%u length=%zu body=%s%s\n", m_id, origin->sequence,
                static_cast<long>(record->code), origin->replyWanted, length,
                ToHex(record->body, length > 512 ? 512 : length).c_str(), length > 512 ? "..." : "");
    std::fflush(stdout);
    m_scenario.Handle(*this, *origin, *record);
    // Both objects end here, so a scenario must copy whatever it needs after Handle returns.
    FreeMessage(origin, record);
}

void CSession::OnReplyAssembled(DWORD, const BYTE*, std::size_t) {}

std::string CSession::Frames(DWORD kind, DWORD sequence, long code, const std::string& body) {
    PacketRecord record{};
    record.code = static_cast<LONG>(code);
    SetPacketBody(&record, body.data(), body.size());
    CByteBuffer chunks, frames;
    const bool encoded = EncodeMessage(record, m_settings, chunks);
    // Freed before the result is checked, so a failed encoding does not leak the body. The empty
    // string then returned makes SendRaw report false.
    FreePacketBody(&record);
    if (!encoded) return std::string();
    PieceHeader header{};
    header.kind = kind;
    header.sequence = sequence;
    AppendFrames(chunks, header, m_serial, true, frames);
    return std::string(reinterpret_cast<const char*>(frames.GetData()), frames.GetLength());
}

bool CSession::Reply(const MessageOrigin& request, long code, const std::string& body) {
    if (!request.replyWanted) {
        std::printf("session %d: no reply to request seq=%u (sent without waiting)\n", m_id, request.sequence);
        return false;
    }
    // Reusing the request's sequence lets the client match the reply to it.
    return SendRaw(Frames(PIECE_REPLY, request.sequence, code, body));
}

bool CSession::Notify(long code, const std::string& body) {
    // The counter is raised first, so the first notification has sequence 1; a failed send still
    // uses up its number.
    return SendRaw(Frames(PIECE_START, ++m_sequence, code, body));
}

bool CSession::SendRaw(const std::string& bytes) {
    std::size_t sent = 0;
    while (!m_dropped && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the process.
        const ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        // Only the n bytes accepted by this send are logged, so partial sends are neither repeated
        // nor overstated.
        if (m_replay) m_replay->Write(lc::REPLAY_TO_CLIENT, bytes.data() + sent, static_cast<std::size_t>(n));
        sent += static_cast<std::size_t>(n);
    }
    return sent == bytes.size() && !bytes.empty();
}

void CSession::Drop() {
    std::printf("session %d: dropping the connection\n", m_id);
    std::fflush(stdout);
    // The descriptor stays open until the destructor, so its number cannot be reused while Run
    // still holds it.
    shutdown(m_fd, SHUT_RDWR);
    m_dropped = true;
}
