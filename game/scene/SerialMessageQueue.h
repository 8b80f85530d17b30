// The scene's serial message queue: game events play strictly one after the other. Posting to an
// idle queue hands the event on at once (it runs at the next engine pass); a busy queue keeps it.
// Each event handed on gets a ticket, and only the release that carries the running event's
// ticket moves the queue on, so a late release of an event from before a reset (or a second
// release of one event) cannot start two events at once.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/scene/GameMessages.h"

namespace lc {

// Codes of the queued game events and of the scene's own engine messages.
enum SceneEventCode : std::int32_t {
    EV_DEFERRED_MESSAGE = 210020,  // a play message that waits behind the events before it
    EV_TAKE_TILE = 210021,       // {chair, tile}
    EV_SHOW_MELD = 210022,       // {chair, meld}
    EV_TURNED_UP_TILE = 210023,  // {chair, tile}
    EV_CHAT_LINE = 210024,       // line
    EV_TILE_CLICKED = 210027,
    EV_START_PLAY = 210028,
    EV_APPLY_TURN = 210029,      // turn record
    EV_CHI_PICKED = 210030,
    EV_CONTINUE = 210031,
    EV_STUCK_PROBE = 210035,
    EV_ONLINE_QUERY = 210036,
    EV_RECONCILE = 210039,       // data: the ticket of the event that ends, 0 for none
    EV_COUNT_CHECK = 210047,     // check record
};

struct SceneEvent {
    std::int32_t code = 0;
    std::int32_t chair = -1;
    std::int32_t tile = -1;
    MeldRecord meld{};
    TurnRecord turn{};
    CheckRecord check{};
    std::string line;  // at most 255 bytes, as the 256-byte buffer of the engine message
    std::int32_t subCode = 0;         // of a deferred play message
    std::vector<std::uint8_t> body;   // its data
};

class IQueueDispatcher {
public:
    virtual ~IQueueDispatcher() = default;
    // Hands the event to the engine for its next pass.
    virtual void DispatchQueued(const SceneEvent& event, std::uint32_t ticket) = 0;
};

class CSerialMessageQueue {
public:
    explicit CSerialMessageQueue(IQueueDispatcher& dispatcher) : dispatcher_(dispatcher) {}

    void Post(const SceneEvent& event);
    // Ends the running event; false (and nothing changes) for a ticket that is not running.
    bool Release(std::uint32_t ticket);
    // Empties the queue and makes it idle; events already handed on become stale.
    void Reset();

    bool Busy() const { return running_ != 0; }
    std::uint32_t Running() const { return running_; }
    std::size_t Waiting() const { return waiting_.size(); }

private:
    void HandOn(const SceneEvent& event);

    IQueueDispatcher& dispatcher_;
    std::deque<SceneEvent> waiting_;
    std::uint32_t running_ = 0;
    std::uint32_t lastTicket_ = 0;
};

}  // namespace lc
