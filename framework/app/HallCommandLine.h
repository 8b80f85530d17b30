// The hall's command line: one text, optionally in double quotes, of up to 15 fields separated by
// '|' (fields 0 to 8 required), and the restart line that starts a new copy with the same fields.
#pragma once

#include <string>

struct HallCommandLine {
    int gameId = 0;          // 0
    char host[32] = "";      // 1, at most 31 bytes kept
    int roomId = 0;          // 2
    int hallWindow = 0;      // 3, a window handle
    int field4 = 0;          // 4, passed back on restart
    int userId = 0;          // 5
    int table = -1;          // 6
    int chair = -1;          // 7
    int lookerOn = 0;        // 8
    int restarted = 0;       // 9
    char title[128] = "";    // 10, at most 127 bytes kept
    int port = 0;            // 11; 0 or absent: the default port
    int roomOptions = 0;     // 12
    int roomType = 0;        // 13
    int field14 = 0;         // 14
};

const int kHallRequiredFields = 9;
const int kHallMaxParts = 30;
const int kChairs = 8;

// Parses the command line into `out`; false when it has fewer than 9 fields (the client must then
// offer to start the hall and end). Numbers are read as atoi reads them; cuts fall on GBK
// character boundaries.
bool ParseHallCommandLine(const char* commandLine, int defaultPort, HallCommandLine& out);

// The quoted restart line: fields 0 to 7 as stored, 0 for field 8, 1 for field 9, then 10 to 14.
// False, with the line empty, when the host or the title holds '|' or '"', which would move the
// fields of the new copy.
bool BuildRestartLine(const HallCommandLine& fields, std::string& line);

// The chair as an index of the chair records, or -1 when it is outside them.
inline int ChairIndex(int chair) { return chair >= 0 && chair < kChairs ? chair : -1; }
