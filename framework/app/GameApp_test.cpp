#include "framework/app/GameApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/connection/GameConnection.h"
#include "framework/hall/test_records.h"
#include "framework/hall/test_window_thread.h"
#include "platform/compat/WindowMessages.h"

namespace {

// A connection whose connect and version check answer as a case says, without a network.
class ScriptedConnection : public CGameConnection {
public:
    ScriptedConnection() : CGameConnection(nullptr, 0, 0, 0) {}
    int connects = 1, proxyFailed = 0, versionOk = 1;
    const char* versionText = "";
    // Counts the requests and is also what each request answers. The connect test compares it with
    // the expected result, so 0 means never asked and 1 means asked exactly once.
    int activityConfigs = 0;

    int ConnectServer(const char*, const char*, int, int* failed) override {
        *failed = proxyFailed;
        return connects;
    }
    CString GetProxyHost() override { return "proxy.test"; }
    // requiredMajor is written only when the check fails; after a passing check the caller keeps
    // its own value. The third number is never touched.
    int CheckVersion(CString& text, int& requiredMajor, int&) override {
        text = versionText;
        if (!versionOk) {
            requiredMajor = 23;
        }
        return versionOk;
    }
    int GetActivityConfig() override { return ++activityConfigs; }
};

class ScriptedApp : public CGameApp {
public:
    ScriptedApp() : CGameApp("mlkp", 21231, 22, 1) {}
    CGameConnection* GetConnection() override { return noConnection ? nullptr : &connection; }
    ScriptedConnection connection;
    bool noConnection = false;
};

// The buffer starts empty, so a dialog or control that cannot be read gives "" and not stale
// bytes. Text beyond 255 bytes is cut.
std::string WaitText(HWND dialog) {
    char text[256] = "";
    ::GetDlgItemTextA(dialog, kStatusTextId, text, sizeof text);
    return text;
}

TEST(CGameApp, ConnectFailuresShowTheirText) {
    struct Case {
        int connects, proxyFailed, versionOk;
        const char* versionText;
        int result;
        const char* shown;  // the wait dialog's text afterwards
        bool noConnection;  // the game gives no connection object
    };
    // The first two rows differ only in proxyFailed, which selects the text naming the proxy host
    // over the general one. The fourth row succeeds and so keeps the connecting text on show. The
    // last row would succeed by its scripted values, yet ends like a failed connect because there
    // is no connection object.
    const Case cases[] = {
        {0, 1, 1, "", 0, "无法连接代理服务器【proxy.test】，请检查设置是否正确。", false},
        {0, 0, 1, "", 0, "无法连接游戏服务器，请稍后再试。", false},
        {1, 0, 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", false},
        {1, 0, 1, "", 1, "正在连接游戏服务器......", false},
        {1, 0, 1, "", 0, "无法连接游戏服务器，请稍后再试。", true},
    };
    for (const Case& c : cases) {
        ScriptedApp app;
        app.connection.connects = c.connects;
        app.connection.proxyFailed = c.proxyFailed;
        app.connection.versionOk = c.versionOk;
        app.connection.versionText = c.versionText;
        app.noConnection = c.noConnection;
        ASSERT_TRUE(app.StartCommThread());
        // Valid only after StartCommThread succeeded, as the dialog is created by the
        // communication thread while it starts.
        HWND dialog = app.GetCommThread()->GetWaitDialogWindow();
        EXPECT_EQ(app.ConnectGameServer(), c.result) << c.shown;
        // Status texts are posted to the communication thread, so the dialog may lag behind the
        // returned result. The loop allows 200 waits of 10 ms, about two seconds, before the check
        // below decides.
        for (int i = 0; i < 200 && WaitText(dialog) != c.shown; ++i) {
            ::Sleep(10);
        }
        EXPECT_EQ(WaitText(dialog), c.shown);
        EXPECT_EQ(app.connection.activityConfigs, c.result);  // asked only after the version check passed
        app.StopCommThread();
    }
}

// A visible dialog-class window of this process (other programs may show boxes on the desktop).
BOOL CALLBACK FindOwnBox(HWND wnd, LPARAM found) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(wnd, &pid);
    char cls[16] = "";
    ::GetClassNameA(wnd, cls, sizeof cls);
    // TRUE lets EnumWindows go on to the next window and FALSE ends it, so the first match is
    // kept. "#32770" is the system's class name for dialogs, which message boxes share.
    if (pid != ::GetCurrentProcessId() || std::string(cls) != "#32770" || !::IsWindowVisible(wnd)) return TRUE;
    *reinterpret_cast<HWND*>(found) = wnd;
    return FALSE;
}

// A communication thread that cannot create its wait dialog is a start-up failure the user sees.
TEST(CGameApp, CommThreadThatCannotStartShowsItsFailure) {
    // The failure box is modal and holds this thread inside StartCommThread, so a second thread
    // has to find the box, read it and press its button.
    ScriptedApp app;
    std::atomic<bool> seen{false};
    std::string text;
    std::thread closer([&] {
        // Polls for up to 6000 waits of 10 ms, about a minute. The flag ends the loop from either
        // side: set here once a box was found, or by the test when the start returned without one.
        for (int i = 0; i < 6000 && !seen; ++i) {
            HWND box = nullptr;
            ::EnumWindows(FindOwnBox, reinterpret_cast<LPARAM>(&box));
            if (box) {
                char buffer[256] = "";
                ::GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
                text = buffer;
                // Set after text is filled; the test reads text only after the join, so the plain
                // string needs no lock.
                seen = true;
                ::PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
            ::Sleep(10);
        }
    });
    // Dialog templates are looked up in the module set here, so creating the wait dialog fails
    // while the rest of the start runs as usual. The handle is put back right after the call,
    // before any check can leave the test.
    AfxSetResourceHandle(::GetModuleHandleA("ntdll.dll"));  // no template of the wait dialog there
    const BOOL started = app.StartCommThread();
    AfxSetResourceHandle(nullptr);
    // Without this, a start that showed no box would leave the join waiting until the closer had
    // used up its minute.
    seen = true;
    closer.join();
    EXPECT_FALSE(started);
    EXPECT_EQ(app.GetCommThread(), nullptr);
    EXPECT_EQ(text, "通讯线程创建失败。");
}

// A chat pane that keeps the lines appended to it.
class RecordingPane : public CWnd {
public:
    std::vector<std::string> lines;
    // wParam carries a pointer to the text. The line is copied while the message is being handled
    // and the pointer is not freed here; other messages go on to the base class.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == WM_CHAT_APPEND) {
            lines.push_back(reinterpret_cast<const char*>(wParam));
            *result = 0;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
};

class AppWithChat : public ScriptedApp {
public:
    RecordingPane pane;

protected:
    CWnd* GetChatPane() override { return &pane; }
};

TEST(CGameApp, WelfareConfigFailuresBecomeSystemLinesWithTheDefaultText) {
    AppWithChat app;
    // The pane has to be a real window, because the lines reach it as window messages and not as
    // direct calls.
    ASSERT_TRUE(app.pane.CreateEx(0, AfxRegisterWndClass(0), "", 0, 0, 0, 10, 10, nullptr, nullptr));
    // Four calls give three lines: result 1 adds none, the empty and the null text both fall back
    // to the default, and a given text replaces it. The prefix and the line end are the same in
    // each case.
    app.ShowWelfareConfigResult(1, "not shown");
    app.ShowWelfareConfigResult(0, "");
    app.ShowWelfareConfigResult(0, nullptr);
    app.ShowWelfareConfigResult(0, "服务器说");
    EXPECT_EQ(app.pane.lines, (std::vector<std::string>{" <z=zr系统通知> <c=255>获取低保活动配置失败!\r\n",
                                                        " <z=zr系统通知> <c=255>获取低保活动配置失败!\r\n",
                                                        " <z=zr系统通知> <c=255>服务器说\r\n"}));
    app.pane.DestroyWindow();
}

TEST(CGameApp, FailedWelfareGrantsBecomeSystemLinesWithTheDefaultText) {
    AppWithChat app;
    ASSERT_TRUE(app.pane.CreateEx(0, AfxRegisterWndClass(0), "", 0, 0, 0, 10, 10, nullptr, nullptr));
    // An empty text brings the default for grants, which differs from the one for the
    // configuration; a given text is shown as it is.
    app.ShowWelfareGrantResult(0, "", 6, 0, 0);
    app.ShowWelfareGrantResult(0, "今日已领完", 6, 0, 0);
    EXPECT_EQ(app.pane.lines, (std::vector<std::string>{" <z=zr系统通知> <c=255>领取银子失败!\r\n",
                                                        " <z=zr系统通知> <c=255>今日已领完\r\n"}));
    app.pane.DestroyWindow();
}

// Sorted names, as the folder search gives no order.
std::vector<std::string> Names(const std::vector<CString>& list) {
    std::vector<std::string> names;
    for (const CString& name : list) names.push_back(name.GetString());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CGameApp, SoundFoldersAreTheSubFoldersBeginningWithZeroOrOne) {
    ScriptedApp app;
    // The folder name is joined without a separator, so GetAppFolder has to end in a backslash.
    const std::string sound = std::string(app.GetAppFolder().GetString()) + "Sound\\";
    const char* folders[] = {"0b", "0a", "1x", "2x", "x0"};
    // The file goes first and Sound last, since RemoveDirectory refuses a folder that still has
    // content. Failures are ignored, which lets the same steps run when nothing exists yet.
    const auto removeAll = [&] {
        ::DeleteFileA((sound + "0file").c_str());
        for (const char* f : folders) ::RemoveDirectoryA((sound + f).c_str());
        ::RemoveDirectoryA(sound.c_str());
    };
    // Clears what an interrupted earlier run may have left; a remaining Sound folder would turn
    // the expected -1 into 0.
    removeAll();
    std::vector<CString> first, second;
    EXPECT_EQ(app.ListSoundFolders(first, second), -1);  // no Sound folder
    EXPECT_TRUE(first.empty() && second.empty());

    ASSERT_TRUE(::CreateDirectoryA(sound.c_str(), nullptr));
    EXPECT_EQ(app.ListSoundFolders(first, second), 0);  // only "." and ".."
    EXPECT_TRUE(first.empty() && second.empty());

    // "0a" and "0b" belong in the first list and "1x" in the second. "2x" has another leading
    // digit, and "x0" has its zero in the wrong place, so both must be left out.
    for (const char* f : folders) ASSERT_TRUE(::CreateDirectoryA((sound + f).c_str(), nullptr)) << f;
    // A plain file whose name would fit the first list, to show that only folders count. It is
    // opened without sharing, so its handle must be closed before removeAll can delete it.
    HANDLE file = ::CreateFileA((sound + "0file").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
    EXPECT_EQ(app.ListSoundFolders(first, second), 0);
    EXPECT_EQ(Names(first), (std::vector<std::string>{"0a", "0b"}));
    EXPECT_EQ(Names(second), (std::vector<std::string>{"1x"}));
    removeAll();
}

// The table state of an enter-game answer: a user info per chair, each with its portrait.
Bytes TableState(const std::vector<std::pair<std::int32_t, std::int32_t>>& userAndPortrait) {
    Bytes body(60);
    body.Int(8, static_cast<std::int32_t>(userAndPortrait.size()));
    for (std::size_t i = 0; i < userAndPortrait.size(); ++i) {
        Bytes info = UserInfoBytes(userAndPortrait[i].first, static_cast<std::int32_t>(i));
        info.Int(24, userAndPortrait[i].second);
        body.Append(info);
    }
    return body;
}

// Draws the image into a memory bitmap and reads one pixel back. The bitmap is made from the
// screen DC because a fresh memory DC is monochrome, and it is deselected before deletion because
// GDI does not delete a selected bitmap.
COLORREF PixelOf(HIMAGELIST list, int image, int x, int y) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 32, 32);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    ::ImageList_Draw(list, image, dc, 0, 0, ILD_NORMAL);
    const COLORREF pixel = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return pixel;
}

TEST(CGameApp, TheTableStateLoadsTheChairPortraitsWithTheDefaultIconForMissingFiles) {
    ScriptedApp app;
    app.Records().Seat().userId = 7000;
    EXPECT_EQ(app.GetPortraitImageIndex(90001), -1);
    // No portrait files exist for these numbers.
    const Bytes state = TableState({{7001, 90001}, {7002, 90002}, {7003, 90001}});
    app.SetTableState(state.data(), static_cast<int>(state.size()));
    // Images are numbered in the order their portraits first appear: 90001 gets 0 and 90002 gets
    // 1. The third user shares 90001, so both lists hold two images for three users.
    EXPECT_EQ(app.GetPortraitImageIndex(90001), 0);
    EXPECT_EQ(app.GetPortraitImageIndex(90002), 1);
    EXPECT_EQ(app.LoadPortrait(90002), 1);  // loaded once
    EXPECT_EQ(::ImageList_GetImageCount(app.GetPortraitList32()), 2);
    EXPECT_EQ(::ImageList_GetImageCount(app.GetPortraitList16()), 2);
    // The program's default portrait: the head on the light ground.
    EXPECT_EQ(PixelOf(app.GetPortraitList32(), 1, 16, 11), RGB(0x60, 0x70, 0x80));
    EXPECT_EQ(PixelOf(app.GetPortraitList32(), 1, 4, 4), RGB(0xD8, 0xE0, 0xE8));
    // A refused table state loads nothing.
    const Bytes shortState = TableState({{7004, 90004}});
    // The buffer holds a full state, but the length given is one byte short of the 60-byte head,
    // so the user in it must not be read.
    app.SetTableState(shortState.data(), 59);
    EXPECT_EQ(app.GetPortraitImageIndex(90004), -1);
}

// What a stand-in hall window received.
struct HallLog {
    std::mutex lock;
    std::vector<std::pair<UINT, WPARAM>> messages;
    std::vector<std::pair<DWORD, std::vector<BYTE>>> records;  // kind and the bytes as sent

