// The loopback game server: listens on 127.0.0.1, checks the greeting, speaks the frames with
// CRC-32 and the cipher layer under the server key of the settings file, answers requests
// from its scenario and logs every request it decodes (never the key).
//   lc_server [--port N] [--settings FILE] [--scenario FILE] [--game] [--auto-start] [--seed N]
//             [--move-ms N] [--silver N] [--log-dir DIR] [--dump-replay FILE] [--speak-first] [--never-accept]
// --port 0 takes a free port; with LC_PORT_FILE set, the port is written there once listening.
// --speak-first: each session sends a greeting first and expects none.
// --never-accept: a full accept queue that is never served, so connects to it time out.
// --game: the game mode: each session plays a table with the client at chair 0 and simulated
// players at chairs 1 and 2; --seed N deals the session's first deal from seed N (then N + 1...);
// --move-ms N: a simulated player's move follows the message before it after N ms (1500).
// --silver N: the client's silver before the first deal (5000, as the stand-in hall's default).
// --auto-start: a room that starts by itself: a deal starts once the client's scene has started
// (its appearance, 19840334), without the start request.
// --log-dir DIR: each session's bytes both ways go to DIR/session-ID-TIME.replay.
// --dump-replay FILE: prints the messages of a replay log (read with the settings' key) and ends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/stat.h>

#include <climits>
#include <cerrno>
#include <ctime>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tools/server/FrameworkReplies.h"
#include "tools/server/GameMode.h"
#include "tools/server/GameWire.h"
#include "tools/server/ReplayLog.h"
#include "tools/server/Scenario.h"
#include "tools/server/Session.h"
#include "utility/base/Settings.h"
#include "utility/net/PacketFilter.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: lc_server [--port N] [--settings FILE] [--scenario FILE] [--game] [--seed N] "
                         "[--auto-start] [--move-ms N] [--silver N] [--log-dir DIR] [--dump-replay FILE] [--speak-first] [--never-accept]\n");
    return 2;
}

bool WritePortFile(const char* path, int port) {
    const std::string tmp = std::string(path) + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "%d\n", port);
    return std::fclose(f) == 0 && std::rename(tmp.c_str(), path) == 0;
}

// Connects to the listener until one connect stays pending: its accept queue is then full.
// The connections stay open for the life of the process.
bool FillAcceptQueue(const sockaddr_in& address) {
    for (int i = 0; i < 16; ++i) {
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (s < 0) return false;
        if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) continue;
        if (errno != EINPROGRESS) return false;
        pollfd p{s, POLLOUT, 0};
        if (poll(&p, 1, 200) == 0) return true;
    }
    return false;
}

// DIR/session-ID-YYYYmmdd-HHMMSS.replay, the folder made when missing.
std::unique_ptr<lc::CReplayWriter> OpenReplay(const std::string& dir, int id) {
    if (dir.empty()) return nullptr;
    mkdir(dir.c_str(), 0755);
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    auto replay = std::make_unique<lc::CReplayWriter>();
    const std::string path = dir + "/session-" + std::to_string(id) + "-" + stamp + ".replay";
    if (!replay->Open(path)) {
        std::printf("session %d: cannot write the replay log %s\n", id, path.c_str());
        return nullptr;
    }
    std::printf("session %d: replay log %s\n", id, path.c_str());
    return replay;
}

