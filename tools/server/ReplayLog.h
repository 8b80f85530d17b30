// The replay log of a session: the bytes that crossed the connection both ways, as the peer
// saw them, each with the milliseconds since the session began; and its reader, which also
// cuts the bytes back into the messages of the two sides.
//   file:  "LCREPLAY" [u32 version 1] [i64 start, ms since 1970]
//   entry: [u8 direction] [u32 ms] [u32 n] [n bytes]
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "utility/net/WireFormat.h"

namespace lc {

enum : int { REPLAY_FROM_CLIENT = 1, REPLAY_TO_CLIENT = 2 };

class CReplayWriter {
public:
    CReplayWriter() = default;
    ~CReplayWriter();
    CReplayWriter(const CReplayWriter&) = delete;
    CReplayWriter& operator=(const CReplayWriter&) = delete;

    bool Open(const std::string& path);
    void Write(int direction, const void* bytes, std::size_t n);
    const std::string& Path() const { return path_; }

private:
    std::mutex lock_;
    std::FILE* file_ = nullptr;
    std::string path_;
    std::chrono::steady_clock::time_point start_;
};

struct ReplayEntry {
    int direction;
    std::uint32_t ms;
    std::string bytes;
};

struct ReplayLog {
    long long startMs = 0;
    std::vector<ReplayEntry> entries;
};

// False for a file that is not a replay log, or that ends inside an entry (the entries before
// it are kept); error says why.
bool ReadReplayLog(const std::string& path, ReplayLog& log, std::string& error);

struct ReplayMessage {
    int direction;
    std::uint32_t ms;
    DWORD kind;      // PIECE_START: a request or a notification; PIECE_REPLY: a reply
    DWORD sequence;
    bool replyWanted;
    long code;
    std::string body;
};

// The messages of both directions in the order they were completed. False on bytes that break
// the protocol or a message that cannot be unpacked with the filters (messages before it kept).
bool DecodeReplay(const ReplayLog& log, const FilterSettings& filters, std::vector<ReplayMessage>& messages,
                  std::string& error);

}  // namespace lc
