// The engine's random source: the shared generator, a seedable one, and chance draws.
#pragma once

#include <cstdint>

// The engine's one random source. Every random use in the engine draws from it; tests inject a
// seeded one.
class CEngineRandom {
public:
    virtual ~CEngineRandom() = default;
    // A value in [0, 0x7FFFFFFF].
    virtual std::uint32_t Next() = 0;
};

// The current generator (a default one seeded once from the clock until another is set).
CEngineRandom& EngineRandom();
// Sets the generator; nullptr restores the default one. The caller keeps ownership.
void SetEngineRandom(CEngineRandom* random);

// A seedable generator (a 32-bit linear congruential generator with the high bits taken).
class CSeededRandom : public CEngineRandom {
public:
    explicit CSeededRandom(std::uint32_t seed) : m_state(seed) {}
    std::uint32_t Next() override;
    void Seed(std::uint32_t seed) { m_state = seed; }

private:
    std::uint64_t m_state;
};

// 0 when range <= 0 or threshold >= range - 1; 1 when threshold <= 0; otherwise a draw
// r % range >= threshold.
int RandomChance(int range, int threshold);
