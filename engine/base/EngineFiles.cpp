/*
 * Splits paths into extension and base name, and puts argument checks in front of the file reads
 * that ReadFileWithLength carries out. Both name functions first skip the folder part, so a dot in
 * a folder name is never taken for an extension.
 */
#include "engine/base/EngineFiles.h"

#include "engine/base/EnginePlatform.h"

#include <cstring>

std::string MakeProgramPath(const char* name) { return GetProgramFolder() + (name ? name : ""); }

std::unique_ptr<char[]> ReadWholeFile(const char* path, std::size_t* length) {
    // An empty path returns before the read, so nothing is logged and the length stays untouched.
    if (!path || !*path) return nullptr;
    return ReadFileWithLength(path, length);
}

std::unique_ptr<char[]> ReadFileText(const char* path) {
    if (!path) return nullptr;
    return ReadFileWithLength(path, nullptr);
}

namespace {

// Offset of the file name in a path with either separator.
std::size_t FileNameStart(const char* path) {
    const char* start = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') start = p + 1;
    }
    return static_cast<std::size_t>(start - path);
}

}  // namespace

std::string GetFileExtension(const char* path) {
    if (!path) return std::string();
    const char* name = path + FileNameStart(path);
    const char* dot = std::strrchr(name, '.');
    if (!dot) return std::string();
    std::string ext(dot);
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return ext;
}

std::string GetFileBaseName(const char* path) {
    if (!path) return std::string();
    const char* name = path + FileNameStart(path);
    const char* dot = std::strrchr(name, '.');
    // The last dot ends the base name: "b.c.d" gives "b.c".
    return dot ? std::string(name, dot) : std::string(name);
}
