/*
 * Turns the server's game notifications into calls on the scene, the panes, the chat and the
 * stored game data. DispatchNotification looks a code up in a table of member functions and leaves
 * unknown codes to the framework's handler. The handlers share one pattern: read the needed ints
 * at fixed offsets, drop the notification when the body is too short, check user or chair, then
 * call whichever targets exist. Scene and panes are fetched anew each time and may be null. Data
 * is stored before the scene is told, because the scene draws from what is stored.
 */
#include "game/app/LongCardNotifyHandler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/hall/RecordView.h"
#include "game/dialogs/GameDialogRules.h"
#include "game/panes/PaneRules.h"
#include "platform/compat/Gbk.h"
#include "utility/base/Log.h"

namespace {

struct GameHandler {
    DWORD code;
    void (CLongCardNotifyHandler::*handler)(const NotifyBody&);
};

// A code listed here is handled by its entry alone and does not reach the framework's dispatcher.
// A new notification needs an entry here as well as its method.
const GameHandler kGameHandlers[] = {
    {NOTIFY_GAME_STARTED, &CLongCardNotifyHandler::OnGameStarted},
    {NOTIFY_TABLE_DATA, &CLongCardNotifyHandler::OnTableData},
    {NOTIFY_GAME_END, &CLongCardNotifyHandler::OnGameEnd},
    {NOTIFY_ADVERT_ADDRESS, &CLongCardNotifyHandler::OnAdvertAddress},
    {NOTIFY_GAME_MESSAGE, &CLongCardNotifyHandler::OnGameMessage},
    {NOTIFY_LOOK_REQUEST, &CLongCardNotifyHandler::OnLookRequest},
    {NOTIFY_LOOK_PERMISSION, &CLongCardNotifyHandler::OnLookPermission},
    {NOTIFY_HAND_ORDER, &CLongCardNotifyHandler::OnHandOrder},
    {NOTIFY_QUIT_REQUEST, &CLongCardNotifyHandler::OnQuitRequest},
    {NOTIFY_QUIT_ANSWER, &CLongCardNotifyHandler::OnQuitAnswer},
    {NOTIFY_WELFARE_RECORD, &CLongCardNotifyHandler::OnWelfareRecord},
    {NOTIFY_TICKET_QUERY, &CLongCardNotifyHandler::OnTicketQuery},
    {NOTIFY_TICKET_COUNT, &CLongCardNotifyHandler::OnTicketCount},
    {NOTIFY_TICKETS_GRANTED, &CLongCardNotifyHandler::OnTicketsGranted},
    {NOTIFY_EXCHANGE_RESULT, &CLongCardNotifyHandler::OnExchangeResult},
    {NOTIFY_EXCHANGE_INFO, &CLongCardNotifyHandler::OnExchangeInfo},
    {NOTIFY_SILVER_CHANGED, &CLongCardNotifyHandler::OnSilverChanged},
};

// The ints at the offsets, or false (logged) when the body ends before one of them.
bool Ints(const NotifyBody& body, DWORD code, std::initializer_list<std::pair<std::size_t, std::int32_t*>> fields) {
    const RecordView view(body.data, body.length);
    // Fields are written one by one, so those before the failing one are already set when false
    // comes back; callers must not use any of them then.
    for (const auto& f : fields) {
        if (!view.Int(f.first, *f.second)) {
            WriteLog("notification %lu: body of %u bytes too short", static_cast<unsigned long>(code),
                     static_cast<unsigned>(body.length));
            return false;
        }
    }
    return true;
}

// A text field of at most `size` bytes at offset, up to its first NUL, cut on a character
// boundary; empty when the body ends before the offset.
std::string TextAt(const NotifyBody& body, std::size_t offset, std::size_t size) {
    if (!body.data || offset >= body.length) return std::string();
    const std::size_t room = body.length - offset;
    const char* text = reinterpret_cast<const char*>(body.data + offset);
    // The search stays within the body, so a field that lacks its NUL ends with the body instead
    // of running past it.
    const void* nul = std::memchr(text, 0, room);
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : room;
    return std::string(text, gbk::CutLength(text, length, size));
}

// The attribute makes the compiler check the arguments, from the second on, against the format
// string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    // The result holds at most 511 bytes; vsnprintf cuts a longer text and still ends it with a
    // NUL.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

}  // namespace

