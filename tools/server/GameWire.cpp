/*
 * Builds blank records by zeroing the whole struct and then writing -1 into chairs, tiles and
 * kinds, since 0 is already the client's chair.
 */
#include "tools/server/GameWire.h"

#include <cstring>

namespace lc {

MeldRecord EmptyMeld() {
    MeldRecord m;
    std::memset(&m, 0, sizeof m);
    for (int s = 0; s < kRecordSlots; ++s) m.kinds[s] = m.tiles[s] = -1;
    return m;
}

TurnRecord EmptyTurnRecord() {
    TurnRecord t;
    std::memset(&t, 0, sizeof t);
    t.actingChair = t.turnChair = t.tile = t.tileOwner = -1;
    // Has to follow the memset, which would turn the meld's -1 slots back into 0.
    t.meld = EmptyMeld();
    t.seconds = -1;
    for (int& id : t.taken) id = -1;
    for (int& k : t.fiveKinds) k = -1;
    return t;
}

OpenRecord EmptyOpenRecord() {
    OpenRecord o;
    std::memset(&o, 0, sizeof o);
    o.chair = o.tile = o.nextChair = -1;
    for (int& id : o.stolen) id = -1;
    for (int& k : o.fiveKinds) k = -1;
    return o;
}

}  // namespace lc
