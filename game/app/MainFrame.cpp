#include "game/app/MainFrame.h"

#include "framework/app/GameApp.h"
#include "game/app/TablePane.h"
#include "platform/skin/SkinLibrary.h"
#include "utility/base/Log.h"

IMPLEMENT_DYNCREATE(CMainFrame)

int CMainFrame::TablePaneWidth(int screenWidth, bool smallScreen) {
    return screenWidth * 13 / 18 + (smallScreen ? 55 : 40);
}

BOOL CMainFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == FRAME_MSG_START) {
        OnGameStart();
        *result = 0;
        return TRUE;
    }
    return CGameFrameWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CMainFrame::OnCreateClient(CREATESTRUCTA*, CCreateContext* context) {
    CGameApp* app = GetGameApp();
    const bool small = app && app->IsSmallScreen();
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    // FIXME: the operation, score-and-banner, player-list and chat panes are empty views until
    // their own classes exist; the layout is the game's.
    const CRuntimeClass* pane = RUNTIME_CLASS(CGameView);
    if (!m_outer.CreateStatic(this, 1, 2)) return FALSE;
    if (!m_outer.CreateView(0, 0, RUNTIME_CLASS(CTablePane), SIZE{TablePaneWidth(screenWidth, small), 0}, context)) {
        return FALSE;
    }
    if (!m_inner.CreateStatic(&m_outer, 4, 1, WS_CHILD | WS_VISIBLE, static_cast<UINT>(m_outer.IdFromRowCol(0, 1))) ||
        !m_outer.SetPane(0, 1, &m_inner)) {
        return FALSE;
    }
    const int heights[] = {OperationPaneHeight(), ScorePaneHeight(small), PlayerListPaneHeight(small), 0};
    for (int row = 0; row < 4; ++row) {
        if (!m_inner.CreateView(row, 0, pane, SIZE{0, heights[row]}, context)) return FALSE;
    }
    m_tablePane = m_outer.GetPane(0, 0);
    m_operationPane = m_inner.GetPane(0, 0);
    m_playerPane = m_inner.GetPane(2, 0);
    m_chatPane = m_inner.GetPane(3, 0);
    SetActiveView(dynamic_cast<CView*>(m_tablePane));
    SkinSplitters();
    return TRUE;
}

void CMainFrame::SkinSplitters() {
    HBITMAP vertical = skinppGetBitmapRes("SplitterVerBK");
    HBITMAP horizontal = skinppGetBitmapRes("SplitterHorBK");
    for (CSkinSplitterWnd* splitter : {&m_outer, &m_inner}) {
        splitter->SetBarStyle(2);
        splitter->SetBarBitmaps(vertical, horizontal);
        if (::IsWindow(splitter->m_hWnd)) splitter->Invalidate();
    }
}

void CMainFrame::OnGameStart() {
    WriteLog("Game entered: the frame starts its panes");
    for (CWnd* pane : {m_tablePane, m_operationPane, m_playerPane, m_chatPane}) {
        if (pane && ::IsWindow(pane->m_hWnd)) ::SendMessageA(pane->m_hWnd, kEngineStartMessage, 0, 0);
    }
}
