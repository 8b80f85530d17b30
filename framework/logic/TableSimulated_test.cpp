/*
 * Checks how the table logic fills a block with simulated players and later rebuilds a result
 * block from its game buffer. The tests seed the table's random source and run a second generator
 * from the same seed through the expected draws in the same order, so an added, dropped or swapped
 * draw shifts the fields after it. SimulatePlayers writes the records and stores a row;
 * BuildSimulatedResult reads that row and draws only the values the row lacks. Refused calls are
 * recognised by a 0 result, one captured log line each and unchanged data.
 */
#include "framework/logic/GameTableLogic.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "framework/logic/testing/TableFixture.h"
#include "platform/compat/LeReader.h"

namespace lc {
namespace {

// Simulated players and the game buffer. Four chairs, level unit 2.
class LoggedTable : public CGameTableLogic {
public:
    using CGameTableLogic::CGameTableLogic;
    // Mutable because the LogLine hook is const and still has to append here.
    mutable std::vector<std::string> lines;

protected:
    void LogLine(const char* text) const override { lines.push_back(text); }
};

class SimulateTest : public testing::Test {
protected:
    static constexpr int kChairs = 4;
    static constexpr int kMarker = 0x5A;
    CTableRandom rng{1};
    FakeClock clock;
    // Declared after rng and clock because Config() hands out their addresses; members are
    // destroyed in reverse order, so both outlive the table that points to them.
    LoggedTable logic{Config()};

    // Table 12, base value 3, level unit 2, kChairs chairs, on the test's random source and clock.
    TableConfig Config(int chairs = kChairs) {
        TableConfig c;
        c.tableNumber = 12;
        c.baseValue = 3;
        c.levelUnit = 2;
        c.chairCount = chairs;
        c.rng = &rng;
        c.clock = &clock;
        return c;
    }

    // Chairs 0, 2 and 3 taken; every record byte holds a marker.
    static std::vector<std::uint8_t> Block() {
        std::vector<std::uint8_t> b(CGameTableLogic::SimulatedBlockSize(kChairs), 0);
        // The count sits at offset 8, one taken value per chair follows from offset 12, and the
        // 136-byte records start at 64. Chair 3's record thus begins at 64 + 136 x 3 = 472.
        StoreLe32(&b[8], kChairs);
        const int taken[kChairs] = {5, 0, 7, 9};
        for (int i = 0; i < kChairs; ++i) StoreLe32(&b[12 + 4 * i], static_cast<std::uint32_t>(taken[i]));
        std::memset(&b[64], kMarker, b.size() - 64);
        return b;
    }
    static int At(const std::vector<std::uint8_t>& b, std::size_t off) { return static_cast<int>(LoadLe32(&b[off])); }
    static std::string Cell(const std::vector<std::uint8_t>& b, std::size_t off, std::size_t n) {
        return std::string(reinterpret_cast<const char*>(&b[off]), n);
    }
    // Needs s.size() <= n: the subtraction is unsigned and would wrap for a longer string.
    static std::string Padded(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), '\0'); }
};

struct Drawn {
    int flag, status, portrait, speed, clothing;
};

// Repeats the five draws the table makes for one simulated player. The order of the calls is what
// the tests rely on, so each draw needs its own statement in this sequence. Speed ends up in
// 10..100, and clothing 0 becomes 1 only with status 1, without a further draw.
Drawn DrawSimulated(CTableRandom& r) {
    Drawn d;
    d.flag = r.Next() % 100 >= 90 ? 1 : 0;
    d.status = r.Next() & 1;
    d.portrait = r.Next() % 107;
    d.speed = r.Next() % 91 + 10;
    d.clothing = r.Next() % 186;
    if (d.status == 1 && d.clothing == 0) d.clothing = 1;
    return d;
}

// The outcome is random, so 500 calls sample the four permitted results for -1000. A positive
// value passes through unchanged, and a loss of 1 must not grow through rounding.
TEST_F(TableTest, LossReduction) {
    for (int i = 0; i < 500; ++i) {
        const int r = logic.ReduceLoss(-1000);
        EXPECT_TRUE(r == -1000 || r == -900 || r == -500 || r == 0) << r;
    }
    EXPECT_EQ(logic.ReduceLoss(5), 5);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(logic.ReduceLoss(-1) >= -1);
}

