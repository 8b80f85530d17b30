// The game's messages inside the game message request (229510) and notification (229500): the
// 40-byte head, the sub-codes and their records, as the loopback server writes and reads them.
// Every integer is a signed 32-bit little-endian value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/logic/RecordCodec.h"
#include "game/rules/TableBlocks.h"

namespace lc {

// Request and notification codes of the game.
enum : long {
    CODE_OK = 10,
    CODE_RESTORE = 10100,  // a strict game request failed: the client reads the table again
    CODE_GAME_STARTED = 201160,
    CODE_REFRESH_TABLE = 201140,
    CODE_TABLE_DATA = 211040,
    CODE_ROUND_RESULT = 211080,
    CODE_GAME_MESSAGE = 229500,
    CODE_GAME_REQUEST = 229510,
    CODE_LOOK_CARDS = 229550,
    CODE_LOOK_PERMISSION = 229560,
    CODE_QUIT_REQUEST = 400006,
    CODE_QUIT_ANSWER = 400007,
    CODE_WELFARE_RECORD = 400009,
    CODE_TICKETS = 400012,
    CODE_SUBMIT_EXCHANGE = 401002,
    CODE_EXCHANGE_INFO = 401003,
};

// Game sub-codes.
enum : std::int32_t {
    SUB_PLAYER_BACK = 19840324,
    SUB_PLAYER_DROPPED = 19840325,
    SUB_PROBE = 19840328,
    SUB_STUCK = 19840329,
    SUB_ONLINE = 19840330,
    SUB_PROBE_ANSWER = 19840331,
    SUB_RESTORE = 19840333,
    SUB_APPEARANCE = 19840334,
    SUB_OPEN_TURN = 19840339,
    SUB_OPEN = 19840340,
    SUB_KOU = 19840342,
    SUB_PASS = 19840343,
    SUB_STEAL = 19840347,
    SUB_HU = 19840349,
    SUB_BAO = 19840350,
    SUB_MELD = 19840351,
    SUB_NEXT_TURN = 19840352,
    SUB_THROW = 19840353,
    SUB_WAITING = 19840354,
    SUB_ANSWER_TIMEOUT = 19840355,
};

constexpr std::size_t kGameDataMax = 1400;
constexpr int kTakenSlots = 20;
constexpr int kFiveSlots = 7;

struct GameHead {
    static constexpr std::size_t kWireSize = 40;

    std::int32_t userId;
    std::int32_t roomId;
    std::int32_t table;
    std::int32_t chair;
    std::int32_t minusOne;
    std::int32_t gameId;
    std::int32_t subCode;
    std::int32_t zero;
    std::int32_t strict;
    std::int32_t length;
};

// The table after a move; for the next-turn message the nine ints at byte 96 are the check
// record instead (in-hand, discard and meld tile counts of chairs 0..2).
struct TurnRecord {
    static constexpr std::size_t kWireSize = 212;

    std::int32_t actor;
    std::int32_t turnChair;
    std::int32_t tile;
    std::int32_t owner;
    std::int32_t reserved16;
    std::int32_t status;
    std::int32_t words[kChairs];
    MeldRecord meld;
    std::int32_t seconds;
    std::int32_t taken[kTakenSlots];
    std::int32_t takenCount;
    std::int32_t fives[kFiveSlots];
    std::int32_t fiveCount;
};

struct OpenRecord {
    static constexpr std::size_t kWireSize = 136;

    std::int32_t chair;
    std::int32_t tile;
    std::int32_t stolen[kTakenSlots];
    std::int32_t stolenCount;
    std::int32_t fives[kFiveSlots];
    std::int32_t fiveCount;
    std::int32_t nextChair;
    std::int32_t nextWord;
    std::int32_t status;
};

template <class V, class H>
void VisitGameHead(V& v, H& h) {
    v.Int(h.userId);
    v.Int(h.roomId);
    v.Int(h.table);
    v.Int(h.chair);
    v.Int(h.minusOne);
    v.Int(h.gameId);
    v.Int(h.subCode);
    v.Int(h.zero);
    v.Int(h.strict);
    v.Int(h.length);
}

template <class V, class T>
void VisitTurnRecord(V& v, T& t) {
    v.Int(t.actor);
    v.Int(t.turnChair);
    v.Int(t.tile);
    v.Int(t.owner);
    v.Int(t.reserved16);
    v.Int(t.status);
    v.Ints(t.words, kChairs);
    VisitMeld(v, t.meld);
    v.Int(t.seconds);
    v.Ints(t.taken, kTakenSlots);
    v.Int(t.takenCount);
    v.Ints(t.fives, kFiveSlots);
    v.Int(t.fiveCount);
}

template <class V, class O>
void VisitOpenRecord(V& v, O& o) {
    v.Int(o.chair);
    v.Int(o.tile);
    v.Ints(o.stolen, kTakenSlots);
    v.Int(o.stolenCount);
    v.Ints(o.fives, kFiveSlots);
    v.Int(o.fiveCount);
    v.Int(o.nextChair);
    v.Int(o.nextWord);
    v.Int(o.status);
}

inline void Visit(RecordWriter& w, const GameHead& h) { VisitGameHead(w, h); }
inline void Visit(RecordReader& r, GameHead& h) { VisitGameHead(r, h); }
inline void Visit(RecordWriter& w, const TurnRecord& t) { VisitTurnRecord(w, t); }
inline void Visit(RecordReader& r, TurnRecord& t) { VisitTurnRecord(r, t); }
inline void Visit(RecordWriter& w, const OpenRecord& o) { VisitOpenRecord(w, o); }
inline void Visit(RecordReader& r, OpenRecord& o) { VisitOpenRecord(r, o); }

// A turn record with no tiles: chairs and tiles -1, no meld, clock unchanged (-1).
TurnRecord EmptyTurnRecord();
OpenRecord EmptyOpenRecord();
// A meld record with no tiles (kinds and tiles -1).
MeldRecord EmptyMeld();

// The record's wire bytes.
template <class Record>
std::string RecordBytes(const Record& record) {
    std::string out(Record::kWireSize, '\0');
    WriteRecord(record, &out[0], out.size());
    return out;
}

// The 1292-byte declaration body: the chair's evaluation unit with the declaration's kind.
std::string KouBody(const ChairRecord& chair, int kind);

// Head and data of a game message; the data is cut to 1400 bytes.
std::string GameMessage(GameHead head, const std::string& data);
// Splits a game message into its head and data; false for a short message, a length above
// 1400 or one that runs past the end.
bool ReadGameMessage(const void* bytes, std::size_t size, GameHead& head, std::string& data);

}  // namespace lc
