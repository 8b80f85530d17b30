// Small builders shared by the scene tests.
#pragma once

#include <cstring>
#include <initializer_list>
#include <vector>

#include "game/rules/RulesTestUtil.h"
#include "game/scene/GameMessages.h"

namespace lc::test {

inline std::int32_t At(const std::vector<std::uint8_t>& b, std::size_t off) {
    return static_cast<std::int32_t>(LoadLe32(b.data() + off));
}

inline void Poke(std::vector<std::uint8_t>& b, std::size_t off, std::int32_t v) {
    StoreLe32(b.data() + off, static_cast<std::uint32_t>(v));
}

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
    std::int32_t* v[5] = {&k.evaluation.meldGroups, &k.evaluation.valueSoFar, &k.evaluation.groups,
                          &k.evaluation.score, &k.evaluation.extra};
    int i = 0;
    for (int c : counts) *v[i++] = c;
    for (auto& m : k.evaluation.melds) {
        for (int s = 0; s < kRecordSlots; ++s) m.kinds[s] = m.tiles[s] = -1;
    }
    return k;
}

}  // namespace lc::test
