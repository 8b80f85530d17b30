/*
 * Converts the game's messages between wire bytes and record structs, and refuses values outside
 * their ranges. Each Visit function lists a record's fields once in wire order; Decode and Encode
 * run that same list with a reader or a writer, so both directions share one layout. The record
 * readers decode the whole body first and check ranges afterwards, so a refused record may already
 * hold the bad values and must be used only when the reader returns true. No state is kept between
 * calls.
 */
#include "game/scene/GameMessages.h"

#include <cstring>

namespace lc {

namespace {

// Callers return this result directly as their own failure. The index is passed for list elements
// and stays -1 for single fields.
bool Fail(std::string* error, const char* field, int index = -1) { return FieldOutOfRange(error, field, index); }

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }
bool IsChair(int v) { return InRange(v, 0, kChairs - 1); }
bool IsChairOrNone(int v) { return InRange(v, -1, kChairs - 1); }
// Tile ids run from 0 to kTileCount - 1; -1 is accepted as well, for a tile that is absent or
// hidden.
bool IsTileOrNone(int v) { return InRange(v, -1, kTileCount - 1); }
bool IsKind(int v) { return InRange(v, 0, kKindCount - 1); }

// The order of these calls is the wire layout: ten integers, 40 bytes. Moving or inserting one
// shifts all fields after it.
template <class V, class H>
void VisitHead(V& v, H& h) {
    v.Int(h.common.userId);
    v.Int(h.common.roomId);
    v.Int(h.common.tableNumber);
    v.Int(h.common.chair);
    v.Int(h.minusOne);
    v.Int(h.gameId);
    v.Int(h.subCode);
    v.Int(h.zero);
    v.Int(h.strict);
    v.Int(h.length);
}

// Adds up to 212 bytes: six integers, three actions, a 56-byte meld, the seconds, 20 taken slots
// and their count, then seven kinds and their count. The arrays travel at full length whatever the
// counts say.
template <class V, class T>
void VisitTurn(V& v, T& t) {
    v.Int(t.actingChair);
    v.Int(t.turnChair);
    v.Int(t.tile);
    v.Int(t.tileOwner);
    v.Int(t.value16);
    v.Int(t.status);
    v.Ints(t.actions, kChairs);
    VisitMeld(v, t.meld);
    v.Int(t.seconds);
    v.Ints(t.taken, TurnRecord::kMaxTaken);
    v.Int(t.takenCount);
    v.Ints(t.fiveKinds, TurnRecord::kMaxFiveKinds);
    v.Int(t.fiveCount);
}

template <class V, class O>
void VisitOpen(V& v, O& o) {
    v.Int(o.chair);
    v.Int(o.tile);
    v.Ints(o.stolen, OpenRecord::kMaxStolen);
    v.Int(o.stolenCount);
    v.Ints(o.fiveKinds, OpenRecord::kMaxFiveKinds);
    v.Int(o.fiveCount);
    v.Int(o.nextChair);
    v.Int(o.nextActions);
    v.Int(o.status);
}

template <class V, class A>
void VisitAppearance(V& v, A& a) {
    v.Ints(a.ready, kChairs);
    v.Ints(a.avatar, kChairs);
}

template <class V, class O>
void VisitOnline(V& v, O& o) { v.Ints(o.online, kChairs); }

// Clears the record before looking at the input, so a short or null body leaves zeros. Longer
// bodies are accepted, and the reader is bounded to the record's own size, so trailing bytes are
// ignored.
template <class Record, class Visitor>
bool Decode(const void* data, std::size_t size, Record& record, Visitor visit) {
    std::memset(&record, 0, sizeof record);
    if (!data || size < Record::kWireSize) return false;
    RecordReader r(data, Record::kWireSize);
    visit(r, record);
    return r.Ok();
}

// Writes values as they stand with no range check, so a record that its reader would refuse can
// still be encoded.
template <class Record, class Visitor>
std::vector<std::uint8_t> Encode(const Record& record, Visitor visit) {
    std::vector<std::uint8_t> out(Record::kWireSize);
    RecordWriter w(out.data(), out.size());
    visit(w, record);
    return out;
}

// Tiles listed in a record: the count bounded, each listed id a tile or -1.
bool CheckTileList(const std::int32_t* tiles, int count, int max, const char* field, std::string* error) {
    // The count is bounded before the loop because it comes from the wire and limits the index
    // into a fixed array.
    if (!InRange(count, 0, max)) return Fail(error, field);
    for (int i = 0; i < count; ++i) {
        if (!IsTileOrNone(tiles[i])) return Fail(error, field, i);
    }
    return true;
}

// Unlike a tile list, a kind list has no -1 entry: each counted kind must be a real one.
bool CheckKindList(const std::int32_t* kinds, int count, int max, const char* field, std::string* error) {
    if (!InRange(count, 0, max)) return Fail(error, field);
    for (int i = 0; i < count; ++i) {
        if (!IsKind(kinds[i])) return Fail(error, field, i);
    }
    return true;
}

}  // namespace

