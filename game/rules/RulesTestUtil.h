// Small builders shared by the rules tests.
#pragma once

#include <cstring>
#include <initializer_list>
#include <utility>

#include "game/rules/Tiles.h"

namespace lc::test {

struct Counts {
    int c[kKindCount] = {};
    Counts(std::initializer_list<std::pair<int, int>> kindCounts) {
        for (auto [k, n] : kindCounts) c[k] = n;
    }
    operator int*() { return c; }
    operator const int*() const { return c; }
};

inline MeldRecord Group(int type, std::initializer_list<int> kinds, int value = 0) {
    MeldRecord r;
    std::memset(&r, 0, sizeof r);
    r.type = type;
    r.count = static_cast<int>(kinds.size());
    r.value = value;
    int s = 0;
    for (int i = 0; i < kRecordSlots; ++i) r.kinds[i] = r.tiles[i] = -1;
    for (int k : kinds) r.kinds[s++] = k;
    return r;
}

// A meld on the table made of tile ids; each kind slot follows its tile.
inline MeldRecord Meld(int type, std::initializer_list<int> tiles) {
    MeldRecord r;
    std::memset(&r, 0, sizeof r);
    r.type = type;
    r.count = static_cast<int>(tiles.size());
    for (int i = 0; i < kRecordSlots; ++i) r.kinds[i] = r.tiles[i] = -1;
    int s = 0;
    for (int t : tiles) {
        r.tiles[s] = t;
        r.kinds[s++] = GetTileKind(t);
    }
    return r;
}

}  // namespace lc::test
