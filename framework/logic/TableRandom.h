// The one seedable generator of the table logic. It gives the sequence of the Windows C
// runtime's rand() for a seed (state = state * 214013 + 2531011, result bits 16..30), on every
// platform, so that a seed deals the same wall everywhere.
#pragma once

#include <cstdint>

namespace lc {

class CTableRandom {
public:
    static constexpr int kMax = 0x7FFF;

    explicit CTableRandom(std::uint32_t seed = 1) : state_(seed) {}
    void Seed(std::uint32_t seed) { state_ = seed; }
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    std::uint32_t state_;
};

// The process's generator, used where no other is given (seeded once by whoever starts the
// process; never reseeded from the clock by the table logic).
CTableRandom& SharedTableRandom();

}  // namespace lc
