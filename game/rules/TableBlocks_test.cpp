/*
 * Tests the wire layout of the table records and the range checks of their readers. Sample
 * builders make valid records with recognizable values; the tests write them to bytes, look at
 * fixed offsets, read them back, and spoil single values to see the record refused. The offsets
 * are written out as numbers instead of being taken from the structs, so a moved field shows up as
 * a failure. The last tests hold each field list against the layout of its struct.
 */
#include "game/rules/TableBlocks.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

namespace lc {
namespace {

// Reads one signed little-endian integer at a byte offset, independent of the structs under test.
std::int32_t At(const std::vector<std::uint8_t>& b, std::size_t off) {
    return static_cast<std::int32_t>(LoadLe32(b.data() + off));
}

// A block as a model would write it: every field in range, most of them distinct.
TableBlock SampleBlock() {
    TableBlock b;
    // Zeroing first gives unset and reserved fields a known value, which the later memcmp of whole
    // blocks relies on. It also leaves the chairs' own melds all zero, which is in range.
    std::memset(&b, 0, sizeof b);
    // 30 characters and the terminator take 31 of the 32 bytes.
    std::strcpy(b.dealId, "0123456789abcdef0123456789abcd");
    b.dealNumber = 3;
    b.silverPerUnit = 100;
    b.pointsPerUnit = 2;
    b.dealer = 1;
    b.currentChair = 2;
    b.status = STATUS_RUNNING | STATUS_ANSWER;
    b.throwWait = 20;
    b.avatar[0] = -1;
    b.avatar[2] = 7;
    TableState& s = b.state;
    for (int c = 0; c < kChairs; ++c) {
        // Five tiles per chair, numbered on from chair to chair: chair 2 gets 10 to 14. The
        // remaining 60 slots hold -1, as the reader checks them too.
        for (int i = 0; i < kPlayedSlots; ++i) s.played[c][i] = i < 5 ? c * 5 + i : -1;
        s.playedCount[c] = 5;
        for (int i = 0; i < kMeldsPerChair; ++i) {
            MeldRecord& m = s.melds[c][i];
            for (int k = 0; k < kRecordSlots; ++k) m.kinds[k] = m.tiles[k] = -1;
        }
    }
    MeldRecord& peng = s.melds[1][0];
    peng.type = kMeldPeng;
    peng.count = 3;
    for (int k = 0; k < 3; ++k) {
        // The tiles are 14, 35 and 56, each given kind 14.
        peng.tiles[k] = 14 + 21 * k;
        peng.kinds[k] = 14;
    }
    // Makes the reader check melds[1][0]; with a count of 0 the spoiled melds of the refusal test
    // would pass unnoticed.
    s.meldCount[1] = 1;
    s.offeredTile = 104;
    s.offeringChair = 0;
    s.openingChair = -1;
    s.value2008 = -1;
    s.outOfPlay[2] = 2;
    s.wallCount = 45;
    s.meldScore[1] = 8;
    for (int c = 0; c < kChairs; ++c) {
        ChairRecord& r = b.chairs[c];
        // Chair c holds tiles c * 20 to c * 20 + 19, so a hand read at the wrong chair's offset
        // shows different ids.
        for (int i = 0; i < kHandSlots; ++i) r.tiles[i] = i < 20 ? c * 20 + i : -1;
        r.tileCount = 20;
        r.handCounts[c] = 2;
        r.chair = c;
        r.target = 33;
        r.unseen[4] = 5;
        // Adding c makes the word differ by chair: 0x1010, 0x1011 and 0x1012.
        r.allowed = static_cast<std::int32_t>(ACTION_PASS | ACTION_KOU) + c;
    }
    b.lastSilver[0] = -800;
    b.totalSilver[1] = 1600;
    b.further[2] = 9;
    return b;
}

// The writer does no range checks on these records, so blocks spoiled on purpose can be turned
// into bytes as well.
std::vector<std::uint8_t> Bytes(const TableBlock& b) {
    std::vector<std::uint8_t> out(TableBlock::kWireSize);
    EXPECT_TRUE(WriteRecord(b, out.data(), out.size()));
    return out;
}

// Sums in the offsets follow the nesting: the state starts at 108, the chairs at 2152 with 1568
// bytes each. Within the state a chair's melds take 7 * 56 = 392 bytes and its played tiles 65 * 4
// = 260.
TEST(TableBlocks, FieldsAtTheirOffsets) {
    const auto bytes = Bytes(SampleBlock());
    // 31 bytes, so the terminator is compared along with the 30 characters.
    EXPECT_EQ(std::memcmp(bytes.data(), "0123456789abcdef0123456789abcd", 31), 0);
    EXPECT_EQ(bytes[30], 0);
    EXPECT_EQ(At(bytes, 32), 3);
    EXPECT_EQ(At(bytes, 52), 1);
    EXPECT_EQ(At(bytes, 60), 0x401);
    EXPECT_EQ(At(bytes, 80), -1);
    EXPECT_EQ(At(bytes, 88), 7);
    EXPECT_EQ(At(bytes, 108 + 392 + 0), kMeldPeng);     // chair 1's first meld
    EXPECT_EQ(At(bytes, 108 + 392 + 12), 14);           // its first kind
    EXPECT_EQ(At(bytes, 108 + 392 + 32), 14);           // its first tile
    EXPECT_EQ(At(bytes, 108 + 1176 + 4), 1);
    EXPECT_EQ(At(bytes, 108 + 1188 + 260 * 2 + 16), 14);  // chair 2's fifth played tile
    EXPECT_EQ(At(bytes, 108 + 1980), 104);
    EXPECT_EQ(At(bytes, 108 + 2000), -1);
    EXPECT_EQ(At(bytes, 108 + 2012 + 8), 2);
    EXPECT_EQ(At(bytes, 108 + 2024), 45);
    EXPECT_EQ(At(bytes, 108 + 2028 + 4), 8);
    EXPECT_EQ(At(bytes, 2152 + 1568 + 0), 20);           // chair 1's first tile
    EXPECT_EQ(At(bytes, 2152 + 1568 + 160), 20);
    EXPECT_EQ(At(bytes, 2152 + 1568 + 164 + 4), 2);
    EXPECT_EQ(At(bytes, 2152 + 1568 * 2 + 252), 2);
    // 0x1010 for pass and kou, plus 1 for chair 1.
    EXPECT_EQ(At(bytes, 2152 + 1568 + 1548), 0x1011);
    EXPECT_EQ(At(bytes, 6856), -800);
    EXPECT_EQ(At(bytes, 6868 + 4), 1600);
    EXPECT_EQ(At(bytes, 6880 + 8), 9);
}

TEST(TableBlocks, RoundTripAndShortBlocks) {
    const TableBlock b = SampleBlock();
    const auto bytes = Bytes(b);
    TableBlock back;
    std::string error;
    ASSERT_TRUE(ReadTableBlock(bytes.data(), bytes.size(), back, &error)) << error;
    // Comparing raw memory works because the struct has no padding and the sample was zeroed
    // before it was filled.
    EXPECT_EQ(std::memcmp(&back, &b, sizeof b), 0);
    // One byte too few, 6907, must be enough for a refusal; the next call does the same for null
    // data, with the error argument left out.
    EXPECT_FALSE(ReadTableBlock(bytes.data(), bytes.size() - 1, back, &error));
    EXPECT_FALSE(ReadTableBlock(nullptr, bytes.size(), back));
    std::vector<std::uint8_t> small(100);
    EXPECT_FALSE(WriteRecord(b, small.data(), small.size()));
}

// Each case breaks one rule and gives the exact field name and index expected in the error. Values
// sit just past a limit where possible, such as tile 105 or count 41. The "groups" case sets two
// fields, since 11 and 11 are each in range and only their sum of 22 is not. "meld[7]" is chair
// 1's first meld, 1 * 7 + 0.
TEST(TableBlocks, MalformedBlocksAreRefused) {
    struct Case { const char* what; std::function<void(TableBlock&)> spoil; };
    const Case cases[] = {
        {"hand tile[3]", [](TableBlock& b) { b.chairs[0].tiles[3] = 105; }},
        {"hand tile[0]", [](TableBlock& b) { b.chairs[1].tiles[0] = -2; }},
        {"hand tile[39]", [](TableBlock& b) { b.chairs[2].tiles[39] = INT_MIN; }},
        {"tile count", [](TableBlock& b) { b.chairs[0].tileCount = 41; }},
        {"hand count[5]", [](TableBlock& b) { b.chairs[0].handCounts[5] = 6; }},
        {"unseen count[4]", [](TableBlock& b) { b.chairs[0].unseen[4] = -1; }},
        {"meld groups", [](TableBlock& b) { b.chairs[0].meldGroups = 22; }},
        {"groups", [](TableBlock& b) { b.chairs[0].meldGroups = 11; b.chairs[0].groups = 11; }},
        {"chair meld[2]", [](TableBlock& b) { b.chairs[1].melds[2].kinds[0] = 21; }},
        {"chair number", [](TableBlock& b) { b.chairs[1].chair = 3; }},
        {"meld count[1]", [](TableBlock& b) { b.state.meldCount[1] = 8; }},
        {"meld[7]", [](TableBlock& b) { b.state.melds[1][0].kinds[1] = -2; }},
        {"meld[7]", [](TableBlock& b) { b.state.melds[1][0].count = 6; }},
        {"meld[7]", [](TableBlock& b) { b.state.melds[1][0].tiles[2] = 105; }},
        {"played count[0]", [](TableBlock& b) { b.state.playedCount[0] = 66; }},
        {"played tile[64]", [](TableBlock& b) { b.state.played[0][64] = 200; }},
        {"offered tile", [](TableBlock& b) { b.state.offeredTile = 105; }},
        {"offering chair", [](TableBlock& b) { b.state.offeringChair = 3; }},
        {"opening chair", [](TableBlock& b) { b.state.openingChair = -2; }},
        {"out-of-play state[0]", [](TableBlock& b) { b.state.outOfPlay[0] = 3; }},
        {"wall count", [](TableBlock& b) { b.state.wallCount = 106; }},
        {"dealer", [](TableBlock& b) { b.dealer = 3; }},
        {"current chair", [](TableBlock& b) { b.currentChair = -5; }},
        {"deal identifier", [](TableBlock& b) { std::memset(b.dealId, 'a', sizeof b.dealId); }},
    };
    for (const Case& c : cases) {
        // A fresh sample for each case keeps earlier damage out; otherwise the first bad field
        // would hide the one being tested.
        TableBlock b = SampleBlock();
        c.spoil(b);
        const auto bytes = Bytes(b);
        TableBlock back;
        std::string error;
        EXPECT_FALSE(ReadTableBlock(bytes.data(), bytes.size(), back, &error)) << c.what;
        EXPECT_EQ(error, std::string(c.what) + " out of range");
    }
    // The counterpart to the refusals: -1 is a legal value for the offered tile and the offering
    // chair, and it survives the round trip.
    TableBlock none = SampleBlock();
    none.state.offeredTile = -1;
    none.state.offeringChair = -1;
    const auto bytes = Bytes(none);
    TableBlock back;
    EXPECT_TRUE(ReadTableBlock(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.state.offeredTile, -1);
    EXPECT_EQ(back.state.offeringChair, -1);
}

// Cuts the evaluation out of a full chair record and reads it into a different chair, to show
// which fields are replaced and which stay.
TEST(TableBlocks, ChairEvaluationUnit) {
    ChairRecord source = SampleBlock().chairs[2];
    source.score = 17;
    source.melds[0].type = kGroupThree;
    std::vector<std::uint8_t> full(ChairRecord::kWireSize);
    ASSERT_TRUE(WriteRecord(source, full.data(), full.size()));
    const std::uint8_t* unit = full.data() + ChairRecord::kEvaluationOffset;

    // Starting from chair 0 with a score of 0, the values 2 and 17 can only have come from the
    // unit.
    ChairRecord target = SampleBlock().chairs[0];
    ASSERT_TRUE(ReadChairEvaluation(unit, ChairRecord::kEvaluationSize, target));
    EXPECT_EQ(target.chair, 2);
    EXPECT_EQ(target.score, 17);
    EXPECT_EQ(target.melds[0].type, kGroupThree);
    EXPECT_EQ(target.tiles[0], 0);                         // the hand stays
    EXPECT_EQ(target.allowed, SampleBlock().chairs[0].allowed);
    EXPECT_FALSE(ReadChairEvaluation(unit, ChairRecord::kEvaluationSize - 1, target));
    // Offset 4 of the unit is meldGroups, and 30 is above the limit of 21.
    StoreLe32(full.data() + ChairRecord::kEvaluationOffset + 4, 30);  // meld groups
    EXPECT_FALSE(ReadChairEvaluation(unit, ChairRecord::kEvaluationSize, target));
    EXPECT_EQ(target.meldGroups, source.meldGroups);        // a refused unit changes nothing
}

// A valid result without a winner: every hand slot is -1 except one tile at chair 1, whose count
// is 1 to match.
RoundResultBlock SampleResult() {
    RoundResultBlock r;
    std::memset(&r, 0, sizeof r);
    r.end.chairCount = 3;
    r.end.chairScores[0] = 8;
    r.end.silverResults[2] = -400;
    std::strcpy(r.end.levelTexts[1], "name");
    for (auto& hand : r.hands)
        for (int& t : hand) t = -1;
    r.hands[1][0] = 33;
    r.tileCounts[1] = 1;
    r.baseFan = 1;
    r.totalFans = 3;
    r.winner = -1;
    return r;
}

TEST(TableBlocks, RoundResult) {
    RoundResultBlock r = SampleResult();
    std::vector<std::uint8_t> bytes(RoundResultBlock::kWireSize);
    ASSERT_TRUE(WriteRecord(r, bytes.data(), bytes.size()));
    EXPECT_EQ(At(bytes, 8), 3);
    EXPECT_EQ(At(bytes, 56), 8);
    EXPECT_EQ(At(bytes, 320 + 8), -400);
    // The second level text starts 16 bytes after the first; comparing 5 bytes includes the
    // terminator.
    EXPECT_EQ(std::memcmp(bytes.data() + 416 + 16, "name", 5), 0);
    // Chair 1's hand follows the 40 * 4 = 160 bytes of chair 0's.
    EXPECT_EQ(At(bytes, 560 + 160), 33);
    EXPECT_EQ(At(bytes, 1040 + 4), 1);
    EXPECT_EQ(At(bytes, 1052), 1);
    EXPECT_EQ(At(bytes, 1080), 3);
    EXPECT_EQ(At(bytes, 1084), -1);
    RoundResultBlock back;
    std::string error;
    ASSERT_TRUE(ReadRoundResult(bytes.data(), bytes.size(), back, &error)) << error;
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
    EXPECT_FALSE(ReadRoundResult(bytes.data(), bytes.size() - 1, back));

    // The first three are caught by ReadRoundResult's own checks, the last two by the game-end
    // reader it calls. The final one fills a text completely, leaving no terminator.
    const std::function<void(RoundResultBlock&)> spoil[] = {
        [](RoundResultBlock& b) { b.winner = 3; },
        [](RoundResultBlock& b) { b.hands[0][5] = 105; },
        [](RoundResultBlock& b) { b.tileCounts[2] = 41; },
        [](RoundResultBlock& b) { b.end.chairCount = 9; },
        [](RoundResultBlock& b) { std::memset(b.end.levelTexts[7], 'x', 16); },
    };
    for (const auto& f : spoil) {
        RoundResultBlock bad = SampleResult();
        f(bad);
        // The buffer is reused, since each write covers all 1104 bytes.
        ASSERT_TRUE(WriteRecord(bad, bytes.data(), bytes.size()));
        EXPECT_FALSE(ReadRoundResult(bytes.data(), bytes.size(), back));
    }
}

// Writer and reader share one field list, so two swapped entries would still pass a round trip.
// That is why the list is also held against the struct itself.
TEST(TableBlocks, TableStateFieldListIsItsLayout) {
    EXPECT_TRUE(FieldListMatchesLayout<TableState>([](auto& v, const auto& s) { VisitTableState(v, s); }));
}

// Covers the evaluation fields as well, since VisitChair calls their visitor.
TEST(TableBlocks, ChairRecordFieldListIsItsLayout) {
    EXPECT_TRUE(FieldListMatchesLayout<ChairRecord>([](auto& v, const auto& c) { VisitChair(v, c); }));
}

// Runs through the nested state and all three chairs, so a mismatch inside them would count here
// too.
TEST(TableBlocks, TableBlockFieldListIsItsLayout) {
    EXPECT_TRUE(FieldListMatchesLayout<TableBlock>([](auto& v, const auto& b) { VisitTableBlock(v, b); }));
}

// Includes the game-end record at the front, through VisitGameEnd.
TEST(TableBlocks, RoundResultFieldListIsItsLayout) {
    EXPECT_TRUE(FieldListMatchesLayout<RoundResultBlock>([](auto& v, const auto& b) { VisitRoundResult(v, b); }));
}

}  // namespace
}  // namespace lc