GameMessageRoute RouteOfSubCode(std::int32_t subCode) {
    // Both bounds are exclusive: 19840324 to 19840336 go to Status and 19840339 to 19840356 to
    // Play. The two codes between them, 19840337 and 19840338, are ignored.
    if (subCode > 19840323 && subCode < 19840337) return GameMessageRoute::Status;
    if (subCode > 19840338 && subCode < 19840357) return GameMessageRoute::Play;
    return GameMessageRoute::Ignored;
}

bool ReadGameMessage(const void* body, std::size_t size, GameMessageView& out, std::string* error) {
    out = {};
    if (!Decode(body, size, out.head, [](RecordReader& r, GameMessageHead& h) { VisitHead(r, h); })) {
        return Fail(error, "game message length");
    }
    // Cannot wrap below zero, because Decode has already refused bodies shorter than the head.
    const std::size_t rest = size - GameMessageHead::kWireSize;
    // The sign is tested before the cast, which would turn -1 into a huge size. With a 44-byte
    // body four bytes remain, so a length of 5 is refused.
    if (out.head.length < 0 || static_cast<std::size_t>(out.head.length) > kGameMessageMaxData ||
        static_cast<std::size_t>(out.head.length) > rest) {
        return Fail(error, "game message data length");
    }
    // Points into the caller's buffer without copying, so the view is valid only while that buffer
    // lives unchanged.
    out.data = static_cast<const std::uint8_t*>(body) + GameMessageHead::kWireSize;
    out.size = static_cast<std::size_t>(out.head.length);
    return true;
}

std::vector<std::uint8_t> BuildGameMessage(const CommonHead& common, std::int32_t gameId, std::int32_t subCode,
                                           bool strict, const void* data, std::size_t size, bool* cut) {
    // Null data counts as empty whatever size was given, which keeps the copy below from reading
    // through it.
    if (!data) size = 0;
    const bool tooLong = size > kGameMessageMaxData;
    if (cut) *cut = tooLong;
    if (tooLong) size = kGameMessageMaxData;
    // Built after the cut, so the length field matches what follows: 5000 bytes in give a length
    // of 1400 and a body of 1440.
    GameMessageHead head{common, -1, gameId, subCode, 0, strict ? 1 : 0, static_cast<std::int32_t>(size)};
    std::vector<std::uint8_t> out(GameMessageHead::kWireSize + size);
    RecordWriter w(out.data(), GameMessageHead::kWireSize);
    VisitHead(w, head);
    if (size) std::memcpy(out.data() + GameMessageHead::kWireSize, data, size);
    return out;
}

bool ReadChairBody(const void* data, std::size_t size, std::int32_t& chair, std::string* error) {
    // Set before reading, so a failure leaves -1 instead of the caller's earlier chair.
    chair = -1;
    LeReader r(data, size);
    std::int32_t c = 0;
    if (!r.ReadI32(c)) return Fail(error, "chair body length");
    if (!IsChair(c)) return Fail(error, "chair");
    chair = c;
    return true;
}