TEST_F(SimulateTest, SeededPlayersFieldByField) {
    // A seed whose first player draws status 1 and clothing 0, so the "at least 1" rule shows.
    std::uint32_t edgeSeed = 0;
    // Seed 0 doubles as "not found", so the search starts at 1 and stops at the first hit. The
    // calls follow DrawSimulated: flag, status, portrait, speed, clothing.
    for (std::uint32_t s = 1; s < 100000 && !edgeSeed; ++s) {
        CTableRandom r(s);
        r.Next();
        const int status = r.Next() & 1;
        r.Next();
        r.Next();
        if (status == 1 && r.Next() % 186 == 0) edgeSeed = s;
    }
    ASSERT_NE(edgeSeed, 0u);
    const char* const names[kChairs] = {"游戏玩家【甲】", "游戏玩家【乙】", "游戏玩家【丙】", "游戏玩家【丁】"};
    const int unitTwoLevelOf100 = 2;  // 100 / 2 = 50: at least threshold 2 (30), below threshold 3 (60)
    for (std::uint32_t seed : {1u, 7u, 12345u, edgeSeed}) {
        SCOPED_TRACE(seed);
        rng.Seed(seed);
        // Reset comes after seeding, so a draw made inside it would put the table out of step with
        // ref and fail the field checks.
        logic.Reset(1);
        CTableRandom ref(seed);
        std::vector<std::uint8_t> b = Block();
        const std::vector<std::uint8_t> before = b;
        ASSERT_EQ(logic.SimulatePlayers(b.data(), static_cast<int>(b.size()), 0, 2), 1);
        EXPECT_TRUE(logic.lines.empty());
        for (int i = 0; i < kChairs; ++i) {
            const std::size_t r = 64 + 136 * i;
            if (i == 1 || i == 2) {  // not taken, or the chair b
                EXPECT_EQ(Cell(b, r, 136), Cell(before, r, 136)) << i;
                continue;
            }
            // Drawn only after the skip above: a chair that is not simulated uses up no random
            // numbers, so chair 3 gets draws 6 to 10.
            const Drawn d = DrawSimulated(ref);
            if (seed == edgeSeed && i == 0) {
                EXPECT_EQ(d.clothing, 1);
            }
            EXPECT_EQ(At(b, r + 4), d.flag);
            EXPECT_EQ(At(b, r + 8), d.status);
            EXPECT_EQ(At(b, r + 24), d.portrait);
            EXPECT_EQ(At(b, r + 28), d.speed);
            EXPECT_EQ(At(b, r + 32), d.clothing);
            EXPECT_EQ(Cell(b, r + 36, 32), Padded(names[i], 32));
            EXPECT_EQ(Cell(b, r + 68, 16), std::string(16, '\0'));
            EXPECT_EQ(At(b, r + 84), 1000);
            EXPECT_EQ(At(b, r + 88), unitTwoLevelOf100);
            EXPECT_EQ(At(b, r + 92), 100);
            for (int k = 0; k < 6; ++k) EXPECT_EQ(At(b, r + 96 + 4 * k), 0) << k;
            // The fields it does not fill keep what they held.
            for (std::size_t off : {0u, 12u, 16u, 20u}) EXPECT_EQ(Cell(b, r + off, 4), Cell(before, r + off, 4)) << off;
            EXPECT_EQ(Cell(b, r + 120, 16), Cell(before, r + 120, 16));
        }
        EXPECT_EQ(rng.Next(), ref.Next());  // no draw beyond the two simulated chairs

        // Row 2 of the game buffer keeps status, portrait and clothing of every record.
        const std::vector<std::uint8_t>& buf = logic.GameBuffer();
        ASSERT_EQ(buf.size(), static_cast<std::size_t>(kChairs * kChairs * 32));
        for (int row = 0; row < kChairs; ++row) {
            for (int j = 0; j < kChairs; ++j) {
                // The buffer is a square of 32-byte entries, row by row. Row 2, chair 3 lies at (2
                // x 4 + 3) x 32 = 352.
                const std::size_t e = (row * kChairs + j) * 32;
                const std::size_t r = 64 + 136 * j;
                const bool stored = row == 2;
                // The row covers chairs 1 and 2 too: their records were left alone, so the marker
                // bytes are what gets copied for them.
                EXPECT_EQ(At(buf, e), stored ? At(b, r + 8) : 0);
                EXPECT_EQ(At(buf, e + 4), stored ? At(b, r + 24) : 0);
                EXPECT_EQ(At(buf, e + 8), stored ? At(b, r + 32) : 0);
                EXPECT_EQ(Cell(buf, e + 12, 20), std::string(20, '\0'));
            }
        }
    }
}

