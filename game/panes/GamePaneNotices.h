// What the game's notification handler calls on the game's panes of the main frame. A pane
// implements the interface of its kind; the frame finds it with dynamic_cast on its pane
// getters, so a pane that does not exist (or does not implement it) receives nothing.
#pragma once

#include <cstdint>
#include <string>

#include "framework/hall/PlayerRecord.h"
#include "framework/notify/NotifyPanes.h"
#include "game/rules/TableBlocks.h"

// The chat pane's game lines.
class IGameChatNotices {
public:
    virtual ~IGameChatNotices() = default;
    // 201160: "<name> 已经开始" for the user in field 0 of the body.
    virtual void AppendStartedLine(const NotifyBody& body) = 0;
    // A look-permission record (229570, or the player list's own decision): the deciding user
    // at 0, the other at 16, the allow flag at 20.
    virtual void AppendLookLine(const BYTE* record, std::size_t length) = 0;
};

// The player-list pane.
class IGamePlayerListNotices {
public:
    virtual ~IGamePlayerListNotices() = default;
    // 229550: another player asks to look at the own tiles; the pane asks and sends the answer.
    virtual void ShowLookRequest(std::int32_t requesterId) = 0;
    // 400006: another player asks to quit; the pane shows the vote and sends the answer.
    virtual void ShowQuitVote(std::int32_t requesterId, const std::string& reason) = 0;
    // 401004: the "银子" column of the user's row shows the new silver.
    virtual void ShowSilver(std::int32_t userId, std::int32_t silver) = 0;
};

// The score and banner pane.
class IScorePaneNotices {
public:
    virtual ~IScorePaneNotices() = default;
    // The game has been entered: the pane starts with the banner's first address.
    virtual void StartPane(const std::string& bannerAddress) = 0;
    // After a table block or a round result: the banner clicks its link with this text.
    virtual void ClickBannerLink(const std::string& text) = 0;
    // 211400: the banner navigates to the score page's address.
    virtual void ShowBannerAddress(const std::string& address) = 0;
    // The table pane's player events: a player's row, a row taken out, every row again.
    virtual void SetScoreRows(const PlayerRecord& record) = 0;
    virtual void RemoveScoreRow(const PlayerRecord& record) = 0;
    virtual void FillScoreRows() = 0;
    // The scene at a round's end: the round's column and the totals; when it reloads the
    // avatars: every row again.
    virtual void AddRoundScores(const lc::RoundResultBlock&) {}
    virtual void RefillScoreRows() {}
};
