/*
 * Checks that a registered address can be taken exactly once, and that this holds while another
 * thread is still registering. Addresses of local variables serve as records, since the registry
 * never looks at what they point to.
 */
#include "framework/common/PostedPointers.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(PostedPointers, OnlyRegisteredRecordsAreTakenAndOnlyOnce) {
    CPostedPointers registry;
    int a = 0, b = 0, forged = 0;
    registry.Register(&a);
    registry.Register(&b);
    registry.Register(nullptr);
    // Two, not three: the null registration is ignored.
    EXPECT_EQ(registry.Count(), 2u);
    EXPECT_FALSE(registry.Take(&forged));
    EXPECT_FALSE(registry.Take(nullptr));
    EXPECT_TRUE(registry.Take(&a));
    EXPECT_FALSE(registry.Take(&a));
    registry.Forget(&b);
    EXPECT_FALSE(registry.Take(&b));
    EXPECT_EQ(registry.Count(), 0u);
}

TEST(PostedPointers, SendersOnOtherThreadsRegisterWhileTheReceiverTakes) {
    CPostedPointers registry;
    std::vector<int> records(2000);
    std::thread sender([&] {
        for (int& r : records) registry.Register(&r);
    });
    std::size_t taken = 0;
    // Early passes may miss records that the sender hasn't registered yet, so the passes repeat.
    // Each address can be taken only once, so the count can't run past 2000.
    while (taken < records.size())
        for (int& r : records) taken += registry.Take(&r) ? 1 : 0;
    sender.join();
    EXPECT_EQ(taken, records.size());
    EXPECT_EQ(registry.Count(), 0u);
}

}  // namespace
