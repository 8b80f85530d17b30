// Tile vocabulary of the long-card game and the plain rules over it: kinds, points, groupings
// of a hand, meld scores, the win grouping and the action tests. Every function is total:
// an id outside 0..104 or a kind outside 0..20 gives the stated fallback.
#pragma once

#include <cstdint>

namespace lc {

constexpr int kTileCount = 105;
constexpr int kKindCount = 21;
constexpr int kTilesPerKind = 5;
constexpr int kRecordSlots = 5;

// Group types of a hand.
constexpr int kGroupSingle = 1;
constexpr int kGroupPair = 2;
constexpr int kGroupThree = 3;
constexpr int kGroupFour = 4;
constexpr int kGroupFive = 5;
constexpr int kGroupComplement = 10;

// Meld types on the table.
constexpr int kMeldPeng = 1;
constexpr int kMeldKill = 2;
constexpr int kMeldChi = 4;
constexpr int kMeldTuHuo = 256;

// A hand group, a search record or a meld on the table; 14 int32 on the wire.
struct MeldRecord {
    std::int32_t type;
    std::int32_t count;
    std::int32_t value;
    std::int32_t kinds[kRecordSlots];
    std::int32_t tiles[kRecordSlots];
    std::int32_t source;
};
static_assert(sizeof(MeldRecord) == 56, "MeldRecord is 14 int32");

// Kind names, GBK, in 16-byte cells.
extern const char kKindNames[kKindCount][16];

int GetTileKind(int id);
int GetKindPoints(int kind);
int GetKindRedPips(int kind);
int GetKindColour(int kind);
int GetTilePoints(int id);
int GetTileRedPips(int id);
const char* GetKindName(int kind);  // "" outside 0..20
bool IsValidKind(int kind);
bool IsRedKind(int kind);
bool IsSevenKind(int kind);
bool AreComplementary(int kindA, int kindB);

// Clears n records the way grouping results are cleared (kinds and tiles -1).
void ClearGroupRecords(MeldRecord* records, int n);

// Groups the counts into at most 21 records in the layout order; consumes the counts.
int GroupHandIntoMelds(int counts[kKindCount], MeldRecord records[kKindCount]);
// The same grouping in its plain form (a search over every kind), kept to check the fast one.
int GroupHandIntoMeldsReference(int counts[kKindCount], MeldRecord records[kKindCount]);

int CountPairGroups(const int counts[kKindCount], int level, int addedKind);
int CountLevelGroups(const int counts[kKindCount], int kind);
int CountGroupsBesideSevens(const int counts[kKindCount], int kind);
int CountWinGroups(int tile, const MeldRecord* records, int n);
bool HasOpeningHand(const int counts[kKindCount], int need);
int FindKindOfFour(const int counts[kKindCount]);
bool HasTripleOfTileKind(int tile, const MeldRecord* records, int n);
bool HasPairOfTileKind(int tile, const MeldRecord* records, int n);
bool HasFourOrFiveForTile(int tile, const MeldRecord* records, int n);
int CanChiTile(int tile, const MeldRecord* records, int n);
int IsValidTriple(int k0, int k1, int k2);
int GetMeldScore(const MeldRecord& meld);
int GetMeldColour(const MeldRecord& record);

// The hand's value with the tile added (-1 for none); pengChance is the chair's 21 counters.
int GetHandValue(int tile, const int counts[kKindCount], const int pengChance[kKindCount]);
// The winning value, or 0.
int CheckWin(bool isDealer, int tile, const int counts[kKindCount], int meldCount, int meldScore,
             const int pengChance[kKindCount]);

}  // namespace lc
