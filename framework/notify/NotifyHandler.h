// CGameNotifyHandler: turns the game server's notifications into updates of the table records
// and calls on the main frame's panes. The game derives its own handler, treats its own codes in
// its DispatchNotification and passes every other code to this one. Every handler reads the body
// through bounds checks: a body too short for what it reads is logged and ignored.
#pragma once

#include <cstddef>
#include <string>

#include "framework/dialogs/CountdownRules.h"
#include "framework/hall/TableRecords.h"
#include "framework/notify/NotifyPanes.h"
#include "platform/compat/compat.h"

// What the handler uses of the application and the main frame.
class INotifyHost {
public:
    virtual ~INotifyHost() = default;
    virtual CTableRecords& Records() = 0;
    virtual bool MainWindowExists() = 0;
    // The panes, null while there is none.
    virtual IChatPaneNotices* GetChatView() = 0;
    virtual IPlayerListNotices* GetPlayerView() = 0;
    virtual ITableViewNotices* GetTableView() = 0;
    virtual bool IsTableTimerRunning() = 0;
    virtual int GetUserId() = 0;
    virtual int GetLookerOnFlag() = 0;
    // The frame's active flag goes to 0: the server ended the user's game.
    virtual void ClearFrameActive() = 0;
    virtual void ShowStatusText(const char* text, int show) = 0;
    virtual void CloseConnection() = 0;
    virtual void PlaySoundEffect(UINT sound, UINT flags) = 0;
    // HALL_MSG_TABLE_NOTICE to the hall window: the main window and the value.
    virtual void ForwardToHall(std::int32_t value) = 0;
    // The modeless count-down box; its end closes the main window.
    virtual void ShowCountdownBoxModeless(const CountdownBox& box) = 0;
    virtual void LoadPortrait(int number) = 0;
    virtual void LoadChairPortraits() = 0;
    virtual void OnPlayerAmountSet(const NotifyBody& body) = 0;
    virtual int DpiScaleY(int value) = 0;
};

// The notification codes the framework handles.
enum : DWORD {
    NOTIFY_SYSTEM_TEXT = 60031,
    NOTIFY_CALL = 201200,
    NOTIFY_CHAT_LINE = 201210,
    NOTIFY_PLAYER_QUIT_GAME = 211000,
    NOTIFY_PLAYER_LEFT_TABLE = 211010,
    NOTIFY_PLAYER_SEATED = 211011,
    NOTIFY_LOOKER_ON_LEFT = 211020,
    NOTIFY_FORWARD_TO_HALL = 211025,
    NOTIFY_RANDOM_TABLE = 211028,
    NOTIFY_SCORES = 211030,
    NOTIFY_OUT_OF_SILVER = 211110,
    NOTIFY_OUT_OF_SCORE = 211130,
    NOTIFY_SCORE_OVER_LIMIT = 211132,
    NOTIFY_PLAYER_ROUNDS_OVER_LIMIT = 211134,
    NOTIFY_TABLE_ROUNDS_OVER_LIMIT = 211136,
    NOTIFY_OUTSIDE_OPEN_HOURS = 211137,
    NOTIFY_GAME_END_TEXT = 211138,
    NOTIFY_WHISPER = 211200,
    NOTIFY_GAME_END_WITH_LINK = 211410,
    NOTIFY_SILVER = 211420,
    NOTIFY_CLOTHING = 211430,
    NOTIFY_MEMBERSHIP = 211440,
    NOTIFY_MOVED_TO_TABLE = 211700,
    NOTIFY_SCORE_AMULET = 211900,
    NOTIFY_CHAIR_NAMES = 211910,
    NOTIFY_211920 = 211920,
    NOTIFY_LOTTERY_STATUS_A = 214100,
    NOTIFY_LOTTERY_STATUS_B = 214101,
    NOTIFY_LOTTERY_DRAW = 214102,
    NOTIFY_LOTTERY_BROADCAST = 214103,
    NOTIFY_RECHARGE = 230000,
    NOTIFY_AMOUNT_SET = 230001,
    NOTIFY_GAME_RESULT_SCORE = 230002,
};

