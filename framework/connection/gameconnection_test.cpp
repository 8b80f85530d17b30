// The real connection under Wine against the loopback server, directly and through the
// loopback proxy of every kind.
#include "framework/connection/GameConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/common/Helpers.h"
#include "framework/connection/test_app.h"
#include "utility/net/testing/TestCodes.h"
#include "utility/base/Md5.h"
#include "utility/base/Settings.h"
#include "utility/net/proxy/service_port.h"

namespace {

// What the loopback server logged (its log sits beside its port file).
std::string ServerLog() {
    // With the variable unset the path is empty, the name becomes ".log", and if no such file
    // opens the returned text is empty, so each search in it fails as a missing line.
    std::string path = std::getenv("LC_SERVER_PORT_FILE") ? std::getenv("LC_SERVER_PORT_FILE") : "";
    // Drops the last five characters of the port file's name, so an ending such as ".port" gives
    // way to ".log". On an empty path the subtraction wraps to a huge count, which substr cuts
    // down to the whole string.
    path = path.substr(0, path.size() - 5) + ".log";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The digits must have the same form as those the server logs, because the result is searched for
// as plain text.
std::string Hex(const Bytes& bytes) {
    std::string hex;
    AppendHex(bytes.data(), bytes.size(), hex);
    return hex;
}

// Runs on a second thread. The 300 ms give the test's own thread time to enter its wait first. The
// connection is borrowed, so it must outlive this thread.
DWORD WINAPI DisconnectLater(LPVOID connection) {
    Sleep(300);
    static_cast<CGameConnection*>(connection)->Disconnect();
    return 0;
}

class GameConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Winsock has to be running before any socket is made. TearDown gives this start back with
        // WSACleanup, after the window class is gone.
        ASSERT_TRUE(AfxSocketInit());
        CQepClientSock::RegisterSocketWindowClass();
        std::string error;
        ASSERT_TRUE(LoadKeySettings(LC_SETTINGS_FILE, keys, error)) << error;
        serverPort = ReadServicePort("LC_SERVER_PORT_FILE");
        ASSERT_GT(serverPort, 0);
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // GetTempPathA ends its result with a backslash, so the file name can follow directly.
        proxyFile = std::string(temp) + "lc_proxy_settings.ini";
    }
    void TearDown() override {
        // The tests without a proxy count on this file being absent, so none may be left for the
        // next test. Deleting a file that was not written merely fails.
        DeleteFileA(proxyFile.c_str());
        CQepClientSock::UnregisterSocketWindowClass();
        WSACleanup();
    }

    // Creates the file if needed and overwrites all six entries, so nothing of an earlier case
    // survives in a later one. Need is 1 to go through the proxy and 0 to connect directly.
    void WriteProxy(int need, int kind, int port, const char* user, const char* password) {
        const std::string p = proxyFile;
        WritePrivateProfileStringA("PROXY", "Need", std::to_string(need).c_str(), p.c_str());
        WritePrivateProfileStringA("PROXY", "Sock", std::to_string(kind).c_str(), p.c_str());
        WritePrivateProfileStringA("PROXY", "Port", std::to_string(port).c_str(), p.c_str());
        WritePrivateProfileStringA("PROXY", "Host", "127.0.0.1", p.c_str());
        WritePrivateProfileStringA("PROXY", "User", user, p.c_str());
        WritePrivateProfileStringA("PROXY", "pwd", password, p.c_str());
    }

    // Makes the server answer a request code with this reply for the rest of the session.
    void SetReply(CGameConnection& conn, int request, int reply, const Bytes& body = {}) {
        // The script is the two codes as four little-endian bytes each, then the reply body. The
        // "busy" reply below makes 8 + 5 = 13 bytes, its terminator included.
        Bytes script = Ints({request, reply});
        script.insert(script.end(), body.begin(), body.end());
        CString text;
        int length = static_cast<int>(script.size()), code = 0;
        BYTE* replyBody = nullptr;
        // A failed ASSERT here returns from this helper only; the calling test goes on.
        ASSERT_EQ(conn.SendRequestAndWait(text, TEST_SET_REPLY, length, script.data(), code, replyBody, 1), 1);
        // The reply body comes back as an array this side must free; with no body the pointer
        // stays null, which delete[] accepts.
        delete[] replyBody;
    }

