/*
 * Turns server notifications into changes of the table records and calls on the table, player-list
 * and chat views. A code is looked up in one route table, and its handler reads the fixed offsets
 * it needs from the body. Where records are involved they are usually updated first, so that the
 * views told afterwards find the new state; a departure is the reverse, with the record cleared
 * last. Each view may be absent and is then skipped. Bodies too short for a field are logged or
 * ignored, and notices that end a game appear as countdown boxes.
 */
#include "framework/notify/NotifyHandler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/hall/RecordView.h"
#include "utility/base/Log.h"

namespace {

typedef void (CGameNotifyHandler::*Handler)(const NotifyBody&);

struct Route {
    DWORD code;
    Handler handler;
};

// Searched from the top with the first match winning, so a code must appear once. A new
// notification needs a row here as well as its handler.
const Route kRoutes[] = {
    {NOTIFY_SCORES, &CGameNotifyHandler::OnScoresUpdated},
    {NOTIFY_PLAYER_QUIT_GAME, &CGameNotifyHandler::OnPlayerQuitGame},
    {NOTIFY_CHAT_LINE, &CGameNotifyHandler::OnChatLine},
    {NOTIFY_WHISPER, &CGameNotifyHandler::OnWhisper},
    {NOTIFY_CALL, &CGameNotifyHandler::OnCallNotice},
    {NOTIFY_FORWARD_TO_HALL, &CGameNotifyHandler::ForwardToHall},
    {NOTIFY_LOOKER_ON_LEFT, &CGameNotifyHandler::OnLookerOnLeft},
    {NOTIFY_OUT_OF_SILVER, &CGameNotifyHandler::OnOutOfSilver},
    {NOTIFY_OUT_OF_SCORE, &CGameNotifyHandler::OnOutOfScore},
    {NOTIFY_SCORE_OVER_LIMIT, &CGameNotifyHandler::OnScoreOverLimit},
    {NOTIFY_PLAYER_ROUNDS_OVER_LIMIT, &CGameNotifyHandler::OnPlayerRoundsOverLimit},
    {NOTIFY_TABLE_ROUNDS_OVER_LIMIT, &CGameNotifyHandler::OnTableRoundsOverLimit},
    {NOTIFY_OUTSIDE_OPEN_HOURS, &CGameNotifyHandler::OnOutsideOpenHours},
    {NOTIFY_GAME_END_TEXT, &CGameNotifyHandler::OnGameEndText},
    {NOTIFY_GAME_END_WITH_LINK, &CGameNotifyHandler::OnGameEndWithLink},
    {NOTIFY_SILVER, &CGameNotifyHandler::OnSilverNotice},
    {NOTIFY_MOVED_TO_TABLE, &CGameNotifyHandler::OnMovedToTable},
    {NOTIFY_SCORE_AMULET, &CGameNotifyHandler::OnScoreAmulet},
    {NOTIFY_CHAIR_NAMES, &CGameNotifyHandler::OnChairNames},
    {NOTIFY_RECHARGE, &CGameNotifyHandler::OnRechargeNotice},
    {NOTIFY_AMOUNT_SET, &CGameNotifyHandler::OnAmountSet},
    {NOTIFY_GAME_RESULT_SCORE, &CGameNotifyHandler::OnGameResultScore},
    {NOTIFY_211920, &CGameNotifyHandler::OnNotification211920},
    {NOTIFY_CLOTHING, &CGameNotifyHandler::OnClothingChanged},
    {NOTIFY_MEMBERSHIP, &CGameNotifyHandler::OnMembershipChanged},
    {NOTIFY_LOTTERY_STATUS_A, &CGameNotifyHandler::OnLotteryStatusA},
    {NOTIFY_LOTTERY_STATUS_B, &CGameNotifyHandler::OnLotteryStatusB},
    {NOTIFY_LOTTERY_DRAW, &CGameNotifyHandler::OnLotteryDraw},
    {NOTIFY_LOTTERY_BROADCAST, &CGameNotifyHandler::OnLotteryBroadcast},
    {NOTIFY_SYSTEM_TEXT, &CGameNotifyHandler::OnSystemText},
    {NOTIFY_PLAYER_SEATED, &CGameNotifyHandler::OnPlayerSeated},
    {NOTIFY_PLAYER_LEFT_TABLE, &CGameNotifyHandler::OnPlayerLeftTable},
    {NOTIFY_RANDOM_TABLE, &CGameNotifyHandler::OnRandomTableAssigned},
};

// The eight start times of 4 bytes at offset 28 end exactly at 60, where the end times begin; a
// larger limit would read end times as start times.
const int kMaxOpenRanges = 8;

RecordView View(const NotifyBody& body) { return RecordView(body.data, body.length); }

// On a short body it logs the code given in what and returns false; callers then leave before
// acting on the value.
bool IntAt(const NotifyBody& body, std::size_t offset, std::int32_t& value, const char* what) {
    if (View(body).Int(offset, value)) return true;
    WriteLog("notification %s: body of %u bytes too short", what, static_cast<unsigned>(body.length));
    return false;
}

// The zero-terminated text at offset, never read past the body's end.
std::string TextAt(const NotifyBody& body, std::size_t offset) {
    // Also keeps the unsigned subtraction below from wrapping when the offset lies past the end.
    if (offset >= body.length) return std::string();
    return FieldText(reinterpret_cast<const char*>(body.data) + offset, body.length - offset);
}

// The daily log's line of a notification that updated the records (changed: 1 when they changed).
int NoteRecords(DWORD code, int changed) {
    // Passing the result through lets a handler log the update and test it in one expression.
    WriteLog("Notification %lu updated the table records: %d", static_cast<unsigned long>(code), changed);
    return changed;
}

// The format must hold exactly one %s. A result longer than 511 bytes is cut, still terminated.
std::string Format(const char* format, const std::string& name) {
    char text[512];
    std::snprintf(text, sizeof text, format, name.c_str());
    return text;
}

}  // namespace

