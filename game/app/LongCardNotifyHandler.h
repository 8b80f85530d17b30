// CLongCardNotifyHandler: the game's notification handler. It takes the game's notification
// codes (game messages, table blocks and round results, look and quit requests, welfare and the
// ticket exchange) and passes every other code to the framework's handler, four of whose
// handlers it changes. Every body is read through bounds checks: a body too short for what a
// handler reads, or a chair or count out of range, is logged and dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/notify/NotifyHandler.h"
#include "game/app/LongCardData.h"
#include "game/panes/GamePaneNotices.h"

// The game's notification codes.
enum : DWORD {
    NOTIFY_GAME_STARTED = 201160,
    NOTIFY_TABLE_DATA = 211040,
    NOTIFY_GAME_END = 211080,
    NOTIFY_WAITING_FOR_PLAYERS = 211300,
    NOTIFY_ADVERT_ADDRESS = 211400,
    NOTIFY_GAME_MESSAGE = 229500,
    NOTIFY_LOOK_REQUEST = 229550,
    NOTIFY_LOOK_PERMISSION = 229570,
    NOTIFY_HAND_ORDER = 229580,
    NOTIFY_QUIT_REQUEST = 400006,
    NOTIFY_QUIT_ANSWER = 400007,
    NOTIFY_WELFARE_RECORD = 400009,
    NOTIFY_TICKET_QUERY = 400012,
    NOTIFY_TICKET_COUNT = 401000,
    NOTIFY_TICKETS_GRANTED = 401001,
    NOTIFY_EXCHANGE_RESULT = 401002,
    NOTIFY_EXCHANGE_INFO = 401003,
    NOTIFY_SILVER_CHANGED = 401004,
};

// Chat markup colours of the game's lines.
const std::uint32_t kChatColourWarning = 255;
const std::size_t kAdvertAddressLimit = 255;
const int kForcedQuitBoxSeconds = 10;

// The ticket exchange panel of the scene.
class IExchangePanel {
public:
    virtual ~IExchangePanel() = default;
    virtual int GetTicketCount() = 0;
    // Sets the count and redraws.
    virtual void SetTicketCount(int count) = 0;
    // 401003: the information-received flag is set, the panel takes the body and redraws.
    virtual void TakeExchangeInfo(const BYTE* body, std::size_t length) = 0;
};

// The exchange's result panel.
class IExchangeResultPanel {
public:
    virtual ~IExchangeResultPanel() = default;
    virtual void ShowResult(int result) = 0;  // 0 success, else the failure code
};

// What the handler and the application call on the table scene; every body is the notification's, which a call
// reads before it returns.
class ITableSceneNotices {
public:
    virtual ~ITableSceneNotices() = default;
    virtual void RouteGameMessage(const BYTE* body, std::size_t length) = 0;  // 229500
    virtual void ApplyTableData() = 0;                                        // 211040, stored
    virtual void EndRound(const lc::RoundResultBlock& result) = 0;            // 211080, stored
    virtual void MarkReady(int chair) = 0;                                    // 201160
    virtual void RevealHand(const BYTE* body, std::size_t length) = 0;        // 229580
    virtual void ShowWaitingAnimation() = 0;                                  // 211300
    virtual void SetWelfareRecord(const BYTE* body, std::size_t length) = 0;  // 400009
    virtual void OnTicketQueryAnswered(bool showActivityButton) = 0;          // 400012
    virtual void ReloadAvatarAndVoice(const BYTE* body, std::size_t length) = 0;  // 211700
    virtual void HideStartButton() = 0;
    virtual void PlayTicketAnimation(int count) = 0;
    // 401004 of the own user, when the grant-silver panel exists.
    virtual void OnOwnSilverChanged(const BYTE* body, std::size_t length) = 0;
    // The table restore's part (RestoreTable): the turn clock stops, then the scene is rebuilt
    // from the stored table block; the rebuild's result.
    virtual void StopTurnClock() = 0;
    virtual int RebuildFromTable(int flag) = 0;
    // The table pane's player events (the chair of the record), and every seat again.
    virtual void OnPlayerChanged(int chair) = 0;
    virtual void OnPlayerLeft(int chair) = 0;
    virtual void ReloadSeats() = 0;
    // The exchange panels, null while they do not exist.
    virtual IExchangePanel* GetExchangePanel() = 0;
    virtual IExchangeResultPanel* GetExchangeResultPanel() = 0;
};

