/*
 * Starts real threads through AfxBeginThread and checks the delivery of posted messages, the
 * refused start and the start that exceeds its wait. The counting and slow threads report through
 * globals, since the tests hold no pointer they may use after a failed start or once the thread
 * has ended.
 */
#include "platform/mfc/CWinThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

constexpr UINT kCount = WM_APP + 1;
constexpr UINT kStop = WM_APP + 2;

std::atomic<int> g_counted{0};

class CountingThread : public CWinThread {
    DECLARE_DYNCREATE(CountingThread)
public:
    BOOL InitInstance() override { return TRUE; }
    BOOL OnThreadMessage(const MSG& msg) override {
        if (msg.message == kCount) {
            ++g_counted;
            return TRUE;
        }
        if (msg.message == kStop) {
            AfxEndThread(static_cast<UINT>(msg.wParam));
            return TRUE;
        }
        return FALSE;
    }
    // Differs from the wParam of 0 sent with kStop, so the test can tell which value becomes the
    // thread's exit code.
    int ExitInstance() override { return 7; }
};
IMPLEMENT_DYNCREATE(CountingThread)

class RefusingThread : public CWinThread {
    DECLARE_DYNCREATE(RefusingThread)
public:
    BOOL InitInstance() override { return FALSE; }
};
IMPLEMENT_DYNCREATE(RefusingThread)

// InitInstance waits for g_letGo; the destructor signals g_deleted.
HANDLE g_letGo = nullptr;
HANDLE g_deleted = nullptr;
std::atomic<DWORD> g_deletedOn{0};

class SlowThread : public CWinThread {
    DECLARE_DYNCREATE(SlowThread)
public:
    ~SlowThread() override {
        // Stored before the event is set, so the test reads the id only after it is written.
        g_deletedOn = ::GetCurrentThreadId();
        ::SetEvent(g_deleted);
    }
    BOOL InitInstance() override {
        ::WaitForSingleObject(g_letGo, 10000);
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(SlowThread)

TEST(CWinThread, NothingPostedRightAfterTheStartIsLost) {
    g_counted = 0;
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CountingThread));
    ASSERT_NE(thread, nullptr);
    // The object closes m_hThread when it deletes itself, so the test waits on a handle of its
    // own. It is duplicated before kStop is posted, while the object still exists.
    HANDLE handle = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), thread->m_hThread, ::GetCurrentProcess(), &handle, 0,
                                  FALSE, DUPLICATE_SAME_ACCESS));
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(thread->PostThreadMessage(kCount, 0, 0));
    }
    // Posted messages are taken in order, so kStop is handled after the 500 counts.
    ASSERT_TRUE(thread->PostThreadMessage(kStop, 0, 0));
    ASSERT_EQ(::WaitForSingleObject(handle, 5000), WAIT_OBJECT_0);  // the object deleted itself
    DWORD code = 0;
    ::GetExitCodeThread(handle, &code);
    ::CloseHandle(handle);
    EXPECT_EQ(g_counted, 500);
    EXPECT_EQ(code, 7u);
}

TEST(CWinThread, FailedInitInstanceGivesNoThread) {
    EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(RefusingThread)), nullptr);
    EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(RefusingThread), THREAD_PRIORITY_NORMAL, 5000), nullptr);
}

// A start whose InitInstance does not return within the wait fails; the thread ends and deletes
// its object on its own once InitInstance returns.
TEST(CWinThread, StartThatOutlastsItsWaitFailsAndTheThreadCleansUp) {
    g_letGo = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_deleted = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_deletedOn = 0;
    // InitInstance is still blocked on g_letGo after 50 ms, so the starter abandons it.
    EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(SlowThread), THREAD_PRIORITY_NORMAL, 50), nullptr);
    EXPECT_EQ(::WaitForSingleObject(g_deleted, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // still starting
    ::SetEvent(g_letGo);
    ASSERT_EQ(::WaitForSingleObject(g_deleted, 5000), WAIT_OBJECT_0);
    // The deletion took place on the new thread, not on the one that gave up waiting.
    EXPECT_NE(g_deletedOn.load(), ::GetCurrentThreadId());
    ::CloseHandle(g_letGo);
    ::CloseHandle(g_deleted);
}

}  // namespace