// Builds the closing text and reports through ranges how many opening times it lists, which the
// caller needs for the box height. Without a usable count or times, only the first sentence is
// returned and ranges is 0.
std::string OpenHoursText(const NotifyBody& body, int& ranges) {
    std::string text = "已超出限定时间，不能继续游戏。";
    ranges = 0;
    const RecordView rec = View(body);
    std::int32_t count = 0;
    if (!rec.Int(8, count) || count <= 0) return text;
    // The count comes from the body, so it is capped and then lowered until the end times fit. A
    // count of 3 in a body of 68 bytes becomes 2, as 60 + 2 * 4 = 68.
    int n = std::min(count, kMaxOpenRanges);
    while (n > 0 && !rec.Has(60, static_cast<std::size_t>(n) * 4)) --n;  // end times must be there
    if (n == 0) return text;
    text += "下列时间段开放：\r\n\r\n";
    for (int i = 0; i < n; ++i) {
        // Times are written as hour * 100 + minute: 830 prints as 8点30分. The start times lie
        // before the end times already found present, so they are in the body too.
        const std::int32_t start = rec.IntOr(28 + 4 * static_cast<std::size_t>(i), 0);
        const std::int32_t end = rec.IntOr(60 + 4 * static_cast<std::size_t>(i), 0);
        char line[96];
        std::snprintf(line, sizeof line, "%d点%02d分 ~ %d点%02d分\r\n", start / 100, start % 100, end / 100, end % 100);
        text += line;
    }
    ranges = n;
    return text;
}

// Only the first bar splits: "a|b|c" gives the message "a" and the address "b|c". Text without a
// bar is taken as an address with no message.
void SplitGameEndLink(const std::string& text, std::string& message, std::string& address) {
    const std::size_t bar = text.find('|');
    if (bar == std::string::npos) {
        message.clear();
        address = text;
        return;
    }
    message = text.substr(0, bar);
    address = text.substr(bar + 1);
}

