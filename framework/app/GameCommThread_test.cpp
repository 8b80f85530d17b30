/*
 * Runs real CGameCommThread threads, feeds them through their message queues and checks the
 * effects from the test thread. The fixture starts a thread, keeps its wait dialog's window and
 * stops the thread after the test, while the plain tests start and stop threads themselves. Dialog
 * state belongs to the other thread, so it is polled with WaitFor. Messages sent on to a window of
 * the test thread arrive only while PumpFor runs. Message pairs are heap objects that must be
 * registered before they are posted and then belong to whoever takes them.
 */
#include "framework/app/GameCommThread.h"

#include "platform/mfc/CWinApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "utility/net/PostedRecords.h"

namespace {

std::string StatusText(HWND dialog) {
    char text[128] = "";
    ::GetDlgItemTextA(dialog, kStatusTextId, text, sizeof text);
    return text;
}

// Waits up to 5 s for the condition; showing a window takes its time under a slow display.
template <typename Condition>
bool WaitFor(Condition condition) {
    // 500 rounds of 10 ms. The condition is tried before the first sleep, so a state already
    // reached costs no wait. No messages are handled here, so it suits only conditions that
    // another thread brings about.
    for (int i = 0; i < 500; ++i) {
        if (condition()) {
            return true;
        }
        ::Sleep(10);
    }
    return false;
}

// Handles this thread's messages for `ms` milliseconds.
void PumpFor(DWORD ms) {
    DWORD end = ::GetTickCount() + ms;
    // The signed difference stays right when the tick count wraps: with end at 0x10 and the clock
    // at 0xFFFFFFF0 it is 0x20, so 32 ms remain, where a plain comparison would end the loop at
    // once.
    while (static_cast<LONG>(end - ::GetTickCount()) > 0) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::DispatchMessageA(&msg);
        }
        ::Sleep(10);
    }
}

// A window of the test thread that takes the frame's server messages.
class FakeFrame : public CWnd {
public:
    int received = 0;
    bool tookOurs = false;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message != WM_SERVER_MESSAGE) {
            return CWnd::OnWndMsg(message, wParam, lParam, result);
        }
        // Counted before the pair is checked, so a forwarded message with an unregistered pair
        // would show up in the count as well.
        ++received;
        MessageOrigin* origin = nullptr;
        PacketRecord* record = nullptr;
        // A successful take hands over ownership of both objects. The body is a separate array
        // reached only through the record, so it is freed first.
        if (TakePostedRecords(wParam, lParam, &origin, &record)) {
            tookOurs = true;
            delete[] record->body;
            delete record;
            delete origin;
        }
        *result = 0;
        return TRUE;
    }
};

// The record owns a second allocation, its four-byte body, so whoever ends up with it must free
// both; length has to match the array.
PacketRecord* NewRecord() {
    auto* record = new PacketRecord{};
    record->body = new BYTE[4]{1, 2, 3, 4};
    record->length = 4;
    return record;
}

class CommThreadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        thread = CGameCommThread::Start();
        ASSERT_NE(thread, nullptr);
        dialog = thread->GetWaitDialogWindow();
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        // Stop clears the caller's pointer and returns only after the dialog window is gone, which
        // the next two checks rely on. The window handle was saved in SetUp because the thread
        // object can no longer be asked.
        CGameCommThread::Stop(thread);
        EXPECT_EQ(thread, nullptr);
        EXPECT_FALSE(::IsWindow(dialog));
    }
    CGameCommThread* thread = nullptr;
    HWND dialog = nullptr;
};

TEST_F(CommThreadFixture, EarlierAutoHideAlsoHidesALaterText) {
    EXPECT_FALSE(::IsWindowVisible(dialog));
    ASSERT_TRUE(thread->PostStatusText("正在连接游戏服务器......", 1));
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(dialog) != FALSE; }));
    EXPECT_EQ(StatusText(dialog), "正在连接游戏服务器......");
    // Posted with 0, so this text asks for no hiding of its own; it replaces the words but leaves
    // the running timer alone.
    ASSERT_TRUE(thread->PostStatusText("second", 0));
    EXPECT_TRUE(WaitFor([&] { return StatusText(dialog) == "second"; }));
    // The first text's timer still hides the dialog, about a second after it was shown.
    EXPECT_TRUE(WaitFor([&] { return !::IsWindowVisible(dialog); }));
}

