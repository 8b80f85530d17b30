// The Windows ground under Wine: code page 936, GBK text through a window, WM_TIMER and
// WM_COPYDATA delivery, Winsock to a native Linux peer on 127.0.0.1, Chinese file names.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const kClass = "LcHarnessWindow";

// What the window procedure has received, for the tests to inspect. It is shared by all windows of
// the class, so a test resets it before use.
struct Seen {
    int timers = 0;
    std::string copyData;
    ULONG_PTR copyKind = 0;
    HWND copySender = nullptr;
};
Seen g_seen;

LRESULT CALLBACK HarnessProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_TIMER:
        ++g_seen.timers;
        return 0;
    case WM_COPYDATA: {
        const COPYDATASTRUCT* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        g_seen.copyKind = cds->dwData;
        // Copied at once, because the sender's buffer is valid only while the message is being
        // handled. The explicit length keeps embedded zeros.
        g_seen.copyData.assign(static_cast<const char*>(cds->lpData), cds->cbData);
        g_seen.copySender = reinterpret_cast<HWND>(wp);
        return TRUE;
    }
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

HWND MakeWindow(const char* title) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = HarnessProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        // Stays false after a failed registration, so the next call tries again.
        registered = RegisterClassA(&wc) != 0;
    }
    return CreateWindowA(kClass, title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

// Passed to the thread by pointer, so it must stay alive until the thread has finished.
struct CopyDataArg {
    HWND target;
    HWND sender;
};

DWORD WINAPI SendCopyData(LPVOID p) {
    const CopyDataArg* a = static_cast<const CopyDataArg*>(p);
    const char body[] = "桌子\0tail";
    COPYDATASTRUCT cds{};
    cds.dwData = 13;
    // Ten bytes: four for the two GBK characters, the embedded zero, four for the tail and the
    // closing zero.
    cds.cbData = sizeof body;
    cds.lpData = const_cast<char*>(body);
    // Blocks until the window's thread has handled the message; the handler's answer becomes the
    // thread's exit code.
    return static_cast<DWORD>(SendMessageA(a->target, WM_COPYDATA, reinterpret_cast<WPARAM>(a->sender),
                                           reinterpret_cast<LPARAM>(&cds)));
}

void Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    MSG msg;
    // The unsigned difference stays correct when the tick count wraps around to zero.
    while (GetTickCount() - start < ms) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Yields between rounds so the wait does not spin on the processor.
        Sleep(5);
    }
}

}  // namespace

TEST(HarnessWin, CodePageIs936) {
    EXPECT_EQ(GetACP(), 936u);
    const unsigned char want[] = {0xB3, 0xA4, 0xC5, 0xC6};  // 长牌
    EXPECT_EQ(std::memcmp("长牌", want, sizeof want), 0);
}

TEST(HarnessWin, GbkTitleRoundTripsThroughAWindow) {
    HWND wnd = MakeWindow("长牌游戏");
    ASSERT_NE(wnd, nullptr);
    char title[64] = {};
    ASSERT_GT(GetWindowTextA(wnd, title, sizeof title), 0);
    EXPECT_STREQ(title, "长牌游戏");
    wchar_t wide[16] = {};
    // Four characters, where the same title takes eight bytes in GBK. The wide read shows that the
    // text was decoded into Unicode and not merely carried through as bytes.
    ASSERT_EQ(GetWindowTextW(wnd, wide, 16), 4);
    EXPECT_EQ(wide[0], 0x957F);  // 长
    EXPECT_EQ(wide[1], 0x724C);  // 牌
    DestroyWindow(wnd);
}