// Returns 1 when the code has a route, even if the handler then rejects the body, and 0 for an
// unknown code.
int CGameNotifyHandler::DispatchNotification(DWORD code, const BYTE* body, std::size_t length) {
    // A null body gets length 0, whatever length was passed, so the handlers' length checks turn
    // it away.
    const NotifyBody notice{body, body ? length : 0};
    for (const Route& route : kRoutes) {
        if (route.code == code) {
            (this->*route.handler)(notice);
            return 1;
        }
    }
    return 0;
}

// Passes one body to the three views in the order table, list, chat. The member pointers select
// the method for each, so a handler that only distributes needs a single line.
void CGameNotifyHandler::Relay(const NotifyBody& body, void (ITableViewNotices::*table)(const NotifyBody&),
                               void (IPlayerListNotices::*list)(const NotifyBody&),
                               void (IChatPaneNotices::*chat)(const NotifyBody&)) {
    if (ITableViewNotices* view = m_host.GetTableView()) (view->*table)(body);
    if (IPlayerListNotices* players = m_host.GetPlayerView()) (players->*list)(body);
    if (IChatPaneNotices* pane = m_host.GetChatView()) (pane->*chat)(body);
}

void CGameNotifyHandler::ShowEndNotice(const std::string& text, int seconds, int extraHeight) {
    // Without a main window the notice is dropped, not kept for later.
    if (!m_host.MainWindowExists()) return;
    CountdownBox box;
    box.text = text;
    box.button1 = "确定";
    box.button2 = "取消";
    box.seconds = seconds;
    box.style = 0x41;
    box.option1 = extraHeight;
    m_host.ShowCountdownBoxModeless(box);
}

// Reads the user id at offset 0 and looks up its name; code serves only the log line for a short
// body.
bool CGameNotifyHandler::NameAt0(const NotifyBody& body, const char* code, std::string& name) {
    std::int32_t userId = 0;
    if (!IntAt(body, 0, userId, code)) return false;
    name = m_host.Records().GetPlayerName(userId);
    return true;
}

void CGameNotifyHandler::OnScoresUpdated(const NotifyBody& body) {
    // The result is only logged: the list refreshes its score rows even when no record changed.
    NoteRecords(NOTIFY_SCORES, m_host.Records().SetPlayerScores(body.data, body.length));
    if (IPlayerListNotices* list = m_host.GetPlayerView()) list->UpdateScoreRows(body);
}

// The connection is closed last, after the frame is marked inactive and the table view has ended
// its session.
void CGameNotifyHandler::OnPlayerQuitGame(const NotifyBody&) {
    m_host.ClearFrameActive();
    if (ITableViewNotices* table = m_host.GetTableView()) table->OnSessionEnd();
    m_host.ShowStatusText("", 0);
    m_host.CloseConnection();
}

void CGameNotifyHandler::OnChatLine(const NotifyBody& body) {
    if (IChatPaneNotices* chat = m_host.GetChatView()) chat->ShowChatLine(body);
}

void CGameNotifyHandler::OnWhisper(const NotifyBody& body) {
    if (IChatPaneNotices* chat = m_host.GetChatView()) chat->ShowWhisper(body);
}

void CGameNotifyHandler::OnCallNotice(const NotifyBody& body) {
    std::int32_t called = 0;
    // Checked before the chat line is shown, so a body without the called user's id has no effect
    // at all. The sound plays only when that id is the own user's.
    if (!IntAt(body, 16, called, "201200")) return;
    if (IChatPaneNotices* chat = m_host.GetChatView()) chat->ShowCallNotice(body);
    if (called == m_host.GetUserId()) m_host.PlaySoundEffect(kCallSound, 1);
}

