#include "game/app/LongCardApp.h"

#include "framework/frame/GameFrameWnd.h"
#include "game/app/MainFrame.h"

namespace {
const UINT kMainFrameResource = 128;
}

CLongCardApp::CLongCardApp() : CGameApp("mlkp", 21231, 22, 1), m_connection(nullptr, 0, 0, 0) {}

BOOL CLongCardApp::InitInstance() {
    if (!CGameApp::InitInstance()) {
        return FALSE;
    }
    return CreateMainWindow();
}

BOOL CLongCardApp::CreateMainWindow() {
    AddDocTemplate(new CSingleDocTemplate(kMainFrameResource, RUNTIME_CLASS(CGameDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CGameView)));
    m_nCmdShow = SW_SHOWMAXIMIZED;
    OnFileNew();
    if (!m_pMainWnd) {
        return FALSE;
    }
    AttachMainWindow(m_pMainWnd->m_hWnd);
    // Top-most and back brings the window in front of the others.
    m_pMainWnd->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_pMainWnd->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->SetForegroundWindow();
    m_pMainWnd->SetWindowText(GetTitleText());
    return TRUE;
}

int CLongCardApp::ExitInstance() {
    CloseConnection();
    return CGameApp::ExitInstance();
}
