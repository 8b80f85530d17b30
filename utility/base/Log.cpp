/*
 * Formats entries and appends them to the file of the current day. All callers share one LogState
 * behind one mutex; the public functions take the lock, then WriteEntry or FilePath works on the
 * state without locking. WriteLog and WriteLogText go through WriteEntry, which cuts, stamps and
 * ends the line, while WriteLogLine goes straight to the file. The settings can change at any time
 * and apply from the next entry on.
 */
#include "utility/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/compat/Gbk.h"
#include "utility/base/Paths.h"
#include "utility/base/System.h"

namespace {

const std::size_t kEntryLimit = 3999;

struct LogState {
    std::mutex lock;
    std::string prefix = "QEPLog";
    DWORD flags = LOG_LINE_END | LOG_TO_FILE;
    std::string folder;
    bool folderSet = false;
    // Runs while the lock is held, so a clock must not call back into the log.
    LogClock clock = nullptr;
};

// Built on first use, so logging works even from the constructors of other static objects.
LogState& State() {
    static LogState state;
    return state;
}

LogTime Now(const LogState& s) {
    return s.clock ? s.clock() : GetLocalLogTime();
}

// Needs the lock, since the first call may store the program folder. The parts are joined as they
// are, so a folder must end with its separator: prefix "QEPLog" on 5 March 2024 gives
// QEPLog20240305.log.
std::string FilePath(LogState& s, const LogTime& t) {
    if (!s.folderSet) {
        GetProgramDir(s.folder);
        s.folderSet = true;
    }
    char date[32];
    std::snprintf(date, sizeof(date), "%04d%02d%02d.log", t.year, t.month, t.day);
    return s.folder + s.prefix + date;
}

// Writes one entry; the caller holds the lock.
void WriteEntry(LogState& s, const char* entry, std::size_t length) {
    length = gbk::CutLength(entry, length, kEntryLimit);
    // Read once, so the stamp and the file name agree even at midnight.
    const LogTime t = Now(s);
    char stamp[64];
    const int n = std::snprintf(stamp, sizeof(stamp), "%04d/%02d/%02d  %02d:%02d:%02d  ", t.year,
                                t.month, t.day, t.hour, t.minute, t.second);
    std::string line(stamp, n > 0 ? static_cast<std::size_t>(n) : 0);
    line.append(entry, length);
    if (s.flags & LOG_LINE_END) line.append("\r\n");
    if (s.flags & LOG_TO_FILE) AppendToFile(FilePath(s, t), line.data(), line.size());
}

}  // namespace

void InitLog(const char* prefix, DWORD flags) {
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (prefix) s.prefix = prefix;
    if (flags) s.flags = flags;
}

void TermLog() {}

void WriteLog(const char* format, ...) {
    if (!format) return;
    // One byte beyond the limit, so the cut can tell whether the last one starts a character.
    char entry[kEntryLimit + 2];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(entry, sizeof(entry), format, args);
    va_end(args);
    if (n < 0) return;
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // vsnprintf returns the untruncated length, which can exceed the buffer, so the stored text is
    // measured instead.
    WriteEntry(s, entry, std::strlen(entry));
}

void WriteLogText(const char* text) {
    if (!text) return;
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    WriteEntry(s, text, std::strlen(text));
}

void WriteLogLine(const char* line, std::size_t length) {
    if (!line) return;
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // The line goes out without stamp, cut or added CR LF; LOG_LINE_END has no effect here.
    if (s.flags & LOG_TO_FILE) AppendToFile(FilePath(s, Now(s)), line, length);
}

void SetLogFolder(const std::string& folder) {
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.folder = folder;
    s.folderSet = true;
}

void SetLogClock(LogClock clock) {
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.clock = clock;
}

std::string GetLogFilePath(const LogTime& time) {
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return FilePath(s, time);
}