void CGameNotifyHandler::ForwardToHall(const NotifyBody& body) {
    std::int32_t value = 0;
    if (IntAt(body, 0, value, "211025")) m_host.ForwardToHall(value);
}

void CGameNotifyHandler::OnLookerOnLeft(const NotifyBody& body) {
    std::int32_t userId = 0;
    if (!IntAt(body, 0, userId, "211020")) return;
    const PlayerRecord* found = m_host.Records().FindPlayerRecord(userId);
    if (!found) return;
    // The lookup returns a pointer to a stored record. The copy keeps the data steady for both
    // views, whatever the first call does to the records.
    const PlayerRecord record = *found;
    if (IChatPaneNotices* chat = m_host.GetChatView()) chat->ShowLookerOnLeft(body);
    if (IPlayerListNotices* list = m_host.GetPlayerView()) list->RemovePlayer(record);
}

void CGameNotifyHandler::OnOutOfSilver(const NotifyBody& body) {
    std::string name;
    if (NameAt0(body, "211110", name)) ShowEndNotice(Format("%s的银子不够了，这一桌游戏结束。", name), 30);
}

void CGameNotifyHandler::OnOutOfScore(const NotifyBody& body) {
    std::string name;
    if (NameAt0(body, "211130", name)) ShowEndNotice(Format("%s的积分不够了，这一桌游戏结束。", name), 30);
}

void CGameNotifyHandler::OnScoreOverLimit(const NotifyBody& body) {
    std::string name;
    if (NameAt0(body, "211132", name)) ShowEndNotice(Format("%s的积分超出限制，这一桌游戏结束。", name), 30);
}

void CGameNotifyHandler::OnPlayerRoundsOverLimit(const NotifyBody& body) {
    std::string name;
    std::int32_t rounds = 0;
    // The player's limit is at offset 12 because an id comes first in this body; the table's limit
    // in the next handler is at 8. Both fields must be readable, or no box appears.
    if (!NameAt0(body, "211134", name) || !IntAt(body, 12, rounds, "211134")) return;
    char text[512];
    std::snprintf(text, sizeof text, "%s的总局数超出限制(%d局)，这一桌游戏结束。", name.c_str(), rounds);
    ShowEndNotice(text, 30);
}

void CGameNotifyHandler::OnTableRoundsOverLimit(const NotifyBody& body) {
    std::int32_t rounds = 0;
    if (!IntAt(body, 8, rounds, "211136")) return;
    char text[128];
    std::snprintf(text, sizeof text, "这一桌的局数超出限制(%d局)，游戏结束。", rounds);
    ShowEndNotice(text, 30);
}

void CGameNotifyHandler::OnOutsideOpenHours(const NotifyBody& body) {
    int ranges = 0;
    const std::string text = OpenHoursText(body, ranges);
    // Each listed range makes the box 12 units taller before DPI scaling, so three ranges ask for
    // 36 and none for 0.
    ShowEndNotice(text, 60, m_host.DpiScaleY(ranges * 12));
}

void CGameNotifyHandler::OnGameEndText(const NotifyBody& body) {
    // The text starts at offset 8, so at least one byte must follow the first eight.
    if (body.length <= 8) {
        WriteLog("notification 211138: body of %u bytes holds no text", static_cast<unsigned>(body.length));
        return;
    }
    ShowEndNotice(TextAt(body, 8), 60);
}

void CGameNotifyHandler::OnGameEndWithLink(const NotifyBody& body) {
    // Done before any check, so the connection ends even when the body has no text or there is no
    // window to show it.
    m_host.CloseConnection();
    if (body.length <= 32) {
        WriteLog("notification 211410: body of %u bytes holds no text", static_cast<unsigned>(body.length));
        return;
    }
    if (!m_host.MainWindowExists()) return;
    CountdownBox box;
    // Text without a bar leaves the box text empty and goes wholly into the link.
    SplitGameEndLink(TextAt(body, 32), box.text, box.link);
    box.button1 = "查看成绩";
    box.button2 = "退出";
    box.linkFlag = 1;
    box.seconds = 60;
    box.style = 0x41;
    m_host.ShowCountdownBoxModeless(box);
}

