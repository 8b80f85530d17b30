// The table logic's test fixture: a clock the test sets, seating helpers and the long-card table.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

#include "framework/logic/GameTableLogic.h"

namespace lc {

struct FakeClock : ITableClock {
    std::uint32_t tick = 5000;
    std::uint32_t TickCount() override { return tick; }
    long long Seconds() override { return 1500000000; }
};

// Adds a user with the values and seats it at the chair of the table.
inline CTableUser* SeatUser(CGameTableLogic& table, int chair, int id, int score, int silver) {
    auto u = std::make_unique<CTableUser>();
    u->userId = id;
    u->score = score;
    u->silver = silver;
    CTableUser* p = table.AddUser(std::move(u));
    table.SeatPlayer(chair, id);
    return p;
}

class TableTest : public testing::Test {
protected:
    CTableRandom rng{7};
    FakeClock clock;
    CGameTableLogic logic{Config()};

    // The long-card table (3 chairs) on the test's random source and clock.
    TableConfig Config(int chairs = 3) {
        TableConfig c;
        c.chairCount = chairs;
        c.rng = &rng;
        c.clock = &clock;
        return c;
    }

    CTableUser* Seat(int chair, int id, int score, int silver) { return SeatUser(logic, chair, id, score, silver); }
    static void OpenParams(int p[kGameParams]) {
        std::memset(p, 0, sizeof(int) * kGameParams);
        p[GP_SCORE_LOW] = INT_MIN;
        p[GP_SCORE_HIGH] = INT_MAX;
        p[GP_MOST_GAMES] = 1000;
        p[GP_COUNTER_LIMIT] = 1000;
    }
};

}  // namespace lc
