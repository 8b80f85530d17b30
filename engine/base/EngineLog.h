// The engine log (the daily "Game" log file) and the system's error box.
#pragma once

#include <string>

// Formats the text (printf rules, at most 1023 bytes, cut on a GBK boundary) and appends the
// line "yyyy/mm/dd     hh:mm:ss      text\r\n" to the daily log file ("GameYYYYMMDD.log" in the
// program folder once the log is opened with the prefix "Game"), under the daily log's lock.
// The format must be a literal; outside text goes in as an argument.
void WriteGameLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Builds the engine log line for a given local time (exposed for tests).
std::string FormatGameLogLine(int year, int month, int day, int hour, int minute, int second,
                              const char* text);
// The daily log file name for a date, "Game%d%02d%02d.log".
std::string GameLogFileName(int year, int month, int day);

// Shows the system's message for the last error of the calling thread:
// "<operation> 由于以下错误而失败: <message>" in an error box captioned "错误".
void ShowSystemError(const char* operation);

// Whether the application's main window is visible (true until one is set, and off Windows).
bool IsMainWindowVisible();
// The main window that IsMainWindowVisible asks about (an HWND on Windows).
void SetEngineMainWindow(void* window);
