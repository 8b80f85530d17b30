// The three hashes of a resource name (a resource is found by all three).
#pragma once

#include "platform/compat/compat.h"

// h = h * b + c, b from 63689 times 378551 after each byte; bytes signed; 31 bits.
DWORD RSHash(const char* text);
// h = 1315423911; h ^= (h << 5) + c + (h >> 2); bytes signed; 31 bits.
DWORD JSHash(const char* text);
// h = h * 31 + c; bytes unsigned; all 32 bits.
DWORD Hash31(const char* text);