    // The handler keeps a pointer to this log, so the log must outlive the window using it. The
    // tests declare the log first, which destroys it last.
    WindowHandler Recorder() {
        return [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            std::lock_guard<std::mutex> hold(lock);
            messages.emplace_back(msg, wParam);
            if (msg == WM_COPYDATA) {
                const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
                const BYTE* data = static_cast<const BYTE*>(cds->lpData);
                // The bytes behind WM_COPYDATA are valid only while the message is handled, so
                // they are copied, still enciphered.
                records.emplace_back(static_cast<DWORD>(cds->dwData), std::vector<BYTE>(data, data + cds->cbData));
            }
            return 1;
        };
    }
    std::vector<std::pair<DWORD, std::vector<BYTE>>> Records() {
        std::lock_guard<std::mutex> hold(lock);
        return records;
    }
};

// An application seated at table 3, chair 1 of room 11 (rooms 10, 11, 12), with the hall-record
// key of a settings file of its own, and a main window.
class HallApp : public ScriptedApp {
public:
    HallApp() {
        const std::string settings = TempPath("hallapp.ini");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when LoadKeys opens it.
        std::ofstream(settings) << "[KEYS]\nServerKey=00112233445566778899aabbccddeeff\n"
                                   "HallKey=0f1e2d3c4b5a69788796a5b4c3d2e1f0\nSignKey=abcdefgh12345678\n"
                                   "AllowListKey=00000000000000000000000000000001\n";
        std::string error;
        // A constructor cannot use the fatal assertions of the test library, so the outcome is
        // kept for each test to assert before going on.
        keysLoaded = LoadKeys(settings.c_str(), error) != FALSE;
        ::DeleteFileA(settings.c_str());
        // The same bytes as HallKey in the settings above. The two must stay equal, or the tests
        // could neither open the application's records nor seal answers for it.
        cipher.SetKey(std::vector<BYTE>{0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78, 0x87, 0x96, 0xa5, 0xb4,
                                        0xc3, 0xd2, 0xe1, 0xf0});
        TableSeat& seat = Records().Seat();
        seat.gameId = 77;
        seat.roomId = 11;
        seat.userId = 5001;
        seat.table = 3;
        seat.chair = 1;
        // The parts are appended in the order the reader expects: the head, a block with one
        // player, a further 360 bytes, then the room list. The user and chair given to PlayerBytes
        // match the seat filled in above.
        Bytes handOver(444);
        handOver.Int(328, 3);
        Bytes block(176);
        block.Int(8, 1);
        handOver.Append(block).Append(PlayerBytes(5001, 1)).Append(Bytes(360));
        Bytes rooms(128);
        rooms.Int(8, 3).Int(12, 2);  // room kind 2: no bounds
        // Each room takes 64 bytes with its id at offset 0. Their order decides what previous and
        // next mean: from 11 they lead to 10 and 12.
        for (std::int32_t id : {10, 11, 12}) rooms.Append(Bytes(64).Int(0, id));
        handOver.Append(rooms);
        Records().OnEnterTableData(handOver.data(), handOver.size());
        main.CreateEx(0, AfxRegisterWndClass(0), "", 0, 0, 0, 10, 10, nullptr, nullptr);
        m_pMainWnd = &main;
    }
    ~HallApp() override {
        // Cleared first, so the base class destructor, which runs later, does not find a pointer
        // to a destroyed window.
        m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    int IsTableTimerRunning() override { return tableTimer; }
    static std::string TempPath(const char* name) {
        char temp[MAX_PATH] = "";
        ::GetTempPathA(MAX_PATH, temp);
        return std::string(temp) + name;
    }
    // Whether WM_CLOSE was posted to the main window (taken off the queue).
    bool CloseWasPosted() {
        // The message is removed but never dispatched, so the window stays open. This works
        // because the window was created on the thread that asks.
        MSG msg;
        return ::PeekMessageA(&msg, main.m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
    }
    std::vector<BYTE> Plain(const std::vector<BYTE>& sealed) const {
        std::vector<BYTE> plain;
        cipher.Decipher(sealed.data(), sealed.size(), plain);
        return plain;
    }

    bool keysLoaded = false;
    int tableTimer = 0;
    CHallCipher cipher;
    CWnd main;
};

TEST(CGameApp, ARoomSwitchReachesTheHallAndClosesTheClientOnlyWhenHandled) {
    HallLog log;
    WindowThread hall(log.Recorder());
    enum Move { Previous, Next };
    const struct Case {
        Move move;
        std::int32_t room;  // the user's room
        int tableTimer;
        bool hallThere;
        int result;
        std::int32_t sentTarget;  // 0: nothing sent
    } cases[] = {
        {Next, 11, 0, true, 1, 12},
        {Previous, 11, 0, true, 1, 10},
        {Next, 12, 0, true, 0, 0},     // the last room has no next one
        {Previous, 10, 0, true, 0, 0},
        {Next, 11, 1, true, 0, 0},     // a game is running
        {Next, 11, 0, false, 1, 0},    // no hall window: nothing is sent and the client stays
    };
    for (const Case& c : cases) {
        HallApp app;
        ASSERT_TRUE(app.keysLoaded);
        // The other value is a handle that is not null but stands for no window, so the
        // application has a hall to try and yet reaches none.
        app.HallLink().SetHallWindow(c.hallThere ? hall.Window() : reinterpret_cast<HWND>(0x7FFF0));
        app.Records().Seat().roomId = c.room;
        app.tableTimer = c.tableTimer;
        // One log serves all the cases, so each compares against the count before its own call.
        const std::size_t before = log.Records().size();
        EXPECT_EQ(c.move == Next ? app.SwitchToNextRoom(0) : app.SwitchToPreviousRoom(0), c.result) << c.sentTarget;
        const auto records = log.Records();
        ASSERT_EQ(records.size(), before + (c.sentTarget ? 1 : 0)) << c.room;
        // The return value alone does not tell whether the client closes: the last case returns 1,
        // sends nothing and must not post WM_CLOSE.
        EXPECT_EQ(app.CloseWasPosted(), c.sentTarget != 0) << c.room;
        if (!c.sentTarget) continue;
        EXPECT_EQ(records.back().first, static_cast<DWORD>(HALL_KIND_ROOM_SWITCH));
        Bytes plain;
        const std::vector<BYTE> bytes = app.Plain(records.back().second);
        ASSERT_EQ(bytes.size(), kRoomSwitchSize);
        // Bytes is used here only as a reader of integers. The string is built from a range and so
        // keeps the zero bytes in the record.
        plain.Text(0, std::string(bytes.begin(), bytes.end()));
        // Seven consecutive 32-bit values. After the leading 2 come user, game, current room,
        // table, chair and target room, so the first case ends in 11, 3, 1, 12.
        const std::int32_t expected[] = {2, 5001, 77, c.room, 3, 1, c.sentTarget};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(plain.IntAt(4 * i), expected[i]) << i;
    }
}

TEST(CGameApp, HallEntryPointsReachTheHallWithTheSignAnsweredToTheWaitDialog) {
    HallApp app;
    ASSERT_TRUE(app.keysLoaded);
    HallLog log;
    // Plays the hall: every message is logged, and a sign request is answered before its handler
    // returns. The reply goes to the wait dialog, whose own thread can take it while the
    // requesting thread is still waiting.
    WindowThread hall([&](HWND self, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        log.Recorder()(self, msg, wParam, lParam);
        if (msg != HALL_MSG_SIGN_REQUEST) return 1;
        // The answer goes to the window the request names.
        Bytes answer(272);
        // The request's lParam is sent back at offset 268, which ties the answer to the request it
        // belongs to.
        answer.Int(0, 5001).Text(8, "sig-5001").Int(268, static_cast<std::int32_t>(lParam));
        std::vector<BYTE> sealed;
        app.cipher.Encipher(answer.data(), answer.size(), sealed);
        COPYDATASTRUCT cds = {HALL_KIND_SIGN_ANSWER, static_cast<DWORD>(sealed.size()), sealed.data()};
        ::SendMessageA(reinterpret_cast<HWND>(wParam), WM_COPYDATA, reinterpret_cast<WPARAM>(self),
                       reinterpret_cast<LPARAM>(&cds));
        return 0;
    });
    // No wait dialog yet: no request is made.
    app.HallLink().SetHallWindow(hall.Window());
    EXPECT_EQ(app.RequestSignFromHall(), CString());
    ASSERT_TRUE(app.StartCommThread());
    app.AttachMainWindow(app.main.m_hWnd);
    EXPECT_EQ(app.RequestSignFromHall(), CString("sig-5001"));

    EXPECT_EQ(app.OpenPageThroughHall("http://safe/page", 1), 1);
    const auto records = log.Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().first, static_cast<DWORD>(HALL_KIND_OPEN_PAGE));
    const std::vector<BYTE> page = app.Plain(records.back().second);
    ASSERT_EQ(page.size(), kOpenPageSize);
    Bytes plain;
    plain.Text(0, std::string(page.begin(), page.end()));
    // Only the low 32 bits of the window handle travel in the record; Windows keeps handles within
    // that range in 64-bit programs too.
    EXPECT_EQ(static_cast<DWORD>(plain.IntAt(0)), static_cast<DWORD>(reinterpret_cast<UINT_PTR>(app.main.m_hWnd)));
    EXPECT_EQ(plain.IntAt(4), 5001);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(page.data() + 20)), "http://safe/page");

    EXPECT_FALSE(app.PostToHallFrame(0x86EF, 5001, 0));  // no hall frame window
    HallLog frameLog;
    WindowThread frame(frameLog.Recorder(), "ZiroVivuFrame");
    // The same call fails before the frame window exists and succeeds afterwards with nothing set
    // in between, so the frame is looked up at the time of the call.
    EXPECT_TRUE(app.PostToHallFrame(0x86EF, 5001, 0));
    bool arrived = false;
    // The message is posted, so success says only that it was queued. The inner block releases the
    // lock before sleeping; otherwise the recorder could not add the message awaited here.
    for (int i = 0; i < 200 && !arrived; ++i) {
        {
            std::lock_guard<std::mutex> hold(frameLog.lock);
            arrived = !frameLog.messages.empty();
        }
        if (!arrived) ::Sleep(10);
    }
    ASSERT_TRUE(arrived);
    EXPECT_EQ(frameLog.messages[0], (std::pair<UINT, WPARAM>(0x86EF, 5001)));
    app.StopCommThread();
}

}  // namespace
