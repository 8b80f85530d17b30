// The records that describe a table of the game: the table state, the chair records, the
// 6908-byte table block, the 1104-byte round result, and the allowed-action and status bits.
// Every integer is a signed 32-bit little-endian value on the wire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/logic/GameEndRecord.h"
#include "game/rules/Tiles.h"

namespace lc {

// Lays out the table's records so that each struct in memory matches its wire form byte for byte,
// and lists their fields once for both reading and writing. The Visit templates walk a record in
// wire order and hand each field to a RecordWriter or a RecordReader; larger records call the
// visitors of the records inside them. The static assertions hold sizes and key offsets, so a new
// field needs a change in the struct, in its visitor and in the size constants. Data from outside
// goes through the Read functions, which add range checks to the decoding.
constexpr int kChairs = 3;
constexpr int kMeldsPerChair = 7;
constexpr int kPlayedSlots = 65;
constexpr int kHandSlots = 40;
// Limit for a chair's meldGroups and groups added together, as well as the length of its meld
// array.
constexpr int kChairMelds = 21;

// Allowed-action word bits.
enum : std::uint32_t {
    // The bits combine by or: ACTION_PASS | ACTION_KOU is 0x1010. The highest one is bit 17, so
    // the word fits the signed allowed field of a chair record.
    ACTION_PENG = 0x1,
    ACTION_KILL = 0x2,
    ACTION_CHI = 0x4,
    ACTION_HU = 0x8,
    ACTION_PASS = 0x10,
    ACTION_TUHUO = 0x100,
    ACTION_KOU = 0x1000,
    ACTION_OPEN = 0x2000,
    ACTION_STEAL = 0x4000,
    ACTION_THROW = 0x8000,
    ACTION_ANSWER_AT_ONCE = 0x10000,  // compared with the whole word
    ACTION_MUST_THROW = 0x20000,
};

// Status word bits.
enum : std::uint32_t {
    // STATUS_RUNNING | STATUS_ANSWER is 0x401. The highest bit used is 28, clear of the sign bit
    // of TableBlock's status field.
    STATUS_RUNNING = 0x1,
    STATUS_OPENING = 0x2,
    STATUS_THROW = 0x100,
    STATUS_ANSWER = 0x400,
    STATUS_STEAL = 0x10000000,
};

// State of the table as a whole, with one row or entry per chair in its arrays. The 21 meld
// records of 56 bytes fill the first 1176 bytes.
struct TableState {
    static constexpr std::size_t kWireSize = 2044;

    MeldRecord melds[kChairs][kMeldsPerChair];  // 0
    // Melds in use, 0 to 7 per chair; CheckTableState looks only at the entries this covers.
    std::int32_t meldCount[kChairs];            // 1176
    std::int32_t played[kChairs][kPlayedSlots]; // 1188
    // From 0 to 65; played slots past it must still hold -1 or a valid tile id.
    std::int32_t playedCount[kChairs];          // 1968
    // -1 when there is no such tile; offeringChair and openingChair use -1 in the same way.
    std::int32_t offeredTile;                   // 1980
    std::int32_t offeringChair;                 // 1984
    std::int32_t checkMeldScore[kChairs];       // 1988, passed to the win check
    std::int32_t openingChair;                  // 2000
    std::int32_t value2004;                     // 2004
    std::int32_t value2008;                     // 2008
    std::int32_t outOfPlay[kChairs];            // 2012: 0 in play, 1 kou, 2 bao
    std::int32_t wallCount;                     // 2024
    std::int32_t meldScore[kChairs];            // 2028
    std::int32_t reserved;                      // 2040
};
// All fields are 32-bit integers, so no padding arises; a field added without adjusting kWireSize
// stops the build.
static_assert(sizeof(TableState) == TableState::kWireSize, "table state layout");
// The total size says nothing about order, so some fields are pinned as well: outOfPlay at 2012
// takes 12 bytes, wallCount 4, and meldScore follows at 2028.
static_assert(offsetof(TableState, offeredTile) == 1980 && offsetof(TableState, outOfPlay) == 2012 &&
                  offsetof(TableState, meldScore) == 2028,
              "table state offsets");

// One chair's hand, evaluation and allowed actions. The fields from chair through unseen also
// travel alone as the evaluation unit, so they must stay together and in order: 252 + 1292 = 1544,
// where declared starts.
struct ChairRecord {
    static constexpr std::size_t kWireSize = 1568;
    static constexpr std::size_t kEvaluationOffset = 252;
    static constexpr std::size_t kEvaluationSize = 1292;

