// GBK (code page 936) text helpers: every cut of a text falls on a character boundary, and case
// folding touches ASCII letters only.
#pragma once

#include <cstddef>

namespace gbk {

// A lead byte starts a two-byte character (0x81..0xFE).
inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Length of the longest prefix of the NUL-terminated or `length`-long text that holds at most
// `maxBytes` bytes and does not split a two-byte character. A lead byte with no trail byte after
// it (at the end or before a NUL) counts as one character.
std::size_t CutLength(const char* text, std::size_t length, std::size_t maxBytes);

// Offset of the character boundary at or before `pos`.
std::size_t BoundaryAtOrBefore(const char* text, std::size_t length, std::size_t pos);

// The first `ch` in the NUL-terminated text that is a character of its own, never the trail byte
// of a two-byte character (a trail byte can be '|' or '\\'); null when there is none.
const char* FindChar(const char* text, char ch);
inline char* FindChar(char* text, char ch) { return const_cast<char*>(FindChar(static_cast<const char*>(text), ch)); }

// Copies at most `capacity - 1` bytes of `text` into `dest`, cut on a character boundary, and
// always terminates it (when capacity > 0). Returns the number of bytes copied.
std::size_t CopyCut(char* dest, std::size_t capacity, const char* text);

inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace gbk
