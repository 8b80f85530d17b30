/*
 * Works on byte strings in which a character may take two bytes: lower-casing, number parsing,
 * quote and comma splitting, and cutting at a character boundary.
 */
#include "engine/base/EngineText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

void MakeLowerMbcs(char* text) {
    if (!text) return;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        if (*p & 0x80) {
            // Without this check the skip below and the loop's own step would pass the NUL and
            // read beyond the text.
            if (!p[1]) return;
            ++p;
        } else if (*p >= 'A' && *p <= 'Z') {
            *p = static_cast<unsigned char>(*p - 'A' + 'a');
        }
    }
}

int TextToInt(const char* text) {
    if (!text) return 0;
    errno = 0;
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

std::string ExtractQuoted(const std::string& text) {
    std::size_t first = text.find('"');
    std::size_t last = text.rfind('"');
    // Equal positions mean a single quote mark, which leaves the text whole.
    if (first == std::string::npos || first == last) return text;
    return text.substr(first + 1, last - first - 1);
}

int SplitCommaList(const std::string& text, std::vector<std::string>& list) {
    if (text.empty()) return static_cast<int>(list.size());
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
        list.push_back(text.substr(start, comma - start));
    }
    // A trailing comma leaves start at the end, so "a," adds one part, not two.
    if (start < text.size()) list.push_back(text.substr(start));
    return static_cast<int>(list.size());
}

std::size_t GbkPrefixLength(const char* text, std::size_t length, std::size_t limit) {
    if (length <= limit) limit = length;
    std::size_t i = 0;
    while (i < limit) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // A lead byte that is the text's last byte counts as one byte.
        std::size_t step = (c >= 0x81 && c <= 0xFE && i + 1 < length) ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return i;
}
