/*
 * Splits paths and copies strings without breaking two-byte GBK characters. Both functions work on
 * zero-terminated text and treat null input as nothing to do.
 */
#include "utility/base/Paths.h"

#include "platform/compat/Gbk.h"

#include <cstring>

using gbk::IsLeadByte;

// The path must not point into out, which is cleared first. "d:\game\x.tar.gz" splits into "d:",
// "\game\", "x.tar" and ".gz".
void GetPathParts(const char* path, int flags, std::string& out) {
    out.clear();
    if (!path) return;
    const std::size_t length = std::strlen(path);
    std::size_t driveEnd = 0;
    if (length >= 2 && path[1] == ':' && !IsLeadByte(static_cast<unsigned char>(path[0]))) driveEnd = 2;
    // The folder ends after the last separator, the extension starts at the last dot after it.
    std::size_t dirEnd = driveEnd;
    std::size_t lastDot = std::string::npos;
    for (std::size_t i = driveEnd; i < length;) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        // Skips the second byte, which could look like a separator. A lead byte at the very end
        // counts as a single byte.
        if (IsLeadByte(c) && i + 1 < length) {
            i += 2;
            continue;
        }
        if (c == '\\' || c == '/') {
            dirEnd = i + 1;
            // A dot in a folder name starts no extension: "a.b\c" has none.
            lastDot = std::string::npos;
        } else if (c == '.') {
            lastDot = i;
        }
        ++i;
    }
    const std::size_t extStart = lastDot == std::string::npos ? length : lastDot;
    if (flags & PATH_DRIVE) out.append(path, driveEnd);
    if (flags & PATH_DIR) out.append(path + driveEnd, dirEnd - driveEnd);
    if (flags & PATH_NAME) out.append(path + dirEnd, extStart - dirEnd);
    if (flags & PATH_EXT) out.append(path + extStart, length - extStart);
}

void CopyString(char* destination, const char* source, int size) {
    if (!destination || !source || size == 0) return;
    const std::size_t length = std::strlen(source);
    if (size < 0) {
        std::memcpy(destination, source, length + 1);
        return;
    }
    // One byte is kept for the terminator: with size 4, two two-byte characters are cut to the
    // first, as the limit of 3 would split the second.
    const std::size_t n = gbk::CutLength(source, length, static_cast<std::size_t>(size) - 1);
    std::memcpy(destination, source, n);
    destination[n] = '\0';
}
