#include "engine/core/EngineClock.h"

#include "engine/base/EnginePlatform.h"

namespace {

int g_timerMode = 1;
DWORD g_lastTime = 0;
bool g_haveTime = false;
EngineTimeSource g_source = nullptr;

}  // namespace

void SetEngineTimerMode(int mode) { g_timerMode = mode; }
int GetEngineTimerMode() { return g_timerMode; }

DWORD GetEngineTime() {
    DWORD now = g_source ? g_source() : static_cast<DWORD>(GetEngineTickCount());
    // Time never runs backwards; differences are taken unsigned, so a wrap is still forward.
    if (g_haveTime && static_cast<std::int32_t>(now - g_lastTime) < 0) now = g_lastTime;
    g_lastTime = now;
    g_haveTime = true;
    return now;
}

// Before the first reading there is no last value: what is timed from it (an Apply made before
// the first frame) would otherwise start at 0, hours behind a tick count.
DWORD GetLastEngineTime() { return g_haveTime ? g_lastTime : GetEngineTime(); }

void SetEngineTimeSource(EngineTimeSource source) {
    g_source = source;
    g_haveTime = false;
}