void CGameNotifyHandler::OnSilverNotice(const NotifyBody& body) {
    std::int32_t chair = 0, applies = 0;
    if (!IntAt(body, 4, chair, "211420") || !IntAt(body, 8, applies, "211420")) return;
    // A zero at offset 8 ends the handling quietly, before the chair is even checked.
    if (applies == 0) return;
    // The chair comes from the body and is used as an index into the records, so its range is
    // tested before the lookup. An empty seat is then ignored without a log line.
    if (chair < 0 || chair >= kChairCount) {
        WriteLog("notification 211420: chair %d outside the table", chair);
        return;
    }
    if (m_host.Records().ChairRecord(chair).IsEmpty()) return;
    if (IPlayerListNotices* list = m_host.GetPlayerView()) list->UpdateSilverCell(body);
    if (IChatPaneNotices* chat = m_host.GetChatView()) chat->ShowSilverNotice(body);
    if (ITableViewNotices* table = m_host.GetTableView()) table->OnSilverNotice(body);
}

void CGameNotifyHandler::OnMovedToTable(const NotifyBody& body) {
    // While the table timer runs, the whole notification is dropped, records included; it is not
    // queued for later.
    if (m_host.IsTableTimerRunning()) return;
    // A refused seat list leaves portraits and views as they were. Once it is accepted, the views
    // are told only after the records and portraits have been dealt with.
    if (!NoteRecords(NOTIFY_MOVED_TO_TABLE, m_host.Records().SetChairsFromSeatList(body.data, body.length))) {
        WriteLog("notification 211700: seat list of %u bytes refused", static_cast<unsigned>(body.length));
        return;
    }
    m_host.LoadChairPortraits();
    if (IChatPaneNotices* chat = m_host.GetChatView()) chat->ShowMovedToTable(body);
    if (ITableViewNotices* table = m_host.GetTableView()) table->OnMovedToTable(body);
    if (IPlayerListNotices* list = m_host.GetPlayerView()) list->ReloadChairRowsFor(body);
}

void CGameNotifyHandler::OnScoreAmulet(const NotifyBody& body) {
    if (IChatPaneNotices* chat = m_host.GetChatView()) chat->ShowScoreAmulet(body);
    if (ITableViewNotices* table = m_host.GetTableView()) table->OnScoreAmulet(body);
}

void CGameNotifyHandler::OnChairNames(const NotifyBody& body) {
    // The two view calls below receive no body, so new names can reach them only through the
    // records, which must be updated first.
    NoteRecords(NOTIFY_CHAIR_NAMES, m_host.Records().UpdateChairNames(body.data, body.length));
    if (IChatPaneNotices* chat = m_host.GetChatView()) chat->OnNotification211910();
    if (ITableViewNotices* table = m_host.GetTableView()) table->OnNotification211910();
}

void CGameNotifyHandler::OnRechargeNotice(const NotifyBody& body) {
    NoteRecords(NOTIFY_RECHARGE, m_host.Records().SetPlayerAmount(body.data, body.length));
    if (IPlayerListNotices* list = m_host.GetPlayerView()) list->UpdateRechargeCell(body);
    if (IChatPaneNotices* chat = m_host.GetChatView()) chat->ShowRechargeNotice(body);
}

void CGameNotifyHandler::OnAmountSet(const NotifyBody& body) {
    // The host is told last, after the records and the list's cells. As with the recharge notice,
    // the result of the update does not hold back the views.
    NoteRecords(NOTIFY_AMOUNT_SET, m_host.Records().SetPlayerAmountAt(body.data, body.length));
    if (IPlayerListNotices* list = m_host.GetPlayerView()) list->UpdateChairCells(body);
    m_host.OnPlayerAmountSet(body);
}