TEST_F(CommThreadFixture, HidingStopsTheWaitBar) {
    const CColorBandStatic& bar = thread->WaitDialog().WaitBar();
    ASSERT_TRUE(thread->PostStatusText("busy", 0));
    // Showing the window and starting the bar are separate steps on the other thread, so both are
    // polled together until they hold at the same moment.
    EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(dialog) && bar.IsRunning(); }));
    // A null text hides the dialog instead of showing an empty one.
    ASSERT_TRUE(thread->PostStatusText(nullptr, 0));
    EXPECT_TRUE(WaitFor([&] { return !::IsWindowVisible(dialog) && !bar.IsRunning(); }));
    ASSERT_TRUE(thread->PostStatusText("again", 0));
    EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(dialog) && bar.IsRunning(); }));
    EXPECT_EQ(StatusText(dialog), "again");
}

TEST_F(CommThreadFixture, ServerMessagesGoToTheTargetOnlyOnceItIsSet) {
    FakeFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    auto* early = new MessageOrigin{};
    PacketRecord* earlyRecord = NewRecord();
    // Registration comes before the post, since the thread may look the pair up as soon as it is
    // queued and would ignore an unregistered one.
    RegisterPostedRecords(early, earlyRecord);
    ASSERT_TRUE(thread->PostThreadMessage(WM_SERVER_MESSAGE, reinterpret_cast<WPARAM>(early),
                                          reinterpret_cast<LPARAM>(earlyRecord)));
    // Posted messages are handled in order, so the early pair is met without a target and the
    // later ones with it.
    ASSERT_TRUE(thread->PostThreadMessage(WM_COMM_SET_TARGET, reinterpret_cast<WPARAM>(frame.m_hWnd), 0));
    // A message nobody registered (another process's post) is ignored, not dereferenced.
    ASSERT_TRUE(thread->PostThreadMessage(WM_SERVER_MESSAGE, 0x1234, 0x5678));
    auto* origin = new MessageOrigin{};
    PacketRecord* record = NewRecord();
    RegisterPostedRecords(origin, record);
    ASSERT_TRUE(thread->PostThreadMessage(WM_SERVER_MESSAGE, reinterpret_cast<WPARAM>(origin),
                                          reinterpret_cast<LPARAM>(record)));
    // A fixed time rather than a wait for the first arrival: a wrongly forwarded second message
    // must also get its chance to be counted.
    PumpFor(300);
    // Of the three server messages only the last gets here: the first came before the target, the
    // second was not registered.
    EXPECT_EQ(frame.received, 1);
    EXPECT_TRUE(frame.tookOurs);
    // The early pair was freed by the thread, not kept for later.
    EXPECT_FALSE(IsPostedRecords(reinterpret_cast<WPARAM>(early), reinterpret_cast<LPARAM>(earlyRecord)));
}

// The path source is a plain function and cannot capture anything, so the path travels through
// this variable, which must be set before the thread starts.
std::string g_skinFile;
CString TestSkinPath() { return CString(g_skinFile.c_str()); }

TEST(GameCommThread, WaitBarTakesTheSkinColours) {
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    g_skinFile = std::string(folder) + "lc_skin_test.ini";
    ::WritePrivateProfileStringA("CommColors", "WaitBarfg", "255", g_skinFile.c_str());
    ::WritePrivateProfileStringA("CommColors", "WaitBarbg", "46 70 26", g_skinFile.c_str());
    ::WritePrivateProfileStringA("BitmapResource", "CommDlgBK", "missing.bmp", g_skinFile.c_str());
    CCommWaitDlg::SetSkinPathSource(&TestSkinPath);
    CGameCommThread* thread = CGameCommThread::Start();
    // Withdrawn at once so that later tests do not read this skin. This works only because the
    // dialog has read its colours by the time Start returns.
    CCommWaitDlg::SetSkinPathSource(nullptr);
    ASSERT_NE(thread, nullptr);
    const COLORREF(&bands)[band::kBands] = thread->WaitDialog().WaitBar().Bands();
    // "255" stands for all three channels; "46 70 26" is 0x1A462E. The strip runs from the start,
    // so its bands are those colours turned by some steps.
    COLORREF expected[band::kBands];
    // A COLORREF keeps red in its lowest byte: 46 is 0x2E, 70 is 0x46 and 26 is 0x1A, read from
    // the low end up.
    band::ComputeBands(0xFFFFFF, 0x1A462E, expected);
    COLORREF seen[band::kBands];
    // The strip keeps turning on its own thread, so every offset is tried against one copy.
    std::copy(bands, bands + band::kBands, seen);
    bool rotation = false;
    for (int k = 0; k < band::kBands && !rotation; ++k) {
        rotation = true;
        // With k = 1, seen[1] must equal expected[0] and so on, the last band wrapping round to
        // seen[0]. One offset that fits all bands is enough.
        for (int i = 0; i < band::kBands; ++i) {
            rotation = rotation && seen[(i + k) % band::kBands] == expected[i];
        }
    }
    EXPECT_TRUE(rotation);
    CGameCommThread::Stop(thread);
    ::DeleteFileA(g_skinFile.c_str());
}