std::string TicketsGrantedLine(int count) {
    // The colour is cast because a variadic argument must have exactly the type that %u reads.
    return Format(" <c=%u>恭喜您获得 %d 张兑换券\r\n", static_cast<unsigned>(kChatColourWarning), count);
}

// Score and silver matter only for a forced quit. With score -15 and silver -200 the text names
// 200 and 15; a positive amount would appear with a minus sign.
std::string ForcedQuitText(const std::string& name, bool forced, std::int32_t score, std::int32_t silver) {
    if (!forced) return Format("%s 已经离开，游戏结束。", name.c_str());
    // Deductions come negative; shown as their size (in 64 bits, so the lowest int stays right).
    return Format("%s 已经强行退出，游戏结束。(扣除%lld两,%lld分)", name.c_str(),
                  -static_cast<long long>(silver), -static_cast<long long>(score));
}

int CLongCardNotifyHandler::DispatchNotification(DWORD code, const BYTE* body, std::size_t length) {
    // A null body gets length 0 whatever the caller passed, so handlers can rely on the length
    // alone.
    const NotifyBody view{body, body ? length : 0};
    // Handled apart from the table because its method takes no body.
    if (code == NOTIFY_WAITING_FOR_PLAYERS) {
        OnWaitingForPlayers();
        return 1;
    }
    for (const GameHandler& h : kGameHandlers) {
        if (h.code == code) {
            (this->*h.handler)(view);
            return 1;
        }
    }
    // The framework gets the caller's original arguments, not the adjusted view.
    return CGameNotifyHandler::DispatchNotification(code, body, length);
}

std::string CLongCardNotifyHandler::PlayerName(std::int32_t userId) {
    return Host().Records().GetPlayerName(userId);
}

void CLongCardNotifyHandler::OnGameStarted(const NotifyBody& body) {
    std::int32_t userId = 0, chair = 0;
    // Both ints must be present, though only the chair is used here; the chat pane receives the
    // full body and reads it itself.
    if (!Ints(body, NOTIFY_GAME_STARTED, {{0, &userId}, {12, &chair}})) return;
    if (chair < 0 || chair >= lc::kChairs) {
        WriteLog("notification 201160: chair %d refused", chair);
        return;
    }
    if (IGameChatNotices* chat = m_game.GetGameChat()) chat->AppendStartedLine(body);
    if (ITableSceneNotices* scene = m_game.GetScene()) scene->MarkReady(chair);
}

void CLongCardNotifyHandler::OnTableData(const NotifyBody& body) {
    CLongCardData& data = m_game.GameData();
    // A refused block leaves the old one in place, and the scene is not asked to redraw.
    if (!data.SetTableData(body.data, body.length)) return;
    WriteLog("Table block stored: deal %d, status 0x%x", data.GetDealNumber(), static_cast<unsigned>(data.GetStatusWord()));
    if (ITableSceneNotices* scene = m_game.GetScene()) scene->ApplyTableData();
    RefreshScorePane();
}

void CLongCardNotifyHandler::OnGameEnd(const NotifyBody& body) {
    CLongCardData& data = m_game.GameData();
    // Even a refused result has cleared the status word by now, so the deal no longer counts as
    // running; only the record, scene and pane are left untouched.
    if (!data.SetRoundResult(body.data, body.length)) return;
    const lc::RoundResultBlock& result = data.GetRoundResultBlock();
    WriteLog("Round result stored: winner %d", result.winner);
    // Must come before EndRound: at the round's end the scene has the player list filled from this
    // record.
    m_game.SetGameEndRecord(result.end);
    // The scene's round end gives the score pane the round's column first.
    if (ITableSceneNotices* scene = m_game.GetScene()) {
        if (IScorePaneNotices* pane = m_game.GetScorePane()) pane->AddRoundScores(result);
        scene->EndRound(result);
    }
    RefreshScorePane();
}