void CGameNotifyHandler::OnGameResultScore(const NotifyBody& body) {
    NoteRecords(NOTIFY_GAME_RESULT_SCORE, m_host.Records().AddPlayerScore(body.data, body.length));
    if (IPlayerListNotices* list = m_host.GetPlayerView()) list->UpdateResultScoreCell(body);
    if (IChatPaneNotices* chat = m_host.GetChatView()) chat->ShowGameResult(body);
}

void CGameNotifyHandler::OnNotification211920(const NotifyBody& body) {
    if (ITableViewNotices* table = m_host.GetTableView()) table->OnNotification211920(body);
}

void CGameNotifyHandler::OnClothingChanged(const NotifyBody& body) {
    // Unlike the score handlers, this one stops when the records did not change, so no view
    // announces new clothing that was not stored.
    if (!NoteRecords(NOTIFY_CLOTHING, m_host.Records().SetPlayerClothing(body.data, body.length))) return;
    Relay(body, &ITableViewNotices::OnClothingChanged, &IPlayerListNotices::OnClothingChanged, &IChatPaneNotices::ShowClothingChanged);
}

void CGameNotifyHandler::OnMembershipChanged(const NotifyBody& body) {
    if (!NoteRecords(NOTIFY_MEMBERSHIP, m_host.Records().SetPlayerMember(body.data, body.length))) return;
    Relay(body, &ITableViewNotices::OnMembershipChanged, &IPlayerListNotices::OnMembershipChanged, &IChatPaneNotices::ShowMembershipChanged);
}

void CGameNotifyHandler::OnLotteryStatusA(const NotifyBody& body) {
    // Touches no records: the body goes straight to the views, as in the other lottery handlers.
    Relay(body, &ITableViewNotices::OnLotteryStatusA, &IPlayerListNotices::OnLotteryStatusA, &IChatPaneNotices::ShowLotteryStatusA);
}

void CGameNotifyHandler::OnLotteryStatusB(const NotifyBody& body) {
    Relay(body, &ITableViewNotices::OnLotteryStatusB, &IPlayerListNotices::OnLotteryStatusB, &IChatPaneNotices::ShowLotteryStatusB);
}

void CGameNotifyHandler::OnLotteryDraw(const NotifyBody& body) {
    Relay(body, &ITableViewNotices::OnLotteryDraw, &IPlayerListNotices::OnLotteryDraw, &IChatPaneNotices::ShowLotteryDraw);
}

void CGameNotifyHandler::OnLotteryBroadcast(const NotifyBody& body) {
    Relay(body, &ITableViewNotices::OnLotteryBroadcast, &IPlayerListNotices::OnLotteryBroadcast, &IChatPaneNotices::ShowLotteryBroadcast);
}

void CGameNotifyHandler::OnSystemText(const NotifyBody& body) {
    Relay(body, &ITableViewNotices::OnSystemText, &IPlayerListNotices::OnSystemText, &IChatPaneNotices::AppendSystemLine);
}

void CGameNotifyHandler::OnPlayerSeated(const NotifyBody& body) {
    if (m_host.IsTableTimerRunning()) return;
    // Returns the chair taken, or a negative number when the user info is refused; only then is
    // the chair usable as an index below.
    const int chair = m_host.Records().SeatPlayer(body.data, body.length);
    if (chair < 0) {
        WriteLog("notification 211011: user info of %u bytes refused", static_cast<unsigned>(body.length));
        return;
    }
    // All three views get this one copy, read back from the records after seating, not the raw
    // body.
    const PlayerRecord record = m_host.Records().ChairRecord(chair);
    m_host.LoadPortrait(record.portrait);
    if (IChatPaneNotices* chat = m_host.GetChatView()) chat->ShowPlayerSeated(record);
    if (IPlayerListNotices* list = m_host.GetPlayerView()) list->AddPlayerRecord(record);
    if (ITableViewNotices* table = m_host.GetTableView()) table->OnPlayerSeated(record);
}

