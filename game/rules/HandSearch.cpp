/*
 * Judges whether a hand can still reach the groups and points it needs. EvaluateHandPotential
 * first values the melds and the groups of three or more, then hands the remaining singles and
 * pairs to PreGroupTriples, SearchGroupings and, if there are too many records, TrimGroups.
 * Throughout, H holds the tiles in hand and U the tiles not yet seen, and forming a record uses up
 * tiles from both. The node count, the fault pointers and the needs are members that last for one
 * evaluation, so one object must not evaluate two hands at once.
 */
#include "game/rules/HandSearch.h"

#include <cstdio>
#include <cstring>

namespace lc {

namespace {

// Values of kinds[3] in a complement record: 0 means the tile in slot 2 is still to come, -1 that
// all three tiles are held.
constexpr int kToComeMark = 0;
constexpr int kCompleteMark = -1;

void ClearRecords(MeldRecord* records, int n) { std::memset(records, 0, sizeof(MeldRecord) * n); }

// Slots 0 and 1 are always held, so a tile to come must stand in slot 2. Code that rearranges a
// record has to keep this.
bool IsHeldSlot(const MeldRecord& r, int slot) { return slot < 2 || r.kinds[3] == kCompleteMark; }

}  // namespace

// For a group of three only k0 counts, and callers pass 0 for the other slots. Those zeros are not
// kinds, so check the type before reading slots 1 and 2.
MeldRecord SearchRecord(int type, int k0, int k1, int k2, int mark) {
    MeldRecord r;
    std::memset(&r, 0, sizeof r);
    r.type = type;
    r.count = 3;
    r.kinds[0] = k0;
    r.kinds[1] = k1;
    r.kinds[2] = k2;
    r.kinds[3] = mark;
    return r;
}

// The chances are copied, but the log is kept as a pointer and must outlive the searcher; it may
// be null.
CHandSearch::CHandSearch(const int pengChance[kKindCount], ILogWriter* log, long nodeBudget)
    : log_(log), nodeBudget_(nodeBudget) {
    std::memcpy(pengChance_, pengChance, sizeof pengChance_);
}

// A group of three is worth 8 if red and 4 if not, falling to 3 and 0 when the kind has a peng
// chance. A complement earns 1 for each red tile, including one to come. Empty records add
// nothing, so arrays with gaps can be passed.
int CHandSearch::ScoreGroups(const MeldRecord* records, int n) const {
    int score = 0;
    for (int i = 0; i < n; ++i) {
        const MeldRecord& r = records[i];
        if (r.type == kGroupThree) {
            const int k = r.kinds[0];
            if (!IsValidKind(k)) continue;
            if (IsRedKind(k)) score += pengChance_[k] != 0 ? 3 : 8;
            else score += pengChance_[k] != 0 ? 0 : 4;
        } else if (r.type == kGroupComplement) {
            for (int s = 0; s < 3; ++s) score += IsRedKind(r.kinds[s]) ? 1 : 0;
        }
    }
    return score;
}

int CHandSearch::CountRecords(const MeldRecord records[kSearchRecords]) {
    int n = 0;
    for (int i = 0; i < kSearchRecords; ++i) n += records[i].type != 0 ? 1 : 0;
    return n;
}

// Decides whether a pair can be set aside as a triple before the search: exactly two held, one
// unseen and no peng chance. Other kinds than sevens are refused when two or more held complements
// compete for the pair.
bool CHandSearch::CanCompleteTriple(int kind, const int H[kKindCount], const int U[kKindCount]) const {
    if (!IsValidKind(kind) || H[kind] != 2 || U[kind] <= 0 || pengChance_[kind] != 0) return false;
    if (IsSevenKind(kind)) return true;
    int D[kKindCount];
    std::memcpy(D, U, sizeof D);
    int counted = 0;
    for (int i = 0; i < kKindCount; ++i) {
        if (i == kind || !AreComplementary(i, kind) || H[i] <= 0) continue;
        // This complement can become a triple of its own, so it does not compete.
        if (H[i] == 2 && U[i] > 0) continue;
        // A single with no copy left outside needs an unseen tile of this kind, and each such
        // single uses one up. With U[kind] = 1 and two of them, the first counts and the second is
        // skipped, so the pair passes; with U[kind] = 2 both count and it fails.
        if (U[i] == 0 && H[i] != 2) {
            if (D[kind] == 0) continue;
            D[kind] -= 1;
        }
        counted += 1;
    }
    return counted < 2;
}

// Fills the first empty slot, which may be a gap left by a removed record. A full array is logged
// and the record dropped; the caller's H and U are not touched here.
bool CHandSearch::AddRecord(MeldRecord R[kSearchRecords], const MeldRecord& r) {
    for (int i = 0; i < kSearchRecords; ++i) {
        if (R[i].type == 0) {
            R[i] = r;
            return true;
        }
    }
    if (faultH_ && faultU_) ReportFault(faultH_, faultU_);
    return false;
}

void CHandSearch::ReportFault(const int H[kKindCount], const int U[kKindCount]) {
    // One line per evaluation is enough, since a full array can be hit many times in one search;
    // EvaluateHandPotential resets the flag.
    if (faultLogged_ || !log_) return;
    faultLogged_ = true;
    // Twelve bytes per count hold the longest int, 11 characters with its sign, and leave room for
    // the end.
    char hand[kKindCount * 12 + 1] = {};
    char outside[kKindCount * 12 + 1] = {};
    int hl = 0, ol = 0;
    for (int k = 0; k < kKindCount; ++k) {
        hl += std::snprintf(hand + hl, sizeof hand - hl, "%d", H[k]);
        ol += std::snprintf(outside + ol, sizeof outside - ol, "%d", U[k]);
    }
    char line[640];
    std::snprintf(line, sizeof line, "拦截到抛出错误。手牌：%s，外面：%s，needkan=%d，needpoint=%d。", hand, outside,
                  needKan_, needPoint_);
    log_->WriteLine(line);
}

// Takes the records that are fixed before the search and removes their tiles from H and U, so
// SearchGroupings sees only what is left. It stops at once when R is full, before taking tiles for
// the record that found no room.
void CHandSearch::PreGroupTriples(int H[kKindCount], int U[kKindCount], MeldRecord R[kSearchRecords]) {
    faultH_ = H;
    faultU_ = U;
    for (int k = 0; k < kKindCount; ++k) {
        if (!CanCompleteTriple(k, H, U)) continue;
        if (!AddRecord(R, SearchRecord(kGroupThree, k, 0, 0, 0))) return;
        H[k] -= 2;
        U[k] -= 1;
    }
    // The first pass uses kinds 10 and 11 only; the second adds kind 9 and works on what the first
    // left over.
    for (int pass = 0; pass < 2; ++pass) {
        const int low = pass == 0 ? 10 : 9;
        for (int x = 11; x >= low; --x) {
            for (int y = 11; y >= low; --y) {
                if (y == x && H[y] != 2) continue;
                for (int z = 11; z >= low; --z) {
                    if (x == y && y == z) continue;
                    const int heldXY = x == y ? 2 : 1;
                    // An unseen z is tried before a held one, which saves the held tile for
                    // another group.
                    if (H[x] >= heldXY && H[y] >= heldXY && U[z] > 0) {
                        if (!AddRecord(R, SearchRecord(kGroupComplement, x, y, z, kToComeMark))) return;
                        H[x] -= 1;
                        H[y] -= 1;
                        U[z] -= 1;
                        // The first pass moves on to the next y after one tile to come. The second
                        // carries on and may still form a complete record with the same z from the
                        // reduced counts.
                        if (pass == 0) break;
                    }
                    // Counts repeated kinds together: for 11, 10, 10 the hand must hold one 11 and
                    // two 10s.
                    int need[kKindCount] = {};
                    need[x] += 1;
                    need[y] += 1;
                    need[z] += 1;
                    if ((y != z || H[z] == 2) && H[x] >= need[x] && H[y] >= need[y] && H[z] >= need[z] && H[x] &&
                        H[y] && H[z]) {
                        if (!AddRecord(R, SearchRecord(kGroupComplement, x, y, z, kCompleteMark))) return;
                        H[x] -= 1;
                        H[y] -= 1;
                        H[z] -= 1;
                    }
                }
            }
        }
    }
}

// Working state of one level's search. H, U, cur and curScore always describe the current path and
// are restored on the way back; best points to the caller's array and keeps the winner.
struct CHandSearch::Level {
    int level;
    bool countFirst;
    int H[kKindCount];
    int U[kKindCount];
    MeldRecord cur[kLevelRecords];
    int curScore;
    MeldRecord* best;
    int bestCount;
    int bestScore;
};

void CHandSearch::Consider(Level& s, int depth) {
    ++nodes_;
    const int score = s.curScore;
    // Both orders use strict comparisons, so among equal sets the first one found stays and the
    // order of the keys decides the result. A set worth 0 points still beats the empty start,
    // because its depth breaks the tie.
    const bool better = s.countFirst
                            ? (depth > s.bestCount || (depth == s.bestCount && score > s.bestScore))
                            : (score > s.bestScore || (score == s.bestScore && depth > s.bestCount));
    if (better) {
        std::memcpy(s.best, s.cur, sizeof s.cur);
        s.bestCount = depth;
        s.bestScore = score;
    }
}

// Depth-first over the records of one level. Records are tried in a fixed order of keys and a
// node only extends with keys at or after its last one: every set of records is then reached
// first in the same order as a search that restarts at kind 0 on every node, without visiting
// its permutations.
void CHandSearch::Descend(Level& s, int depth, int lastKey) {
    if (depth == kLevelRecords) return;
    for (int i = 0; i < kKindCount; ++i) {
        // Seven kinds take no part here; PreGroupTriples runs before this search.
        if (IsSevenKind(i) || s.H[i] <= 0) continue;
        const int p = GetKindPoints(i);
        // A level covers two point values that add up to 14: level 3 takes kinds of 3 and of 11
        // points.
        if (p != s.level && p != 14 - s.level) continue;
        // Takes the tiles, scores the node, goes deeper, then puts everything back. The undo must
        // mirror the taking exactly, or later branches would search with wrong counts.
        auto attempt = [&](int key, const MeldRecord& r, int di, int dUi, int j, int dHj, int dUj) {
            // A key equal to the last one is allowed, so the same record can be used twice if the
            // tiles suffice.
            if (key < lastKey || budgetHit_) return;
            // The node count runs on across levels and both orders. Once the budget is spent each
            // search keeps the best it has, and a level started afterwards stays empty.
            if (nodes_ >= nodeBudget_) {
                budgetHit_ = true;
                return;
            }
            s.H[i] -= di;
            s.U[i] -= dUi;
            if (j >= 0) {
                s.H[j] -= dHj;
                s.U[j] -= dUj;
            }
            s.cur[depth] = r;
            const int recordScore = ScoreGroups(&r, 1);
            s.curScore += recordScore;
            Consider(s, depth + 1);
            Descend(s, depth + 1, key);
            s.curScore -= recordScore;
            std::memset(&s.cur[depth], 0, sizeof(MeldRecord));
            s.H[i] += di;
            s.U[i] += dUi;
            if (j >= 0) {
                s.H[j] += dHj;
                s.U[j] += dUj;
            }
        };
        // Each kind owns 64 keys: 0 for the triple, 1 + 2j and 2 + 2j for a pair with j, 43 + j
        // for a single with j. For i = 2 and j = 5 these are 128, 139, 140 and 176. The ranges
        // stay apart only while j is at most 20, so more kinds would need wider steps.
        const int base = i * 64;
        if (s.H[i] == 2 && s.U[i] > 0) attempt(base, SearchRecord(kGroupThree, i, 0, 0, 0), 2, 1, -1, 0, 0);
        if (s.H[i] == 2) {
            for (int j = 0; j < kKindCount; ++j) {
                if (j == i || !AreComplementary(i, j)) continue;
                if (s.U[j] > 0) {
                    attempt(base + 1 + 2 * j, SearchRecord(kGroupComplement, i, i, j, kToComeMark), 2, 0, j, 0, 1);
                }
                if (s.H[j] > 0 && s.H[i] == 2) {
                    attempt(base + 2 + 2 * j, SearchRecord(kGroupComplement, i, i, j, kCompleteMark), 2, 0, j, 1, 0);
                }
            }
        }
        if (s.H[i] > 0 && s.U[i] > 0) {
            for (int j = 0; j < kKindCount; ++j) {
                if (j == i || !AreComplementary(i, j) || s.H[j] <= 0) continue;
                // One i and one j are held and a second i is to come, so i is repeated in slot 2.
                attempt(base + 43 + j, SearchRecord(kGroupComplement, i, j, i, kToComeMark), 1, 1, j, 1, 0);
            }
        }
    }
}

// Works on copies, so the caller's counts stay as they are and both orders of each level start
// from the same tiles.
void CHandSearch::SearchLevel(int level, bool countFirst, const int H[kKindCount], const int U[kKindCount],
                              MeldRecord best[kLevelRecords]) {
    Level s;
    s.level = level;
    s.countFirst = countFirst;
    std::memcpy(s.H, H, sizeof s.H);
    std::memcpy(s.U, U, sizeof s.U);
    ClearRecords(s.cur, kLevelRecords);
    ClearRecords(best, kLevelRecords);
    s.curScore = 0;
    s.best = best;
    s.bestCount = 0;
    s.bestScore = 0;
    ++nodes_;
    Descend(s, 0, 0);
}

void CHandSearch::SearchLevelByCount(int level, const int H[kKindCount], const int U[kKindCount],
                                     MeldRecord best[kLevelRecords]) {
    SearchLevel(level, true, H, U, best);
}

void CHandSearch::SearchLevelByScore(int level, const int H[kKindCount], const int U[kKindCount],
                                     MeldRecord best[kLevelRecords]) {
    SearchLevel(level, false, H, U, best);
}

// Finds for each level the best set by score (F) and by count (C), then mixes them. R comes in
// with the records of PreGroupTriples and goes out with the chosen mix added.
void CHandSearch::SearchGroupings(const int H[kKindCount], const int U[kKindCount], MeldRecord R[kSearchRecords],
                                  int needKan, int needPoint) {
    faultH_ = H;
    faultU_ = U;
    needKan_ = needKan;
    needPoint_ = needPoint;
    MeldRecord F[kSearchLevels][kLevelRecords];
    MeldRecord C[kSearchLevels][kLevelRecords];
    for (int l = 0; l < kSearchLevels; ++l) {
        SearchLevelByScore(l + 2, H, U, F[l]);
        SearchLevelByCount(l + 2, H, U, C[l]);
    }
    // The points lost by using a level's count set in place of its score set.
    auto gain = [&](int j) { return ScoreGroups(F[j], kLevelRecords) - ScoreGroups(C[j], kLevelRecords); };
    for (int pass = 0; pass < 4; ++pass) {
        for (int j = 0; j < 4 - pass; ++j) {
            const int g0 = gain(j), g1 = gain(j + 1);
            // Sorts the levels by rising loss with zeros last: 0, 3, 1, 0, 2 becomes 1, 2, 3, 0,
            // 0. The cheapest trades are then made first. F and C have to move together, or a
            // position would mix two levels.
            if (g1 != 0 && (g0 == 0 || g1 <= g0)) {
                MeldRecord t[kLevelRecords];
                std::memcpy(t, F[j], sizeof t);
                std::memcpy(F[j], F[j + 1], sizeof t);
                std::memcpy(F[j + 1], t, sizeof t);
                std::memcpy(t, C[j], sizeof t);
                std::memcpy(C[j], C[j + 1], sizeof t);
                std::memcpy(C[j + 1], t, sizeof t);
            }
        }
    }
    MeldRecord best[kSearchRecords];
    int bestScore = 0;
    // k levels from the front use their count set and the rest their score set, so k = 0 is the
    // mix with the best scores and each step trades points for groups.
    for (int k = 0; k <= kSearchLevels; ++k) {
        MeldRecord cand[kSearchRecords];
        std::memcpy(cand, R, sizeof cand);
        for (int pos = 0; pos < kSearchLevels; ++pos) {
            const MeldRecord* src = pos < k ? C[pos] : F[pos];
            for (int r = 0; r < kLevelRecords; ++r) {
                if (src[r].type != 0) AddRecord(cand, src[r]);
            }
        }
        const int score = ScoreGroups(cand, kSearchRecords);
        if (k == 0) {
            std::memcpy(best, cand, sizeof best);
            bestScore = score;
        }
        if (CountRecords(cand) >= needKan) {
            if (score >= bestScore) {
                std::memcpy(best, cand, sizeof best);
                bestScore = score;
            }
            // Enough groups and enough points: further trades are not tried.
            if (score >= needPoint) break;
        }
    }
    std::memcpy(R, best, sizeof best);
}

// Moves the red tiles of record i into other complements, replacing a tile that is not red where
// the triple stays valid, and returns how many found a place. Record i itself is left unchanged;
// the caller removes it.
int CHandSearch::PlaceRedTiles(MeldRecord records[kSearchRecords], int i) const {
    const MeldRecord rec = records[i];
    if (rec.type != kGroupComplement) return 0;
    int placed = 0;
    for (int s = 0; s < 3; ++s) {
        const int red = rec.kinds[s];
        if (!IsRedKind(red)) continue;
        const bool toCome = !IsHeldSlot(rec, s);
        bool done = false;
        for (int r = 0; r < kSearchRecords && !done; ++r) {
            MeldRecord& other = records[r];
            if (r == i || other.type != kGroupComplement) continue;
            const bool otherToCome = other.kinds[3] == kToComeMark;
            for (int t = 0; t < 3 && !done; ++t) {
                const int k = other.kinds[t];
                if (!IsValidKind(k) || IsRedKind(k)) continue;
                const bool slotToCome = !IsHeldSlot(other, t);
                if (toCome && otherToCome && !slotToCome) continue;  // at most one tile to come
                int kinds[3] = {other.kinds[0], other.kinds[1], other.kinds[2]};
                kinds[t] = red;
                if (!IsValidTriple(kinds[0], kinds[1], kinds[2])) continue;
                other.kinds[t] = red;
                // A held red tile fills the place of the one to come, so the record is now
                // complete.
                if (!toCome && slotToCome) other.kinds[3] = kCompleteMark;
                // A red tile to come replaces a held one, so it must move to slot 2. Putting it in
                // slot 0 of a complete a, b, c gives c, b, red.
                if (toCome && !slotToCome) {
                    other.kinds[3] = kToComeMark;
                    other.kinds[t] = other.kinds[2];
                    other.kinds[2] = red;
                }
                ++placed;
                done = true;
            }
        }
    }
    return placed;
}

// Runs the move on a copy, so TrimGroups can compare records without changing them.
int CHandSearch::CountRedSwaps(const MeldRecord records[kSearchRecords], int i) const {
    if (i < 0 || i >= kSearchRecords) return 0;
    MeldRecord copy[kSearchRecords];
    std::memcpy(copy, records, sizeof copy);
    return PlaceRedTiles(copy, i);
}

// Turns two complements that hold the same kind into one triple with the help of an unseen tile,
// which lowers the record count by one. Only the first fitting kind is merged; false means nothing
// was changed.
bool CHandSearch::MergeByKind(MeldRecord R[kSearchRecords], int U[kKindCount], bool red, bool needCounter) {
    int occurs[kKindCount] = {};
    for (int r = 0; r < kSearchRecords; ++r) {
        if (R[r].type != kGroupComplement) continue;
        for (int s = 0; s < 3; ++s) {
            const int k = R[r].kinds[s];
            if (IsHeldSlot(R[r], s) && IsValidKind(k) && IsRedKind(k) == red) {
                occurs[k] += 1;
                // A record counts once, for its first held tile of the wanted colour.
                break;
            }
        }
    }
    for (int k = 0; k < kKindCount; ++k) {
        if (occurs[k] != 2 || U[k] <= 0 || (pengChance_[k] != 0) != needCounter) continue;
        U[k] -= 1;
        for (int r = 0; r < kSearchRecords; ++r) {
            if (R[r].type != kGroupComplement) continue;
            for (int s = 0; s < 3; ++s) {
                if (IsHeldSlot(R[r], s) && R[r].kinds[s] == k) {
                    std::memset(&R[r], 0, sizeof(MeldRecord));
                    break;
                }
            }
        }
        MeldRecord triple;
        std::memset(&triple, 0, sizeof triple);
        triple.type = kGroupThree;
        triple.kinds[0] = k;
        AddRecord(R, triple);
        return true;
    }
    return false;
}

// Lowers the record count to want, one step at a time, while trying to keep the points. Merging
// kinds that are not red comes first; otherwise the cheapest record goes, and among equals the one
// that can pass on more red tiles.
int CHandSearch::TrimGroups(MeldRecord R[kSearchRecords], int want, int have, int U[kKindCount]) {
    while (want < have) {
        if (MergeByKind(R, U, false, false)) {
            --have;
            continue;
        }
        int cheapest = -1, cheapestValue = 0, cheapestSwaps = 0;
        for (int r = 0; r < kSearchRecords; ++r) {
            if (R[r].type == 0) continue;
            const int value = ScoreGroups(&R[r], 1);
            const int swaps = R[r].type == kGroupComplement ? CountRedSwaps(R, r) : 0;
            if (cheapest < 0 || value < cheapestValue || (value == cheapestValue && swaps > cheapestSwaps)) {
                cheapest = r;
                cheapestValue = value;
                cheapestSwaps = swaps;
            }
        }
        if (cheapest < 0) return 0;
        // Dropping the record would lose points only if its value exceeds its swaps, so a red
        // merge is tried first. With one red tile and one swap nothing is lost and the record is
        // dropped at once.
        if (cheapestValue > cheapestSwaps && MergeByKind(R, U, true, true)) {
            --have;
            continue;
        }
        // Has to come before the record is cleared, since the red tiles are read from it.
        if (R[cheapest].type == kGroupComplement) PlaceRedTiles(R, cheapest);
        std::memset(&R[cheapest], 0, sizeof(MeldRecord));
        --have;
    }
    return ScoreGroups(R, kSearchRecords);
}

// Returns 1 if the hand can reach both needs, else 0, and fills out in either case.
int CHandSearch::EvaluateHandPotential(const HandSearchInput& in, HandPotential& out) {
    std::memset(&out, 0, sizeof out);
    nodes_ = 0;
    budgetHit_ = false;
    faultLogged_ = false;
    int U[kKindCount];
    std::memcpy(U, in.unseen, sizeof U);
    std::memcpy(out.unseen, in.unseen, sizeof out.unseen);
    int grouped[kKindCount];
    std::memcpy(grouped, in.hand, sizeof grouped);
    MeldRecord groups[kKindCount];
    const int n = GroupHandIntoMelds(grouped, groups);

    int m = 0, S = 0;
    // Limits the count to 0 to 7; a null meld array counts as no melds.
    const int meldCount = in.meldCount < 0 ? 0 : (in.meldCount > 7 ? 7 : in.meldCount);
    for (int i = 0; i < meldCount && in.melds; ++i) {
        out.melds[m++] = in.melds[i];
        S += GetMeldScore(in.melds[i]);
    }
    int H[kKindCount];
    // Kinds held three or more times are valued as groups below, so only singles and pairs stay
    // for the search.
    for (int k = 0; k < kKindCount; ++k) H[k] = (in.hand[k] > 2 || in.hand[k] < 0) ? 0 : in.hand[k];

    int P = 0, extra = 0;
    for (int i = 0; i < n; ++i) {
        MeldRecord g = groups[i];
        const int k = g.kinds[0];
        if (g.type < kGroupThree || g.type > kGroupFive || !IsValidKind(k)) continue;
        const bool red = IsRedKind(k);
        if (g.type == kGroupFive) {
            g.value = red ? 16 : 8;
            extra += 2;
        } else if (g.type == kGroupFour) {
            if (U[k] == 0) {
                g.value = red ? 12 : 6;
            } else {
                // With a copy unseen, the group is valued one step higher, as if that tile had
                // come, and the tile is taken from U so that the search cannot use it again. A red
                // triple rises from 8 to 12 in the same way.
                g.value = red ? 16 : 8;
                extra += 1;
                U[k] -= 1;
            }
        } else {
            if (U[k] == 0) {
                g.value = red ? 8 : 4;
            } else {
                g.value = red ? 12 : 6;
                extra += 1;
                U[k] -= 1;
            }
        }
        P += g.value;
        // m goes on counting when there is no room left to store a group, because the needs below
        // depend on the full number.
        if (m < kSearchRecords) out.melds[m] = g;
        ++m;
    }
    out.target = 33 + (in.dealer ? 1 : 0);
    // With m = 3 and extra = 2 two more groups are needed; with a target of 33 and 20 points so
    // far, 13 more points.
    const int needKan = 7 - extra - m;
    const int needPoint = out.target - P - S;
    needKan_ = needKan;
    needPoint_ = needPoint;
    faultH_ = H;
    faultU_ = U;
    out.meldGroups = m;
    out.valueSoFar = P + S;

    MeldRecord R[kSearchRecords];
    ClearRecords(R, kSearchRecords);
    // Has to run before SearchGroupings, which works from the reduced counts and builds on the
    // records in R.
    PreGroupTriples(H, U, R);
    SearchGroupings(H, U, R, needKan, needPoint);
    // A spent budget is logged but is no failure: the evaluation goes on with the best sets found.
    if (budgetHit_ && log_) {
        char line[160];
        std::snprintf(line, sizeof line, "手牌搜索达到节点上限%ld，needkan=%d，needpoint=%d。", nodeBudget_,
                      needKan, needPoint);
        log_->WriteLine(line);
    }

    int score = ScoreGroups(R, kSearchRecords);
    const int found = CountRecords(R);
    out.groups = found;
    out.score = score;
    out.extra = extra;
    // extra + needKan equals 7 - m, the room left for records. With m = 3 and six records found,
    // two are trimmed away.
    if (extra + needKan < found) {
        score = TrimGroups(R, extra + needKan, found, U);
        out.score = score;
    }
    // The pointers lead to local arrays and must not outlive this call.
    faultH_ = faultU_ = nullptr;
    // found is the count before trimming. Trimming leaves extra + needKan records, which is never
    // below needKan, so the test still holds.
    return (found >= needKan && score >= needPoint) ? 1 : 0;
}

}  // namespace lc