const UINT kCallSound = 29012;

class CGameNotifyHandler {
public:
    explicit CGameNotifyHandler(INotifyHost& host) : m_host(host) {}
    virtual ~CGameNotifyHandler() = default;
    CGameNotifyHandler(const CGameNotifyHandler&) = delete;
    CGameNotifyHandler& operator=(const CGameNotifyHandler&) = delete;

    // Calls the handler of the code; other codes are ignored. 1 when a handler ran.
    virtual int DispatchNotification(DWORD code, const BYTE* body, std::size_t length);

    virtual void OnScoresUpdated(const NotifyBody& body);
    virtual void OnPlayerQuitGame(const NotifyBody& body);
    virtual void OnChatLine(const NotifyBody& body);
    virtual void OnWhisper(const NotifyBody& body);
    virtual void OnCallNotice(const NotifyBody& body);
    virtual void ForwardToHall(const NotifyBody& body);
    virtual void OnLookerOnLeft(const NotifyBody& body);
    virtual void OnOutOfSilver(const NotifyBody& body);
    virtual void OnOutOfScore(const NotifyBody& body);
    virtual void OnScoreOverLimit(const NotifyBody& body);
    virtual void OnPlayerRoundsOverLimit(const NotifyBody& body);
    virtual void OnTableRoundsOverLimit(const NotifyBody& body);
    virtual void OnOutsideOpenHours(const NotifyBody& body);
    virtual void OnGameEndText(const NotifyBody& body);
    virtual void OnGameEndWithLink(const NotifyBody& body);
    virtual void OnSilverNotice(const NotifyBody& body);
    virtual void OnMovedToTable(const NotifyBody& body);
    virtual void OnScoreAmulet(const NotifyBody& body);
    virtual void OnChairNames(const NotifyBody& body);
    virtual void OnRechargeNotice(const NotifyBody& body);
    virtual void OnAmountSet(const NotifyBody& body);
    virtual void OnGameResultScore(const NotifyBody& body);
    virtual void OnNotification211920(const NotifyBody& body);
    virtual void OnClothingChanged(const NotifyBody& body);
    virtual void OnMembershipChanged(const NotifyBody& body);
    virtual void OnLotteryStatusA(const NotifyBody& body);
    virtual void OnLotteryStatusB(const NotifyBody& body);
    virtual void OnLotteryDraw(const NotifyBody& body);
    virtual void OnLotteryBroadcast(const NotifyBody& body);
    virtual void OnSystemText(const NotifyBody& body);
    virtual void OnPlayerSeated(const NotifyBody& body);
    virtual void OnPlayerLeftTable(const NotifyBody& body);
    virtual void OnRandomTableAssigned(const NotifyBody& body);
    // The game data behind the user infos of 211028; nothing by default.
    virtual void OnPlayerListExtra(const NotifyBody& extra);

protected:
    INotifyHost& Host() { return m_host; }

private:
    // The body to the table view, then the player list, then the chat pane (those that exist).
    void Relay(const NotifyBody& body, void (ITableViewNotices::*table)(const NotifyBody&),
               void (IPlayerListNotices::*list)(const NotifyBody&), void (IChatPaneNotices::*chat)(const NotifyBody&));
    // A notice box that ends the client (buttons "确定" and "取消", style 0x41), only while the
    // main window exists.
    void ShowEndNotice(const std::string& text, int seconds, int extraHeight = 0);
    // The name of the player whose id is at offset 0; false (logged) for a short body.
    bool NameAt0(const NotifyBody& body, const char* code, std::string& name);

    INotifyHost& m_host;
};

// The text of notice 211137: the heading, then one line per opening range (at most 8; a time is
// hour x 100 + minute). The count is bounded by 8 and by the body.
std::string OpenHoursText(const NotifyBody& body, int& ranges);
// Notice 211410: message and address split at the first '|'; no '|' means no address (the
// whole text is the message).
void SplitGameEndLink(const std::string& text, std::string& message, std::string& address);