void CLongCardNotifyHandler::RefreshScorePane() {
    // An empty address means there is no score page to refresh.
    if (m_game.AdvertAddress().empty()) return;
    if (IScorePaneNotices* pane = m_game.GetScorePane()) pane->ClickBannerLink("刷新排名");
}

void CLongCardNotifyHandler::OnGameMessage(const NotifyBody& body) {
    // The body goes on unread, so its layout and length are the scene's business.
    if (ITableSceneNotices* scene = m_game.GetScene()) scene->RouteGameMessage(body.data, body.length);
}

void CLongCardNotifyHandler::OnWaitingForPlayers() {
    if (ITableSceneNotices* scene = m_game.GetScene()) scene->ShowWaitingAnimation();
}

void CLongCardNotifyHandler::OnAdvertAddress(const NotifyBody& body) {
    // The text begins at offset 32, so a body of exactly 32 bytes has none. Returning here keeps
    // the address stored earlier.
    if (body.length <= 32) {
        WriteLog("notification 211400: body of %u bytes has no address", static_cast<unsigned>(body.length));
        return;
    }
    std::string& address = m_game.AdvertAddress();
    // Stored in the application, not in the pane, so RefreshScorePane can test it later even if no
    // pane exists now.
    address = TextAt(body, 32, kAdvertAddressLimit);
    if (IScorePaneNotices* pane = m_game.GetScorePane()) pane->ShowBannerAddress(address);
}

void CLongCardNotifyHandler::OnLookRequest(const NotifyBody& body) {
    std::int32_t requester = 0;
    if (!Ints(body, NOTIFY_LOOK_REQUEST, {{0, &requester}})) return;
    // Dropped silently: neither this setting nor a look flag already set for the requester
    // produces an answer here.
    if (m_game.IsRejectingLookRequests()) return;
    if (Host().Records().GetPlayerLookFlag(requester)) return;
    if (IGamePlayerListNotices* list = m_game.GetGamePlayerList()) list->ShowLookRequest(requester);
}

void CLongCardNotifyHandler::OnLookPermission(const NotifyBody& body) {
    std::int32_t allow = 0;  // the record's last field; the chat pane reads the whole record
    // Serves as a length check: if the int at offset 20 fits, the fields before it do too.
    if (!Ints(body, NOTIFY_LOOK_PERMISSION, {{20, &allow}})) return;
    if (IGameChatNotices* chat = m_game.GetGameChat()) chat->AppendLookLine(body.data, body.length);
}

void CLongCardNotifyHandler::OnHandOrder(const NotifyBody& body) {
    if (ITableSceneNotices* scene = m_game.GetScene()) scene->RevealHand(body.data, body.length);
}

void CLongCardNotifyHandler::OnQuitRequest(const NotifyBody& body) {
    std::int32_t requester = 0;
    if (!Ints(body, NOTIFY_QUIT_REQUEST, {{0, &requester}})) return;
    if (IGamePlayerListNotices* list = m_game.GetGamePlayerList()) {
        // The text at offset 16 is optional. A body of 16 bytes or fewer still opens the vote,
        // with an empty text.
        list->ShowQuitVote(requester, TextAt(body, 16, 64));
    }
    // The chat line appears even when there is no player list to show the vote.
    m_game.AppendChat(gamedlg::QuitRequestLine(PlayerName(requester)));
}

