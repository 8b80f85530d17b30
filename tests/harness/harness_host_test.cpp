// The native ground: GBK literals, Windows type sizes, and the echo peer the Wine tests talk to.
#include "platform/compat/compat.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

TEST(HarnessHost, LiteralsAreGbkBytes) {
    // 长牌 in code page 936.
    const unsigned char want[] = {0xB3, 0xA4, 0xC5, 0xC6, 0x00};
    // Holds only if the compiler emits string literals in GBK. The comparison covers the
    // terminating zero as well.
    EXPECT_EQ(std::memcmp("长牌", want, sizeof want), 0);
}

TEST(HarnessHost, EchoPeerReturnsTheSameBytes) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        // Without the variable the peer prints its port to standard output, which is now the pipe.
        unsetenv("LC_PORT_FILE");
        execl(LC_ECHO_PATH, LC_ECHO_PATH, static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit keeps the child from running the rest of the test
        // program.
        _exit(127);
    }
    // With this copy closed, a peer that dies early gives end of file instead of a read that
    // blocks forever.
    close(out[1]);
    FILE* p = fdopen(out[0], "r");
    int port = 0;
    // The port is printed after the peer has begun listening, so the connect below cannot come too
    // early.
    const int fields = std::fscanf(p, "%d", &port);
    fclose(p);
    if (fields != 1) kill(pid, SIGKILL);
    ASSERT_EQ(fields, 1);

    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Three raw bytes plus two GBK characters of two bytes each; the explicit length is needed
    // because the first byte is zero.
    const std::string sent("\x00\x01\xFF" "长牌", 7);
    ASSERT_EQ(send(s, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
    std::string got;
    char buf[64];
    // TCP may deliver the echo in pieces.
    while (got.size() < sent.size()) {
        const ssize_t n = recv(s, buf, sizeof buf, 0);
        ASSERT_GT(n, 0);
        got.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, sent);
    close(s);
    kill(pid, SIGTERM);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
}
