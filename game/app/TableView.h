// CTableView: the table pane, the engine's host view with the game's table scene attached by the
// main frame. It hands three player events of the framework to the scene and the score pane.
#pragma once

#include "engine/host/RQGameTableView.h"
#include "framework/notify/NotifyPanes.h"

class CTableView : public CRQGameTableView, public ITableViewNotices {
    DECLARE_DYNCREATE(CTableView)
public:
    CTableView();

    // A player sat down, left, or the table's records were renewed: the scene first, then the
    // score pane, each when it exists.
    void OnPlayerSeated(const PlayerRecord& record) override;
    void OnPlayerLeftTable(const PlayerRecord& record) override;
    void OnRandomTableAssigned() override;
};
