#include "utility/base/Crc32.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace {

// Slicing by eight: table k gives the CRC of a byte followed by k zero bytes.
struct CrcTables {
    std::uint32_t t[8][256] = {};
    constexpr CrcTables() {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int b = 0; b < 8; ++b) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (int k = 1; k < 8; ++k)
            for (int i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
};
constexpr CrcTables kTables;

// Short inputs (a frame header, a small message): zlib's byte loop is bound by its table's
// latency there; its own word-wide loop takes over for the long ones.
constexpr std::size_t kShort = 1024;

std::uint32_t CrcShort(std::uint32_t crc, const unsigned char* p, std::size_t n) {
    const auto& t = kTables.t;
    crc = ~crc;
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t lo = crc ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                        std::uint32_t(p[3]) << 24);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][p[4]] ^
              t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; n > 0; --n, ++p) crc = (crc >> 8) ^ t[0][(crc ^ *p) & 0xFF];
    return ~crc;
}

}  // namespace

DWORD Crc32Continue(DWORD crc, const void* bytes, std::size_t length) {
    const Bytef* p = static_cast<const Bytef*>(bytes);
    if (p && length < kShort) return CrcShort(crc, p, length);
    uLong value = crc;
    while (p && length > 0) {
        const uInt step = static_cast<uInt>(std::min<std::size_t>(length, 1u << 30));
        value = crc32(value, p, step);
        p += step;
        length -= step;
    }
    return static_cast<DWORD>(value);
}

DWORD Crc32(const void* bytes, std::size_t length) {
    if (!bytes || length == 0) return 0;
    return Crc32Continue(0, bytes, length);
}
