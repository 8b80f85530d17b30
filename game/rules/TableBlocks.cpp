/*
 * Decodes binary records into the structs of the header and refuses those with a field out of
 * range. Each reader decodes first, then runs checks that stop at the first bad field and name it
 * in the optional error text. The checks nest: a table block covers the table state and the chair
 * records, and a chair record ends with the same evaluation checks that a lone evaluation unit
 * gets.
 */
#include "game/rules/TableBlocks.h"

#include <cstdio>

namespace lc {

// The result is false in every case, so a check can report and fail in one return statement. A
// null error skips the text, and snprintf cuts a long field name to fit the buffer.
bool FieldOutOfRange(std::string* error, const char* field, int index) {
    if (error) {
        char text[96];
        if (index >= 0) std::snprintf(text, sizeof text, "%s[%d] out of range", field, index);
        else std::snprintf(text, sizeof text, "%s out of range", field);
        *error = text;
    }
    return false;
}

namespace {

bool Fail(std::string* error, const char* field, int index = -1) { return FieldOutOfRange(error, field, index); }

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Tile ids run from 0 to 104; -1 marks an empty slot.
bool IsTileOrNone(int v) { return InRange(v, -1, kTileCount - 1); }
bool IsChairOrNone(int v) { return InRange(v, -1, kChairs - 1); }

bool CheckMeld(const MeldRecord& m) {
    if (!InRange(m.count, 0, kRecordSlots)) return false;
    // Every slot is checked whatever count says, so unused ones must still hold -1 or a valid
    // number.
    for (int s = 0; s < kRecordSlots; ++s) {
        if (!InRange(m.kinds[s], -1, kKindCount - 1) || !IsTileOrNone(m.tiles[s])) return false;
    }
    return InRange(m.source, 0, kTileCount);
}

}  // namespace

bool CheckTableState(const TableState& s, std::string* error) {
    for (int c = 0; c < kChairs; ++c) {
        // The count bounds the loop below and so must pass first; melds past it are not looked at.
        if (!InRange(s.meldCount[c], 0, kMeldsPerChair)) return Fail(error, "meld count", c);
        for (int i = 0; i < s.meldCount[c]; ++i) {
            // Chair and slot fold into one index: chair 1's first meld is 1 * 7 + 0 = 7.
            if (!CheckMeld(s.melds[c][i])) return Fail(error, "meld", c * kMeldsPerChair + i);
        }
        if (!InRange(s.playedCount[c], 0, kPlayedSlots)) return Fail(error, "played count", c);
        // Unlike the melds, the played slots past the count are checked too.
        for (int i = 0; i < kPlayedSlots; ++i) {
            if (!IsTileOrNone(s.played[c][i])) return Fail(error, "played tile", c * kPlayedSlots + i);
        }
        if (!InRange(s.outOfPlay[c], 0, 2)) return Fail(error, "out-of-play state", c);
    }
    if (!IsTileOrNone(s.offeredTile)) return Fail(error, "offered tile");
    if (!IsChairOrNone(s.offeringChair)) return Fail(error, "offering chair");
    if (!IsChairOrNone(s.openingChair)) return Fail(error, "opening chair");
    if (!InRange(s.wallCount, 0, kTileCount)) return Fail(error, "wall count");
    return true;
}

namespace {

bool CheckEvaluation(const ChairRecord& c, std::string* error) {
    if (!InRange(c.chair, 0, kChairs - 1)) return Fail(error, "chair number");
    if (!InRange(c.meldGroups, 0, kChairMelds)) return Fail(error, "meld groups");
    // Both counts share the 21 melds. Each is bounded before the addition, so the sum cannot
    // overflow; 11 and 11 pass alone but fail together.
    if (!InRange(c.groups, 0, kChairMelds) || c.meldGroups + c.groups > kChairMelds) return Fail(error, "groups");
    for (int i = 0; i < kChairMelds; ++i) {
        if (!CheckMeld(c.melds[i])) return Fail(error, "chair meld", i);
    }
    for (int k = 0; k < kKindCount; ++k) {
        if (!InRange(c.unseen[k], 0, kTilesPerKind)) return Fail(error, "unseen count", k);
    }
    return true;
}

}  // namespace

bool CheckChairRecord(const ChairRecord& c, std::string* error) {
    for (int i = 0; i < kHandSlots; ++i) {
        if (!IsTileOrNone(c.tiles[i])) return Fail(error, "hand tile", i);
    }
    if (!InRange(c.tileCount, 0, kHandSlots)) return Fail(error, "tile count");
    for (int k = 0; k < kKindCount; ++k) {
        if (!InRange(c.handCounts[k], 0, kTilesPerKind)) return Fail(error, "hand count", k);
    }
    return CheckEvaluation(c, error);
}

bool ReadTableBlock(const void* data, std::size_t size, TableBlock& block, std::string* error) {
    if (!DecodeRecord(data, size, block)) return Fail(error, "table block length");
    if (!IsTerminated(block.dealId, sizeof block.dealId)) return Fail(error, "deal identifier");
    if (!IsChairOrNone(block.dealer)) return Fail(error, "dealer");
    if (!IsChairOrNone(block.currentChair)) return Fail(error, "current chair");
    if (!CheckTableState(block.state, error)) return false;
    for (const ChairRecord& c : block.chairs) {
        if (!CheckChairRecord(c, error)) return false;
    }
    return true;
}

bool ReadRoundResult(const void* data, std::size_t size, RoundResultBlock& block, std::string* error) {
    if (!DecodeRecord(data, size, block)) return Fail(error, "round result length");
    // The game-end record lies at offset 0, so its own reader can take the same bytes; it fills
    // block.end again and applies its own checks.
    if (!ReadGameEndRecord(data, size, block.end)) return Fail(error, "game-end record");
    for (int c = 0; c < kChairs; ++c) {
        for (int i = 0; i < kHandSlots; ++i) {
            if (!IsTileOrNone(block.hands[c][i])) return Fail(error, "result tile", c * kHandSlots + i);
        }
        if (!InRange(block.tileCounts[c], 0, kHandSlots)) return Fail(error, "result tile count", c);
    }
    if (!IsChairOrNone(block.winner)) return Fail(error, "winner");
    return true;
}

bool ReadChairEvaluation(const void* data, std::size_t size, ChairRecord& chair, std::string* error) {
    if (!data || size < ChairRecord::kEvaluationSize) return Fail(error, "evaluation length");
    RecordReader r(data, ChairRecord::kEvaluationSize);
    // The copy keeps the hand and allowed actions, which the unit lacks, and leaves chair
    // untouched if the unit is refused.
    ChairRecord c = chair;
    VisitChairEvaluation(r, c);
    if (!r.Ok()) return Fail(error, "evaluation length");
    if (!CheckEvaluation(c, error)) return false;
    chair = c;
    return true;
}

}  // namespace lc
