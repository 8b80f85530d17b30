// The deal-time evaluation of a hand's chances of winning: the hand's groups of three or more,
// the triples still to complete and a search per points level for the best groupings.
#pragma once

#include "game/rules/LogWriter.h"
#include "game/rules/Tiles.h"

namespace lc {

constexpr int kLevelRecords = 10;
constexpr int kSearchRecords = 21;
constexpr int kSearchLevels = 5;
// No dealt hand comes near this many search nodes in one evaluation.
constexpr long kHandSearchNodeBudget = 2000000;

// What the evaluation leaves in the chair's record.
struct HandPotential {
    int target;      // value needed to win
    int meldGroups;  // melds on the table plus hand groups of three or more
    int valueSoFar;
    int groups;
    int score;
    int extra;       // groups still expected from fours and fives
    MeldRecord melds[kSearchRecords];
    int unseen[kKindCount];
};

// One chair's view: its hand, what it has not seen, its peng-chance counters and its melds.
struct HandSearchInput {
    int hand[kKindCount];
    int unseen[kKindCount];
    int pengChance[kKindCount];
    const MeldRecord* melds;
    int meldCount;
    bool dealer;
};

// A search record of three tiles; mark -1 when all are held, 0 when the last is to come.
MeldRecord SearchRecord(int type, int k0, int k1 = 0, int k2 = 0, int mark = 0);

class CHandSearch {
public:
    // Keeps a copy of the chair's 21 peng-chance counters; log may be null.
    CHandSearch(const int pengChance[kKindCount], ILogWriter* log, long nodeBudget = kHandSearchNodeBudget);

    // 1 when the hand can still reach a win; out holds its figures.
    int EvaluateHandPotential(const HandSearchInput& in, HandPotential& out);

    int ScoreGroups(const MeldRecord* records, int n) const;
    static int CountRecords(const MeldRecord records[kSearchRecords]);
    bool CanCompleteTriple(int kind, const int H[kKindCount], const int U[kKindCount]) const;
    void PreGroupTriples(int H[kKindCount], int U[kKindCount], MeldRecord R[kSearchRecords]);
    void SearchGroupings(const int H[kKindCount], const int U[kKindCount], MeldRecord R[kSearchRecords],
                         int needKan, int needPoint);
    void SearchLevelByCount(int level, const int H[kKindCount], const int U[kKindCount],
                            MeldRecord best[kLevelRecords]);
    void SearchLevelByScore(int level, const int H[kKindCount], const int U[kKindCount],
                            MeldRecord best[kLevelRecords]);
    int CountRedSwaps(const MeldRecord records[kSearchRecords], int i) const;
    int TrimGroups(MeldRecord R[kSearchRecords], int want, int have, int U[kKindCount]);

    long NodesVisited() const { return nodes_; }
    bool BudgetHit() const { return budgetHit_; }

private:
    struct Level;
    void SearchLevel(int level, bool countFirst, const int H[kKindCount], const int U[kKindCount],
                     MeldRecord best[kLevelRecords]);
    void Descend(Level& s, int depth, int lastKey);
    void Consider(Level& s, int depth);
    bool AddRecord(MeldRecord R[kSearchRecords], const MeldRecord& r);
    int PlaceRedTiles(MeldRecord records[kSearchRecords], int i) const;
    bool MergeByKind(MeldRecord R[kSearchRecords], int U[kKindCount], bool red, bool needCounter);
    void ReportFault(const int H[kKindCount], const int U[kKindCount]);

    int pengChance_[kKindCount];
    ILogWriter* log_;
    long nodeBudget_;
    long nodes_ = 0;
    bool budgetHit_ = false;
    bool faultLogged_ = false;
    int needKan_ = 0;
    int needPoint_ = 0;
    const int* faultH_ = nullptr;
    const int* faultU_ = nullptr;
};

}  // namespace lc
