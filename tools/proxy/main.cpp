// A loopback test proxy: SOCKS4, SOCKS4A, SOCKS5 (no authentication or user/password) and HTTP
// CONNECT (Basic), told apart by the first byte a client sends, forwarding to the target it asks
// for. With --user and --password, SOCKS5 and HTTP clients must present them. A name given with
// --alias stands for 127.0.0.1 here alone, so a client that cannot resolve it must send it by name.
//
//   lc_proxy [--port N] [--user U --password P] [--alias NAME]
//
// It listens on 127.0.0.1 (port 0: any free port), writes its port to the file named by
// LC_PORT_FILE when set, and logs one line per handshake to standard output (never a password).
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "utility/net/proxy/Base64Coder.h"

namespace {

// Main fills these four settings before it starts the first client thread and nothing writes them
// afterwards, which is why the threads read them without a lock.
std::string g_user;
std::string g_password;
std::string g_alias;
bool g_auth = false;

// The flush after each line matters when standard output is a pipe or a file: it would otherwise
// sit in a block buffer while a test waits for it.
void Log(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// A stream socket may hand over fewer bytes than asked, so this loops until n have come. A closed
// connection (0) and an error (-1) both give false. With n of 0 it returns true without touching
// the socket, which the zero-length fields of SOCKS5 rely on.
bool ReadExact(int fd, void* out, std::size_t n) {
    auto* p = static_cast<unsigned char*>(out);
    while (n > 0) {
        const ssize_t r = recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    while (n > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return, so the caller
        // gets false and the process gets no SIGPIPE.
        const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Reads one byte at a time so that nothing behind the terminator is consumed: those bytes belong
// to the next field or to the relayed stream.
bool ReadZeroText(int fd, std::string& text) {
    text.clear();
    for (;;) {
        char c;
        if (!ReadExact(fd, &c, 1)) return false;
        if (c == '\0') return true;
        // The terminator is tested first, so a text of 255 characters still passes and a 256th
        // character fails.
        if (text.size() >= 255) return false;
        text.push_back(c);
    }
}

// Connects to host:port (IPv4); -1 on failure.
int ConnectTarget(const std::string& named, unsigned port) {
    // The match is exact, case included. Without the empty test, an unset alias would turn an
    // empty host name into 127.0.0.1.
    const std::string host = !g_alias.empty() && named == g_alias ? "127.0.0.1" : named;
    addrinfo hints = {};
    // The lookup is held to IPv4 because the socket below is an AF_INET one; only the first
    // address found is tried.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return -1;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const bool ok = fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) == 0;
    // The list is freed only after connect, since ai_addr points into it.
    freeaddrinfo(found);
    if (!ok && fd >= 0) close(fd);
    // The caller owns the returned socket; it travels through the handshake to Serve, which closes
    // it.
    return ok ? fd : -1;
}

std::string Dotted(const unsigned char* a) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    return text;
}

// SOCKS4 and SOCKS4A: the version byte is already read.
int HandshakeSocks4(int client) {
    // Command (1 byte), port (2), IPv4 address (4); the user id follows as zero-terminated text.
    unsigned char head[7];
    std::string userId, host;
    if (!ReadExact(client, head, sizeof head) || !ReadZeroText(client, userId)) return -1;
    // The port comes high byte first: 0x1F 0x90 gives 31 * 256 + 144 = 8080.
    const unsigned port = (head[1] << 8) | head[2];
    const bool named = head[3] == 0 && head[4] == 0 && head[5] == 0 && head[6] != 0;
    if (named && !ReadZeroText(client, host)) return -1;
    if (!named) host = Dotted(head + 3);
    // Command 1 is connect. Any other command is not tried, but still gets the rejecting reply
    // below.
    const int target = head[0] == 1 ? ConnectTarget(host, port) : -1;
    // Code 90 grants and 91 rejects; the port and address fields are left zero.
    const unsigned char reply[8] = {0, static_cast<unsigned char>(target >= 0 ? 90 : 91), 0, 0, 0, 0, 0, 0};
    WriteAll(client, reply, sizeof reply);
    Log(std::string(named ? "socks4a " : "socks4 ") + host + ":" + std::to_string(port) +
        (target >= 0 ? " granted" : " rejected"));
    return target;
}

// SOCKS5: the version byte is already read.
int HandshakeSocks5(int client) {
    unsigned char count;
    unsigned char methods[255];
    // The count is one byte, so 255 entries hold any list. An empty list offers nothing and ends
    // in the refusal below.
    if (!ReadExact(client, &count, 1) || !ReadExact(client, methods, count)) return -1;
    // Method 2 is user/password and 0 is no authentication. Just one is acceptable at a time:
    // without credentials set, a client that offers only 2 is turned away too.
    const unsigned char wanted = g_auth ? 2 : 0;
    bool offered = false;
    for (int i = 0; i < count; ++i) offered = offered || methods[i] == wanted;
    // 0xFF tells the client that none of its methods will do.
    const unsigned char choice[2] = {5, static_cast<unsigned char>(offered ? wanted : 0xFF)};
    WriteAll(client, choice, 2);
    if (!offered) {
        Log("socks5 no acceptable method");
        return -1;
    }
    bool authenticated = false;
    if (g_auth) {
        unsigned char version, length;
        std::string user, password;
        if (!ReadExact(client, &version, 1) || !ReadExact(client, &length, 1)) return -1;
        user.resize(length);
        // The length variable is used again for the password once the name has been read. For a
        // length of 0, &user[0] is still valid and ReadExact reads nothing.
        if (!ReadExact(client, &user[0], length) || !ReadExact(client, &length, 1)) return -1;
        password.resize(length);
        if (!ReadExact(client, &password[0], length)) return -1;
        authenticated = user == g_user && password == g_password;
        // The status goes out before the connection is closed, so a client can tell wrong
        // credentials from a broken connection.
        const unsigned char status[2] = {1, static_cast<unsigned char>(authenticated ? 0 : 1)};
        WriteAll(client, status, 2);
        if (!authenticated) {
            Log("socks5 credentials rejected for user " + user);
            return -1;
        }
    }
    // Version, command, a reserved byte and the address type, which decides how the host is read
    // below.
    unsigned char request[4];
    if (!ReadExact(client, request, 4)) return -1;
    std::string host;
    if (request[3] == 1) {
        unsigned char a[4];
        if (!ReadExact(client, a, 4)) return -1;
        host = Dotted(a);
    } else if (request[3] == 3) {
        unsigned char length;
        if (!ReadExact(client, &length, 1)) return -1;
        host.resize(length);
        if (!ReadExact(client, &host[0], length)) return -1;
    } else {
        return -1;
    }
    unsigned char portBytes[2];
    if (!ReadExact(client, portBytes, 2)) return -1;
    const unsigned port = (portBytes[0] << 8) | portBytes[1];
    // As in SOCKS4, only command 1 connects; the others fall through to the refusing reply.
    const int target = request[1] == 1 ? ConnectTarget(host, port) : -1;
    // Answers with a domain-type bound address, so the client must size the reply by its type.
    const char bound[] = "proxy.local";
    // Version, result (0 granted, 5 refused), reserved, address type 3, name length. sizeof counts
    // the terminator, so 1 is taken off: the name has 11 bytes and the whole reply 5 + 11 + 2 =
    // 18.
    std::vector<unsigned char> reply = {5, static_cast<unsigned char>(target >= 0 ? 0 : 5), 0, 3,
                                        static_cast<unsigned char>(sizeof bound - 1)};
    reply.insert(reply.end(), bound, bound + sizeof bound - 1);
    reply.push_back(portBytes[0]);
    reply.push_back(portBytes[1]);
    WriteAll(client, reply.data(), reply.size());
    Log("socks5 " + std::string(authenticated ? "user " + g_user + " " : "") + host + ":" + std::to_string(port) +
        (target >= 0 ? " granted" : " refused"));
    return target;
}

// HTTP CONNECT: the first byte ('C') is already read.
int HandshakeHttp(int client) {
    // Serve has already taken the first byte off the socket, so it is put back here for the parse.
    std::string header = "C";
    // Reading byte by byte stops right behind the blank line; anything later is tunnel data that
    // Relay must still find in the socket. The size limit bounds what a client can make the proxy
    // store.
    while (header.size() < 8192 && (header.size() < 4 || header.compare(header.size() - 4, 4, "\r\n\r\n") != 0)) {
        char c;
        if (!ReadExact(client, &c, 1)) return -1;
        header.push_back(c);
    }
    char host[300] = {};
    unsigned port = 0;
    // The width 299 leaves room for the terminator in host. A result of 2 means that host and port
    // were both read; "[::1]:80" stops at its first colon, finds no number there and gets the 400.
    if (std::sscanf(header.c_str(), "CONNECT %299[^:]:%u HTTP/1.1\r\n", host, &port) != 2) {
        WriteAll(client, "HTTP/1.1 400 Bad Request\r\n\r\n", 28);
        return -1;
    }
    if (g_auth) {
        const std::string plain = g_user + ":" + g_password;
        std::string expected;
        CBase64Coder().EncodeText(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(), expected);
        // The line breaks on both sides make this a match of the whole header line, so a longer
        // value that merely starts with the expected text does not pass.
        const bool ok = header.find("\r\nProxy-Authorization: Basic " + expected + "\r\n") != std::string::npos;
        // A client that also sends Authorization is refused even with the right proxy line,
        // because that header is meant for the target server.
        if (!ok || header.find("\r\nAuthorization:") != std::string::npos) {
            const char refused[] = "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n";
            WriteAll(client, refused, sizeof refused - 1);
            Log(std::string("http credentials rejected for ") + host);
            return -1;
        }
    }
    const int target = ConnectTarget(host, port);
    const char* reply = target >= 0 ? "HTTP/1.1 200 Connection established\r\nProxy-Agent: lc_proxy\r\n\r\n"
                                    : "HTTP/1.1 502 Bad Gateway\r\n\r\n";
    WriteAll(client, reply, std::strlen(reply));
    Log(std::string("http ") + (g_auth ? "user " + g_user + " " : "") + host + ":" + std::to_string(port) +
        (target >= 0 ? " granted" : " refused"));
    return target;
}

// One thread carries both directions. The end of either side, or a failed write, ends the relay as
// a whole.
void Relay(int a, int b) {
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    char buffer[16384];
    for (;;) {
        if (poll(fds, 2, -1) < 0) return;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR are reported without being asked for. The recv then returns 0 or
            // an error and ends the loop; skipping them would make poll return at once again and
            // again.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
            // 1 - i is the other side. The buffer is written out in full before the next read, so
            // a slow receiver holds the sender back.
            if (n <= 0 || !WriteAll(fds[1 - i].fd, buffer, static_cast<std::size_t>(n))) return;
        }
    }
}

// Runs in a thread of its own and owns the client socket. A handshake returns the connected
// target, or -1 once it has given up.
void Serve(int client) {
    unsigned char first;
    int target = -1;
    if (ReadExact(client, &first, 1)) {
        if (first == 4) target = HandshakeSocks4(client);
        else if (first == 5) target = HandshakeSocks5(client);
        else if (first == 'C') target = HandshakeHttp(client);
        else Log("unknown protocol");
    }
    if (target >= 0) {
        Relay(client, target);
        close(target);
    }
    close(client);
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--port") port = std::atoi(argv[i + 1]);
        else if (option == "--user") g_user = argv[i + 1];
        else if (option == "--password") g_password = argv[i + 1];
        else if (option == "--alias") g_alias = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: lc_proxy [--port N] [--user U --password P] [--alias NAME]\n");
            return 2;
        }
    }
    // The user name alone switches authentication on; a password without one has no effect.
    g_auth = !g_user.empty();
    signal(SIGPIPE, SIG_IGN);
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    // Lets a restarted proxy bind the same port while old connections still linger in TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<unsigned short>(port));
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("lc_proxy: listen");
        return 1;
    }
    // With port 0 the system chose the number, so it is read back from the bound address.
    port = ntohs(address.sin_port);
    if (const char* portFile = std::getenv("LC_PORT_FILE")) {
        // The port is written to a second file and renamed into place, so a waiting test never
        // reads a half-written number. The socket already listens by then, so the test can connect
        // at once.
        const std::string temporary = std::string(portFile) + ".tmp";
        if (FILE* f = std::fopen(temporary.c_str(), "w")) {
            std::fprintf(f, "%d\n", port);
            std::fclose(f);
            std::rename(temporary.c_str(), portFile);
        }
    }
    Log("lc_proxy on 127.0.0.1:" + std::to_string(port) + (g_auth ? " with credentials" : ""));
    for (;;) {
        const int client = accept(listener, nullptr, nullptr);
        if (client >= 0) std::thread(Serve, client).detach();
    }
}
