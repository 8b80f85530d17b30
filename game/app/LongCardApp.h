// CLongCardApp: the long-card game's application object (game code "mlkp", port 21231, version
// 22.1). It owns the game's connection and skin object and, once the framework's start-up has
// succeeded, creates the main window through the document template and tells the hall.
#pragma once

#include "framework/app/GameApp.h"
#include "framework/connection/GameConnection.h"

class CLongCardApp : public CGameApp {
public:
    CLongCardApp();

    BOOL InitInstance() override;
    int ExitInstance() override;
    CGameConnection* GetConnection() override { return &m_connection; }
    CGameSkin* GetSkin() override { return &m_skin; }

private:
    BOOL CreateMainWindow();

    CGameConnection m_connection;
    CGameSkin m_skin;
};
