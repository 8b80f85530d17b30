// What the game's panes ask of the rest of the game (the scene, the game's requests, the table
// block). The main frame hands its panes one object that answers for the application.
#pragma once

#include <cstdint>
#include <string>

#include "game/rules/TableBlocks.h"

class IGamePaneServices {
public:
    virtual ~IGamePaneServices() = default;
    // A chat command offered to the table scene's engine core first; 1 when it took it.
    virtual int OnChatCommand(const std::string& text) = 0;
    // "/check online" and "/Fcqfzu0951": the scene checks who is on line, or switches its
    // automatic play.
    virtual void CheckOnline() = 0;
    virtual void ToggleAutoPlay() = 0;
    // Request 229560 (non-zero when it was sent) and request 400007.
    virtual int SetLookPermission(std::int32_t userId, int allow) = 0;
    virtual void SendQuitAnswer(std::int32_t userId, int agree) = 0;
    // GAMESET AdvertACSencond and AdvertACMaxCount: when and how often the score pane returns
    // to its banner.
    virtual int AdvertReturnSeconds() = 0;
    virtual int AdvertReturnCount() = 0;
    // The last table block (deal number, status word, silver per chair).
    virtual const lc::TableBlock& TableBlock() = 0;
};
