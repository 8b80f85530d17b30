/*
 * Hashes zero-terminated names with three independent rolling formulas in wrapping 32-bit
 * arithmetic. A null text gives the same result as an empty one.
 */
#include "utility/base/NameHash.h"

#include <cstdint>

DWORD RSHash(const char* text) {
    std::uint32_t h = 0;
    std::uint32_t b = 63689;
    for (const char* p = text; p && *p; ++p) {
        // Sign extension matters for bytes from 0x80 on: 0xCB is added as 0xFFFFFFCB.
        h = h * b + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(*p)));
        b *= 378551u;
    }
    return h & 0x7FFFFFFFu;
}

DWORD JSHash(const char* text) {
    std::uint32_t h = 1315423911u;
    for (const char* p = text; p && *p; ++p) {
        h ^= (h << 5) + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(*p))) +
             (h >> 2);
    }
    return h & 0x7FFFFFFFu;
}

DWORD Hash31(const char* text) {
    std::uint32_t h = 0;
    // "abc" goes 97, 3105, 96354.
    for (const char* p = text; p && *p; ++p) h = h * 31u + static_cast<unsigned char>(*p);
    return h;
}
