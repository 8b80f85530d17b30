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
    t.actor = t.turnChair = t.tile = t.owner = -1;
    t.meld = EmptyMeld();
    t.seconds = -1;
    for (int& id : t.taken) id = -1;
    for (int& k : t.fives) k = -1;
    return t;
}

OpenRecord EmptyOpenRecord() {
    OpenRecord o;
    std::memset(&o, 0, sizeof o);
    o.chair = o.tile = o.nextChair = -1;
    for (int& id : o.stolen) id = -1;
    for (int& k : o.fives) k = -1;
    return o;
}

std::string KouBody(const ChairRecord& chair, int kind) {
    ChairRecord c = chair;
    c.declarationKind = kind;
    std::string out(ChairRecord::kEvaluationSize, '\0');
    RecordWriter w(&out[0], out.size());
    VisitChairEvaluation(w, c);
    return out;
}

std::string GameMessage(GameHead head, const std::string& data) {
    const std::size_t n = data.size() > kGameDataMax ? kGameDataMax : data.size();
    head.length = static_cast<std::int32_t>(n);
    std::string out(GameHead::kWireSize, '\0');
    WriteRecord(head, &out[0], out.size());
    out.append(data, 0, n);
    return out;
}

bool ReadGameMessage(const void* bytes, std::size_t size, GameHead& head, std::string& data) {
    if (!DecodeRecord(bytes, size, head)) return false;
    if (head.length < 0 || static_cast<std::size_t>(head.length) > kGameDataMax ||
        static_cast<std::size_t>(head.length) > size - GameHead::kWireSize) {
        return false;
    }
    data.assign(static_cast<const char*>(bytes) + GameHead::kWireSize, static_cast<std::size_t>(head.length));
    return true;
}

}  // namespace lc
