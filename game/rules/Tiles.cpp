/*
 * Maps tile ids to kinds and evaluates hands, table melds and wins from them. Lookups read one
 * constant table. The hand rules take 21 counts indexed by kind, which grouping turns into
 * MeldRecords and zeroes as it goes, so callers that still need the counts pass a copy. CheckWin
 * joins the paths: it groups the hand without the new tile, lets CountWinGroups break up the small
 * groups and fit the tile in, then tests the group total and the value from GetHandValue. The
 * counting functions report failure as -1, because 0 is a valid number of groups.
 */
#include "game/rules/Tiles.h"

#include <cstring>

namespace lc {

namespace {

// colour follows from the other two fields: 1 when redPips equals points, 2 when there are no red
// pips, 0 for a mixture.
struct KindInfo {
    int points;
    int redPips;
    int colour;
};

// The row number is the kind. Kinds 9, 10 and 11 are named directly as the sevens elsewhere and
// kKindNames uses the same order, so a moved row has to be followed there.
constexpr KindInfo kKinds[kKindCount] = {
    {2, 2, 1},  {3, 1, 0},  {4, 0, 2},  {4, 1, 0},  {5, 0, 2},  {5, 5, 1},  {6, 0, 2},
    {6, 4, 0},  {6, 1, 0},  {7, 0, 2},  {7, 4, 0},  {7, 1, 0},  {8, 0, 2},  {8, 0, 2},
    {8, 8, 1},  {9, 0, 2},  {9, 4, 0},  {10, 0, 2}, {10, 4, 0}, {11, 0, 2}, {12, 6, 0},
};

constexpr int kSevens[3] = {9, 10, 11};

bool IsCountKind(int v) { return v >= 0 && v < kKindCount; }

}  // namespace

const char kKindNames[kKindCount][16] = {
    "地牌", "丁丁", "板凳", "和牌", "拐子", "幺四", "长三", "二红", "猫猫", "二五", "三四",
    "高脚", "三五", "平八", "人牌", "黑九", "红九", "梅子", "四六", "斧头", "天牌",
};

bool IsValidKind(int kind) { return kind >= 0 && kind < kKindCount; }

// Ids run through the 21 kinds five times, so 5, 26, 47, 68 and 89 are all kind 5. Without the
// range test 105 would come out as kind 0.
int GetTileKind(int id) { return (id < 0 || id >= kTileCount) ? -1 : id % kKindCount; }

int GetKindPoints(int kind) { return IsValidKind(kind) ? kKinds[kind].points : -1; }

// The fallback 0 is also the result of real black kinds, so it does not reveal a bad kind;
// GetKindPoints does, with -1.
int GetKindRedPips(int kind) { return IsValidKind(kind) ? kKinds[kind].redPips : 0; }

int GetKindColour(int kind) { return IsValidKind(kind) ? kKinds[kind].colour : 0; }

int GetTilePoints(int id) { return GetKindPoints(GetTileKind(id)); }

int GetTileRedPips(int id) { return GetKindRedPips(GetTileKind(id)); }

const char* GetKindName(int kind) { return IsValidKind(kind) ? kKindNames[kind] : ""; }

bool IsRedKind(int kind) { return GetKindRedPips(kind) != 0; }

bool IsSevenKind(int kind) { return kind == 9 || kind == 10 || kind == 11; }

// A seven also complements its own kind, since 7 + 7 is 14. Callers that need two different kinds
// must test that themselves.
bool AreComplementary(int kindA, int kindB) {
    return IsValidKind(kindA) && IsValidKind(kindB) && GetKindPoints(kindA) + GetKindPoints(kindB) == 14;
}

// Kinds and tiles become -1 because 0 is a real kind and a real tile id.
void ClearGroupRecords(MeldRecord* records, int n) {
    for (int i = 0; i < n; ++i) {
        MeldRecord& r = records[i];
        r.type = r.count = r.value = 0;
        for (int s = 0; s < kRecordSlots; ++s) {
            r.kinds[s] = -1;
            r.tiles[s] = -1;
        }
        r.source = 0;
    }
}

namespace {

// Kinds of each points value, as bit masks (bit k = kind k), and the red kinds.
struct KindMasks {
    // Points run from 2 to 12, so both points and 14 - points stay inside the 15 entries.
    unsigned byPoints[15] = {};
    unsigned red = 0;
    constexpr KindMasks() {
        for (int k = 0; k < kKindCount; ++k) {
            byPoints[kKinds[k].points] |= 1u << k;
            if (kKinds[k].redPips != 0) red |= 1u << k;
        }
    }
};
constexpr KindMasks kMasks;

// The mask must not be zero, as __builtin_ctz has no defined result for it; callers test it first.
inline int LowestBit(unsigned mask) { return __builtin_ctz(mask); }

// Fives to pairs, each size in kind order; returns the number of records and the singles.
int GroupSameKinds(int counts[kKindCount], MeldRecord records[kKindCount], unsigned& singles) {
    // Counts outside 1 to 5 enter no mask that is read, so they make no record and stay in counts
    // unchanged.
    unsigned bySize[6] = {};
    for (int k = 0; k < kKindCount; ++k) {
        const int c = counts[k];
        if (c >= 1 && c <= 5) bySize[c] |= 1u << k;
    }
    singles = bySize[1];
    int n = 0;
    for (int size = 5; size >= 2; --size) {
        // kinds & (kinds - 1) drops the lowest set bit, which yields the kinds in rising order.
        for (unsigned kinds = bySize[size]; kinds; kinds &= kinds - 1) {
            const int k = LowestBit(kinds);
            MeldRecord& r = records[n++];
            r.type = size;
            r.count = size;
            for (int s = 0; s < size; ++s) r.kinds[s] = k;
            // Red groups are worth double: four of kind 7 give 16, four of kind 2 give 8.
            r.value = (kMasks.red >> k & 1) ? 4 * size : 2 * size;
            counts[k] = 0;
        }
    }
    return n;
}

// The singles left after the pairing, one record each in kind order.
int AddSingles(int counts[kKindCount], MeldRecord records[kKindCount], int n) {
    for (int k = 0; k < kKindCount && n < kKindCount; ++k) {
        if (counts[k] != 1) continue;
        // The records were cleared beforehand, so value stays 0 and the other slots stay -1.
        MeldRecord& r = records[n++];
        r.type = kGroupSingle;
        r.count = 1;
        r.kinds[0] = k;
        counts[k] = 0;
    }
    return n;
}

}  // namespace

// The grouping of GroupHandIntoMeldsReference, with the singles kept as a bit mask: a partner is
// looked for only among the kinds of the complementary points, and a replacing red single only
// among the red kinds of the members' points.
int GroupHandIntoMelds(int counts[kKindCount], MeldRecord records[kKindCount]) {
    ClearGroupRecords(records, kKindCount);
    unsigned singles = 0;
    int n = GroupSameKinds(counts, records, singles);
    // Singles are paired in kind order; a black member replaced by a red single is single again
    // and paired anew before the next kind (the last kind has no partner after it).
    constexpr unsigned kPairable = (1u << (kKindCount - 1)) - 1;
    for (int k = 0; n < kKindCount;) {
        // Keeps the singles from k upwards. k does not advance after a pairing, so a kind that was
        // swapped back out is found again.
        const unsigned pending = singles & kPairable & ~((1u << k) - 1);
        if (!pending) break;
        k = LowestBit(pending);
        const int points = kKinds[k].points;
        // 2u << k makes the mask cover bits 0 to k, so only higher kinds qualify. For k = 2, with
        // 4 points, these are the singles among 17 and 18.
        unsigned candidates = singles & kMasks.byPoints[14 - points] & ~((2u << k) - 1);
        if (!candidates) {
            ++k;
            continue;
        }
        int partner = LowestBit(candidates);
        for (candidates &= candidates - 1; candidates; candidates &= candidates - 1) {
            const int j = LowestBit(candidates);
            // The strict comparison leaves a tie with the lower kind, so 12 is kept over 13.
            if (kKinds[j].redPips > kKinds[partner].redPips) partner = j;
        }
        MeldRecord& r = records[n++];
        r.type = kGroupComplement;
        r.count = 2;
        r.kinds[0] = k;
        r.kinds[1] = partner;
        // Both members leave the singles before the reds are looked up. Otherwise, with 9 and 10
        // paired, the red 10 would itself replace the black 9.
        singles &= ~((1u << k) | (1u << partner));
        // A red single of the same points takes the place of a black member.
        unsigned reds = singles & kMasks.red & (kMasks.byPoints[points] | kMasks.byPoints[14 - points]);
        for (; reds; reds &= reds - 1) {
            const int i = LowestBit(reds);
            for (int slot = 0; slot < 2; ++slot) {
                const int member = r.kinds[slot];
                // Only a black member gives way, so a red one just put in is not pushed out by the
                // next. With singles 6, 7 and 14, 6 pairs with 14, then 7 takes slot 0 and 6 is
                // single again.
                if (kKinds[i].points == kKinds[member].points && !(kMasks.red >> member & 1)) {
                    singles |= 1u << member;
                    singles &= ~(1u << i);
                    r.kinds[slot] = i;
                    break;
                }
            }
        }
        // Taken after the swaps, since they change which members are red; the result is 1 to 3.
        r.value = 1 + (kMasks.red >> r.kinds[0] & 1) + (kMasks.red >> r.kinds[1] & 1);
    }
    // AddSingles reads counts, so the mask is written back first. Only entries of 0 or 1 are
    // touched; a count such as 6 or -1 stays, as in the reference.
    for (int k = 0; k < kKindCount; ++k) {
        if (counts[k] == 0 || counts[k] == 1) counts[k] = static_cast<int>(singles >> k & 1);
    }
    return AddSingles(counts, records, n);
}

// Uses counts[k] == 1 where the fast form uses a mask bit. A change to the pairing rules has to be
// made in both functions, because a test compares their records and leftover counts.
int GroupHandIntoMeldsReference(int counts[kKindCount], MeldRecord records[kKindCount]) {
    ClearGroupRecords(records, kKindCount);
    int n = 0;
    for (int size = 5; size >= 2; --size) {
        for (int k = 0; k < kKindCount && n < kKindCount; ++k) {
            if (counts[k] != size) continue;
            MeldRecord& r = records[n++];
            r.type = size;
            r.count = size;
            for (int s = 0; s < size; ++s) r.kinds[s] = k;
            r.value = IsRedKind(k) ? 4 * size : 2 * size;
            counts[k] = 0;
        }
    }
    for (int k = 0; k < kKindCount - 1 && n < kKindCount; ++k) {
        // Repeats for the same k because a swap can set counts[k] back to 1.
        while (counts[k] == 1 && n < kKindCount) {
            int partner = -1;
            for (int j = k + 1; j < kKindCount; ++j) {
                if (counts[j] != 1 || !AreComplementary(k, j)) continue;
                if (partner < 0 || GetKindRedPips(j) > GetKindRedPips(partner)) partner = j;
            }
            if (partner < 0) break;
            MeldRecord& r = records[n++];
            r.type = kGroupComplement;
            r.count = 2;
            r.kinds[0] = k;
            r.kinds[1] = partner;
            counts[k] = 0;
            counts[partner] = 0;
            // A red single of the same points takes the place of a black member.
            for (int i = 0; i < kKindCount; ++i) {
                if (counts[i] != 1) continue;
                for (int slot = 0; slot < 2 && counts[i] == 1; ++slot) {
                    const int member = r.kinds[slot];
                    if (GetKindPoints(i) == GetKindPoints(member) && IsRedKind(i) && !IsRedKind(member)) {
                        counts[member] += 1;
                        counts[i] = 0;
                        r.kinds[slot] = i;
                    }
                }
            }
            r.value = 1 + (IsRedKind(r.kinds[0]) ? 1 : 0) + (IsRedKind(r.kinds[1]) ? 1 : 0);
        }
    }
    return AddSingles(counts, records, n);
}

namespace {

// Groups at one points level; the sevens are left out of the counting when asked.
int CountPairGroupsImpl(const int counts[kKindCount], int level, int addedKind, bool skipSevens) {
    // a is the side with level points, b the side with 14 - level; 1 counts lone tiles and 2
    // counts pairs.
    int a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    for (int k = 0; k < kKindCount; ++k) {
        if (skipSevens && IsSevenKind(k)) continue;
        const int points = GetKindPoints(k);
        const bool sideA = points == level;
        const bool sideB = points == 14 - level;
        if (!sideA && !sideB) continue;
        int singles = 0, pairs = 0;
        // Three of the added kind are split into a single and a pair; other counts take no part.
        if (counts[k] == 1) singles = 1;
        else if (counts[k] == 2) pairs = 1;
        else if (counts[k] == 3 && k == addedKind) singles = pairs = 1;
        if (sideA) {
            a1 += singles;
            a2 += pairs;
        } else {
            b1 += singles;
            b2 += pairs;
        }
    }
    // A group here is a pair plus one tile of the other side, so each lone tile needs a pair
    // opposite.
    if (a1 > b2 || b1 > a2) return -1;
    // x and y are the pairs left over. Splitting one pair completes two opposite pairs, so the
    // leftovers work out when one side has twice the other. Pairs of 2, 3 and 17 at level 4 give x
    // = 1, y = 2 and two groups: 2 2 17 and 3 3 17.
    const int x = b2 - a1;
    const int y = a2 - b1;
    if (2 * y == x) return a1 + b1 + x;
    if (y == 2 * x) return a1 + b1 + y;
    return -1;
}

}  // namespace

int CountPairGroups(const int counts[kKindCount], int level, int addedKind) {
    return CountPairGroupsImpl(counts, level, addedKind, false);
}

// The kind may lie on either side: levels 4 and 10 give the same result.
int CountLevelGroups(const int counts[kKindCount], int kind) {
    if (!IsValidKind(kind)) return -1;
    return CountPairGroups(counts, GetKindPoints(kind), kind);
}

int CountGroupsBesideSevens(const int counts[kKindCount], int kind) {
    if (!IsValidKind(kind)) return -1;
    int sevens = 0;
    for (int k : kSevens) {
        if (counts[k] == 1 || counts[k] == 2) sevens += counts[k];
    }
    if (sevens % 3 != 0) return -1;
    // The sevens are checked but not included in this number, so it is not a total for the hand.
    // If kind is itself a seven, nothing is left to count and the result is 0.
    return CountPairGroupsImpl(counts, GetKindPoints(kind), kind, true);
}

// Groups of three to five stand as they are. Smaller ones are broken into loose tiles, because the
// added tile may need another arrangement.
int CountWinGroups(int tile, const MeldRecord* records, int n) {
    int free[kKindCount] = {};
    int groups = 0;
    for (int i = 0; i < n; ++i) {
        const MeldRecord& r = records[i];
        switch (r.type) {
            case kGroupComplement:
            case kGroupPair:
                if (IsCountKind(r.kinds[0])) free[r.kinds[0]] += 1;
                if (IsCountKind(r.kinds[1])) free[r.kinds[1]] += 1;
                break;
            case kGroupSingle:
                if (IsCountKind(r.kinds[0])) free[r.kinds[0]] += 1;
                break;
            case kGroupThree:
            case kGroupFour:
            case kGroupFive:
                groups += 1;
                break;
            default:
                break;
        }
    }
    const int k = GetTileKind(tile);
    if (k >= 0) free[k] += 1;
    // Sevens are settled here by number alone, since at level 7 both sides of the pair counting
    // would be the same kinds.
    const int sevens = free[9] + free[10] + free[11];
    if (sevens % 3 != 0) return -1;
    groups += sevens / 3;
    // A pair joined by the tile stands as three of a kind only if the rest of its level works out
    // without it. Loose 2 2, 17 and 18 18 with a third 2 fail that, so the three are split below
    // into 2 2 17 and 18 18 2.
    if (k >= 0 && free[k] == 3 && !IsSevenKind(k)) {
        int copy[kKindCount];
        std::memcpy(copy, free, sizeof copy);
        copy[k] = 0;
        if (CountLevelGroups(copy, k) >= 0) {
            free[k] = 0;
            groups += 1;
        }
    }
    // Levels 2 to 6 take in points 12 down to 8 as their other side.
    for (int level = 2; level <= 6; ++level) {
        const int g = CountPairGroups(free, level, k);
        if (g < 0) return -1;
        groups += g;
    }
    return groups;
}

bool HasOpeningHand(const int counts[kKindCount], int need) {
    int copy[kKindCount];
    std::memcpy(copy, counts, sizeof copy);
    MeldRecord records[kKindCount];
    const int n = GroupHandIntoMelds(copy, records);
    int score = 0;
    for (int i = 0; i < n; ++i) {
        const MeldRecord& r = records[i];
        if (r.type == kGroupFour) score += 1;
        // The type range keeps out singles and also complements, whose code is 10. Four of kind 5
        // score 1 + 3 = 4.
        if (r.type >= kGroupPair && r.type <= kGroupFive && GetKindColour(r.kinds[0]) == 1) score += r.count - 1;
    }
    return score >= need;
}

// With several candidates the lowest kind is returned, whether it has four or five.
int FindKindOfFour(const int counts[kKindCount]) {
    for (int k = 0; k < kKindCount; ++k) {
        if (counts[k] == 4 || counts[k] == 5) return k;
    }
    return -1;
}

namespace {

bool HasRecordOfTileKind(int tile, const MeldRecord* records, int n, int type) {
    const int k = GetTileKind(tile);
    if (k < 0) return false;
    for (int i = 0; i < n; ++i) {
        // kinds[0] is enough for the types passed in here, as their slots hold a single kind.
        if (records[i].type == type && records[i].kinds[0] == k) return true;
    }
    return false;
}

}  // namespace

bool HasTripleOfTileKind(int tile, const MeldRecord* records, int n) {
    return HasRecordOfTileKind(tile, records, n, kGroupThree);
}

bool HasPairOfTileKind(int tile, const MeldRecord* records, int n) {
    return HasRecordOfTileKind(tile, records, n, kGroupPair);
}

bool HasFourOrFiveForTile(int tile, const MeldRecord* records, int n) {
    // The loop below does not look at the tile, so a bad id would otherwise pass whenever there is
    // a five.
    if (GetTileKind(tile) < 0) return false;
    if (HasRecordOfTileKind(tile, records, n, kGroupFour)) return true;
    for (int i = 0; i < n; ++i) {
        if (records[i].type == kGroupFive) return true;
    }
    return false;
}

// Looks for two tiles in singles, pairs and complements that make a triple IsValidTriple accepts.
// Threes, fours and fives are not broken up for it.
int CanChiTile(int tile, const MeldRecord* records, int n) {
    const int k = GetTileKind(tile);
    if (k < 0) return 0;
    const int p = GetKindPoints(k);
    int gathered[kKindCount] = {};
    for (int i = 0; i < n; ++i) {
        const MeldRecord& r = records[i];
        if (r.type == kGroupComplement && (r.kinds[0] == k || r.kinds[1] == k)) return 1;
        // The last test matters only for sevens: a 9 and a pair of 9 also sum to 14, but three
        // equal sevens are no triple.
        if (r.type == kGroupPair && IsValidKind(r.kinds[0]) && GetKindPoints(r.kinds[0]) + p == 14 && r.kinds[0] != k) {
            return 1;
        }
        if (r.type == kGroupComplement || r.type == kGroupPair) {
            if (IsCountKind(r.kinds[0])) gathered[r.kinds[0]] += 1;
            if (IsCountKind(r.kinds[1])) gathered[r.kinds[1]] += 1;
        } else if (r.type == kGroupSingle) {
            if (IsCountKind(r.kinds[0])) gathered[r.kinds[0]] += 1;
        }
    }
    if (p == 7) {
        const int sum = gathered[9] + gathered[10] + gathered[11];
        if (sum == 2 && gathered[k] == 2) return 0;
        return sum > 1 ? 1 : 0;
    }
    // A pair on the other side has already returned, so the triple must now use the tile's own
    // kind twice. Tile 2 with 2 2 and a complement of 3 and 17 gives 1.
    if (gathered[k] == 0) return 0;
    for (int i = 0; i < kKindCount; ++i) {
        if (i != k && gathered[i] > 0 && GetKindPoints(i) + p == 14) return 1;
    }
    return 0;
}

int IsValidTriple(int k0, int k1, int k2) {
    if (!IsValidKind(k0) || !IsValidKind(k1) || !IsValidKind(k2)) return 0;
    if (IsSevenKind(k0)) return (IsSevenKind(k1) && IsSevenKind(k2) && !(k0 == k1 && k1 == k2)) ? 1 : 0;
    if (IsSevenKind(k1) || IsSevenKind(k2)) return 0;
    if (k0 != k1 && k1 != k2 && k0 != k2) return 0;
    const int p0 = GetKindPoints(k0), p1 = GetKindPoints(k1), p2 = GetKindPoints(k2);
    // Two kinds are equal by now and are not sevens, so their own sum cannot be 14 and the match
    // involves the third.
    return (p0 + p1 == 14 || p0 + p2 == 14 || p1 + p2 == 14) ? 1 : 0;
}

// For table melds only: the meld codes overlap the group codes, 4 being a chi here and a four in a
// hand record.
int GetMeldScore(const MeldRecord& meld) {
    if (meld.type == kMeldChi) {
        int red = 0;
        for (int s = 0; s < 3; ++s) red += IsRedKind(GetTileKind(meld.tiles[s])) ? 1 : 0;
        return red;
    }
    int score = 0;
    switch (meld.type) {
        case kMeldTuHuo: score = 8; break;
        case kMeldKill: score = 6; break;
        case kMeldPeng: score = 4; break;
        default: return 0;
    }
    return IsRedKind(GetTileKind(meld.tiles[0])) ? 2 * score : score;
}

// The codes differ from KindInfo's colour: 1 means no red kind, also for an empty record, 2 a mix
// of red and black kinds, 0 red kinds only.
int GetMeldColour(const MeldRecord& record) {
    bool black = false, other = false;
    // Held to 0..5 because it bounds the reads of kinds.
    const int n = record.count < 0 ? 0 : (record.count > kRecordSlots ? kRecordSlots : record.count);
    for (int s = 0; s < n; ++s) {
        const int k = record.kinds[s];
        if (!IsValidKind(k)) continue;
        if (IsRedKind(k)) other = true;
        else black = true;
    }
    if (!other) return 1;
    return black ? 2 : 0;
}

int GetHandValue(int tile, const int counts[kKindCount], const int pengChance[kKindCount]) {
    int sum = 0;
    for (int k = 0; k < kKindCount; ++k) {
        const bool red = IsRedKind(k);
        switch (counts[k]) {
            case 5: sum += red ? 16 : 8; break;
            case 4: sum += red ? 12 : 6; break;
            case 3: sum += red ? 8 : 4; break;
            case 0: case 1: case 2: sum += red ? counts[k] : 0; break;
            default: break;
        }
    }
    const int k = GetTileKind(tile);
    if (k < 0) return sum;
    const bool red = IsRedKind(k);
    if (counts[k] == 2 && pengChance[k] == 0) {
        int copy[kKindCount];
        std::memcpy(copy, counts, sizeof copy);
        copy[k] = 0;
        // A red pair has already given 2, so 6 more make the 8 of a red three; a black pair gave
        // nothing and gets the full 4. The three counts only if the sevens and the rest of its
        // level group without it.
        if (CountGroupsBesideSevens(copy, k) >= 0) return sum + (red ? 6 : 4);
    }
    // A red tile adds 1 even beside three or four of its kind.
    return sum + (red ? 1 : 0);
}

int CheckWin(bool isDealer, int tile, const int counts[kKindCount], int meldCount, int meldScore,
             const int pengChance[kKindCount]) {
    int copy[kKindCount];
    std::memcpy(copy, counts, sizeof copy);
    MeldRecord records[kKindCount];
    const int n = GroupHandIntoMelds(copy, records);
    const int groups = CountWinGroups(tile, records, n);
    // Grouping has zeroed copy, so it is refilled before the value is taken.
    std::memcpy(copy, counts, sizeof copy);
    const int value = GetHandValue(tile, copy, pengChance) + meldScore;
    // -1 is tested by itself, because with eight melds it would also sum to 7.
    if (groups == -1 || groups + meldCount != 7) return 0;
    return value >= 33 + (isDealer ? 1 : 0) ? value : 0;
}

}  // namespace lc
