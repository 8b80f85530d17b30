// The game's own messages: the 40-byte head of request 229510 and notification 229500, the
// sub-codes, the bodies the server sends (read through bounded readers that refuse a short body
// and any chair, tile id, kind or count out of range) and the bodies of the client's requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/rules/TableBlocks.h"

namespace lc {

// Game sub-codes (head offset 24).
enum GameSubCode : std::int32_t {
    GM_PLAYER_BACK = 19840324,
    GM_PLAYER_DROPPED = 19840325,
    GM_PROBE = 19840328,
    GM_STUCK_CLOCK = 19840329,
    GM_ONLINE_LIST = 19840330,
    GM_PROBE_ANSWER = 19840331,
    GM_IGNORED = 19840332,
    GM_RESTORE = 19840333,
    GM_APPEARANCE = 19840334,
    GM_TURN_TO_OPEN = 19840339,
    GM_OPEN = 19840340,
    GM_KOU = 19840342,
    GM_PASS = 19840343,
    GM_STEAL = 19840347,
    GM_HU = 19840349,
    GM_BAO = 19840350,
    GM_ACTION = 19840351,
    GM_NEXT_TURN = 19840352,
    GM_THROW = 19840353,
    GM_WAIT_HINT = 19840354,
    GM_ANSWER_TIMEOUT = 19840355,
};

constexpr std::int32_t kGameMessageRequest = 229510;
constexpr std::int32_t kGameMessageNotify = 229500;
constexpr std::size_t kGameMessageMaxData = 1400;

// Which handler of the scene a sub-code reaches.
enum class GameMessageRoute { Status, Play, Ignored };
GameMessageRoute RouteOfSubCode(std::int32_t subCode);

// The first 16 bytes of every request body of the game.
struct CommonHead {
    std::int32_t userId;
    std::int32_t roomId;
    std::int32_t tableNumber;
    std::int32_t chair;
};

struct GameMessageHead {
    static constexpr std::size_t kWireSize = 40;
    CommonHead common;        // 0
    std::int32_t minusOne;    // 16
    std::int32_t gameId;      // 20
    std::int32_t subCode;     // 24
    std::int32_t zero;        // 28
    std::int32_t strict;      // 32
    std::int32_t length;      // 36
};

// A game message as received: the head and a view of its data inside the caller's buffer.
struct GameMessageView {
    GameMessageHead head;
    const std::uint8_t* data;
    std::size_t size;
};

// Reads a 229500 body (or the reply body of a 229510): false for a body shorter than its head,
// a data length outside 0..1400 or longer than what follows the head.
bool ReadGameMessage(const void* body, std::size_t size, GameMessageView& out, std::string* error = nullptr);

// The 229510 body: head and data; data longer than 1400 bytes is cut to 1400 (*cut set).
std::vector<std::uint8_t> BuildGameMessage(const CommonHead& head, std::int32_t gameId, std::int32_t subCode,
                                           bool strict, const void* data, std::size_t size, bool* cut = nullptr);

// Turn record (212 bytes): the table after a move.
struct TurnRecord {
    static constexpr std::size_t kWireSize = 212;
    static constexpr int kMaxTaken = 20;
    static constexpr int kMaxFiveKinds = 7;
    std::int32_t actingChair;         // 0
    std::int32_t turnChair;           // 4, -1 none
    std::int32_t tile;                // 8
    std::int32_t tileOwner;           // 12
    std::int32_t value16;             // 16
    std::int32_t status;              // 20
    std::int32_t actions[kChairs];    // 24
    MeldRecord meld;                  // 36, type 0 = none
    std::int32_t seconds;             // 92, negative keeps the clock
    std::int32_t taken[kMaxTaken];    // 96
    std::int32_t takenCount;          // 176
    std::int32_t fiveKinds[kMaxFiveKinds];  // 180
    std::int32_t fiveCount;           // 208
};

// The check record that 19840352 carries at offset 96 of its turn record.
struct CheckRecord {
    static constexpr std::size_t kOffset = 96;
    std::int32_t inHand[kChairs];
    std::int32_t discards[kChairs];
    std::int32_t meldTiles[kChairs];
};

// Open record (136 bytes): the result of an opening (起) or a steal (偷).
struct OpenRecord {
    static constexpr std::size_t kWireSize = 136;
    static constexpr int kMaxStolen = 20;
    static constexpr int kMaxFiveKinds = 7;
    std::int32_t chair;                   // 0
    std::int32_t tile;                    // 4, -1 none
    std::int32_t stolen[kMaxStolen];      // 8
    std::int32_t stolenCount;             // 88
    std::int32_t fiveKinds[kMaxFiveKinds];  // 92
    std::int32_t fiveCount;               // 120
    std::int32_t nextChair;               // 124
    std::int32_t nextActions;             // 128
    std::int32_t status;                  // 132
};

// Kou record (1292 bytes): a declaration, stored whole as the chair's evaluation unit.
struct KouRecord {
    static constexpr std::size_t kWireSize = ChairRecord::kEvaluationSize;
    ChairRecord evaluation;  // the unit from the chair number on; the other fields are zero
    std::int32_t Chair() const { return evaluation.chair; }
    std::int32_t Kind() const { return evaluation.declarationKind; }
};

// 19840334: ready flags and avatar numbers of the three chairs.
struct AppearanceRecord {
    static constexpr std::size_t kWireSize = 24;
    std::int32_t ready[kChairs];
    std::int32_t avatar[kChairs];  // -2 (frame 18), -1 none, or a frame 0..18
};

// 19840330: one on-line flag per chair.
struct OnlineRecord {
    static constexpr std::size_t kWireSize = 12;
    std::int32_t online[kChairs];
};

// Notification 229580: a hand shown to the client, as many ids as the count says.
struct HandOrder {
    std::int32_t chair;
    std::int32_t count;  // 0..40, and no more than the body holds
    std::int32_t tiles[kHandSlots];
};

constexpr int kAvatarFrames = 19;

// Readers of the bodies; each refuses a short body and a field out of its range, naming it.
bool ReadChairBody(const void* data, std::size_t size, std::int32_t& chair, std::string* error = nullptr);
bool ReadTurnRecord(const void* data, std::size_t size, TurnRecord& record, std::string* error = nullptr);
bool ReadCheckRecord(const TurnRecord& record, CheckRecord& check);
bool ReadOpenRecord(const void* data, std::size_t size, OpenRecord& record, std::string* error = nullptr);
bool ReadKouRecord(const void* data, std::size_t size, KouRecord& record, std::string* error = nullptr);
bool ReadAppearance(const void* data, std::size_t size, AppearanceRecord& record, std::string* error = nullptr);
bool ReadOnlineList(const void* data, std::size_t size, OnlineRecord& record, std::string* error = nullptr);
bool ReadHandOrder(const void* data, std::size_t size, HandOrder& record, std::string* error = nullptr);
// A meld of a turn record or of a meld request: a known type with 3 to 5 tiles of range.
bool CheckActionMeld(const MeldRecord& meld, std::string* error = nullptr);

// Wire forms, for the loopback server and the tests.
std::vector<std::uint8_t> EncodeTurnRecord(const TurnRecord& record);
std::vector<std::uint8_t> EncodeOpenRecord(const OpenRecord& record);
std::vector<std::uint8_t> EncodeKouRecord(const KouRecord& record);
std::vector<std::uint8_t> EncodeInts(std::initializer_list<std::int32_t> values);

// Bodies of the client's game requests.
std::vector<std::uint8_t> AppearanceBody(int ownChair, std::int32_t faceId);  // 19840334
std::vector<std::uint8_t> MeldBody(const MeldRecord& meld);                   // 19840351
std::vector<std::uint8_t> ThrowBody(std::int32_t tile);                       // 19840353

}  // namespace lc
