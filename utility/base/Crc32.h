// The standard reflected CRC-32 (the value zlib's crc32 gives).
#pragma once

#include <cstddef>

#include "platform/compat/compat.h"

// CRC-32 of the bytes; null bytes or a length of 0 give 0.
DWORD Crc32(const void* bytes, std::size_t length);

// Continues a CRC-32 over more bytes: Crc32Continue(Crc32(a), b) == Crc32(a + b).
DWORD Crc32Continue(DWORD crc, const void* bytes, std::size_t length);
