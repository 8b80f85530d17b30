/*
 * Drives real frame windows with messages and checks what they accept, refuse and set off. One
 * group of tests runs a frame with no application object; the others add an application, and the
 * skin tests also a communication thread, the skin library and a scripted skin object. Effects of
 * a sent message are checked as soon as SendMessage returns, while posted messages and work
 * finished by timers or other threads need Drain or PumpUntil before the check. Several tests pass
 * the same kind of message twice, once with a pointer the frame should honour and once with a
 * forged or stale one.
 */
#include "framework/frame/GameFrameWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "framework/app/CommWaitDlg.h"
#include "framework/app/GameApp.h"
#include "framework/common/Helpers.h"
#include "framework/hall/test_records.h"
#include "platform/mfc/CSingleDocTemplate.h"
#include "platform/mfc/CWinApp.h"
#include "platform/skin/SkinLibrary.h"
#include "tests/fixtures/SkinWriter.h"
#include "utility/net/PostedRecords.h"

namespace {

// The frame deletes itself with its window.
class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        frame = new CGameFrameWnd;
        ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        // The handle is copied because the frame object is gone once its window is destroyed, so
        // later checks cannot go through the frame pointer.
        window = frame->m_hWnd;
    }
    void TearDown() override {
        // A test may already have closed the window; the handle tells, and a second destroy is
        // avoided.
        if (::IsWindow(window)) ::DestroyWindow(window);
    }
    CGameFrameWnd* frame = nullptr;
    HWND window = nullptr;
};

TEST_F(FrameTest, ServerMessagesAreTakenOnlyFromTheRegistryAndFreed) {
    // Both records and the body come from the heap because the frame takes ownership of a
    // registered pair and frees it.
    auto* origin = new MessageOrigin{};
    auto* packet = new PacketRecord{};
    packet->code = 211028;
    packet->length = 4;
    packet->body = new BYTE[4]();
    // Registration has to come before the send: the frame looks the pair up by its two pointer
    // values and ignores a pair it does not find.
    RegisterPostedRecords(origin, packet);
    frame->SendMessage(WM_SERVER_MESSAGE, reinterpret_cast<WPARAM>(origin), reinterpret_cast<LPARAM>(packet));
    EXPECT_FALSE(IsPostedRecords(reinterpret_cast<std::uintptr_t>(origin), reinterpret_cast<std::intptr_t>(packet)));

    // Records that were never registered are neither read nor freed (freeing these would crash).
    MessageOrigin forgedOrigin{};
    PacketRecord forgedPacket{};
    frame->SendMessage(WM_SERVER_MESSAGE, reinterpret_cast<WPARAM>(&forgedOrigin), reinterpret_cast<LPARAM>(&forgedPacket));
    // These values are not even addresses of records, so a handler that read through them before
    // the lookup would fault here.
    frame->SendMessage(WM_SERVER_MESSAGE, 0x10, 0x20);
    EXPECT_TRUE(::IsWindow(window));
}

// A game frame that takes 0x8679 and can hand a record on as the hall dispatch does.
class RecordFrame : public CGameFrameWnd {
public:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == FRAME_MSG_GAME_HALL_RECORD) {
            // The bytes are copied during the call, since the pointer in wParam is good only while
            // the message is being sent; lParam is the length.
            taken.assign(reinterpret_cast<const BYTE*>(wParam), reinterpret_cast<const BYTE*>(wParam) + lParam);
            ++count;
            *result = 0;
            return TRUE;
        }
        return CGameFrameWnd::OnWndMsg(message, wParam, lParam, result);
    }
    // Opens the protected OnGameRecord to the test, standing in for the hall dispatch that
    // normally calls it.
    void HandOn(const BYTE* data, std::size_t length) { OnGameRecord(data, length); }
    std::vector<BYTE> taken;
    int count = 0;
};

TEST(GameFrameRecords, GameHallRecordMessageCarriesOnlyTheRecordBeingHandedOn) {
    auto* frame = new RecordFrame;
    ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
    const HWND window = frame->m_hWnd;
    const BYTE record[6] = {7, 0, 0, 0, 1, 2};
    frame->HandOn(record, sizeof record);
    EXPECT_EQ(frame->count, 1);
    EXPECT_EQ(frame->taken, std::vector<BYTE>(record, record + sizeof record));
    // Sent by anyone else, with a pointer of their choice, or with the right pointer afterwards.
    ::SendMessageA(window, FRAME_MSG_GAME_HALL_RECORD, 0x10, 4);
    ::SendMessageA(window, FRAME_MSG_GAME_HALL_RECORD, reinterpret_cast<WPARAM>(record), sizeof record);
    // Still 1: the second send repeats the pointer and length that were accepted before, which
    // shows that a record is honoured only during its own hand-on and not remembered afterwards.
    EXPECT_EQ(frame->count, 1);
    ::DestroyWindow(window);
}

