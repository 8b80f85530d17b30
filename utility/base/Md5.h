// MD5 message digest (RFC 1321).
#pragma once

#include <cstddef>
#include <string>

#include "platform/compat/compat.h"

struct Md5Context {
    DWORD count[2];   // bit count, low word first
    DWORD state[4];
    BYTE buffer[64];
    BYTE digest[16];  // written by Md5Final
};

// Starts a digest; a non-null initial gives the four state words instead of the standard ones.
void Md5Init(Md5Context* context, const DWORD* initial = nullptr);
void Md5Update(Md5Context* context, const void* bytes, std::size_t length);
void Md5Final(Md5Context* context);

// Appends each byte as two lower-case hex digits.
void AppendHex(const void* bytes, std::size_t count, std::string& text);