TEST(HarnessWin, WindowGetsTimerAndCopyDataFromAnotherWindow) {
    g_seen = Seen{};
    HWND target = MakeWindow("target");
    HWND sender = MakeWindow("sender");
    ASSERT_NE(target, nullptr);
    ASSERT_NE(sender, nullptr);

    ASSERT_NE(SetTimer(target, 7, 10, nullptr), 0u);
    // A 10 ms timer could fire about 20 times in this span; requiring only three leaves room for a
    // slow machine.
    Pump(200);
    KillTimer(target, 7);
    EXPECT_GE(g_seen.timers, 3);

    // Sent from another thread, as the hall's messages come from outside the UI thread.
    CopyDataArg arg{target, sender};
    HANDLE thread = CreateThread(nullptr, 0, SendCopyData, &arg, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The target window belongs to this thread, so the sent message is delivered only while this
    // thread pumps. A plain blocking wait would leave both threads waiting for each other. The
    // loop gives up after roughly two seconds.
    for (int i = 0; i < 200 && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT; ++i) Pump(10);
    DWORD answer = 0;
    // A thread still running reports STILL_ACTIVE, which is 259, so a timeout fails the check on
    // the answer.
    GetExitCodeThread(thread, &answer);
    CloseHandle(thread);
    EXPECT_EQ(answer, static_cast<DWORD>(TRUE));
    EXPECT_EQ(g_seen.copyKind, 13u);
    EXPECT_EQ(g_seen.copySender, sender);
    EXPECT_EQ(g_seen.copyData, std::string("桌子\0tail", 10));
    DestroyWindow(target);
    DestroyWindow(sender);
}

TEST(HarnessWin, WinsockTalksToANativePeer) {
    const char* portFile = std::getenv("LC_ECHO_PORT_FILE");
    ASSERT_NE(portFile, nullptr) << "run through ctest: the echo peer's port file is in LC_ECHO_PORT_FILE";
    FILE* f = std::fopen(portFile, "r");
    ASSERT_NE(f, nullptr) << portFile;
    int port = 0;
    ASSERT_EQ(std::fscanf(f, "%d", &port), 1);
    std::fclose(f);

    WSADATA wsa;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &wsa), 0);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = inet_addr("127.0.0.1");
    addr.sin_port = htons(static_cast<u_short>(port));
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    std::string sent;
    // The step of 7 runs through all 256 byte values before repeating, zeros included: index 37
    // gives 259, stored as 3. Any translation or cut at a zero would show in the comparison.
    for (int i = 0; i < 3000; ++i) sent += static_cast<char>(i * 7);
    ASSERT_EQ(send(s, sent.data(), static_cast<int>(sent.size()), 0), static_cast<int>(sent.size()));
    std::string got;
    char buf[1024];
    // The buffer holds 1024 bytes, so the 3000 bytes need at least three receives.
    while (got.size() < sent.size()) {
        const int n = recv(s, buf, sizeof buf, 0);
        ASSERT_GT(n, 0);
        got.append(buf, n);
    }
    EXPECT_EQ(got, sent);
    closesocket(s);
    WSACleanup();
}

TEST(HarnessWin, ChineseFileNameIsWrittenAndReadBack) {
    char dir[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof dir, dir), 0u);
    const std::string path = std::string(dir) + "长牌测试.txt";
    // Opened without sharing, so the handle has to be closed before the file can be opened again
    // below.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    // One GBK character, hence two bytes.
    ASSERT_TRUE(WriteFile(h, "牌", 2, &n, nullptr));
    CloseHandle(h);

    // The same file by its Unicode name: the GBK name was decoded, not stored as raw bytes.
    wchar_t wdir[MAX_PATH];
    // The wide call counts its buffer in characters, not bytes.
    ASSERT_GT(GetTempPathW(MAX_PATH, wdir), 0u);
    // The same four characters as code points. The dot is not a hex digit, so it ends the last
    // escape.
    const std::wstring wpath = std::wstring(wdir) + L"\x957F\x724C\x6D4B\x8BD5.txt";
    h = CreateFileW(wpath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char back[8] = {};
    // Asks for more than was written, so the count shows the file's true length.
    ASSERT_TRUE(ReadFile(h, back, sizeof back, &n, nullptr));
    CloseHandle(h);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(std::string(back, n), "牌");
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}
