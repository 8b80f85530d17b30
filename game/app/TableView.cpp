/*
 * Passes seat events from the table view to the table scene and the score pane. Each receiver is
 * looked up at the time of the event and skipped on its own when null, so one is updated even
 * while the other does not exist.
 */
#include "game/app/TableView.h"

#include "game/app/LongCardApp.h"

IMPLEMENT_DYNCREATE(CTableView)

CTableView::CTableView() { SetEarlyScreenInit(1); }

void CTableView::OnPlayerSeated(const PlayerRecord& record) {
    CLongCardApp* app = GetLongCardApp();
    if (!app) return;
    if (ITableSceneNotices* scene = app->GetTableScene()) scene->OnPlayerChanged(record.chair);
    if (IScorePaneNotices* score = app->GetScorePaneNotices()) score->SetScoreRows(record);
}

void CTableView::OnPlayerLeftTable(const PlayerRecord& record) {
    CLongCardApp* app = GetLongCardApp();
    if (!app) return;
    if (ITableSceneNotices* scene = app->GetTableScene()) scene->OnPlayerLeft(record.chair);
    if (IScorePaneNotices* score = app->GetScorePaneNotices()) score->RemoveScoreRow(record);
}

void CTableView::OnRandomTableAssigned() {
    CLongCardApp* app = GetLongCardApp();
    if (!app) return;
    // The whole table is new, so all seats and score rows are redone instead of one record's.
    if (ITableSceneNotices* scene = app->GetTableScene()) scene->ReloadSeats();
    if (IScorePaneNotices* score = app->GetScorePaneNotices()) score->FillScoreRows();
}
