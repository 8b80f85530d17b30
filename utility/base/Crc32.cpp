#include "utility/base/Crc32.h"

#include <zlib.h>

#include <algorithm>

DWORD Crc32Continue(DWORD crc, const void* bytes, std::size_t length) {
    const Bytef* p = static_cast<const Bytef*>(bytes);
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