// What the handler needs of the game beyond the framework's host.
class ILongCardNotifyHost {
public:
    virtual ~ILongCardNotifyHost() = default;
    virtual CLongCardData& GameData() = 0;
    // The table scene, null while it does not exist.
    virtual ITableSceneNotices* GetScene() = 0;
    // The game's panes, null while they do not exist.
    virtual IGameChatNotices* GetGameChat() = 0;
    virtual IGamePlayerListNotices* GetGamePlayerList() = 0;
    virtual IScorePaneNotices* GetScorePane() = 0;
    virtual bool IsRejectingLookRequests() = 0;
    virtual void SetGameEndRecord(const lc::GameEndRecord& record) = 0;
    virtual void SetForcedEnd(int flag) = 0;
    // The score page's address (211400), empty until one came.
    virtual std::string& AdvertAddress() = 0;
    // A line of chat markup for the chat pane (nothing without one).
    virtual void AppendChat(const std::string& markup) = 0;
    virtual void BringMainWindowToFront() = 0;
    virtual void QueryExchangeInfo() = 0;
    // Room type bit 0x8 (a seated player's silver notices count only for the own chair).
    virtual bool IsRoomTypeBit3() = 0;
};

class CLongCardNotifyHandler : public CGameNotifyHandler {
public:
    CLongCardNotifyHandler(INotifyHost& host, ILongCardNotifyHost& game) : CGameNotifyHandler(host), m_game(game) {}

    int DispatchNotification(DWORD code, const BYTE* body, std::size_t length) override;

    // The framework's handlers that the game changes.
    void OnPlayerQuitGame(const NotifyBody& body) override;  // 211000: OnForcedQuit
    void OnMovedToTable(const NotifyBody& body) override;
    void OnPlayerListExtra(const NotifyBody& extra) override;  // the table block of 211028

    virtual void OnGameStarted(const NotifyBody& body);
    virtual void OnTableData(const NotifyBody& body);
    virtual void OnLookRequest(const NotifyBody& body);
    virtual void OnLookPermission(const NotifyBody& body);
    virtual void OnHandOrder(const NotifyBody& body);
    virtual void OnWaitingForPlayers();
    virtual void OnAdvertAddress(const NotifyBody& body);
    virtual void OnWelfareRecord(const NotifyBody& body);
    virtual void OnTicketCount(const NotifyBody& body);
    virtual void OnTicketsGranted(const NotifyBody& body);
    virtual void OnExchangeInfo(const NotifyBody& body);
    virtual void OnTicketQuery(const NotifyBody& body);
    virtual void OnExchangeResult(const NotifyBody& body);
    virtual void OnSilverChanged(const NotifyBody& body);
    void OnGameEnd(const NotifyBody& body);
    void OnGameMessage(const NotifyBody& body);
    void OnQuitRequest(const NotifyBody& body);
    void OnQuitAnswer(const NotifyBody& body);

private:
    // After a table block or a round result.
    void RefreshScorePane();
    std::string PlayerName(std::int32_t userId);
    bool IsOwnUser(std::int32_t userId) { return userId == Host().GetUserId(); }

    ILongCardNotifyHost& m_game;
};

// The texts of the handlers (GBK markup of the chat pane).
std::string TicketsGrantedLine(int count);
// 211000: forced (with the silver and score deducted, shown positive) or a plain leave.
std::string ForcedQuitText(const std::string& name, bool forced, std::int32_t score, std::int32_t silver);