TEST_F(FrameTest, WithoutAnApplicationRecordsAreIgnoredAndCloseDestroys) {
    BYTE bytes[32] = {};
    COPYDATASTRUCT cds = {1, sizeof bytes, bytes};
    frame->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    frame->SendMessage(FRAME_MSG_TABLE_HANDED_OVER);
    EXPECT_EQ(frame->GetSeatPanelHeight(), 0);
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(window));
}

}  // namespace

namespace {

TEST(GameFrame, TheTemplateMakesTheFrameWithTheEmptyViewAndItEndsTheProgram) {
    CWinApp app("test");
    CSingleDocTemplate docTemplate(0, RUNTIME_CLASS(CGameDoc), RUNTIME_CLASS(CGameFrameWnd), RUNTIME_CLASS(CGameView));
    ASSERT_NE(docTemplate.OpenDocumentFile(SW_HIDE), nullptr);
    // The template creates the frame itself, so the test reaches it through the application's main
    // window pointer.
    auto* frame = dynamic_cast<CGameFrameWnd*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    const HWND window = frame->m_hWnd;
    EXPECT_NE(::GetDlgItem(window, static_cast<int>(AFX_IDW_PANE_FIRST)), nullptr);
    EXPECT_EQ(::GetMenu(window), nullptr);
    ::SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(window));
    MSG msg;
    // Taking WM_QUIT out of the queue, besides proving that it was posted, keeps it from reaching
    // later tests that run on this thread.
    EXPECT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace

namespace {

TEST(GameFrame, TheHandedOverTableLoadsTheChairPortraitsBeforeTheEntry) {
    CGameApp app("mlkp", 21231, 22, 1);
    app.Records().Seat().userId = 5001;
    app.Records().Seat().chair = 0;
    Bytes handOver(444);
    Bytes block(176);
    // The 2 at offset 8 agrees with the two player records appended after this block.
    block.Int(8, 2);
    handOver.Append(block);
    for (const auto& player : {std::pair<int, int>(5001, 90011), std::pair<int, int>(5002, 90012)}) {
        // The second argument is the user id less 5001, so the players get 0 and 1, and 5001
        // matches the seat set above.
        Bytes record = PlayerBytes(player.first, player.first - 5001);
        // Offset 72 holds the number by which the portrait is looked up below, 90011 or 90012.
        record.Int(72, player.second);
        handOver.Append(record);
    }
    handOver.Append(Bytes(360));
    ASSERT_EQ(app.Records().OnEnterTableData(handOver.data(), handOver.size()).matched, 1);
    auto* frame = new CGameFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
    const HWND window = frame->m_hWnd;
    // Taking in the table data alone loads no portrait; -1 means that there is none yet.
    EXPECT_EQ(app.GetPortraitImageIndex(90011), -1);
    frame->SendMessage(FRAME_MSG_TABLE_HANDED_OVER);
    EXPECT_EQ(app.GetPortraitImageIndex(90011), 0);
    EXPECT_EQ(app.GetPortraitImageIndex(90012), 1);
    MSG msg;
    // The entry is posted, not sent, so it is still waiting in the queue although the portraits
    // are already loaded. That is the order under test.
    EXPECT_TRUE(::PeekMessageA(&msg, window, FRAME_MSG_ENTER_GAME, FRAME_MSG_ENTER_GAME, PM_REMOVE));
    ::DestroyWindow(window);
}

// Handles the messages already posted to this thread, and those they post in turn.
void Drain() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
}

// Handles this thread's messages until the condition holds or two seconds have passed.
bool PumpUntil(const std::function<bool()>& done) {
    // 400 rounds of 5 ms make the two seconds. The condition is tested before each round, so one
    // that already holds returns without handling any message.
    for (int i = 0; i < 400 && !done(); ++i) {
        Drain();
        ::Sleep(5);
    }
    // Asked once more, because the last round may have fulfilled the condition.
    return done();
}

// The skin object: two skins, the first in use; its menu answers `choice`.
class FakeSkin : public IFrameSkin {
public:
    // Opens no real menu, which would wait for the user; it notes where and for whom the menu was
    // asked and answers at once.
    int ShowSkinMenu(int x, int y, HWND owner) override {
        shown.push_back({x, y});
        owners.push_back(owner);
        return choice;
    }
    const std::map<int, std::string>& GetSkinIndexMap() const override { return skins; }
    std::string GetSkinFile() const override { return current; }
    void SetPendingSkinFile(const std::string& path) override { pending = path; }
    std::string GetPendingSkinFile() const override { return pending; }

