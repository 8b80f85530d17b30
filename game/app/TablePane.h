// The table pane: the engine's host view with the long-card table scene attached.
#pragma once

#include "engine/host/RQGameTableView.h"

// The table scene as far as it is built: the engine runs on the timer procedure (mode 2) and
// draws the table's background.
class CLongCardScene : public CGameBaseSystem {
public:
    static constexpr COLORREF kTableColor = 0x2D5A1E;  // a dark green cloth
    void OnScreenInit() override;
    void OnScreenReady() override;
};

class CTablePane : public CRQGameTableView {
    DECLARE_DYNCREATE(CTablePane)
public:
    CTablePane();
    CLongCardScene& Scene() { return m_scene; }

private:
    CLongCardScene m_scene;
};
