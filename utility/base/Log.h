// The daily log: one per process, one lock, one file per day named <folder><prefix>YYYYMMDD.log.
#pragma once

#include <cstddef>
#include <string>

#include "platform/compat/compat.h"

#if defined(_WIN32) && defined(__GNUC__) && !defined(__clang__)
#define LC_PRINTF_FORMAT(f, a) __attribute__((format(gnu_printf, f, a)))
#elif defined(__GNUC__)
#define LC_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define LC_PRINTF_FORMAT(f, a)
#endif

enum : DWORD {
    LOG_LINE_END = 0x8,     // each line ends with CR LF
    LOG_TO_FILE = 0x80000,  // each line goes to the log file
};

// A non-null prefix replaces "QEPLog"; a non-zero flag word replaces 0x80008.
void InitLog(const char* prefix, DWORD flags);
void TermLog();

// One printf-style entry (cut to 3999 characters), prefixed with the local date and time.
// The format must be a literal of the program: outside text goes through WriteLogText.
void WriteLog(const char* format, ...) LC_PRINTF_FORMAT(1, 2);
void WriteLogText(const char* text);

// Appends a line that another writer has already formatted, byte for byte, to the same file
// under the same lock (the engine's log uses this).
void WriteLogLine(const char* line, std::size_t length);

// Local date and time, for the line prefix and the file name.
struct LogTime {
    int year, month, day, hour, minute, second;
};
typedef LogTime (*LogClock)();

// Where the files go (the program folder until set) and where the time comes from (the local
// clock until set); for tests and for a program whose folder is read-only.
void SetLogFolder(const std::string& folder);
void SetLogClock(LogClock clock);
// The path of the file a line written at that time goes to.
std::string GetLogFilePath(const LogTime& time);
