// CGameTableLogic: the records a table produces and the results it applies.
#include "framework/logic/GameTableLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/logic/TableLogicBytes.h"
#include "platform/compat/LeReader.h"
#include "utility/base/Log.h"
#include "utility/base/RandomId.h"

namespace lc {

using namespace table_bytes;

// Layout is by fixed byte offset, with the whole record zeroed first, so offsets that get no value
// read as 0. A null or too small buffer returns 0 and is left untouched.
int CGameTableLogic::FillStartRecord(void* out, int size) const {
    if (!out || size < static_cast<int>(kStartRecordSize)) return 0;
    std::memset(out, 0, kStartRecordSize);
    Put(out, 0, tableNumber_);
    Put(out, 4, baseValue_);
    Put(out, 8, chairCount_);
    Put(out, 12, baseMultiplier_);
    Put(out, 16, stakeMultiplier_);
    // The chair words have the room from 20 up to the game counter at 52. With three chairs, chair
    // 1's word is at 24 and bytes 32 to 51 stay zero.
    for (int c = 0; c < chairCount_; ++c) Put(out, 20 + 4 * c, chairs_[c].stateWord);
    Put(out, 52, gameCounter_);
    Put(out, 56, GetStartRecordValue());
    return 1;
}

// Adds the bit and keeps the others, so marking a chair twice changes nothing. A chair number out
// of range is ignored.
void CGameTableLogic::MarkChair(int chair) {
    if (IsValidChair(chair)) chairs_[chair].stateWord |= 0x2;
}

// Per-chair values are stored as columns, one field for all chairs in a row, with the table's own
// values in the gaps between them. The flags of chair 2, for instance, are at 52 + 4 * 2 = 60.
// Moving one offset means checking both its neighbours.
int CGameTableLogic::FillTableRecord(void* out, int size) const {
    if (!out || size < static_cast<int>(kTableRecordSize)) return 0;
    std::memset(out, 0, kTableRecordSize);
    Put(out, 0, baseValue_);
    Put(out, 4, levelUnit_);
    Put(out, 8, chairCount_);
    Put(out, 12, optionBits_);
    Put(out, 16, counterLimit_);
    // Runs over kMaxChairs and not chairCount_, so chairs outside the game are written too, with
    // whatever their state holds.
    for (int c = 0; c < kMaxChairs; ++c) {
        const ChairState& s = chairs_[c];
        Put(out, 20 + 4 * c, s.values1);
        Put(out, 52 + 4 * c, s.firstFlags);
        Put(out, 132 + 4 * c, s.side);
        Put(out, 188 + 4 * c, s.turnTime);
        Put(out, 220 + 4 * c, s.values2);
        Put(out, 252 + 4 * c, s.values3);
        Put(out, 284 + 4 * c, s.stateWord);
        Put(out, 328 + 4 * c, s.values4);
        Put(out, 360 + 4 * c, s.points);
        Put(out, 392 + 4 * c, s.counter);
    }
    PutInts(out, 84, startFlags_, 3);
    PutInts(out, 96, params_, 5);
    Put(out, 120, secondGameValue_);
    Put(out, 124, gameCounter_);
    Put(out, 128, firstChair_);
    PutInts(out, 164, dice_, 4);
    Put(out, 180, status_);
    Put(out, 184, currentChair_);
    Put(out, 316, baseMultiplier_);
    Put(out, 320, stakeMultiplier_);
    Put(out, 324, gameMode_);
    // Without a current chair or a turn start there is nothing to measure, and the record gets 0
    // instead of the bare tick count.
    const std::uint32_t sinceTurn = (currentChair_ < 0 || turnStart_ == 0) ? 0 : Now() - turnStart_;
    Put(out, 424, static_cast<std::int32_t>(sinceTurn));
    Put(out, 428, gameValue_);
    Put(out, 432, SecondFlagValue());
    return 1;
}

// There is no content to give here, so the buffer is only cleared and the result is 0.
// BuildSimulatedResult passes it the bytes behind its records, which may be none; a size of 0 or
// less writes nothing.
int CGameTableLogic::FillTableBlock(void* out, int size, int, int) {
    if (out && size > 0) std::memset(out, 0, size);
    return 0;
}

int CGameTableLogic::FillViewBlock(void* out, int size, int, int) {
    if (out && size > 0) std::memset(out, 0, size);
    return 0;
}

// Copies the chairs' state, turns points into changes, adds them to the totals, then lets scoring,
// conversion, loss reduction, caps and fees alter those totals in turn. Totals are added to and
// flags are or-ed in, so the record must come in zeroed or with the values to build on. The new
// holdings reach the players in ApplyResult.
int CGameTableLogic::FillGameResult(GameEndRecord& record, int a, int chair) {
    record.gameMode = gameMode_;
    record.chairCount = chairCount_;
    record.gameCounter = gameCounter_;
    record.firstChair = firstChair_;
    for (int c = 0; c < kMaxChairs; ++c) {
        record.sides[c] = chairs_[c].side;
        record.chairValues4[c] = chairs_[c].values4;
        record.points[c] = chairs_[c].points;
    }
    record.baseMultiplier = baseMultiplier_;
    record.stakeMultiplier = stakeMultiplier_;
    // An empty chair keeps the holdings the record came with, while its changes are still worked
    // out from its points.
    for (int c = 0; c < chairCount_; ++c) {
        if (const CTableUser* p = chairs_[c].player) {
            record.scoresBefore[c] = p->score;
            record.silverBefore[c] = p->silver;
        }
        // The product is taken in 64 bits and then clamped, so large points cannot overflow. 3
        // points at a base multiplier of 6 give 18.
        record.scoreChanges[c] = ClampToInt(static_cast<long long>(chairs_[c].points) * baseMultiplier_);
        record.silverChanges[c] = ClampToInt(static_cast<long long>(chairs_[c].points) * stakeMultiplier_);
    }
    AddTotals(record.scoreChanges, record.silverChanges, record.scoreResults, record.silverResults);
    ScoreDeal(record, a, chair, record.chairScores);
    record.partnerResult = IsPartnerOfFirst(record, a, chair);
    ConvertScores(record, a, record.scoreResults, record.silverResults);
    ReduceLossesIfSimulated(record, a, record.scoreResults);
    if (StakeMode() && stakeMultiplier_ != 0) {
        const int mode = params_[GP_FEE_MODE];
        int feeSum = 0;
        // In these modes the fee comes off the holdings first and losses are capped to what is
        // left. With silver 30, 100, 50, fees of 10 and results -50, 60, -10, the caps give -20,
        // 30, -10 and the fees then make it -30, 20, -20. The other modes cap against the full
        // holdings and take the fee from the capped results.
        if (mode == 7 || mode == 8 || mode == 9) {
            int rest[kMaxChairs] = {};
            feeSum = CalcFees(record.silverBefore, rest, a, record.fees);
            CapLosses(rest, record.silverResults);
            for (int c = 0; c < chairCount_; ++c) {
                record.silverResults[c] = ClampToInt(static_cast<long long>(record.silverResults[c]) - record.fees[c]);
            }
        } else {
            CapLosses(record.silverBefore, record.silverResults);
            feeSum = TakeFeeOld(record.silverResults, record.fees);
        }
        CheckBalance(record.silverResults, record.fees, feeSum);
    }
    // Has to follow the conversion and the loss reduction, as both can still change the score
    // results the levels are based on.
    UpdateLevels(record.scoresBefore, record.scoreResults, record.levels);
    record.flags |= GetEndFlags1(record, a);
    record.flags |= GetEndFlags2(record, a);
    return 1;
}

// Takes the level from the record, not from the player, so the record's levels must be final
// before this runs.
void CGameTableLogic::FillChairTexts(GameEndRecord& record, int, const LevelNameMap& map) {
    if (SkipsChairTexts()) return;
    for (int c = 0; c < chairCount_; ++c) {
        LookupEntryText(map, record.levels[c], record.levelTexts[c], sizeof record.levelTexts[c]);
    }
}

// Sets each holding to the value before plus the result, and does not add to what the player has
// now. Applying the same record twice therefore gives the same holdings. Empty chairs are skipped.
void CGameTableLogic::ApplyResult(const GameEndRecord& record) {
    for (int c = 0; c < chairCount_; ++c) {
        CTableUser* p = chairs_[c].player;
        if (!p) continue;
        p->score = ClampToInt(static_cast<long long>(record.scoresBefore[c]) + record.scoreResults[c]);
        p->level = record.levels[c];
        // Silver changes only in a staked game and stops at 0: 50 before with a result of -500
        // gives 0, not -450. The score has no such floor and may go negative.
        if (StakeMode() && stakeMultiplier_ != 0) {
            const long long silver = static_cast<long long>(record.silverBefore[c]) + record.silverResults[c];
            p->silver = ClampToInt(silver < 0 ? 0 : silver);
        }
    }
}

// Levels go back to the players' current ones because FillGameResult has already set them from the
// results dropped here. The changes stay in the record, so it still shows what the deal would have
// brought.
void CGameTableLogic::ClearResults(GameEndRecord& record) {
    for (int c = 0; c < chairCount_; ++c) {
        if (const CTableUser* p = chairs_[c].player) {
            record.scoreResults[c] = record.silverResults[c] = 0;
            record.levels[c] = p->level;
        }
    }
}

// Writes one line per occupied chair, at the chair's own index, and returns the chair count even
// if some were skipped. The buffer must have room for all chairs. Offsets 4 and 16 are left to
// FillGameHeader, and bytes not written keep what the buffer held.
int CGameTableLogic::FillResultLines(const GameEndRecord& record, int, void* lines) {
    int seconds = 0, minutes = 0;
    GetElapsed(seconds, minutes);
    for (int c = 0; c < chairCount_; ++c) {
        int userId = 0;
        if (chairs_[c].player) userId = chairs_[c].player->userId;
        else if (UsesChairCopies() && copies_[c].ints[0] > 0) userId = copies_[c].ints[0];
        else continue;
        const std::size_t off = kResultLineSize * c;
        std::uint8_t* line = static_cast<std::uint8_t*>(lines) + off;
        Put(line, 0, userId);
        Put(line, 8, baseValue_);
        Put(line, 12, c);
        Put(line, 20, baseMultiplier_);
        Put(line, 24, stakeMultiplier_);
        Put(line, 28, record.scoresBefore[c]);
        Put(line, 32, record.silverBefore[c]);
        Put(line, 36, minutes);
        Put(line, 40, seconds);
        Put(line, 44, 1);
        Put(line, 48, 0);
        const int result = record.scoreResults[c];
        // Exactly one of the three ints is set to 1, for a win, a loss or a draw. The other two
        // are not written, so a caller who needs zeros there must clear the lines first.
        if (result > 0) Put(line, 52, 1);
        if (result < 0) Put(line, 56, 1);
        if (result == 0) Put(line, 60, 1);
        Put(line, 64, result);
        Put(line, 68, record.silverResults[c]);
        Put(line, 72, record.levels[c]);
        std::memcpy(line + 76, record.levelTexts[c], 16);
        Put(line, 92, record.fees[c]);
    }
    return chairCount_;
}

// The second totals are left alone outside a staked game, whatever the changes hold.
void CGameTableLogic::AddTotals(const int* changes, const int* changes2, int* totals, int* totals2) const {
    for (int c = 0; c < chairCount_; ++c) {
        totals[c] = ClampToInt(static_cast<long long>(totals[c]) + changes[c]);
        if (StakeMode() && stakeMultiplier_ != 0) totals2[c] = ClampToInt(static_cast<long long>(totals2[c]) + changes2[c]);
    }
}

// While copies are in use the holdings come from them, so a chair whose player has left still
// gives its values. Otherwise an empty chair leaves the record's earlier values in place.
void CGameTableLogic::CopyChairHoldings(GameEndRecord& record) const {
    for (int c = 0; c < chairCount_; ++c) {
        if (UsesChairCopies()) {
            record.scoresBefore[c] = copies_[c].ints[4];
            record.silverBefore[c] = copies_[c].ints[5];
        } else if (const CTableUser* p = chairs_[c].player) {
            record.scoresBefore[c] = p->score;
            record.silverBefore[c] = p->silver;
        }
    }
}

void CGameTableLogic::SaveChairCopies() {
    if (!UsesChairCopies()) return;
    // Clearing everything first gives chairs without a player a user id of 0, which
    // FillResultLines takes as no copy.
    std::memset(copies_, 0, sizeof copies_);
    for (int c = 0; c < chairCount_; ++c) {
        const CTableUser* p = chairs_[c].player;
        if (!p) continue;
        // The order is relied on elsewhere by index: 0 is the user id, 4 the score and 5 the
        // silver. A new value belongs at the end.
        const int v[] = {p->userId, p->flags, p->further, p->lookerOn, p->score, p->silver, p->level, p->minutes, p->games};
        std::memcpy(copies_[c].ints, v, sizeof v);
    }
}

// Renews just score and silver. An empty chair is passed over, so the copy of a player who has
// left is kept.
void CGameTableLogic::RefreshChairCopy(int chair) {
    if (!UsesChairCopies() || !IsValidChair(chair) || !chairs_[chair].player) return;
    copies_[chair].ints[4] = chairs_[chair].player->score;
    copies_[chair].ints[5] = chairs_[chair].player->silver;
}

// All or nothing: every chair needs a player and bit 0x1 in its state word. This is checked before
// the first write, so a refusal leaves the buffer as it was.
int CGameTableLogic::FillScoreEntries(void* out, int size, const LevelNameMap& map) const {
    const std::size_t need = kScoreEntriesOffset + kScoreEntrySize * chairCount_;
    if (!out || size < static_cast<int>(need)) return 0;
    for (int c = 0; c < chairCount_; ++c) {
        if (!(chairs_[c].stateWord & 0x1) || !chairs_[c].player) return 0;
    }
    std::memset(out, 0, need);
    Put(out, 0, chairCount_);
    for (int c = 0; c < chairCount_; ++c) {
        const CTableUser* p = chairs_[c].player;
        std::uint8_t* e = static_cast<std::uint8_t*>(out) + kScoreEntriesOffset + kScoreEntrySize * c;
        Put(e, 0, p->userId);
        Put(e, 4, c);
        Put(e, 8, p->score);
        Put(e, 12, p->silver);
        Put(e, 16, p->level);
        LookupEntryText(map, p->level, reinterpret_cast<char*>(e + 20), 32);
    }
    return 1;
}

bool CGameTableLogic::HasOption100() const { return (optionBits_ & TABLE_OPTION_100) || AnyFirstFlag(0x100000); }

// The texts are looked up after the results are cleared or applied, because clearing also resets
// the levels they depend on. A nonzero flag leaves the players' holdings as they are; the stake is
// stored in both cases.
int CGameTableLogic::FinishGame(GameEndRecord& record, int a, int chair, int flag, const LevelNameMap& map) {
    FillGameResult(record, a, chair);
    if (flag) ClearResults(record);
    else ApplyResult(record);
    FillChairTexts(record, a, map);
    StoreStake(record);
    return 1;
}

int CGameTableLogic::FillGameHeader(const GameEndRecord& record, int a, int value, void* block, int size) {
    const std::size_t need = kGameHeaderSize + kResultLineSize * chairCount_;
    if (!block || size < static_cast<int>(need)) return 0;
    std::uint8_t* b = static_cast<std::uint8_t*>(block);
    // Only the header is zeroed; the result lines behind it keep the buffer's bytes wherever
    // nothing is written.
    std::memset(b, 0, kGameHeaderSize);
    Put(b, 0, chairCount_);
    Put(b, 4, tableNumber_);
    Put(b, 8, value);
    // Bit 0x1 says that not all chairs are in the stake mode, bit 0x2 that a silver result has
    // reached the limit.
    Put(b, 16, (NotAllStakeMode() ? 0x1 : 0) | (HasSilverResultLimit(record, a) ? 0x2 : 0));
    Put(b, 24, static_cast<std::int32_t>(roundStart_));
    // These two ints go into every line, including those of empty chairs, which FillResultLines
    // then skips.
    for (int c = 0; c < chairCount_; ++c) {
        Put(b + kGameHeaderSize + kResultLineSize * c, 4, tableNumber_);
        Put(b + kGameHeaderSize + kResultLineSize * c, 16, value);
    }
    FillResultLines(record, a, b + kGameHeaderSize);
    return 1;
}

// Expects the first result line, not the header before it, and reads the minutes FillResultLines
// put at 36. A player with 1 minute and a game of 2 ends with 3.
void CGameTableLogic::AddToChairs(const void* lines) {
    for (int c = 0; c < chairCount_; ++c) {
        if (CTableUser* p = chairs_[c].player) {
            p->minutes = ClampToInt(static_cast<long long>(p->minutes) + Get(lines, kResultLineSize * c + 36));
        }
    }
}

// Reads back the lines FillResultLines wrote, at the same offsets, so both must change together.
// It returns 0 if no record is saved or the block is too short, and 1 without touching anything if
// the block is for another chair count.
int CGameTableLogic::ReplaySavedResult(const void* block, int size, const LevelNameMap& map) {
    if (!saved_) return 0;
    const std::size_t need = kGameHeaderSize + kResultLineSize * chairCount_;
    // Four bytes are enough to read the chair count; the full size is checked only once the count
    // is known to match.
    if (!block || size < 4) return 0;
    if (Get(block, 0) != chairCount_) return 1;
    if (size < static_cast<int>(need)) return 0;
    GameEndRecord& r = *saved_;
    const std::uint8_t* lines = static_cast<const std::uint8_t*>(block) + kGameHeaderSize;
    for (int c = 0; c < chairCount_; ++c) {
        const std::uint8_t* line = lines + kResultLineSize * c;
        r.scoresBefore[c] = Get(line, 28);
        r.silverBefore[c] = Get(line, 32);
        r.scoreResults[c] = Get(line, 64);
        r.silverResults[c] = Get(line, 68);
        r.levels[c] = Get(line, 72);
        r.fees[c] = Get(line, 92);
    }
    ApplyResult(r);
    r.flags |= GetEndFlags1(r, savedIndex_);
    r.flags |= GetEndFlags2(r, savedIndex_);
    StoreStake(r);
    // Sets the record's levels from the scores just read, and must come before the texts, which
    // are looked up by those levels.
    UpdateLevels(r.scoresBefore, r.scoreResults, r.levels);
    FillChairTexts(r, savedIndex_, map);
    return 1;
}

}  // namespace lc
