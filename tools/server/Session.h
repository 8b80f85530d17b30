// One client connection of the loopback server.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "utility/net/FrameReceiver.h"
#include "utility/net/PacketRecord.h"
#include "utility/net/ReplySlot.h"
#include "utility/net/WireFormat.h"

class CScenario;
namespace lc {
class CReplayWriter;
}

// What a mode of the server keeps per session (it lives as long as the session).
class CSessionState {
public:
    virtual ~CSessionState() = default;
};

class CSession : private CFrameReceiver::Handler {
public:
    CSession(int fd, int id, const FilterSettings& settings, const CScenario& scenario);
    ~CSession() override;

    // Checks the greeting (or, when the server speaks first, sends one and expects none), then
    // handles frames until the client closes or the session drops.
    void Run(bool speakFirst = false);

    // Replies to a request (never to one sent without waiting for a reply).
    bool Reply(const MessageOrigin& request, long code, const std::string& body);
    // Pushes a message the server starts.
    bool Notify(long code, const std::string& body);
    // Writes bytes as they are (for broken frames).
    bool SendRaw(const std::string& bytes);
    // The frames of a message, as Reply or Notify would send them.
    std::string Frames(DWORD kind, DWORD sequence, long code, const std::string& body);
    // Ends the connection.
    void Drop();
    int Id() const { return m_id; }
    CSessionState* State() const { return m_state.get(); }
    void SetState(std::unique_ptr<CSessionState> state) { m_state = std::move(state); }
    // Every byte both ways goes to the replay log from now on.
    void SetReplay(std::unique_ptr<lc::CReplayWriter> replay);

private:
    void OnMessageAssembled(const BYTE* bytes, std::size_t length) override;
    void OnReplyAssembled(DWORD sequence, const BYTE* bytes, std::size_t length) override;
    bool ReadGreeting();

    int m_fd;
    int m_id;
    FilterSettings m_settings;
    const CScenario& m_scenario;
    CReplySlot m_slot;  // the server awaits no replies: any reply piece breaks the protocol
    CFrameReceiver m_receiver;
    std::atomic<DWORD> m_serial{0};
    DWORD m_sequence = 0;
    bool m_dropped = false;
    std::unique_ptr<CSessionState> m_state;
    std::unique_ptr<lc::CReplayWriter> m_replay;
};
