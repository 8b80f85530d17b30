#include "game/MainFrame.h"

#include "utility/base/Log.h"

IMPLEMENT_DYNCREATE(CMainFrame)

BOOL CMainFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == FRAME_MSG_START) {
        OnGameStart();
        *result = 0;
        return TRUE;
    }
    return CGameFrameWnd::OnWndMsg(message, wParam, lParam, result);
}

void CMainFrame::OnGameStart() {
    // FIXME: the table, operation, score, player-list and chat panes and the engine start here
    // once they exist; until then the frame keeps the framework's empty view.
    WriteLog("Game entered: the frame starts its panes");
}
