// CMainFrame: the long-card game's main window, the frame class of the application's document
// template. The framework's frame receives the hall's records and the server's messages and runs
// the close road; the game's part starts the panes once the game has been entered (0x85B1).
#pragma once

#include "framework/frame/GameFrameWnd.h"

class CMainFrame : public CGameFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // 0x85B1: the game has been entered on the server.
    void OnGameStart();
};