TEST_F(SimulateTest, BufferSizeAndReset) {
    EXPECT_EQ(logic.GetGameBufferSize(0), kChairs * kChairs * 32);
    TableConfig config = Config(8);
    config.tableNumber = 1;
    config.baseValue = 1;
    config.levelUnit = 1;
    CGameTableLogic eight(config);
    EXPECT_EQ(eight.GetGameBufferSize(0), 8 * 8 * 32);
    EXPECT_TRUE(logic.GameBuffer().empty());  // allocated at first use

    std::vector<std::uint8_t> b = Block();
    // Zeroing the records leaves just three values set: status 1 and portrait 44 for chair 0,
    // clothing 185 for chair 1.
    std::memset(&b[64], 0, b.size() - 64);
    StoreLe32(&b[64 + 8], 1);
    StoreLe32(&b[64 + 24], 44);
    StoreLe32(&b[64 + 136 + 32], 185);
    ASSERT_EQ(logic.StoreGameRow(0, b.data(), static_cast<int>(b.size()), kChairs, 3), 1);
    const std::size_t row3 = 3 * kChairs * 32;
    EXPECT_EQ(At(logic.GameBuffer(), row3), 1);
    EXPECT_EQ(At(logic.GameBuffer(), row3 + 4), 44);
    EXPECT_EQ(At(logic.GameBuffer(), row3 + 32 + 8), 185);

    // Argument 0 keeps the stored rows; argument 1 zeroes the bytes but leaves the buffer at its
    // full size.
    logic.Reset(0);
    EXPECT_EQ(At(logic.GameBuffer(), row3 + 4), 44);
    logic.Reset(1);
    ASSERT_EQ(logic.GameBuffer().size(), static_cast<std::size_t>(kChairs * kChairs * 32));
    for (std::uint8_t v : logic.GameBuffer()) ASSERT_EQ(v, 0);

    // A stored row with fewer records clears the entries behind them.
    ASSERT_EQ(logic.StoreGameRow(0, b.data(), static_cast<int>(b.size()), kChairs, 3), 1);
    // With one record, chair 0 keeps portrait 44 while the 185 stored for chair 1 must turn to 0
    // and not survive from the earlier call.
    ASSERT_EQ(logic.StoreGameRow(0, b.data(), static_cast<int>(CGameTableLogic::SimulatedBlockSize(1)), 1, 3), 1);
    EXPECT_EQ(At(logic.GameBuffer(), row3 + 4), 44);
    EXPECT_EQ(At(logic.GameBuffer(), row3 + 32 + 8), 0);
}

