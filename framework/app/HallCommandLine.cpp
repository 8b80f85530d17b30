/*
 * Turns the start line into a HallCommandLine and writes such a record back as the line for a
 * restarted copy. Parsing fills a local record and copies it out only on success, so a refused
 * line leaves the caller's record untouched. Both functions rely on the same field order and must
 * change together.
 */
#include "framework/app/HallCommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/common/Helpers.h"
#include "platform/compat/Gbk.h"

bool ParseHallCommandLine(const char* commandLine, int defaultPort, HallCommandLine& out) {
    std::string line = commandLine ? commandLine : "";
    if (!line.empty() && line[0] == '"') {
        // Only the opening quote is checked; the last character goes whatever it is, and a lone
        // quote leaves an empty line.
        line = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
    }
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    char* parts[kHallMaxParts] = {};
    char* rest = nullptr;
    int n = SplitByBar(text.data(), parts, kHallMaxParts, &rest);
    if (n < kHallRequiredFields) {
        return false;
    }
    HallCommandLine f;
    f.gameId = std::atoi(parts[0]);
    gbk::CopyCut(f.host, sizeof f.host, parts[1]);
    f.roomId = std::atoi(parts[2]);
    f.hallWindow = std::atoi(parts[3]);
    f.field4 = std::atoi(parts[4]);
    f.userId = std::atoi(parts[5]);
    f.table = std::atoi(parts[6]);
    f.chair = std::atoi(parts[7]);
    f.lookerOn = std::atoi(parts[8]);
    // Fields missing from here on keep the defaults of the record.
    if (n > 9) {
        f.restarted = std::atoi(parts[9]);
    }
    if (n > 10) {
        gbk::CopyCut(f.title, sizeof f.title, parts[10]);
    }
    if (n > 11) {
        f.port = std::atoi(parts[11]);
    }
    if (n > 12) {
        f.roomOptions = std::atoi(parts[12]);
    }
    if (n > 13) {
        f.roomType = std::atoi(parts[13]);
    }
    if (n > 14) {
        f.field14 = std::atoi(parts[14]);
    }
    // An absent port, "0" and text that is no number all arrive here as 0.
    if (f.port == 0) {
        f.port = defaultPort;
    }
    out = f;
    return true;
}

bool BuildRestartLine(const HallCommandLine& f, std::string& line) {
    line.clear();
    if (std::strpbrk(f.host, "|\"") || std::strpbrk(f.title, "|\"")) {
        return false;
    }
    // The longest line fits: 11 numbers of up to 11 characters, two single digits, 31 and 127
    // bytes of text, 14 bars and 2 quotes make 297.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "\"%d|%s|%d|%d|%d|%d|%d|%d|%d|%d|%s|%d|%d|%d|%d\"", f.gameId, f.host,
                  f.roomId, f.hallWindow, f.field4, f.userId, f.table, f.chair, 0, 1, f.title, f.port,
                  f.roomOptions, f.roomType, f.field14);
    line = buffer;
    return true;
}
