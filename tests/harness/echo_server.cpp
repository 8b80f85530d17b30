// A native TCP echo peer on 127.0.0.1 for the harness tests. It listens on a free port, writes
// the port to the file named by LC_PORT_FILE (or prints it), and sends every byte it receives
// back to its sender. It ends after 120 seconds without a connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) { std::perror("socket"); return 1; }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, 8) != 0) {
        std::perror("bind/listen");
        return 1;
    }
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);

    if (const char* portFile = std::getenv("LC_PORT_FILE")) {
        const char* tmpSuffix = ".tmp";
        char tmp[4096];
        std::snprintf(tmp, sizeof tmp, "%s%s", portFile, tmpSuffix);
        FILE* f = std::fopen(tmp, "w");
        if (!f) { std::perror("port file"); return 1; }
        std::fprintf(f, "%d\n", port);
        std::fclose(f);
        std::rename(tmp, portFile);  // readers never see a half-written file
    } else {
        std::printf("%d\n", port);
        std::fflush(stdout);
    }

    for (;;) {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, 120 * 1000) <= 0) return 0;
        const int peer = accept(listener, nullptr, nullptr);
        if (peer < 0) continue;
        char buf[4096];
        for (;;) {
            pollfd q{peer, POLLIN, 0};
            if (poll(&q, 1, 30 * 1000) <= 0) break;
            const ssize_t n = recv(peer, buf, sizeof buf, 0);
            if (n <= 0) break;
            std::fprintf(stderr, "echo: %zd bytes\n", n);
            if (send(peer, buf, static_cast<size_t>(n), 0) != n) break;
        }
        close(peer);
    }
}
