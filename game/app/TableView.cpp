#include "game/app/TableView.h"

#include "engine/core/EngineClock.h"
#include "game/app/LongCardApp.h"

void CLongCardScene::OnScreenInit() { SetEngineTimerMode(2); }

void CLongCardScene::OnScreenReady() { SetBackgroundColor(kTableColor); }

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
    if (ITableSceneNotices* scene = app->GetTableScene()) scene->ReloadSeats();
    if (IScorePaneNotices* score = app->GetScorePaneNotices()) score->FillScoreRows();
}
