// The game's chat panes. CChatView is the framework's chat pane with the game's commands (a
// line beginning with '/'), its link rule for the screenshot folder and the started line;
// CChatView2 is the blank pane that stands in when the chat pane cannot be created.
#pragma once

#include <string>

#include "framework/panes/GameChatView.h"
#include "game/panes/GamePaneNotices.h"
#include "game/panes/GamePaneServices.h"
#include "platform/mfc/CGdiObject.h"

class CChatView : public CGameChatView, public IGameChatNotices {
    DECLARE_DYNCREATE(CChatView)
public:
    static const COLORREF kBackground = 0xFFFFF0;

    void OnInitialUpdate() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Enter: with the focus in the input box the typed line is handled; the pane's parent is told
    // of the Enter (NM_RETURN) wherever the focus is.
    BOOL PreTranslateMessage(MSG* msg) override;

    void SetServices(IGamePaneServices* services) { m_services = services; }
    // The typed line: sent, or one of the commands, or shown here without being sent.
    void HandleChatInput();
    // IGameChatNotices.
    void AppendStartedLine(const NotifyBody& body) override;
    void AppendLookLine(const BYTE* record, std::size_t length) override;

protected:
    void OnLinkClicked(const ChatLinkRecord& link) override;
    // Opens a folder with the shell; true when the shell took it. A test may stand in.
    virtual bool OpenFolder(const std::string& folder);

private:
    IGamePaneServices* m_services = nullptr;
    CBrush m_background;
};

class CChatView2 : public CGameFormView {
    DECLARE_DYNCREATE(CChatView2)
public:
    CChatView2() : CGameFormView(259) {}
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