void CGameNotifyHandler::OnPlayerLeftTable(const NotifyBody& body) {
    if (m_host.IsTableTimerRunning()) return;
    std::int32_t userId = 0, chair = 0, session = 0;
    // The checks run in order and stop at the first field missing, so one short body gives one log
    // line.
    if (!IntAt(body, 0, userId, "211010") || !IntAt(body, 4, chair, "211010") || !IntAt(body, 28, session, "211010")) {
        return;
    }
    CTableRecords& records = m_host.Records();
    const PlayerRecord* found = records.FindPlayerRecord(userId);
    // The departure must match the stored session and chair as well as the user. A late notice
    // about chair 1 is thus ignored once the same user sits at chair 2, and so is one from an
    // earlier session.
    if (!found || found->sessionValue != session || found->chair != chair) return;
    const PlayerRecord record = *found;
    if (IChatPaneNotices* chat = m_host.GetChatView()) chat->ShowPlayerLeftTable(record);
    if (IPlayerListNotices* list = m_host.GetPlayerView()) list->DeletePlayerRow(record);
    if (ITableViewNotices* table = m_host.GetTableView()) table->OnPlayerLeftTable(record);
    // A looker-on watching this very chair is told that watching is over. This has to come before
    // the record is cleared, because the display name is read from it.
    if (m_host.GetLookerOnFlag() && chair == records.Seat().chair) {
        ShowEndNotice(Format("%s 已经离开，旁观结束。", records.GetChairPlayerDisplayName(chair)), 30);
    }
    // Last, since the views and the notice above may still look the player up.
    records.ClearPlayerRecord(userId);
}

void CGameNotifyHandler::OnRandomTableAssigned(const NotifyBody& body) {
    CTableRecords& records = m_host.Records();
    // If the list is refused, neither the views nor OnPlayerListExtra are called.
    if (!NoteRecords(NOTIFY_RANDOM_TABLE, records.SetChairsFromPlayerList(body.data, body.length))) {
        WriteLog("notification 211028: player list of %u bytes refused", static_cast<unsigned>(body.length));
        return;
    }
    m_host.LoadChairPortraits();
    if (IChatPaneNotices* chat = m_host.GetChatView()) chat->ShowRandomTableAssigned();
    if (IPlayerListNotices* list = m_host.GetPlayerView()) list->ReloadChairRows();
    if (ITableViewNotices* table = m_host.GetTableView()) table->OnRandomTableAssigned();
    // The game data behind the n user infos.
    const std::int32_t count = RecordView(body.data, body.length).IntOr(8, 0);
    // The count is not relied on alone: room is the number of whole infos that fit behind the
    // 64-byte head. With infos of 136 bytes, a body of 356 holds (356 - 64) / 136 = 2 of them,
    // even if the count says 3.
    const std::size_t room = body.length > 64 ? (body.length - 64) / kUserInfoSize : 0;
    const std::size_t whole = count > 0 ? std::min<std::size_t>(static_cast<std::size_t>(count), room) : 0;
    // For those numbers the offset is 64 + 2 * 136 = 336, leaving 20 bytes. In a body shorter than
    // 64 the offset is held at its end, so the remaining length is 0 and cannot wrap.
    const std::size_t offset = std::min<std::size_t>(body.length, 64 + whole * kUserInfoSize);
    // The rest is a window into the same body, not a copy, so it must not be kept after the call.
    OnPlayerListExtra(NotifyBody{body.data + offset, body.length - offset});
}

// Receives the bytes behind the user infos, possibly none, and drops them here.
void CGameNotifyHandler::OnPlayerListExtra(const NotifyBody&) {}