// One line per message: time, direction, kind, sequence, code, length, and a game message's
// sub-code.
int DumpReplay(const std::string& path, const FilterSettings& filters) {
    lc::ReplayLog log;
    std::vector<lc::ReplayMessage> messages;
    std::string error;
    const bool read = lc::ReadReplayLog(path, log, error);
    const bool decoded = lc::DecodeReplay(log, filters, messages, error);
    for (const lc::ReplayMessage& m : messages) {
        lc::GameMessageView view;
        const bool game = (m.code == lc::CODE_GAME_MESSAGE || m.code == lc::CODE_GAME_REQUEST) &&
                          lc::ReadGameMessage(m.body.data(), m.body.size(), view);
        std::printf("%8u ms %s %-12s seq=%u code=%ld length=%zu", m.ms, m.direction == lc::REPLAY_FROM_CLIENT ? "<-" : "->",
                    m.kind == PIECE_REPLY ? "reply" : (m.direction == lc::REPLAY_FROM_CLIENT ? "request" : "notification"),
                    m.sequence, m.code, m.body.size());
        if (game) std::printf(" sub-code=%d chair=%d", view.head.subCode, view.head.common.chair);
        std::printf("\n");
    }
    if (read && decoded) return 0;
    std::fprintf(stderr, "lc_server: %s\n", error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 21231;
    std::string settings = LC_SOURCE_DIR "/res/mlkp.ini";
    std::string scenarioFile;
    bool speakFirst = false;
    bool neverAccept = false;
    bool game = false;
    GameModeOptions gameOptions;
    std::string logDir;
    std::string dumpFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--game") {
            game = true;
            continue;
        }
        if (arg == "--auto-start") {
            gameOptions.autoStart = true;
            continue;
        }
        if (arg == "--speak-first") {
            speakFirst = true;
            continue;
        }
        if (arg == "--never-accept") {
            neverAccept = true;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        if (arg == "--port") {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end || value < 0 || value > 65535) return Usage();
            port = static_cast<int>(value);
        } else if (arg == "--settings") {
            settings = argv[++i];
        } else if (arg == "--scenario") {
            scenarioFile = argv[++i];
        } else if (arg == "--seed") {
            char* end = nullptr;
            const unsigned long value = std::strtoul(argv[++i], &end, 10);
            if (*end || value > 0xFFFFFFFFul) return Usage();
            gameOptions.seeded = true;
            gameOptions.seed = static_cast<std::uint32_t>(value);
        } else if (arg == "--move-ms") {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end || value < 0 || value > 60000) return Usage();
            gameOptions.moveDelayMs = static_cast<int>(value);
        } else if (arg == "--silver") {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end || value < 0 || value > INT_MAX) return Usage();
            gameOptions.clientSilver = static_cast<int>(value);
        } else if (arg == "--log-dir") {
            logDir = argv[++i];
        } else if (arg == "--dump-replay") {
            dumpFile = argv[++i];
        } else {
            return Usage();
        }
    }
    KeySettings keys;
    std::string error;
    if (!LoadKeySettings(settings, keys, error)) {
        std::fprintf(stderr, "lc_server: %s\n", error.c_str());
        return 1;
    }
    if (!dumpFile.empty()) {
        const FilterSettings filters{keys.serverKey.data(), 128, FILTER_CIPHER, 0, kMaxPieceBytes};
        return DumpReplay(dumpFile, filters);
    }
    CScenario scenario;
    AddFrameworkReplies(scenario);
    if (game) AddGameMode(scenario, gameOptions);
    if (!scenarioFile.empty() && !scenario.LoadFile(scenarioFile, error)) {
        std::fprintf(stderr, "lc_server: %s\n", error.c_str());
        return 1;
    }
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t size = sizeof(address);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, neverAccept ? 0 : 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::perror("lc_server: listen");
        return 1;
    }
    port = ntohs(address.sin_port);
    if (neverAccept && !FillAcceptQueue(address)) {
        std::fprintf(stderr, "lc_server: the accept queue could not be filled\n");
        return 1;
    }
    std::printf("lc_server: listening on 127.0.0.1:%d (settings %s)\n", port, settings.c_str());
    std::fflush(stdout);
    if (const char* portFile = std::getenv("LC_PORT_FILE")) {
        if (!WritePortFile(portFile, port)) {
            std::fprintf(stderr, "lc_server: cannot write %s\n", portFile);
            return 1;
        }
    }
    while (neverAccept) pause();
    // The key lives as long as the process; the sessions share it.
    static std::vector<BYTE> serverKey = keys.serverKey;
    const FilterSettings filters{serverKey.data(), 128, FILTER_CIPHER, 0, kMaxPieceBytes};
    for (int id = 1;; ++id) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        std::printf("session %d: connected\n", id);
        std::fflush(stdout);
        std::thread([fd, id, filters, speakFirst, &scenario, logDir] {
            CSession session(fd, id, filters, scenario);
            session.SetReplay(OpenReplay(logDir, id));
            session.Run(speakFirst);
            std::fflush(stdout);
        }).detach();
    }
}