    std::map<int, std::string> skins;
    std::string current;
    std::string pending;
    int choice = 0;
    std::vector<POINT> shown;
    std::vector<HWND> owners;
};

class SkinFrame : public CGameFrameWnd {
public:
    IFrameSkin* GetFrameSkin() override { return withSkin ? &skin : nullptr; }
    CWnd* GetDialogBar() override { return &bar; }
    // Reads the library's current skin at the moment of the call, so a notification sent before
    // the library had switched would record the old file.
    void OnSkinChanged() override { changed.push_back(SkinCurrentFile()); }
    std::string Pending() { return skin.pending; }

    FakeSkin skin;
    bool withSkin = true;
    CWnd bar;
    std::vector<std::string> changed;  // the library's skin when the frame was told
};

// An application with its communication thread, the library on the first of two skins, and a
// frame at (100, 50) to (800, 550) with its operation bar.
class SkinMenuTest : public testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        ::GetTempPathA(MAX_PATH, temp);
        const std::string folder = std::string(temp) + "lc_frame_skins\\";
        first = WriteSkinFile(folder + "first", "[SKIN]\nName=first\n");
        // Only the second skin carries these colours, so finding RGB(1, 2, 3) in the wait bar
        // proves that this skin reached it.
        second = WriteSkinFile(folder + "second", "[CommColors]\nWaitBarfg=1 2 3\nWaitBarbg=4 5 6\n");
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        ASSERT_EQ(SkinLoad(first.c_str(), 1), 1);
        ASSERT_TRUE(app.StartCommThread());
        frame = new SkinFrame;
        // The menu commands are 20001 plus the key: 20001 is the first skin and 20002 the second.
        frame->skin.skins = {{0, first}, {1, second}};
        // The skin object and the library must name the same file, or choosing the first skin
        // would not count as choosing the one in use.
        frame->skin.current = first;
        ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        window = frame->m_hWnd;
        ::KillTimer(window, FRAME_TIMER_HALL_WATCH);  // the test has no hall
        frame->SetWindowPos(nullptr, 100, 50, 700, 500, SWP_NOZORDER);
        ASSERT_TRUE(frame->bar.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, 0, 0, 10, 10, window,
                                        reinterpret_cast<HMENU>(0x1234)));
    }
    void TearDown() override {
        // The window goes first, while the communication thread and the application still exist;
        // the application is a fixture member and outlives this function.
        if (::IsWindow(window)) ::DestroyWindow(window);
        app.StopCommThread();
        SkinRemove();
    }
    // The strip turns on the communication thread: a colour is looked for more than once.
    bool WaitBarShows(COLORREF color) {
        const CColorBandStatic& bar = app.GetCommThread()->WaitDialog().WaitBar();
        return PumpUntil([&] { return std::count(bar.Bands(), bar.Bands() + band::kBands, color) == 1; });
    }

    CGameApp app{"mlkp", 21231, 22, 1};
    std::string first, second;
    SkinFrame* frame = nullptr;
    HWND window = nullptr;
};

TEST_F(SkinMenuTest, ASkinChosenInTheMenuReachesTheLibraryTheWaitDialogAndTheFrame) {
    frame->skin.choice = 20002;
    ASSERT_TRUE(frame->RequestSkinMenu(30));
    // Both conditions are needed: a switch minimises the frame at once and finishes later, so the
    // notification alone does not show that the window is back.
    ASSERT_TRUE(PumpUntil([&] { return !frame->changed.empty() && !::IsIconic(window); }));
    ASSERT_EQ(frame->skin.shown.size(), 1u);
    // The menu opens at the frame's right edge, 100 + 700 = 800, held to the screen width: a 640
    // pixel screen would give 640.
    EXPECT_EQ(frame->skin.shown[0].x, std::min(800, ::GetSystemMetrics(SM_CXSCREEN)));
    // The frame's top of 50 plus the requested offset of 30.
    EXPECT_EQ(frame->skin.shown[0].y, 80);
    EXPECT_EQ(frame->skin.owners[0], frame->bar.m_hWnd);
    EXPECT_EQ(frame->changed, std::vector<std::string>{second});
    EXPECT_EQ(frame->Pending(), second);  // the skin object's pending skin is the one applied
    EXPECT_EQ(SkinCurrentFile(), second);
    EXPECT_TRUE(WaitBarShows(RGB(1, 2, 3)));
}