    std::int32_t tiles[kHandSlots];        // 0
    std::int32_t tileCount;                // 160
    std::int32_t handCounts[kKindCount];   // 164
    std::int32_t ready;                    // 248
    // Must be a real chair, 0 to 2; -1 is refused here.
    std::int32_t chair;                    // 252: the evaluation starts here
    std::int32_t meldGroups;               // 256
    std::int32_t valueSoFar;               // 260
    std::int32_t groups;                   // 264
    std::int32_t score;                    // 268
    std::int32_t extra;                    // 272
    std::int32_t declarationKind;          // 276
    std::int32_t target;                   // 280
    // All 21 entries are range-checked, in use or not; entries left all zero pass.
    MeldRecord melds[kChairMelds];         // 284
    std::int32_t unseen[kKindCount];       // 1460
    std::int32_t declared;                 // 1544
    std::int32_t allowed;                  // 1548
    std::int32_t reserved[4];              // 1552
};
static_assert(sizeof(ChairRecord) == ChairRecord::kWireSize, "chair record layout");
static_assert(offsetof(ChairRecord, chair) == ChairRecord::kEvaluationOffset &&
                  offsetof(ChairRecord, declared) ==
                      ChairRecord::kEvaluationOffset + ChairRecord::kEvaluationSize &&
                  offsetof(ChairRecord, melds) == 284 && offsetof(ChairRecord, allowed) == 1548,
              "chair record offsets");

// The whole table in one record. Its parts join without gaps: the state ends at 108 + 2044 = 2152,
// and three chairs of 1568 bytes bring lastSilver to 6856.
struct TableBlock {
    static constexpr std::size_t kWireSize = 6908;
    static constexpr std::size_t kStateOffset = 108;
    static constexpr std::size_t kChairOffset = 2152;
    static constexpr std::size_t kSilverOffset = 6856;

    // Needs a terminating zero within the 32 bytes, so the text has at most 31 characters.
    char dealId[32];               // 0
    std::int32_t dealNumber;       // 32
    std::int32_t silverPerUnit;    // 36
    std::int32_t pointsPerUnit;    // 40
    std::int32_t feeSwitch;        // 44
    std::int32_t forceQuitLock;    // 48
    // A chair from 0 to 2, or -1 for none, as for currentChair.
    std::int32_t dealer;           // 52
    std::int32_t currentChair;     // 56
    std::int32_t status;           // 60
    std::int32_t throwWait;        // 64
    std::int32_t pgchWait;         // 68
    std::int32_t qipaiWait;        // 72
    std::int32_t stealWait;        // 76
    std::int32_t avatar[kChairs];  // 80
    std::int32_t secondsSinceStart;  // 92
    std::int32_t reserved96[3];    // 96
    TableState state;              // 108
    ChairRecord chairs[kChairs];   // 2152
    std::int32_t lastSilver[kChairs];   // 6856
    std::int32_t totalSilver[kChairs];  // 6868
    std::int32_t further[kChairs];      // 6880
    std::int32_t reserved6892[4];       // 6892
};
static_assert(sizeof(TableBlock) == TableBlock::kWireSize, "table block layout");
static_assert(offsetof(TableBlock, state) == TableBlock::kStateOffset &&
                  offsetof(TableBlock, chairs) == TableBlock::kChairOffset &&
                  offsetof(TableBlock, lastSilver) == TableBlock::kSilverOffset,
              "table block offsets");

// Outcome of a round, led by a game-end record of 560 bytes. The hands take 3 * 40 * 4 = 480
// bytes, which puts tileCounts at 1040.
struct RoundResultBlock {
    static constexpr std::size_t kWireSize = 1104;