void CLongCardNotifyHandler::OnQuitAnswer(const NotifyBody& body) {
    std::int32_t answerer = 0, requester = 0, agree = 0;
    if (!Ints(body, NOTIFY_QUIT_ANSWER, {{0, &answerer}, {16, &requester}, {20, &agree}})) return;
    // The answerer comes first and the requester last; swapping them would still compile but
    // reverse the sentence.
    m_game.AppendChat(gamepanes::QuitAnswerLine(PlayerName(answerer), agree != 0, PlayerName(requester)));
}

void CLongCardNotifyHandler::OnWelfareRecord(const NotifyBody& body) {
    // An empty body must not replace the record the scene already has.
    if (!body.length) return;
    if (ITableSceneNotices* scene = m_game.GetScene()) scene->SetWelfareRecord(body.data, body.length);
}

void CLongCardNotifyHandler::OnTicketQuery(const NotifyBody& body) {
    std::int32_t show = 0;
    // Any non-zero value counts as true.
    if (!Ints(body, NOTIFY_TICKET_QUERY, {{16, &show}})) return;
    if (ITableSceneNotices* scene = m_game.GetScene()) scene->OnTicketQueryAnswered(show != 0);
}

void CLongCardNotifyHandler::OnTicketCount(const NotifyBody& body) {
    std::int32_t userId = 0, count = 0;
    // The length test runs first, so userId is filled in before it is compared. Counts of other
    // users are ignored.
    if (!Ints(body, NOTIFY_TICKET_COUNT, {{0, &userId}, {4, &count}}) || !IsOwnUser(userId)) return;
    ITableSceneNotices* scene = m_game.GetScene();
    if (IExchangePanel* panel = scene ? scene->GetExchangePanel() : nullptr) panel->SetTicketCount(count);
}

void CLongCardNotifyHandler::OnTicketsGranted(const NotifyBody& body) {
    std::int32_t userId = 0, granted = 0, total = 0;
    if (!Ints(body, NOTIFY_TICKETS_GRANTED, {{8, &userId}, {12, &granted}, {16, &total}}) || !IsOwnUser(userId)) {
        return;
    }
    ITableSceneNotices* scene = m_game.GetScene();
    IExchangePanel* panel = scene ? scene->GetExchangePanel() : nullptr;
    // The grant is taken only if it explains the new total. With 5 tickets shown, 3 granted and a
    // total of 8 it passes; a panel already at 8 gives 11 and nothing happens, so the same grant
    // is not announced twice. The sum is made in 64 bits because two ints could overflow.
    if (!panel || static_cast<std::int64_t>(panel->GetTicketCount()) + granted != total) return;
    panel->SetTicketCount(total);
    scene->PlayTicketAnimation(granted);
    m_game.AppendChat(TicketsGrantedLine(granted));
}

void CLongCardNotifyHandler::OnExchangeInfo(const NotifyBody& body) {
    std::int32_t userId = 0;
    // The panel reads the rest of the record itself; here only the owner is checked.
    if (!Ints(body, NOTIFY_EXCHANGE_INFO, {{0, &userId}}) || !IsOwnUser(userId)) return;
    ITableSceneNotices* scene = m_game.GetScene();
    if (IExchangePanel* panel = scene ? scene->GetExchangePanel() : nullptr) panel->TakeExchangeInfo(body.data, body.length);
}

void CLongCardNotifyHandler::OnExchangeResult(const NotifyBody& body) {
    std::int32_t result = 0, left = 0;
    if (!Ints(body, NOTIFY_EXCHANGE_RESULT, {{8, &result}, {12, &left}})) return;
    ITableSceneNotices* scene = m_game.GetScene();
    // Zero is success: the remaining count is set at once and the exchange information is
    // requested again. Other results change no count, but the result panel is given them all the
    // same.
    if (result == 0) {
        if (IExchangePanel* panel = scene ? scene->GetExchangePanel() : nullptr) panel->SetTicketCount(left);
        m_game.QueryExchangeInfo();
    }
    if (IExchangeResultPanel* panel = scene ? scene->GetExchangeResultPanel() : nullptr) panel->ShowResult(result);
    Host().ShowStatusText("正在提交兑换信息，请稍候...", 0);
}

