/*
 * Builds the engine's log lines and daily file names, and formats messages for the log.
 * WriteGameLog formats into a fixed buffer, cuts the text, adds the local time and passes the
 * finished line to AppendEngineLogLine.
 */
#include "engine/base/EngineLog.h"

#include "engine/base/EnginePlatform.h"
#include "engine/base/EngineText.h"

#include <cstdarg>
#include <cstdio>

std::string FormatGameLogLine(int year, int month, int day, int hour, int minute, int second,
                              const char* text) {
    char head[64];
    std::snprintf(head, sizeof head, "%02d/%02d/%02d     %02d:%02d:%02d      ", year, month, day,
                  hour, minute, second);
    std::string line(head);
    line += text;
    line += "\r\n";
    return line;
}

std::string GameLogFileName(int year, int month, int day) {
    char name[64];
    std::snprintf(name, sizeof name, "Game%d%02d%02d.log", year, month, day);
    return name;
}

void WriteGameLog(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the length the full text would have had, so a longer text is limited to
    // the 1023 bytes actually stored.
    std::size_t len = static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n)
                                                                : sizeof text - 1;
    // A cut by bytes alone could leave the first half of a two-byte character at the end.
    text[GbkPrefixLength(text, len, sizeof text - 1)] = '\0';

    EngineLocalTime t = GetEngineLocalTime();
    AppendEngineLogLine(FormatGameLogLine(t.year, t.month, t.day, t.hour, t.minute, t.second, text));
}
