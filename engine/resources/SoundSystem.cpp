/*
 * Hands out the installed sound system, or the system's own one while none is installed.
 */
#include "engine/resources/SoundSystem.h"

namespace {

ISoundSystem* g_soundSystem = nullptr;

} // namespace

ISoundSystem& SoundSystem() { return g_soundSystem ? *g_soundSystem : SystemSoundSystem(); }

void SetSoundSystem(ISoundSystem* system) { g_soundSystem = system; }
