/*
 * Draws chance results from whichever generator is current: the one set by the caller, or a
 * clock-seeded default that is built on first use.
 */
#include "engine/base/EngineRandom.h"

#include "engine/base/EnginePlatform.h"

std::uint32_t CSeededRandom::Next() {
    m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(m_state >> 33);
}

namespace {

CEngineRandom* g_random = nullptr;

CEngineRandom& DefaultRandom() {
    static CSeededRandom random(GetEngineTickCount());
    return random;
}

}  // namespace

CEngineRandom& EngineRandom() { return g_random ? *g_random : DefaultRandom(); }

void SetEngineRandom(CEngineRandom* random) { g_random = random; }

int RandomChance(int range, int threshold) {
    // A result settled here draws no number, so the generator's sequence does not advance.
    if (range <= 0 || threshold >= range - 1) return 0;
    if (threshold <= 0) return 1;
    return static_cast<int>(EngineRandom().Next() % static_cast<std::uint32_t>(range)) >= threshold;
}
