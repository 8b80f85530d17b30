/*
 * Cuts and searches walk a text from its start one character at a time, because a GBK byte cannot
 * be told apart as lead or trail on its own; BoundaryAtOrBefore and CopyCut both rest on
 * CutLength.
 */
#include "platform/compat/Gbk.h"

#include <cstring>

namespace gbk {

std::size_t CutLength(const char* text, std::size_t length, std::size_t maxBytes) {
    std::size_t i = 0;
    const std::size_t limit = length < maxBytes ? length : maxBytes;
    while (i < limit && text[i] != '\0') {
        // The trail byte is tested against length, not limit, so a pair straddling the limit still
        // counts as 2 bytes and is left out whole.
        const bool pair = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < length && text[i + 1] != '\0';
        const std::size_t step = pair ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return i;
}

std::size_t BoundaryAtOrBefore(const char* text, std::size_t length, std::size_t pos) {
    return CutLength(text, length, pos);
}

const char* FindChar(const char* text, char ch) {
    for (const char* p = text; p && *p; ++p) {
        if (*p == ch) return p;
        if (IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') ++p;
    }
    return nullptr;
}

std::size_t CopyCut(char* dest, std::size_t capacity, const char* text) {
    if (capacity == 0) return 0;
    const std::size_t n = text ? CutLength(text, std::strlen(text), capacity - 1) : 0;
    if (n) std::memcpy(dest, text, n);
    dest[n] = '\0';
    return n;
}

}  // namespace gbk
