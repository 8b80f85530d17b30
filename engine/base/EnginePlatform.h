// The few operating-system services behind the engine utilities.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct EngineLocalTime {
    int year, month, day, hour, minute, second;
};

EngineLocalTime GetEngineLocalTime();
// Milliseconds since an arbitrary start, wrapping at 32 bits.
std::uint32_t GetEngineTickCount();

// The engine log's one writer: hands a finished line to the daily log, which appends it to its
// file under its lock.
void AppendEngineLogLine(const std::string& line);

// Reads a whole file (either separator accepted) into a NUL-terminated buffer; logs and gives
// nullptr when it cannot be opened or read.
std::unique_ptr<char[]> ReadFileWithLength(const char* path, std::size_t* length);

#include <vector>

// The plain files (no folders, no "." or "..") of a folder, by name (GBK names, also off
// Windows where the disk holds them in UTF-8).
std::vector<std::string> ListFolderFiles(const std::string& folder);
