// The 560-byte game-end record that the table logic fills at the end of a game (and that the
// server sends as the head of a round result).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/compat/RecordCodec.h"

namespace lc {

constexpr int kMaxChairs = 8;

struct GameEndRecord {
    static constexpr std::size_t kWireSize = 560;

    std::int32_t gameMode;       // 0
    std::int32_t flags;          // 4
    std::int32_t chairCount;     // 8
    std::int32_t gameCounter;    // 12
    std::int32_t firstChair;     // 16
    std::int32_t sides[kMaxChairs];           // 20
    std::int32_t partnerResult;               // 52
    std::int32_t chairScores[kMaxChairs];     // 56, filled by the game's scoring
    std::int32_t chairValues4[kMaxChairs];    // 88
    std::int32_t points[kMaxChairs];          // 120
    std::int32_t baseMultiplier;              // 152
    std::int32_t stakeMultiplier;             // 156
    std::int32_t scoresBefore[kMaxChairs];    // 160
    std::int32_t silverBefore[kMaxChairs];    // 192
    std::int32_t scoreChanges[kMaxChairs];    // 224
    std::int32_t silverChanges[kMaxChairs];   // 256
    std::int32_t scoreResults[kMaxChairs];    // 288
    std::int32_t silverResults[kMaxChairs];   // 320
    std::int32_t fees[kMaxChairs];            // 352
    std::int32_t levels[kMaxChairs];          // 384
    char levelTexts[kMaxChairs][16];          // 416
    std::int32_t stake;                       // 544
    std::int32_t reserved[3];                 // 548
};
static_assert(sizeof(GameEndRecord) == GameEndRecord::kWireSize, "game-end record layout");
static_assert(offsetof(GameEndRecord, chairScores) == 56 && offsetof(GameEndRecord, baseMultiplier) == 152 &&
                  offsetof(GameEndRecord, silverResults) == 320 && offsetof(GameEndRecord, levelTexts) == 416 &&
                  offsetof(GameEndRecord, stake) == 544,
              "game-end record offsets");

template <class V, class R>
void VisitGameEnd(V& v, R& r) {
    v.Int(r.gameMode);
    v.Int(r.flags);
    v.Int(r.chairCount);
    v.Int(r.gameCounter);
    v.Int(r.firstChair);
    v.Ints(r.sides, kMaxChairs);
    v.Int(r.partnerResult);
    v.Ints(r.chairScores, kMaxChairs);
    v.Ints(r.chairValues4, kMaxChairs);
    v.Ints(r.points, kMaxChairs);
    v.Int(r.baseMultiplier);
    v.Int(r.stakeMultiplier);
    v.Ints(r.scoresBefore, kMaxChairs);
    v.Ints(r.silverBefore, kMaxChairs);
    v.Ints(r.scoreChanges, kMaxChairs);
    v.Ints(r.silverChanges, kMaxChairs);
    v.Ints(r.scoreResults, kMaxChairs);
    v.Ints(r.silverResults, kMaxChairs);
    v.Ints(r.fees, kMaxChairs);
    v.Ints(r.levels, kMaxChairs);
    for (int c = 0; c < kMaxChairs; ++c) v.Text(r.levelTexts[c], 16);
    v.Int(r.stake);
    v.Ints(r.reserved, 3);
}
inline void Visit(RecordWriter& w, const GameEndRecord& r) { VisitGameEnd(w, r); }
inline void Visit(RecordReader& rd, GameEndRecord& r) { VisitGameEnd(rd, r); }

// Reads a record from outside: false for a short record, a chair count outside 0..8 or a
// level text without its terminating zero.
bool ReadGameEndRecord(const void* data, std::size_t size, GameEndRecord& record);

}  // namespace lc
