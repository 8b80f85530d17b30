/*
 * Starts the framework before creating the main window, then records, shows and attaches that
 * window. A failure in either of the first two steps ends the start; on exit the connection closes
 * before the framework's cleanup.
 */
#include "game/LongCardApp.h"

CLongCardApp::CLongCardApp() : CGameApp("mlkp", 21231, 22, 1), m_connection(nullptr, 0, 0, 0) {}

BOOL CLongCardApp::InitInstance() {
    if (!CGameApp::InitInstance()) {
        return FALSE;
    }
    if (!m_mainWnd.CreateMain(GetTitleText())) {
        return FALSE;
    }
    m_pMainWnd = &m_mainWnd;
    m_mainWnd.ShowWindow(SW_SHOWMAXIMIZED);
    m_mainWnd.UpdateWindow();
    AttachMainWindow(m_mainWnd);
    m_mainWnd.SetWindowText(GetTitleText());
    return TRUE;
}

int CLongCardApp::ExitInstance() {
    CloseConnection();
    return CGameApp::ExitInstance();
}