TEST_F(SkinMenuTest, ForeignRecordsTheSkinInUseAndAMissingSkinObjectChangeNothing) {
    SkinMenuRecord forged;
    frame->SendMessage(FRAME_MSG_SHOW_SKIN_MENU, reinterpret_cast<WPARAM>(&forged));
    frame->SendMessage(FRAME_MSG_SHOW_SKIN_MENU, 0x1234);
    EXPECT_TRUE(frame->skin.shown.empty());

    frame->skin.choice = 20001;  // the skin in use
    ASSERT_TRUE(frame->RequestSkinMenu(0));
    Drain();
    EXPECT_EQ(frame->skin.shown.size(), 1u);
    frame->withSkin = false;
    // Succeeds even without a skin object, since the result tells only that the message was
    // posted; the handler then finds nothing to show.
    ASSERT_TRUE(frame->RequestSkinMenu(0));
    // Posted directly, so the command handler itself has to cope with the absent skin object, not
    // just the menu.
    frame->PostMessage(FRAME_MSG_SKIN_COMMAND, 20002);
    frame->PostMessage(FRAME_MSG_SKIN_COMMAND, 20000);
    Drain();
    EXPECT_EQ(frame->skin.shown.size(), 1u);
    // A switch would have minimised the frame at once and set timer 4.
    EXPECT_FALSE(::IsIconic(window));
    EXPECT_TRUE(frame->Pending().empty());
    EXPECT_EQ(SkinCurrentFile(), first);
}

// Addresses handed to the system's browser, recorded from the page threads instead of opened.
std::mutex g_openedLock;
// Written by the page threads and read by the test, hence touched only under the lock; Opened
// returns a copy for the same reason.
std::vector<std::string> g_opened;

BOOL RecordOpened(const char* address) {
    std::lock_guard<std::mutex> lock(g_openedLock);
    g_opened.push_back(address);
    return TRUE;
}

std::vector<std::string> Opened() {
    std::lock_guard<std::mutex> lock(g_openedLock);
    return g_opened;
}

TEST_F(SkinMenuTest, TheDownloadCommandOpensTheSkinFolderUnderThePlatformsWebAddress) {
    const std::string settings = app.GetSettingsPath().str();
    // The previous handler is kept and put back at the end, because the setting reaches beyond
    // this test.
    const SystemBrowserHandler before = SetSystemBrowserHandler(&RecordOpened);
    struct Case {
        const char* home;
        const char* opened;  // null: refused before any page thread
    } cases[] = {
        {"", nullptr},  // unset: "skin/mlkp/" is no web address
        {"file:///C:/skins/", nullptr},
        {"javascript:alert(1)//", nullptr},
        {"\\\\host\\share\\", nullptr},
        {"  http://web.example.test/  ", "http://web.example.test/skin/mlkp/"},
        {"https://secure.example.test/", "https://secure.example.test/skin/mlkp/"},
    };
    std::vector<std::string> wanted;
    for (const Case& c : cases) {
        ASSERT_TRUE(::WritePrivateProfileStringA("WEB", "Home", c.home, settings.c_str()));
        // The folder address is built even from a home that will be refused: it is the trimmed
        // home plus the skin path. The refusal comes when the command is handled.
        EXPECT_EQ(app.GetSkinWebFolderUrl().str(), CString(c.home).Trim().str() + "skin/mlkp/");
        frame->SendMessage(FRAME_MSG_SKIN_COMMAND, kSkinDownloadCommand);
        if (c.opened) {
            wanted.push_back(c.opened);
            // The list grows over the whole loop, so the wait is for the total: 1 after the http
            // case, 2 after the https case.
            EXPECT_TRUE(PumpUntil([&] { return Opened().size() == wanted.size(); })) << c.home;
        }
    }
    Drain();
    // Comparing the complete list also covers the refused homes, as a page opened for one of them
    // would be an extra entry.
    EXPECT_EQ(Opened(), wanted);
    // The download page is no skin switch.
    EXPECT_FALSE(::IsIconic(window));
    EXPECT_TRUE(frame->Pending().empty());
    SetSystemBrowserHandler(before);
    ::DeleteFileA(settings.c_str());
}

}  // namespace