TEST(GameCommThread, RecordsQueuedWhenTheThreadEndsAreFreed) {
    CGameCommThread* thread = CGameCommThread::Start();
    ASSERT_NE(thread, nullptr);
    HANDLE handle = nullptr;
    // The test's own handle stays valid after the thread object and its handle are gone; the
    // suspend right is needed for the hold below.
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), thread->m_hThread, ::GetCurrentProcess(), &handle,
                                  SYNCHRONIZE | THREAD_SUSPEND_RESUME, FALSE, 0));
    // The loop ends at the first message; all that follow it are still queued then. The thread
    // is held while they are posted, so that it cannot end before the last one is in its queue.
    ASSERT_NE(::SuspendThread(handle), static_cast<DWORD>(-1));
    ASSERT_TRUE(thread->PostThreadMessage(WM_QUIT, 0, 0));
    std::vector<std::pair<MessageOrigin*, PacketRecord*>> pairs;
    for (int i = 0; i < 3; ++i) {
        pairs.emplace_back(new MessageOrigin{}, NewRecord());
        RegisterPostedRecords(pairs.back().first, pairs.back().second);
        ASSERT_TRUE(thread->PostThreadMessage(WM_SERVER_MESSAGE, reinterpret_cast<WPARAM>(pairs.back().first),
                                              reinterpret_cast<LPARAM>(pairs.back().second)));
    }
    // A text left in the queue must not keep the thread from ending either.
    ASSERT_TRUE(thread->PostStatusText("still queued", 0));
    ASSERT_NE(::ResumeThread(handle), static_cast<DWORD>(-1));
    // Waiting for the real end comes first, because the leftover pairs are freed on the thread's
    // way out.
    ASSERT_EQ(::WaitForSingleObject(handle, 5000), WAIT_OBJECT_0);
    ::CloseHandle(handle);
    // The objects are gone by now; their addresses serve only as numbers to look up.
    for (const auto& pair : pairs) {
        EXPECT_FALSE(IsPostedRecords(reinterpret_cast<WPARAM>(pair.first), reinterpret_cast<LPARAM>(pair.second)));
    }
}

// Resources come from a module without the wait dialog while it lives.
class NoWaitDialogTemplate {
public:
    // ntdll is loaded in every Windows process, so its handle is there without loading anything.
    NoWaitDialogTemplate() { AfxSetResourceHandle(::GetModuleHandleA("ntdll.dll")); }
    ~NoWaitDialogTemplate() { AfxSetResourceHandle(nullptr); }
};

TEST(GameCommThread, StartFailsWhenTheWaitDialogCannotBeCreated) {
    NoWaitDialogTemplate noTemplate;
    // Start must report the failure as null, both with an explicit argument and with its default,
    // and a failed start must not block the next one.
    EXPECT_EQ(CGameCommThread::Start(5000), nullptr);
    EXPECT_EQ(CGameCommThread::Start(), nullptr);
}

TEST(GameCommThread, StoppingTwiceDoesNothingTheSecondTime) {
    CGameCommThread* thread = CGameCommThread::Start();
    ASSERT_NE(thread, nullptr);
    HANDLE handle = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), thread->m_hThread, ::GetCurrentProcess(), &handle,
                                  SYNCHRONIZE, FALSE, 0));
    CGameCommThread::Stop(thread);
    // A timeout of 0 does not wait, so this passes only if Stop itself waited for the thread's
    // end.
    EXPECT_EQ(::WaitForSingleObject(handle, 0), WAIT_OBJECT_0);  // it has ended
    // The first call has set the pointer to null, so this one is handed null.
    CGameCommThread::Stop(thread);
    ::CloseHandle(handle);
}

}  // namespace
