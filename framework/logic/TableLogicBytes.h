// The little-endian field access and the rounding helper the table logic's files share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/logic/TableHelpers.h"
#include "platform/compat/LeReader.h"

namespace lc {
namespace table_bytes {

inline void Put(void* out, std::size_t off, long long v) {
    StoreLe32(static_cast<std::uint8_t*>(out) + off, static_cast<std::uint32_t>(ClampToInt(v)));
}

inline void PutInts(void* out, std::size_t off, const int* v, int n) {
    for (int i = 0; i < n; ++i) Put(out, off + 4 * i, v[i]);
}

inline int Get(const void* in, std::size_t off) {
    return static_cast<int>(LoadLe32(static_cast<const std::uint8_t*>(in) + off));
}

// ceil(a * b / d) for a, b and d below 2^35 (d > 0), without overflowing 64 bits; the result
// must fit 64 bits.
inline std::uint64_t MulDivCeil(std::uint64_t a, std::uint64_t b, std::uint64_t d) {
    const std::uint64_t mask = 0xFFFFFFFFu;
    const std::uint64_t a0 = a & mask, a1 = a >> 32, b0 = b & mask, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t mid = (p00 >> 32) + (p01 & mask) + (p10 & mask);
    const std::uint64_t lo = (p00 & mask) | (mid << 32);
    const std::uint64_t hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
    std::uint64_t q = 0, rem = 0;
    for (int bit = 127; bit >= 0; --bit) {
        rem = (rem << 1) | (((bit >= 64 ? hi >> (bit - 64) : lo >> bit)) & 1u);
        q <<= 1;
        if (rem >= d) {
            rem -= d;
            q |= 1u;
        }
    }
    return q + (rem != 0 ? 1u : 0u);
}

}  // namespace table_bytes
}  // namespace lc
