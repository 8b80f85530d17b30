/*
 * Keeps one event in play, marked by its ticket in running_, and the later ones in waiting_ in the
 * order they were posted.
 */
#include "game/scene/SerialMessageQueue.h"

namespace lc {

void CSerialMessageQueue::HandOn(const SceneEvent& event) {
    if (++lastTicket_ == 0) ++lastTicket_;  // 0 means no event
    running_ = lastTicket_;
    dispatcher_.DispatchQueued(event, running_);
}

void CSerialMessageQueue::Post(const SceneEvent& event) {
    if (running_ == 0) HandOn(event);
    else waiting_.push_back(event);
}

bool CSerialMessageQueue::Release(std::uint32_t ticket) {
    if (ticket == 0 || ticket != running_) return false;
    running_ = 0;
    if (!waiting_.empty()) {
        SceneEvent next = std::move(waiting_.front());
        waiting_.pop_front();
        HandOn(next);
    }
    return true;
}

void CSerialMessageQueue::Reset() {
    waiting_.clear();
    // lastTicket_ is kept, so the next event gets a ticket that differs from the stale ones.
    running_ = 0;
}

}  // namespace lc
