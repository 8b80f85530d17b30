// The few services that ask the operating system: the program folder, files, time, randomness.
#pragma once

#include <cstddef>
#include <string>

#include "platform/compat/compat.h"
#include "utility/base/Log.h"

// Drive and folder of the program file, ending with the separator. Returns 1.
int GetProgramDir(std::string& dir);

// kind 0: something that is not a folder exists at the path; any other kind: a folder exists.
bool PathExists(const char* path, int kind);

// Seconds since 1970 (UTC).
long long GetCurrentTimeSeconds();

// The local date and time.
LogTime GetLocalLogTime();

// Fills the buffer from the system's cryptographic generator. 1 on success, 0 on failure.
int RandomBytes(void* buffer, std::size_t n);

// Appends to a file (created when missing). False when it cannot be opened or written.
bool AppendToFile(const std::string& path, const void* bytes, std::size_t length);