    KeySettings keys;
    int serverPort = 0;
    std::string proxyFile;
};

TEST_F(GameConnectionTest, DirectConnectAndVersionCheck) {
    TestApp app;
    CGameConnection conn(nullptr, 0, 0, 0);
    // The proxy settings and the cipher key are both in place before ConnectServer in this test.
    conn.LoadProxySettings(proxyFile.c_str());  // no file: no proxy
    ASSERT_EQ(conn.SetCipherKey(keys.serverKey.data(), static_cast<int>(keys.serverKey.size())), 1);
    int proxyFailed = 0;
    ASSERT_EQ(conn.ConnectServer("", "127.0.0.1", serverPort, &proxyFailed), 1);
    EXPECT_EQ(proxyFailed, 0);
    EXPECT_EQ(conn.GetServerPort(), serverPort);
    EXPECT_STREQ(conn.GetServerHost(), "127.0.0.1");

    // TestApp is version 22.1. The same version passes, a higher major or minor number is refused
    // with its own text, and a lower major number, as in 21.5, reads as a server still being
    // updated.
    const struct {
        int major, minor, result;
        const char* text;
    } versions[] = {
        {22, 1, 1, ""},
        {23, 0, 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。"},
        {22, 2, 0, "您的游戏程序需要更新。"},
        {21, 5, 0, "服务正在更新中，请稍候再试。"},
    };
    for (const auto& v : versions) {
        // The body is seven ints, 28 bytes, with major and minor in front. Each SetReply replaces
        // the answer for 201001, so the rows can share one connection.
        SetReply(conn, 201001, 10, Ints({v.major, v.minor, 0, 0, 0, 0, 0}));
        CString text;
        int major = 0, minor = 0;
        EXPECT_EQ(conn.CheckVersion(text, major, minor), v.result) << v.major << "." << v.minor;
        EXPECT_STREQ(text, v.text);
    }

    // The server's own text, and a reply that never comes.
    SetReply(conn, 201300, 60031, Bytes{'b', 'u', 's', 'y', 0});
    CString text;
    EXPECT_EQ(conn.ChangeTable(text), 0);
    EXPECT_STREQ(text, "busy");
    // From here the connection is closed: a request must return 0 with code 1031, not the 1030 of
    // a wait that was cut short.
    conn.Disconnect();
    int code = 0, length = 0;
    BYTE* reply = nullptr;
    EXPECT_EQ(conn.SendRequestAndWait(text, 201300, length, nullptr, code, reply, 1), 0);
    EXPECT_EQ(code, 1031);
}

TEST_F(GameConnectionTest, CloseWhileWaitingEndsTheRequestAsTimedOut) {
    TestApp app;
    CGameConnection conn(nullptr, 0, 0, 0);
    conn.SetCipherKey(keys.serverKey.data(), 16);
    conn.LoadProxySettings(proxyFile.c_str());
    int proxyFailed = 0;
    ASSERT_EQ(conn.ConnectServer("", "127.0.0.1", serverPort, &proxyFailed), 1);
    SetReply(conn, 201140, 0);  // no answer
    // Started just before the request, so that the close falls into the wait.
    HANDLE closer = CreateThread(nullptr, 0, &DisconnectLater, &conn, 0, nullptr);
    CString text;
    int code = 0, length = 0;
    BYTE* reply = nullptr;
    const DWORD start = GetTickCount();
    EXPECT_EQ(conn.SendRequestAndWait(text, 201140, length, nullptr, code, reply, 1), 0);
    // The unsigned difference stays right even if the tick count wraps. Five seconds is far above
    // the closer's 300 ms, yet a wait that ran for 10000 ms would fail.
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_EQ(code, 1030);
    EXPECT_STREQ(text, "请求处理超时。");
    // The thread uses conn, which lives on this stack, so it must have ended before the test
    // returns.
    WaitForSingleObject(closer, INFINITE);
    CloseHandle(closer);
}

TEST_F(GameConnectionTest, ThroughEveryProxyKind) {
    const int openPort = ReadServicePort("LC_PROXY_PORT_FILE");
    const int authPort = ReadServicePort("LC_PROXY_AUTH_PORT_FILE");
    ASSERT_GT(openPort, 0);
    // Kinds 3 and 4 run both without and with credentials, kinds 1 and 2 only without. The server
    // is given as an address in some rows and as a name in others.
    const struct {
        int kind;
        const char* host;
        bool credentials;
    } cases[] = {
        {1, "127.0.0.1", false}, {2, "localhost", false}, {3, "127.0.0.1", false},
        {3, "localhost", true},  {4, "127.0.0.1", false}, {4, "localhost", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.credentials ? " with credentials" : ""));
        TestApp app;
        CGameConnection conn(nullptr, 0, 0, 0);
        // The credentials also choose the port, since the proxy that asks for them listens on its
        // own.
        WriteProxy(1, c.kind, c.credentials ? authPort : openPort, c.credentials ? "tester" : "",
                   c.credentials ? "s3cret pw" : "");
        conn.LoadProxySettings(proxyFile.c_str());
        conn.SetCipherKey(keys.serverKey.data(), 16);
        int proxyFailed = 0;
        ASSERT_EQ(conn.ConnectServer("", c.host, serverPort, &proxyFailed), 1);
        CString text;
        int major = 0, minor = 0;
        // A completed exchange shows that enciphered traffic passes the proxy in both directions,
        // which a successful connect alone would not.
        EXPECT_EQ(conn.CheckVersion(text, major, minor), 1);
        conn.Disconnect();
    }

    // A proxy that refuses the credentials, and one that is not there: the proxy flag is set.
    for (int port : {authPort, 1}) {
        TestApp app;
        CGameConnection conn(nullptr, 0, 0, 0);
        WriteProxy(1, 3, port, "tester", "wrong");
        conn.LoadProxySettings(proxyFile.c_str());
        int proxyFailed = 0;
        EXPECT_EQ(conn.ConnectServer("", "127.0.0.1", serverPort, &proxyFailed), 0);
        EXPECT_EQ(proxyFailed, 1);
        EXPECT_STREQ(conn.GetProxyHost(), "127.0.0.1");
    }
    // Directly to a port where nothing listens: the proxy flag stays.
    TestApp app;
    CGameConnection conn(nullptr, 0, 0, 0);
    // With Need at 0 the kind and port written beside it must have no effect. The failure then
    // belongs to the server's port, and proxyFailed stays 0.
    WriteProxy(0, 3, 1, "", "");
    conn.LoadProxySettings(proxyFile.c_str());
    int proxyFailed = 0;
    EXPECT_EQ(conn.ConnectServer("", "127.0.0.1", 1, &proxyFailed), 0);
    EXPECT_EQ(proxyFailed, 0);
}