TEST_F(SimulateTest, BadBlocksAreRefused) {
    const int full = static_cast<int>(CGameTableLogic::SimulatedBlockSize(kChairs));
    // Each case breaks one condition. Size 11 ends inside the count, which takes bytes 8 to 11,
    // and 136 x 0x7FFFFFFF does not fit in an int, so a size computed in int from the huge count
    // would be wrong.
    struct Case {
        const char* what;
        int size;
        int count;
        bool nullBlock;
    } cases[] = {
        {"one byte short", full - 1, kChairs, false},
        {"no count", 11, kChairs, false},
        {"empty", 0, kChairs, false},
        {"count above the chairs", full + 136, kChairs + 1, false},
        {"negative count", full, -1, false},
        {"huge count", full, 0x7FFFFFFF, false},
        {"no block", full, kChairs, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logic.lines.clear();
        rng.Seed(3);
        std::vector<std::uint8_t> b = Block();
        // The vector is longer than or equal to every size in the table, so the case with five
        // records has real bytes behind it and must fail on its count, not on its length.
        b.resize(static_cast<std::size_t>(full) + 136, kMarker);
        StoreLe32(&b[8], static_cast<std::uint32_t>(c.count));
        const std::vector<std::uint8_t> before = b;
        void* data = c.nullBlock ? nullptr : b.data();
        EXPECT_EQ(logic.SimulatePlayers(data, c.size, 0, 1), 0);
        EXPECT_EQ(logic.lines.size(), 1u);
        EXPECT_EQ(b, before);
        EXPECT_EQ(logic.StoreGameRow(0, data, c.size, c.count, 1), 0);
        EXPECT_EQ(logic.lines.size(), 2u);
        EXPECT_TRUE(logic.GameBuffer().empty());
        EXPECT_EQ(rng.Next(), CTableRandom(3).Next());  // nothing drawn
    }
    // A row outside the chairs.
    std::vector<std::uint8_t> b = Block();
    // The rows just outside the valid range 0..3.
    for (int row : {-1, kChairs}) {
        logic.lines.clear();
        EXPECT_EQ(logic.StoreGameRow(0, b.data(), static_cast<int>(b.size()), kChairs, row), 0);
        EXPECT_EQ(logic.lines.size(), 1u);
        // Also passes on an empty buffer, so the test leaves open whether allocation comes before
        // the row check.
        for (std::uint8_t v : logic.GameBuffer()) ASSERT_EQ(v, 0);
    }
}

TEST_F(SimulateTest, SimulatedResultFromStoredRow) {
    // The 0xCD fill reveals any write by a refused call, and the 40 extra bytes give the result
    // something behind its records.
    std::vector<std::uint8_t> out(CGameTableLogic::SimulatedBlockSize(kChairs) + 40, 0xCD);
    EXPECT_EQ(logic.BuildSimulatedResult(2, out.data(), static_cast<int>(out.size())), 0);  // no buffer yet
    EXPECT_EQ(out, std::vector<std::uint8_t>(out.size(), 0xCD));

    rng.Seed(99);
    CTableRandom ref(99);
    std::vector<std::uint8_t> b = Block();
    ASSERT_EQ(logic.SimulatePlayers(b.data(), static_cast<int>(b.size()), 0, 1), 1);
    // The fourth argument was chair 1, which is not taken anyway, so all three taken chairs were
    // simulated. That moves ref past 15 draws, to where the table's own source stands.
    for (int i = 0; i < 3; ++i) DrawSimulated(ref);  // chairs 0, 2 and 3

    ASSERT_EQ(logic.BuildSimulatedResult(1, out.data(), static_cast<int>(out.size())), 1);
    EXPECT_EQ(At(out, 8), kChairs);
    const char* const names[kChairs] = {"游戏玩家【甲】", "游戏玩家【乙】", "游戏玩家【丙】", "游戏玩家【丁】"};
    for (int i = 0; i < kChairs; ++i) {
        SCOPED_TRACE(i);
        const std::size_t r = 64 + 136 * i;
        // The result marks every chair as taken, even chair 1, whose value in the input block was
        // 0.
        EXPECT_EQ(At(out, 12 + 4 * i), 1);
        // Two draws per chair here, against five in SimulatePlayers: status, portrait and clothing
        // come from the stored row.
        const int flag = ref.Next() % 100 >= 90 ? 1 : 0;
        const int speed = ref.Next() % 91 + 10;
        EXPECT_EQ(At(out, r + 4), flag);
        EXPECT_EQ(At(out, r + 8), At(b, r + 8));
        EXPECT_EQ(At(out, r + 24), At(b, r + 24));
        EXPECT_EQ(At(out, r + 28), speed);
        EXPECT_EQ(At(out, r + 32), At(b, r + 32));
        EXPECT_EQ(Cell(out, r + 36, 32), Padded(names[i], 32));
        EXPECT_EQ(At(out, r + 84), 1000);
        EXPECT_EQ(At(out, r + 92), 100);
    }
    // The bytes behind the records went to FillTableBlock, which clears them in the base.
    EXPECT_EQ(Cell(out, CGameTableLogic::SimulatedBlockSize(kChairs), 40), std::string(40, '\0'));

    logic.lines.clear();
    // One byte too few, then a row equal to the chair count; each refusal logs one line.
    EXPECT_EQ(logic.BuildSimulatedResult(1, out.data(), static_cast<int>(CGameTableLogic::SimulatedBlockSize(kChairs)) - 1), 0);
    EXPECT_EQ(logic.BuildSimulatedResult(kChairs, out.data(), static_cast<int>(out.size())), 0);
    EXPECT_EQ(logic.lines.size(), 2u);
}

}  // namespace
}  // namespace lc
