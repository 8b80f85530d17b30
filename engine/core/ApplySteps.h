// The Apply step callbacks: each moves, fades, shows, resizes or animates its entity a little
// and answers non-zero when the Apply has finished.
#pragma once

#include "engine/core/EntitySystem.h"

// 1 when the tick is due (the last tick time then moves on: to now in timer mode 1, else by one
// interval); differences are taken so a 32-bit clock wrap changes nothing.
int IsTickDue(ApplyParams* block, DWORD now);

int MoveStep(CResourceObject* entity, ApplyParams* block, CEntitySystem* system, DWORD now);
int ShowStep(CResourceObject* entity, ApplyParams* block, CEntitySystem* system, DWORD now);
int FadeStep(CResourceObject* entity, ApplyParams* block, CEntitySystem* system, DWORD now);
int WaitStep(CResourceObject* entity, ApplyParams* block, CEntitySystem* system, DWORD now);
int TickStep(CResourceObject* entity, ApplyParams* block, CEntitySystem* system, DWORD now);
int DestroyStep(CResourceObject* entity, ApplyParams* block, CEntitySystem* system, DWORD now);
int FramePlayStep(CResourceObject* entity, ApplyParams* block, CEntitySystem* system, DWORD now);
int ResizeStep(CResourceObject* entity, ApplyParams* block, CEntitySystem* system, DWORD now);
