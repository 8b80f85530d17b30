// The loopback game server: listens on 127.0.0.1, checks the greeting, speaks the frames with
// CRC-32 and the cipher layer under the server key of the settings file, answers requests
// from its scenario and logs every request it decodes (never the key).
//   lc_server [--port N] [--settings FILE] [--scenario FILE] [--speak-first] [--never-accept]
// --port 0 takes a free port; with LC_PORT_FILE set, the port is written there once listening.
// --speak-first: each session sends a greeting first and expects none.
// --never-accept: a full accept queue that is never served, so connects to it time out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tools/server/FrameworkReplies.h"
#include "tools/server/Scenario.h"
#include "tools/server/Session.h"
#include "utility/base/Settings.h"
#include "utility/net/PacketFilter.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: lc_server [--port N] [--settings FILE] [--scenario FILE] [--speak-first] "
                         "[--never-accept]\n");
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

}  // namespace

int main(int argc, char** argv) {
    int port = 21231;
    std::string settings = LC_SOURCE_DIR "/res/mlkp.ini";
    std::string scenarioFile;
    bool speakFirst = false;
    bool neverAccept = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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
    CScenario scenario;
    AddFrameworkReplies(scenario);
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
        std::thread([fd, id, filters, speakFirst, &scenario] {
            CSession session(fd, id, filters, scenario);
            session.Run(speakFirst);
            std::fflush(stdout);
        }).detach();
    }
}
