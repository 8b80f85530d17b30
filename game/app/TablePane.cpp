/*
 * Attaches the table scene to its pane; the engine's screen callbacks then set timer mode and
 * background colour.
 */
#include "game/app/TablePane.h"

#include "engine/core/EngineClock.h"

void CLongCardScene::OnScreenInit() { SetEngineTimerMode(2); }

void CLongCardScene::OnScreenReady() { SetBackgroundColor(kTableColor); }

IMPLEMENT_DYNCREATE(CTablePane)

CTablePane::CTablePane() { AttachGameSystem(&m_scene); }
