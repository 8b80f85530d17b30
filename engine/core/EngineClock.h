// The engine clock and timer mode. Mode 1 reads the tick count; other modes a finer counter
// (both come from one injectable time source so tests can drive the engine's time).
#pragma once

#include "platform/compat/compat.h"

// The time source: milliseconds, wrapping at 32 bits.
typedef DWORD (*EngineTimeSource)();

void SetEngineTimerMode(int mode);
int GetEngineTimerMode();
// Reads the clock (never going back from the last reading) and keeps the value.
DWORD GetEngineTime();
// The last value GetEngineTime returned (a first reading when there was none).
DWORD GetLastEngineTime();
// Replaces the time source; nullptr restores the tick count.
void SetEngineTimeSource(EngineTimeSource source);
