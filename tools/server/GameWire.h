// What the loopback server needs beside the game's message records (game/scene/GameMessages.h):
// the request and notification codes it answers and sends, and empty records to fill.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/scene/GameMessages.h"

namespace lc {

// Request and notification codes of the game.
enum : long {
    CODE_OK = 10,
    CODE_RESTORE = 10100,  // a strict game request failed: the client reads the table again
    CODE_GAME_STARTED = 201160,
    CODE_REFRESH_TABLE = 201140,
    CODE_TABLE_DATA = 211040,
    CODE_ROUND_RESULT = 211080,
    CODE_GAME_MESSAGE = kGameMessageNotify,
    CODE_GAME_REQUEST = kGameMessageRequest,
    CODE_LOOK_CARDS = 229550,
    CODE_LOOK_PERMISSION = 229560,
    CODE_LOOK_DECISION = 229570,
    CODE_QUIT_REQUEST = 400006,
    CODE_QUIT_ANSWER = 400007,
    CODE_WELFARE_RECORD = 400009,
    CODE_TICKETS = 400012,
    CODE_SUBMIT_EXCHANGE = 401002,
    CODE_EXCHANGE_INFO = 401003,
};

// A turn record with no tiles: chairs and tiles -1, no meld, the clock left as it is (-1).
TurnRecord EmptyTurnRecord();
OpenRecord EmptyOpenRecord();
// A meld record with no tiles (kinds and tiles -1).
MeldRecord EmptyMeld();

inline std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace lc
