/*
 * Keeps the player list's look permissions, quit votes and silver column in step with the services
 * and the chat. A look change, from the menu or from the popup's answer, runs through
 * SetLookPermissionFor: the request goes out first, then the allowed set changes, then the chat
 * gets its line. ShowQuitVote opens the popup, and its answer comes back through OnQuitVoteAnswer
 * to AnswerQuitVote. SetServices has to come first: without services a look change does nothing
 * and a quit answer reaches just the chat.
 */
#include "game/panes/PlayerView.h"

#include "framework/app/GameApp.h"
#include "framework/common/Helpers.h"
#include "framework/frame/GameFrameWnd.h"
#include "game/dialogs/GameDialogs.h"
#include "game/panes/ChatView.h"
#include "game/panes/PaneRules.h"
#include "utility/base/Log.h"

IMPLEMENT_DYNCREATE(CPlayerView)

namespace {

const UINT kPopupSound = 29015;
const UINT kQuitVoteTemplate = 290;

CChatView* FrameChat() {
    auto* frame = dynamic_cast<CGameFrameWnd*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CChatView*>(frame->GetChatView()) : nullptr;
}

}  // namespace

void CPlayerView::OnFillPlayerList() {
    CGamePlayerView::OnFillPlayerList();
    // LVM_SETBKCOLOR colours the empty area and LVM_SETTEXTBKCOLOR the ground behind the text, so
    // both are needed for one even background.
    List().SendMessage(LVM_SETBKCOLOR, 0, kBackground);
    List().SendMessage(LVM_SETTEXTBKCOLOR, 0, kBackground);
}

void CPlayerView::OnPlayerMenu(int row, COwnerDrawMenu& menu) {
    CGameApp* app = GetGameApp();
    if (!app) return;
    // Zeroed, so a failed read leaves an empty name; a longer name is cut at 127 bytes.
    char name[128] = {};
    LVITEMA item{};
    item.iSubItem = 0;
    item.pszText = name;
    item.cchTextMax = sizeof name;
    List().SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    const gamepanes::LookItem look = gamepanes::LookItemFor(app->Records(), app->GetLookerOnFlag(), app->GetChair(),
                                                            SelectedUser(), name, IsKanPaiAllowed(SelectedUser()));
    if (look.renamed) menu.ModifyItem(look.text.c_str(), kCmdLook, nullptr, 0);
    menu.EnableMenuItem(kCmdLook, MF_BYCOMMAND | (look.enabled ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
}

void CPlayerView::SetLookPermissionFor(std::int32_t userId, int allow) {
    if (!m_services || !m_services->SetLookPermission(userId, allow)) return;
    if (allow) {
        m_lookAllowed.Add(userId);
    } else {
        m_lookAllowed.Remove(userId);
    }
    CGameApp* app = GetGameApp();
    CChatView* chat = FrameChat();
    if (!app || !chat) return;
    const SeatRecord record = MakeSeatRecord(*app, userId, allow);
    chat->AppendLookLine(record.data(), record.size());
}

void CPlayerView::AnswerQuitVote(std::int32_t requesterId, int agree) {
    CGameApp* app = GetGameApp();
    if (!app) return;
    app->AppendChatText(gamepanes::QuitAnswerLine(app->GetPlayerName(app->GetUserId()).str(), agree != 0,
                                                  app->GetPlayerName(requesterId).str())
                            .c_str());
    if (m_services) m_services->SendQuitAnswer(requesterId, agree);
}

void CPlayerView::ShowQuitVote(std::int32_t requesterId, const std::string& reason) {
    PlayResourceSound(kPopupSound);
    auto* popup = new CQuitVoteDlg(m_hWnd, requesterId, reason.data(), reason.size());
    PlacePlayerListPopup(*popup, 200, 105);
    // Has to run before GetForegroundWindow is read below, so that Show is handed the frame if it
    // could be raised.
    if (CWnd* main = AfxGetMainWnd()) main->SetForegroundWindow();
    if (!popup->Show(kQuitVoteTemplate, ::GetForegroundWindow())) {
        WriteLog("player list: the quit vote could not be shown");
        popup->PostNcDestroy();
    }
}

void CPlayerView::ShowSilver(std::int32_t userId, std::int32_t silver) {
    const int row = FindRow(userId);
    const int column = List().FindColumn(playerlist::kSilverColumn);
    // A player who is not listed, or a list without the column, makes this a no-op.
    if (row >= 0 && column >= 0) List().SetItemText(row, column, std::to_string(silver).c_str());
}

BOOL CPlayerView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && lParam == 0 && LOWORD(wParam) == kCmdLook) {
        const std::int32_t user = SelectedUser();
        // Works as a toggle: an allowed player is sent 0, any other 1. The command is consumed
        // even when no listed player is selected.
        if (FindRow(user) >= 0) SetLookPermissionFor(user, IsKanPaiAllowed(user) ? 0 : 1);
        *result = 0;
        return TRUE;
    }
    return CGamePlayerView::OnWndMsg(message, wParam, lParam, result);
}