// Type 0 fails here too; a caller for which a meld is optional must test for it first, as
// ReadTurnRecord does.
bool CheckActionMeld(const MeldRecord& m, std::string* error) {
    if (m.type != kMeldPeng && m.type != kMeldKill && m.type != kMeldChi && m.type != kMeldTuHuo) {
        return Fail(error, "meld type");
    }
    if (!InRange(m.count, 3, kRecordSlots)) return Fail(error, "meld count");
    for (int i = 0; i < kRecordSlots; ++i) {
        // Slots below the count need a real tile, while the rest may also hold -1. With a count of
        // 3, slot 2 refuses -1 and slot 3 accepts it.
        if (i < m.count ? !InRange(m.tiles[i], 0, kTileCount - 1) : !IsTileOrNone(m.tiles[i])) {
            return Fail(error, "meld tile", i);
        }
        if (!InRange(m.kinds[i], -1, kKindCount - 1)) return Fail(error, "meld kind", i);
    }
    // The upper bound is kTileCount itself, one above the highest tile id.
    if (!InRange(m.source, 0, kTileCount)) return Fail(error, "meld source");
    return true;
}

bool ReadTurnRecord(const void* data, std::size_t size, TurnRecord& t, std::string* error) {
    if (!Decode(data, size, t, [](RecordReader& r, TurnRecord& x) { VisitTurn(r, x); })) {
        return Fail(error, "turn record length");
    }
    if (!IsChair(t.actingChair)) return Fail(error, "acting chair");
    if (!IsChairOrNone(t.turnChair)) return Fail(error, "turn chair");
    if (!IsTileOrNone(t.tile)) return Fail(error, "tile");
    if (!IsChairOrNone(t.tileOwner)) return Fail(error, "tile owner");
    // With type 0 the other meld fields are left unchecked. CheckActionMeld has already named the
    // bad field, so its failure is passed on as it is.
    if (t.meld.type != 0 && !CheckActionMeld(t.meld, error)) return false;
    if (!CheckTileList(t.taken, t.takenCount, TurnRecord::kMaxTaken, "taken tile", error)) return false;
    return CheckKindList(t.fiveKinds, t.fiveCount, TurnRecord::kMaxFiveKinds, "five-alike kind", error);
}

// Reads the first nine taken slots as three groups of three: taken[0..2] are in hand, [3..5]
// discards and [6..8] meld tiles. The values are copied without a range check, and the result is
// true in all cases.
bool ReadCheckRecord(const TurnRecord& t, CheckRecord& check) {
    const std::int32_t* v = t.taken;  // offsets 96..131
    for (int c = 0; c < kChairs; ++c) {
        check.inHand[c] = v[c];
        check.discards[c] = v[kChairs + c];
        check.meldTiles[c] = v[2 * kChairs + c];
    }
    return true;
}

// nextActions and status are handed on unchecked, and list entries beyond their counts are not
// looked at.
bool ReadOpenRecord(const void* data, std::size_t size, OpenRecord& o, std::string* error) {
    if (!Decode(data, size, o, [](RecordReader& r, OpenRecord& x) { VisitOpen(r, x); })) {
        return Fail(error, "open record length");
    }
    if (!IsChair(o.chair)) return Fail(error, "open chair");
    if (!IsTileOrNone(o.tile)) return Fail(error, "open tile");
    if (!CheckTileList(o.stolen, o.stolenCount, OpenRecord::kMaxStolen, "stolen tile", error)) return false;
    if (!CheckKindList(o.fiveKinds, o.fiveCount, OpenRecord::kMaxFiveKinds, "five-alike kind", error)) return false;
    if (!IsChairOrNone(o.nextChair)) return Fail(error, "next chair");
    return true;
}

bool ReadKouRecord(const void* data, std::size_t size, KouRecord& k, std::string* error) {
    std::memset(&k, 0, sizeof k);
    return ReadChairEvaluation(data, size, k.evaluation, error);
}

