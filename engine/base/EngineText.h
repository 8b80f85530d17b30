// Text helpers of the engine (texts are GBK).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Lower-cases ASCII A-Z in place and leaves both bytes of a double-byte character untouched;
// stops at the terminating NUL even right after a lead byte.
void MakeLowerMbcs(char* text);

// Decimal value of the text (atoi rules, clamped to the int range).
int TextToInt(const char* text);
// The characters strictly between the first and the last double quote, or the whole text when it
// holds fewer than two.
std::string ExtractQuoted(const std::string& text);
// Appends the comma-separated parts (see the engine's tag parser); returns the list's size.
int SplitCommaList(const std::string& text, std::vector<std::string>& list);

// The longest prefix of text[0..length) of at most `limit` bytes that ends on a GBK character
// boundary (a lead byte 0x81-0xFE takes the byte after it along).
std::size_t GbkPrefixLength(const char* text, std::size_t length, std::size_t limit);
