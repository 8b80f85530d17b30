/*
 * Checks that the queue hands on one event at a time and that a ticket works once. Recorder stands
 * in for the engine: it notes what is handed on and runs nothing, so each test ends an event
 * itself by releasing the noted ticket.
 */
#include "game/scene/SerialMessageQueue.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace lc {
namespace {

struct Recorder : IQueueDispatcher {
    std::vector<std::pair<std::int32_t, std::uint32_t>> handed;  // code, ticket
    void DispatchQueued(const SceneEvent& e, std::uint32_t ticket) override { handed.emplace_back(e.code, ticket); }
};

SceneEvent Event(std::int32_t code) {
    SceneEvent e;
    e.code = code;
    return e;
}

TEST(SerialMessageQueue, PlaysEventsOneAtATime) {
    Recorder r;
    CSerialMessageQueue q(r);
    EXPECT_FALSE(q.Busy());
    q.Post(Event(EV_TAKE_TILE));
    q.Post(Event(EV_CHAT_LINE));
    q.Post(Event(EV_APPLY_TURN));
    ASSERT_EQ(r.handed.size(), 1u);
    EXPECT_EQ(r.handed[0].first, EV_TAKE_TILE);
    EXPECT_EQ(q.Waiting(), 2u);
    // The ticket is known to the test through the recorder, as Post returns nothing.
    const std::uint32_t first = r.handed[0].second;
    EXPECT_EQ(q.Running(), first);

    ASSERT_TRUE(q.Release(first));
    ASSERT_EQ(r.handed.size(), 2u);
    EXPECT_EQ(r.handed[1].first, EV_CHAT_LINE);
    // The first event's ticket no longer moves the queue: a second release of it changes nothing.
    EXPECT_FALSE(q.Release(first));
    EXPECT_EQ(r.handed.size(), 2u);
    // Zero means that no event runs, so it must not release the one that does.
    EXPECT_FALSE(q.Release(0));
    ASSERT_TRUE(q.Release(r.handed[1].second));
    ASSERT_TRUE(q.Release(r.handed[2].second));
    EXPECT_EQ(r.handed[2].first, EV_APPLY_TURN);
    EXPECT_FALSE(q.Busy());
    EXPECT_EQ(q.Waiting(), 0u);
}

TEST(SerialMessageQueue, ResetMakesHandedEventsStale) {
    Recorder r;
    CSerialMessageQueue q(r);
    q.Post(Event(EV_SHOW_MELD));
    q.Post(Event(EV_CHAT_LINE));
    // Taken before the reset, so that it can be tried against the idle queue and again while a
    // newer event runs.
    const std::uint32_t stale = r.handed[0].second;
    q.Reset();
    EXPECT_FALSE(q.Busy());
    EXPECT_EQ(q.Waiting(), 0u);
    EXPECT_FALSE(q.Release(stale));
    EXPECT_EQ(r.handed.size(), 1u);
    // After the reset the next event plays at once, with a ticket of its own.
    q.Post(Event(EV_COUNT_CHECK));
    ASSERT_EQ(r.handed.size(), 2u);
    EXPECT_NE(r.handed[1].second, stale);
    EXPECT_FALSE(q.Release(stale));
    EXPECT_TRUE(q.Busy());
    EXPECT_TRUE(q.Release(r.handed[1].second));
}

}  // namespace
}  // namespace lc
