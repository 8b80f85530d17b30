// The loopback server's game mode: each session gets a table of the game with the client at
// chair 0 and simulated players at chairs 1 and 2, and the server answers the game's requests
// from it (the framework's entry requests keep their answers).
#pragma once

#include <cstdint>

#include "utility/net/testing/TestCodes.h"

class CScenario;

struct GameModeOptions {
    bool seeded = false;
    std::uint32_t seed = 0;  // the first deal's seed when seeded, else taken from the clock
    int moveDelayMs = 1500;  // between a simulated player's move and the message before it
    bool autoStart = false;  // a deal starts at the client's first appearance, without 201160
    // The client's silver before the first deal (the other chairs start as the stand-in hall's
    // players do), as the hall's --silver gives it.
    int clientSilver = kTestPlayerSilver;
};

void AddGameMode(CScenario& scenario, const GameModeOptions& options);