TEST_F(GameConnectionTest, ServerDecodesEveryRequestBodyAsSent) {
    TestApp app;
    CGameConnection conn(nullptr, 0, 0, 0);
    conn.SetCipherKey(keys.serverKey.data(), 16);
    conn.LoadProxySettings(proxyFile.c_str());
    int proxyFailed = 0;
    ASSERT_EQ(conn.ConnectServer("", "127.0.0.1", serverPort, &proxyFailed), 1);
    char machineId[32] = {};
    GetMachineUniqueID(machineId);
    // The expected bodies are built before any request goes out, so nothing the calls do to app
    // can alter them.
    const std::vector<RequestCase> cases = FrameworkRequests(app, machineId);
    // The calls' results are dropped; this test judges only what the server logged.
    for (const RequestCase& c : cases) c.call(conn);
    // A last exchange, so that the server has logged every request sent without waiting.
    CString text;
    int major = 0, minor = 0;
    EXPECT_EQ(conn.CheckVersion(text, major, minor), 1);
    conn.Disconnect();

    const std::string log = ServerLog();
    for (const RequestCase& c : cases) {
        // For the version request this gives "code=201001 wait=1 length=0 body=" and a newline.
        // The newline keeps a longer body with the same beginning from matching.
        const std::string line = "code=" + std::to_string(c.code) + " wait=" + (c.wait ? "1" : "0") +
                                 " length=" + std::to_string(c.body.size()) + " body=" + Hex(c.body) + "\n";
        // The line may stand anywhere in the log, so order and repeats are not checked. EXPECT
        // lets one run report each request that differs.
        EXPECT_NE(log.find(line), std::string::npos) << c.name << ": " << line;
    }
}

}  // namespace