    GameEndRecord end;                       // 0
    std::int32_t hands[kChairs][kHandSlots]; // 560
    std::int32_t tileCounts[kChairs];        // 1040
    std::int32_t baseFan;                    // 1052
    std::int32_t redFans;                    // 1056
    std::int32_t allTriplesFan;              // 1060
    std::int32_t tuHuoFans;                  // 1064
    std::int32_t noBlackFan;                 // 1068
    std::int32_t allBlackFan;                // 1072
    std::int32_t value;                      // 1076
    std::int32_t totalFans;                  // 1080
    // -1 when no chair has won.
    std::int32_t winner;                     // 1084
    std::int32_t reserved[4];                // 1088
};
static_assert(sizeof(RoundResultBlock) == RoundResultBlock::kWireSize, "round result layout");
static_assert(offsetof(RoundResultBlock, hands) == 560 && offsetof(RoundResultBlock, baseFan) == 1052 &&
                  offsetof(RoundResultBlock, winner) == 1084,
              "round result offsets");

// M is deduced as const for writing and as mutable for reading, so one list serves both. The order
// of calls is the wire order: 3 integers, 5 kinds, 5 tiles and the source make 14 integers, or 56
// bytes.
template <class V, class M>
void VisitMeld(V& v, M& m) {
    v.Int(m.type);
    v.Int(m.count);
    v.Int(m.value);
    v.Ints(m.kinds, kRecordSlots);
    v.Ints(m.tiles, kRecordSlots);
    v.Int(m.source);
}

// Reserved and numbered fields are visited like the rest, since leaving one out would shift all
// that follows. Melds go chair by chair, so chair 1's first one starts at 7 * 56 = 392.
template <class V, class S>
void VisitTableState(V& v, S& s) {
    for (auto& chair : s.melds)
        for (auto& m : chair) VisitMeld(v, m);
    v.Ints(s.meldCount, kChairs);
    for (auto& row : s.played) v.Ints(row, kPlayedSlots);
    v.Ints(s.playedCount, kChairs);
    v.Int(s.offeredTile);
    v.Int(s.offeringChair);
    v.Ints(s.checkMeldScore, kChairs);
    v.Int(s.openingChair);
    v.Int(s.value2004);
    v.Int(s.value2008);
    v.Ints(s.outOfPlay, kChairs);
    v.Int(s.wallCount);
    v.Ints(s.meldScore, kChairs);
    v.Int(s.reserved);
}

// Separate from VisitChair so that ReadChairEvaluation can read this run alone. It covers 8 + 21 *
// 14 + 21 = 323 integers, which are the 1292 bytes of kEvaluationSize.
template <class V, class C>
void VisitChairEvaluation(V& v, C& c) {
    v.Int(c.chair);
    v.Int(c.meldGroups);
    v.Int(c.valueSoFar);
    v.Int(c.groups);
    v.Int(c.score);
    v.Int(c.extra);
    v.Int(c.declarationKind);
    v.Int(c.target);
    for (auto& m : c.melds) VisitMeld(v, m);
    v.Ints(c.unseen, kKindCount);
}

// Before the evaluation come 40 + 1 + 21 + 1 = 63 integers, which gives its offset of 252.
template <class V, class C>
void VisitChair(V& v, C& c) {
    v.Ints(c.tiles, kHandSlots);
    v.Int(c.tileCount);
    v.Ints(c.handCounts, kKindCount);
    v.Int(c.ready);
    VisitChairEvaluation(v, c);
    v.Int(c.declared);
    v.Int(c.allowed);
    v.Ints(c.reserved, 4);
}

// The identifier is passed with its full array size, not its text length, so dealNumber stays at
// offset 32 however short the text is.
template <class V, class B>
void VisitTableBlock(V& v, B& b) {
    v.Text(b.dealId, sizeof b.dealId);
    v.Int(b.dealNumber);
    v.Int(b.silverPerUnit);
    v.Int(b.pointsPerUnit);
    v.Int(b.feeSwitch);
    v.Int(b.forceQuitLock);
    v.Int(b.dealer);
    v.Int(b.currentChair);
    v.Int(b.status);
    v.Int(b.throwWait);
    v.Int(b.pgchWait);
    v.Int(b.qipaiWait);
    v.Int(b.stealWait);
    v.Ints(b.avatar, kChairs);
    v.Int(b.secondsSinceStart);
    v.Ints(b.reserved96, 3);
    VisitTableState(v, b.state);
    for (auto& c : b.chairs) VisitChair(v, c);
    v.Ints(b.lastSilver, kChairs);
    v.Ints(b.totalSilver, kChairs);
    v.Ints(b.further, kChairs);
    v.Ints(b.reserved6892, 4);
}

template <class V, class B>
void VisitRoundResult(V& v, B& b) {
    VisitGameEnd(v, b.end);
    for (auto& h : b.hands) v.Ints(h, kHandSlots);
    v.Ints(b.tileCounts, kChairs);
    v.Int(b.baseFan);
    v.Int(b.redFans);
    v.Int(b.allTriplesFan);
    v.Int(b.tuHuoFans);
    v.Int(b.noBlackFan);
    v.Int(b.allBlackFan);
    v.Int(b.value);
    v.Int(b.totalFans);
    v.Int(b.winner);
    v.Ints(b.reserved, 4);
}

// Overloads select the field list by record type; a writer takes the record as const, while a
// reader has to fill it.
inline void Visit(RecordWriter& w, const TableState& s) { VisitTableState(w, s); }
inline void Visit(RecordReader& r, TableState& s) { VisitTableState(r, s); }
inline void Visit(RecordWriter& w, const ChairRecord& c) { VisitChair(w, c); }
inline void Visit(RecordReader& r, ChairRecord& c) { VisitChair(r, c); }
inline void Visit(RecordWriter& w, const TableBlock& b) { VisitTableBlock(w, b); }
inline void Visit(RecordReader& r, TableBlock& b) { VisitTableBlock(r, b); }
inline void Visit(RecordWriter& w, const RoundResultBlock& b) { VisitRoundResult(w, b); }
inline void Visit(RecordReader& r, RoundResultBlock& b) { VisitRoundResult(r, b); }

// Readers of records from the server: each refuses a short record and one whose counts,
// chairs, tile ids, kinds or texts are out of range, naming the first bad field in error.
bool ReadTableBlock(const void* data, std::size_t size, TableBlock& block, std::string* error = nullptr);
// On false, block may already hold the refused values, so use it only after true; the same goes
// for ReadTableBlock.
bool ReadRoundResult(const void* data, std::size_t size, RoundResultBlock& block, std::string* error = nullptr);
// The chair's evaluation unit (the 1292 bytes from the chair number through the unseen counts),
// as a declaration message carries it.
bool ReadChairEvaluation(const void* data, std::size_t size, ChairRecord& chair, std::string* error = nullptr);

// Stops at the first bad field; error must be passed but may be null.
bool CheckTableState(const TableState& s, std::string* error);

// Writes "<field>[<index>] out of range" (no index when negative) into error, when given; false.
bool FieldOutOfRange(std::string* error, const char* field, int index = -1);
// Checks the hand before the evaluation, so when both are bad the error names the hand field.
bool CheckChairRecord(const ChairRecord& c, std::string* error);

}  // namespace lc
