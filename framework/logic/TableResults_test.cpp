/*
 * Checks how a table's results are worked out, written into records and byte blocks, read back and
 * applied to the players. The tests seat users at three chairs, call CheckStart where multipliers
 * or chair copies are needed, and compare little-endian ints at fixed offsets, so a moved field
 * shows up as a wrong number. Expected values follow from the holdings, points and parameters set
 * in each test. Time is driven through the fixture's clock, which makes played durations exact.
 * Order matters within a test, as later steps build on the holdings and flags left by earlier
 * ones.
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

// The block is built by hand at the offsets FillResultLines uses. The refusals come first, with
// the players still at 100, and the one call that applies the block comes last.
TEST_F(TableTest, ReplaySavedResult) {
    for (int c = 0; c < 3; ++c) Seat(c, 90 + c, 100, 1000);
    LevelNameMap map;
    map[1] = MakeLevelNameEntry("lv1");
    std::vector<std::uint8_t> block(kGameHeaderSize + 3 * kResultLineSize, 0);
    StoreLe32(&block[0], 3);
    for (int c = 0; c < 3; ++c) {
        std::uint8_t* line = &block[kGameHeaderSize + kResultLineSize * c];
        StoreLe32(line + 28, 100);                                       // score before
        StoreLe32(line + 32, 1000);                                      // silver before
        StoreLe32(line + 64, static_cast<std::uint32_t>(c == 1 ? 20 : -10));  // score result
        StoreLe32(line + 68, static_cast<std::uint32_t>(c == 1 ? 40 : -20));  // silver result
        StoreLe32(line + 92, static_cast<std::uint32_t>(c));            // fee
    }
    EXPECT_EQ(logic.ReplaySavedResult(block.data(), static_cast<int>(block.size()), map), 0);  // none saved

    // The new record starts with zeros, so a result of 0 after the next call shows that the block
    // was not read into it.
    logic.SetSavedResult(std::make_unique<GameEndRecord>(), 2);
    StoreLe32(&block[0], 4);  // another chair count: nothing happens
    EXPECT_EQ(logic.ReplaySavedResult(block.data(), static_cast<int>(block.size()), map), 1);
    EXPECT_EQ(logic.SavedResult()->scoreResults[1], 0);
    EXPECT_EQ(logic.ChairPlayer(1)->score, 100);
    StoreLe32(&block[0], 3);
    // The chair count fits again but one byte is missing, which gives 0 and not the 1 of a
    // differing count.
    EXPECT_EQ(logic.ReplaySavedResult(block.data(), static_cast<int>(block.size()) - 1, map), 0);  // short
    EXPECT_EQ(logic.ChairPlayer(1)->score, 100);

    ASSERT_EQ(logic.ReplaySavedResult(block.data(), static_cast<int>(block.size()), map), 1);
    const GameEndRecord& r = *logic.SavedResult();
    EXPECT_EQ(r.scoreResults[1], 20);
    EXPECT_EQ(r.silverResults[0], -20);
    EXPECT_EQ(r.fees[2], 2);
    // The block's level ints are all 0, so this value can only come from the new score, 100 + 20 =
    // 120.
    EXPECT_EQ(r.levels[1], GetLevelFromScore(120, 1));
    EXPECT_EQ(logic.ChairPlayer(1)->score, 120);
    EXPECT_EQ(logic.ChairPlayer(0)->score, 90);
}

// The override replaces the silver results after the points have been converted, so the fees and
// caps work on known numbers whatever the deal scored.
TEST_F(TableTest, ResultWithFeesAndCaps) {
    struct Game : CGameTableLogic {
        using CGameTableLogic::CGameTableLogic;
        int ConvertScores(GameEndRecord&, int, int*, int* silver) override {
            silver[0] = -50;
            silver[1] = 60;
            silver[2] = -10;
            return 0;
        }
    } game(Config());
    const int silver[3] = {30, 100, 50};
    for (int c = 0; c < 3; ++c) {
        SeatUser(game, c, 50 + c, 0, silver[c]);
        // Every chair needs this flag here, since the silver part of the result runs only in the
        // stake mode.
        game.FirstFlags(c) = 0x4;
    }
    int params[kGameParams];
    OpenParams(params);
    params[GP_STAKE_BASE] = 1;
    // Mode 7 takes the fee before the losses are capped, which is the branch the numbers below
    // depend on.
    params[GP_FEE_MODE] = 7;
    params[GP_FIXED_FEE] = 10;
    int chair;
    ASSERT_EQ(game.CheckStart(chair, params), START_OK);
    ASSERT_EQ(game.StakeMultiplier(), 1);
    GameEndRecord r;
    // FillGameResult adds to the totals and ors into the flags, so leftover bytes would spoil the
    // result.
    std::memset(&r, 0, sizeof r);
    EXPECT_EQ(game.FillGameResult(r, 0, 0), 1);
    EXPECT_EQ(r.silverBefore[0], 30);
    EXPECT_EQ(r.fees[0] + r.fees[1] + r.fees[2], 30);
    // Chair 0 has 30 - 10 = 20 left after the fee, so its loss of 50 is cut to 20 and the fee
    // makes it -30. The winner then gets 20 + 10 = 30 instead of 60, less the fee 20. Chair 2
    // loses its 10 plus the fee.
    EXPECT_EQ(r.silverResults[0], -30);
    EXPECT_EQ(r.silverResults[1], 20);
    EXPECT_EQ(r.silverResults[2], -20);
    EXPECT_EQ(r.chairCount, 3);
    game.ApplyResult(r);
    EXPECT_EQ(game.ChairPlayer(0)->silver, 0);
    EXPECT_EQ(game.ChairPlayer(1)->silver, 120);
    // The second call starts again from the 50 held before the game, not from the 30 the first
    // call left.
    r.silverResults[2] = -500;
    game.ApplyResult(r);
    EXPECT_EQ(game.ChairPlayer(2)->silver, 0);  // never below 0
}

TEST_F(TableTest, Records) {
    Seat(0, 70, 0, 0);
    logic.ChairStateWord(1) = 5;
    logic.FirstFlags(2) = 0x40;
    std::vector<std::uint8_t> start(kStartRecordSize), table(kTableRecordSize);
    // 87 bytes are too few for the record, so nothing may be written.
    EXPECT_EQ(logic.FillStartRecord(start.data(), 87), 0);
    ASSERT_EQ(logic.FillStartRecord(start.data(), static_cast<int>(start.size())), 1);
    // The table number of -1 and the 120 further down come from the fixture's setup, not from this
    // test.
    EXPECT_EQ(static_cast<std::int32_t>(LoadLe32(&start[0])), -1);
    EXPECT_EQ(LoadLe32(&start[8]), 3u);
    EXPECT_EQ(LoadLe32(&start[24]), 5u);
    EXPECT_EQ(LoadLe32(&start[56]), 120u);
    ASSERT_EQ(logic.FillTableRecord(table.data(), static_cast<int>(table.size())), 1);
    EXPECT_EQ(LoadLe32(&table[4]), 1u);
    EXPECT_EQ(LoadLe32(&table[16]), 3u);
    // Chair 2's slot in the flag column: the column starts at 52 and each chair takes 4 bytes.
    EXPECT_EQ(LoadLe32(&table[52 + 8]), 0x40u);
    // Chair 0 has no side yet, and below no chair is on turn; both are stored as -1.
    EXPECT_EQ(static_cast<std::int32_t>(LoadLe32(&table[132])), -1);
    EXPECT_EQ(static_cast<std::int32_t>(LoadLe32(&table[184])), -1);
    EXPECT_EQ(LoadLe32(&table[284 + 4]), 5u);

    LevelNameMap map;
    map[0] = MakeLevelNameEntry("abc");
    std::vector<std::uint8_t> entries(kScoreEntriesOffset + 3 * kScoreEntrySize);
    // Chairs 1 and 2 are still empty, and one missing player is enough to refuse the whole list.
    EXPECT_EQ(logic.FillScoreEntries(entries.data(), static_cast<int>(entries.size()), map), 0);
    Seat(1, 71, 4, 5);
    Seat(2, 72, 0, 0);
    // Each chair also needs bit 0x1, so having three players seated would not be enough.
    for (int c = 0; c < 3; ++c) logic.ChairStateWord(c) = 1;
    ASSERT_EQ(logic.FillScoreEntries(entries.data(), static_cast<int>(entries.size()), map), 1);
    EXPECT_EQ(LoadLe32(&entries[0]), 3u);
    // The head takes 20 bytes and an entry 52, so chair 1's entry starts at 72, with its score 8
    // bytes and its text 20 bytes further on.
    EXPECT_EQ(LoadLe32(&entries[20 + 52]), 71u);
    EXPECT_EQ(LoadLe32(&entries[20 + 52 + 8]), 4u);
    // Comparing four bytes includes the terminating zero.
    EXPECT_EQ(std::memcmp(&entries[20 + 52 + 20], "abc", 4), 0);
}

// Covers both header bits, the played time, a chair emptied during the game and the ints that must
// stay unwritten.
TEST_F(TableTest, GameHeaderAndResultLines) {
    TableConfig limited = Config();
    limited.tableNumber = 12;
    limited.baseValue = 3;
    limited.optionBits = TABLE_OPTION_102;
    CGameTableLogic t(limited);  // round start 5000
    std::vector<CTableUser*> users;
    for (int c = 0; c < 3; ++c) {
        users.push_back(SeatUser(t, c, 150 + c, 0, 0));
        users.back()->minutes = c;
        // Leaving chair 2 without the flag is what sets bit 0x1 in the header.
        t.FirstFlags(c) = c == 2 ? 0 : 0x4;  // not every chair in the stake mode
    }
    int params[kGameParams];
    OpenParams(params);
    params[GP_SILVER_RESULT_LIMIT] = 50;
    params[GP_BASE_VALUE] = 6;
    int chair;
    clock.tick = 8000;
    ASSERT_EQ(t.CheckStart(chair, params), START_OK);
    ASSERT_EQ(t.BaseMultiplier(), 6);
    t.RemovePlayer(152, 1);
    // The game started at tick 8000, so 125000 ms have passed. The lines hold 2 whole minutes and
    // the full 125 seconds, not a rest of 5. Counting from the round start at 5000 would give 128.
    clock.tick = 8000 + 125000;

    GameEndRecord r{};
    const int before[3] = {10, 20, 30}, silverBefore[3] = {100, 200, 300};
    const int results[3] = {5, -5, 0}, silverResults[3] = {50, -30, -20};
    for (int c = 0; c < 3; ++c) {
        r.scoresBefore[c] = before[c];
        r.silverBefore[c] = silverBefore[c];
        r.scoreResults[c] = results[c];
        r.silverResults[c] = silverResults[c];
        r.levels[c] = c + 1;
        r.fees[c] = c == 0 ? 4 : 0;
    }
    std::strcpy(r.levelTexts[1], "lv two");
    // Filled with a pattern and not with zeros, so an int that was never written differs from one
    // written as 0.
    std::vector<std::uint8_t> block(kGameHeaderSize + 3 * kResultLineSize, 0xEE);
    EXPECT_EQ(t.FillGameHeader(r, 0, 77, block.data(), static_cast<int>(block.size()) - 1), 0);
    ASSERT_EQ(t.FillGameHeader(r, 0, 77, block.data(), static_cast<int>(block.size())), 1);
    auto at = [&](std::size_t off) { return static_cast<int>(LoadLe32(&block[off])); };
    // Int 4, at offset 16, has both bits: chair 2 lacks the flag, and chair 0's silver result of
    // 50 reaches the limit of 50. Int 6 is the round start.
    const int header[9] = {3, 12, 77, 0, 0x1 | 0x2, 0, 5000, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(at(4 * i), header[i]) << "header int " << i;
    const int unset = static_cast<int>(0xEEEEEEEEu);
    // Ints 0..23 of the lines of chairs 0 and 1; 2 m 5 s played.
    const int lines[2][24] = {
        {150, 12, 3, 0, 77, 6, 0, 10, 100, 2, 125, 1, 0, 1, unset, unset, 5, 50, 1, 0, 0, 0, 0, 4},
        {151, 12, 3, 1, 77, 6, 0, 20, 200, 2, 125, 1, 0, unset, 1, unset, -5, -30, 2, 0, 0, 0, 0, 0},
    };
    for (int c = 0; c < 2; ++c) {
        const std::size_t line = kGameHeaderSize + kResultLineSize * c;
        for (int i = 0; i < 24; ++i) {
            // Ints 19 to 22 are the 16 bytes of level text at offset 76, which are compared as
            // text further down.
            if (i >= 19 && i <= 22) continue;
            EXPECT_EQ(at(line + 4 * i), lines[c][i]) << "chair " << c << " int " << i;
        }
        // The fee at offset 92 is the last value of a line; the int behind it keeps the pattern.
        EXPECT_EQ(at(line + 4 * 24), unset);
    }
    EXPECT_EQ(std::memcmp(&block[kGameHeaderSize + kResultLineSize + 76], "lv two\0\0\0\0\0\0\0\0\0", 16), 0);
    // The empty chair's line: only the table number and the value.
    const std::size_t empty = kGameHeaderSize + 2 * kResultLineSize;
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(at(empty + 4 * i), i == 1 ? 12 : (i == 4 ? 77 : unset)) << "int " << i;

    // Adds the 2 minutes from the lines to the 0 and 1 the users had. Chair 2 has no player, so
    // the pattern in its line is not added to anyone.
    t.AddToChairs(block.data() + kGameHeaderSize);
    EXPECT_EQ(users[0]->minutes, 2);
    EXPECT_EQ(users[1]->minutes, 3);
    // 49 is just under the limit, and with the flag on all chairs the other condition is gone too,
    // so both header bits drop out.
    r.silverResults[0] = 49;
    for (int c = 0; c < 3; ++c) t.FirstFlags(c) = 0x4;
    t.FillGameHeader(r, 0, 77, block.data(), static_cast<int>(block.size()));
    EXPECT_EQ(at(16), 0);
}

// The level of 7 does not follow from scores of 10 to 30, so it shows whether the levels were kept
// or worked out anew.
TEST_F(TableTest, FinishClearsOrAppliesResults) {
    for (int c = 0; c < 3; ++c) Seat(c, 160 + c, 10 * (c + 1), 0)->level = 7;
    LevelNameMap map;
    map[7] = MakeLevelNameEntry("seven");
    map[1] = MakeLevelNameEntry("one");
    int params[kGameParams];
    OpenParams(params);
    params[GP_BASE_VALUE] = 6;
    int chair;
    ASSERT_EQ(logic.CheckStart(chair, params), START_OK);
    const int points[3] = {3, -3, 0};
    for (int c = 0; c < 3; ++c) logic.ChairPoints(c) = points[c];
    GameEndRecord r{};
    // With the flag set the changes of 18, -18 and 0 are recorded, but the results are zeroed and
    // the players keep score and level.
    ASSERT_EQ(logic.FinishGame(r, 0, 0, 1, map), 1);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(r.scoreChanges[c], 6 * points[c]);
        EXPECT_EQ(r.scoreResults[c], 0);
        EXPECT_EQ(r.levels[c], 7);
        EXPECT_STREQ(r.levelTexts[c], "seven");
        EXPECT_EQ(logic.ChairPlayer(c)->score, 10 * (c + 1));
    }
    // The chairs still have their points, so this finish finds the same changes and now applies
    // them: 10 + 18 = 28 and 20 - 18 = 2.
    GameEndRecord applied{};
    ASSERT_EQ(logic.FinishGame(applied, 0, 0, 0, map), 1);
    EXPECT_EQ(applied.scoreResults[0], 18);
    EXPECT_EQ(logic.ChairPlayer(0)->score, 28);
    EXPECT_EQ(logic.ChairPlayer(1)->score, 2);
    EXPECT_EQ(logic.ChairPlayer(0)->level, 1);  // 28 reaches 10, not 30
    EXPECT_STREQ(applied.levelTexts[0], "one");
}

// Follows the copies through their life: not taken without the flag, taken at the start, renewed
// on request, kept after the player leaves and ignored once the flag is gone.
TEST_F(TableTest, ChairCopiesWhileFlagged) {
    CTableUser* p[3];
    for (int c = 0; c < 3; ++c) p[c] = Seat(c, 170 + c, 10 + c, 100 + c);
    int params[kGameParams];
    OpenParams(params);
    int chair;
    ASSERT_EQ(logic.CheckStart(chair, params), START_OK);  // no flag: nothing copied
    // The flag comes after the start, so the copies are in use but empty, and chair 1 gives 0
    // instead of its score of 11.
    logic.SecondFlags(0) = 0x8000000;
    GameEndRecord r{};
    logic.CopyChairHoldings(r);
    EXPECT_EQ(r.scoresBefore[1], 0);
    // Lets the game be started again, this time with the flag already on, so that the copies are
    // taken.
    logic.ResetRoundState();
    ASSERT_EQ(logic.CheckStart(chair, params), START_OK);
    // Changes the player only; the copy must go on giving 11 and 101 until it is refreshed.
    p[1]->score = 50;
    p[1]->silver = 500;
    logic.CopyChairHoldings(r);
    EXPECT_EQ(r.scoresBefore[1], 11);  // the copy taken at the start
    EXPECT_EQ(r.silverBefore[1], 101);
    logic.RefreshChairCopy(1);
    logic.CopyChairHoldings(r);
    EXPECT_EQ(r.scoresBefore[1], 50);
    EXPECT_EQ(r.silverBefore[1], 500);
    logic.RemovePlayer(172, 1);
    std::vector<std::uint8_t> lines(3 * kResultLineSize, 0);
    // The result counts chairs, not players, so it stays 3 with chair 2 empty.
    EXPECT_EQ(logic.FillResultLines(r, 0, lines.data()), 3);
    EXPECT_EQ(LoadLe32(&lines[2 * kResultLineSize]), 172u);  // the line of the copy
    EXPECT_EQ(LoadLe32(&lines[2 * kResultLineSize + 12]), 2u);
    logic.CopyChairHoldings(r);
    EXPECT_EQ(r.scoresBefore[2], 12);
    // The copy of user 172 still exists but no longer counts, so the chair is treated as empty.
    logic.SecondFlags(0) = 0;
    std::vector<std::uint8_t> plain(3 * kResultLineSize, 0);
    logic.FillResultLines(r, 0, plain.data());
    EXPECT_EQ(LoadLe32(&plain[2 * kResultLineSize]), 0u);  // no flag: the empty chair has no line
    logic.CopyChairHoldings(r);
    EXPECT_EQ(r.scoresBefore[1], 50);
}

}  // namespace
}  // namespace lc