void CLongCardNotifyHandler::OnSilverChanged(const NotifyBody& body) {
    std::int32_t userId = 0, chair = 0, change = 0;
    if (!Ints(body, NOTIFY_SILVER_CHANGED, {{4, &userId}, {16, &chair}, {24, &change}})) return;
    ITableSceneNotices* scene = m_game.GetScene();
    // Comes before the list's checks, so the scene hears of the own silver even when the list part
    // returns early.
    if (IsOwnUser(userId) && scene) scene->OnOwnSilverChanged(body.data, body.length);
    IGamePlayerListNotices* list = m_game.GetGamePlayerList();
    if (!list) return;
    CTableRecords& records = Host().Records();
    std::int32_t rowUser = userId;
    // In such a room a player who is not looking on sees only changes to the own chair, and the
    // row is found by the host's user id instead of the one in the body. Otherwise the body's user
    // id names the row.
    if (m_game.IsRoomTypeBit3() && !Host().GetLookerOnFlag()) {
        // A seated player's list follows only the own chair.
        if (chair != records.Seat().chair) return;
        rowUser = Host().GetUserId();
    }
    std::int32_t silver = 0;
    // The range test stands first so that AddChairSilver is not called with a chair outside 0 to
    // lc::kChairs - 1. The change is a difference; the list is shown the value that comes back in
    // silver.
    if (chair < 0 || chair >= lc::kChairs || !records.AddChairSilver(chair, change, silver)) {
        WriteLog("notification 401004: chair %d refused", chair);
        return;
    }
    list->ShowSilver(rowUser, silver);
}

void CLongCardNotifyHandler::OnPlayerQuitGame(const NotifyBody& body) {
    std::int32_t chair = 0, forced = 0, score = 0, silver = 0;
    // The outcome is kept instead of returning at once, because the framework's handler below must
    // run even for a body too short for this game's fields.
    const bool whole = Ints(body, NOTIFY_PLAYER_QUIT_GAME, {{4, &chair}, {8, &forced}, {20, &score}, {24, &silver}});
    CGameNotifyHandler::OnPlayerQuitGame(body);
    if (!whole) return;
    if (chair < 0 || chair >= lc::kChairs) {
        WriteLog("notification 211000: chair %d refused", chair);
        return;
    }
    m_game.BringMainWindowToFront();
    CountdownBox box;
    box.text = ForcedQuitText(Host().Records().GetChairPlayerDisplayName(chair), forced != 0, score, silver);
    box.button1 = "确定";
    box.button2 = "取消";
    box.seconds = kForcedQuitBoxSeconds;
    box.style = 0x41;  // information icon, OK and Cancel
    // Modeless, so the call does not wait for an answer and the steps below run while the box is
    // still open.
    Host().ShowCountdownBoxModeless(box);
    // Set for a voluntary leave as well: the forced field only selects the wording of the box.
    m_game.SetForcedEnd(1);
    if (ITableSceneNotices* scene = m_game.GetScene()) scene->HideStartButton();
}

void CLongCardNotifyHandler::OnMovedToTable(const NotifyBody& body) {
    // An empty body skips the framework's handler too, not just the scene.
    if (!body.length) return;
    CGameNotifyHandler::OnMovedToTable(body);
    // Follows the framework's handler, so the scene reloads after the framework has dealt with the
    // move.
    if (ITableSceneNotices* scene = m_game.GetScene()) scene->ReloadAvatarAndVoice(body.data, body.length);
}

void CLongCardNotifyHandler::OnPlayerListExtra(const NotifyBody& extra) {
    // The extra data is a table block and takes the same path as notification 211040, with the
    // same checks; without it the stored block stays.
    if (extra.length) OnTableData(extra);
}
