// CPlayerView: the game's player list pane: the framework's pane with the permission for lookers-
// on to see the user's tiles (menu item 32782 and the look-request popup's answer) and the vote on
// another player's quit request.
#pragma once

#include <cstdint>
#include <string>

#include "framework/panes/GamePlayerView.h"
#include "game/panes/GamePaneNotices.h"
#include "game/panes/GamePaneServices.h"

class CPlayerView : public CGamePlayerView, public IGamePlayerListNotices {
    DECLARE_DYNCREATE(CPlayerView)
public:
    static const COLORREF kBackground = 0xFFFFF0;

    CPlayerView() : CGamePlayerView(144) {}

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void SetServices(IGamePaneServices* services) { m_services = services; }

    // IGamePlayerListNotices.
    void ShowLookRequest(std::int32_t requesterId) override { ShowKanPaiAsk(requesterId); }
    void ShowQuitVote(std::int32_t requesterId, const std::string& reason) override;
    void ShowSilver(std::int32_t userId, std::int32_t silver) override;

    // Request 229560; on success the allowed set and the chat's look line.
    void SetLookPermissionFor(std::int32_t userId, int allow);
    // The chat's answer line and request 400007.
    void AnswerQuitVote(std::int32_t requesterId, int agree);

protected:
    void OnFillPlayerList() override;
    void OnPlayerMenu(int row, COwnerDrawMenu& menu) override;
    void OnLookAnswer(std::int32_t userId, int allow) override { SetLookPermissionFor(userId, allow); }
    void OnQuitVoteAnswer(std::int32_t userId, int agree) override { AnswerQuitVote(userId, agree); }

private:
    IGamePaneServices* m_services = nullptr;
};
