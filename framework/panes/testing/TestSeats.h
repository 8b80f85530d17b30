// Seats players for the panes' tests through the server's seat list (notification 211700).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/hall/TableRecords.h"
#include "framework/hall/test_records.h"

struct TestSeat {
    std::int32_t userId, chair;
    std::string name;
};

// The players at table 4, and the user's chair 0.
inline void SeatAtTable4(CTableRecords& records, const std::vector<TestSeat>& seats) {
    Bytes list(68);
    list.Int(8, 4).Int(12, 0).Int(16, static_cast<std::int32_t>(seats.size()));
    for (const TestSeat& s : seats) list.Append(UserInfoBytes(s.userId, s.chair, s.name).Int(24, 1));
    ASSERT_EQ(records.SetChairsFromSeatList(list.data(), list.size()), 1);
}
