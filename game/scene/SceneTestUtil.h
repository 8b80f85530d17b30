// Small builders shared by the scene tests.
#pragma once

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "game/rules/RulesTestUtil.h"
#include "game/scene/GameMessages.h"

namespace lc::test {

// Reads a signed 32-bit little-endian field that starts at byte `off`. There is no bounds check,
// so the buffer must hold at least off + 4 bytes; Poke has the same precondition.
inline std::int32_t At(const std::vector<std::uint8_t>& b, std::size_t off) {
    return static_cast<std::int32_t>(LoadLe32(b.data() + off));
}

inline void Poke(std::vector<std::uint8_t>& b, std::size_t off, std::int32_t v) {
    StoreLe32(b.data() + off, static_cast<std::uint32_t>(v));
}

// Zeroes the whole record first, so padding and the fields not passed in are 0 and records built
// alike have the same bytes. The exception is seconds, which is set to -1.
inline TurnRecord Turn(int acting, int turnChair, int tile, int owner, std::uint32_t status) {
    TurnRecord t;
    std::memset(&t, 0, sizeof t);
    t.actingChair = acting;
    t.turnChair = turnChair;
    t.tile = tile;
    t.tileOwner = owner;
    t.status = static_cast<std::int32_t>(status);
    t.seconds = -1;
    return t;
}

// The lists are appended without a size check, so each must fit its array in OpenRecord. The
// counts grow with the entries: stolen {3, 24} gives stolenCount 2.
inline OpenRecord Open(int chair, int tile, std::initializer_list<int> stolen, std::initializer_list<int> fiveKinds,
                       int next, std::uint32_t nextActions, std::uint32_t status) {
    OpenRecord o;
    std::memset(&o, 0, sizeof o);
    o.chair = chair;
    o.tile = tile;
    for (int t : stolen) o.stolen[o.stolenCount++] = t;
    for (int k : fiveKinds) o.fiveKinds[o.fiveCount++] = k;
    o.nextChair = next;
    o.nextActions = static_cast<std::int32_t>(nextActions);
    o.status = static_cast<std::int32_t>(status);
    return o;
}

// A declaration: chair, kind (1 kou) and the five counts shown in the kou line.
inline KouRecord Kou(int chair, int kind, std::initializer_list<int> counts) {
    KouRecord k;
    std::memset(&k, 0, sizeof k);
    k.evaluation.chair = chair;
    k.evaluation.declarationKind = kind;
    // The counts are stored in this order. A shorter list leaves the remaining fields 0; a sixth
    // value would run past the array.
    std::int32_t* v[5] = {&k.evaluation.meldGroups, &k.evaluation.valueSoFar, &k.evaluation.groups,
                          &k.evaluation.score, &k.evaluation.extra};
    int i = 0;
    for (int c : counts) *v[i++] = c;
    // An empty slot must be -1, because 0 is a real tile id: Id(0) is 0.
    for (auto& m : k.evaluation.melds) {
        for (int s = 0; s < kRecordSlots; ++s) m.kinds[s] = m.tiles[s] = -1;
    }
    return k;
}

// Copies of one kind lie 21 ids apart: Id(3, 2) is 3 + 42 = 45.
constexpr int Id(int kind, int n = 0) { return kind + 21 * n; }

// The own hand: a pair of each kind 0..9.
inline std::vector<int> OwnHand() {
    std::vector<int> ids;
    for (int k = 0; k < 10; ++k) {
        ids.push_back(Id(k, 0));
        ids.push_back(Id(k, 1));
    }
    return ids;
}

inline void ClearMelds(MeldRecord* melds, int n) {
    for (int i = 0; i < n; ++i) {
        std::memset(&melds[i], 0, sizeof melds[i]);
        for (int s = 0; s < kRecordSlots; ++s) melds[i].kinds[s] = melds[i].tiles[s] = -1;
    }
}

// The table block of a new deal as chair 0 sees it: opening phase, chair 0 deals and opens.
inline TableBlock DealBlock() {
    TableBlock b;
    std::memset(&b, 0, sizeof b);
    b.dealNumber = 1;
    b.silverPerUnit = 100;
    b.pointsPerUnit = 1;
    b.dealer = 0;
    b.currentChair = 0;
    b.status = STATUS_RUNNING | STATUS_OPENING;
    b.throwWait = 20;
    b.pgchWait = 10;
    b.qipaiWait = 15;
    b.stealWait = 12;
    for (int& a : b.avatar) a = -1;
    TableState& s = b.state;
    for (auto& chair : s.melds) ClearMelds(chair, kMeldsPerChair);
    for (auto& row : s.played) std::fill(row, row + kPlayedSlots, -1);
    s.offeredTile = s.offeringChair = s.openingChair = -1;
    s.wallCount = 45;
    for (int c = 0; c < kChairs; ++c) {
        ChairRecord& r = b.chairs[c];
        // Each chair counts 20 tiles whose ids are all unknown (-1). Chair 0 alone gets real ids
        // further down, and OwnHand returns exactly 20 to match.
        std::fill(r.tiles, r.tiles + kHandSlots, -1);
        r.tileCount = 20;
        r.chair = c;
        ClearMelds(r.melds, kChairMelds);
    }
    const auto hand = OwnHand();
    std::copy(hand.begin(), hand.end(), b.chairs[0].tiles);
    b.chairs[0].allowed = ACTION_OPEN | ACTION_PASS;
    return b;
}

}  // namespace lc::test