bool ReadAppearance(const void* data, std::size_t size, AppearanceRecord& a, std::string* error) {
    if (!Decode(data, size, a, [](RecordReader& r, AppearanceRecord& x) { VisitAppearance(r, x); })) {
        return Fail(error, "appearance length");
    }
    // Avatars may be -2, -1 or a frame up to kAvatarFrames - 1. The ready flags pass through as
    // sent.
    for (int c = 0; c < kChairs; ++c) {
        if (!InRange(a.avatar[c], -2, kAvatarFrames - 1)) return Fail(error, "avatar", c);
    }
    return true;
}

bool ReadOnlineList(const void* data, std::size_t size, OnlineRecord& o, std::string* error) {
    if (!Decode(data, size, o, [](RecordReader& r, OnlineRecord& x) { VisitOnline(r, x); })) {
        return Fail(error, "on-line list length");
    }
    return true;
}

bool ReadHandOrder(const void* data, std::size_t size, HandOrder& h, std::string* error) {
    std::memset(&h, 0, sizeof h);
    LeReader r(data, size);
    if (!r.ReadI32(h.chair) || !r.ReadI32(h.count)) return Fail(error, "hand order length");
    if (!IsChair(h.chair)) return Fail(error, "hand order chair");
    // Dividing the remaining bytes avoids multiplying an unchecked count: 12 bytes left hold three
    // ids, so a count of 4 fails. The kHandSlots bound protects the array, and it refuses
    // negatives before the cast.
    if (!InRange(h.count, 0, kHandSlots) || r.Remaining() / 4 < static_cast<std::size_t>(h.count)) {
        return Fail(error, "hand order count");
    }
    for (int i = 0; i < h.count; ++i) {
        // The result needs no test, as the check above made sure that all counted ids are present.
        r.ReadI32(h.tiles[i]);
        if (!IsTileOrNone(h.tiles[i])) return Fail(error, "hand order tile", i);
    }
    return true;
}

std::vector<std::uint8_t> EncodeTurnRecord(const TurnRecord& t) {
    return Encode(t, [](RecordWriter& w, const TurnRecord& x) { VisitTurn(w, x); });
}

std::vector<std::uint8_t> EncodeOpenRecord(const OpenRecord& o) {
    return Encode(o, [](RecordWriter& w, const OpenRecord& x) { VisitOpen(w, x); });
}

std::vector<std::uint8_t> EncodeKouRecord(const KouRecord& k) {
    std::vector<std::uint8_t> out(KouRecord::kWireSize);
    RecordWriter w(out.data(), out.size());
    VisitChairEvaluation(w, k.evaluation);
    return out;
}

std::vector<std::uint8_t> EncodeInts(std::initializer_list<std::int32_t> values) {
    std::vector<std::uint8_t> out(values.size() * 4);
    std::size_t i = 0;
    for (std::int32_t v : values) StoreLe32(out.data() + 4 * i++, static_cast<std::uint32_t>(v));
    return out;
}

// The face goes into the avatar half, after three ready slots: chair 2 with face 7 gives 0, 0, 0,
// 0, 0, 7. An invalid chair yields six zeros.
std::vector<std::uint8_t> AppearanceBody(int ownChair, std::int32_t faceId) {
    std::int32_t v[6] = {};
    if (IsChair(ownChair)) v[3 + ownChair] = faceId;
    return EncodeInts({v[0], v[1], v[2], v[3], v[4], v[5]});
}

std::vector<std::uint8_t> MeldBody(const MeldRecord& meld) {
    // The struct's size serves as the wire size, which holds while its fields are plain 32-bit
    // integers without padding.
    std::vector<std::uint8_t> out(sizeof(MeldRecord));
    RecordWriter w(out.data(), out.size());
    VisitMeld(w, meld);
    return out;
}

std::vector<std::uint8_t> ThrowBody(std::int32_t tile) { return EncodeInts({tile}); }

}  // namespace lc
