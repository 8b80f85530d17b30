// Path and text helpers. Texts are GBK: a byte 0x81..0xFE starts a two-byte character whose
// second byte may be '\\', so splitting and cutting walk characters, not bytes.
#pragma once

#include <cstddef>
#include <string>

enum : int {
    PATH_DRIVE = 1,
    PATH_DIR = 2,  // with its trailing separator
    PATH_NAME = 4,
    PATH_EXT = 8,  // with its dot
};

// The concatenation of the chosen parts of the path, in the order drive, folder, name, extension.
void GetPathParts(const char* path, int flags, std::string& out);

// Copies the text into a destination of size bytes (size -1: the whole text, the destination
// being large enough) and always terminates it; a longer text is cut on a character boundary.
// A null destination or source, or a size of 0, does nothing.
void CopyString(char* destination, const char* source, int size);
