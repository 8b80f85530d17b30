/*
 * Runs a message loop on a thread and settles with the starting thread who owns the object.
 * StartThread creates the thread and waits; ThreadMain makes the queue, calls InitInstance and
 * reports through the shared StartState. Whichever side first moves the state away from kStarting
 * decides the outcome. After success Run dispatches messages until WM_QUIT; after a refusal or an
 * expired wait the new thread deletes the object itself.
 */
#include "platform/mfc/CWinThread.h"

#include "platform/mfc/CWnd.h"

#include <atomic>

namespace {
thread_local CWinThread* t_thread = nullptr;

enum : int { kStarting, kReady, kRefused, kAbandoned };
}  // namespace

// Held by shared_ptr on both sides, because the object that contains m_start may be deleted while
// the starter still reads the result.
struct CWinThread::StartState {
    HANDLE ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> state{kStarting};
    ~StartState() {
        if (ready) {
            ::CloseHandle(ready);
        }
    }
};

CWinThread* AfxGetThread() { return t_thread; }

CWinThread::~CWinThread() {
    if (m_hThread) {
        ::CloseHandle(m_hThread);
    }
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return 0; }

BOOL CWinThread::OnThreadMessage(const MSG&) { return FALSE; }

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
    if (!msg->hwnd) {
        return OnThreadMessage(*msg);
    }
    for (HWND h = msg->hwnd; h;) {
        if (CWnd* wnd = CWnd::FromHandlePermanent(h); wnd && wnd->PreTranslateMessage(msg)) {
            return TRUE;
        }
        // Only child windows lead on to a parent; for a top-level window GetParent could return
        // its owner, which is not part of the chain.
        h = (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr;
    }
    return FALSE;
}

BOOL CWinThread::PumpMessage() {
    MSG msg;
    BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for Run to read the code
        }
        return FALSE;
    }
    if (!PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}

int CWinThread::Run() {
    MSG msg;
    for (;;) {
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            break;
        }
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return ExitInstance();
}

DWORD WINAPI CWinThread::ThreadMain(LPVOID param) {
    auto* self = static_cast<CWinThread*>(param);
    std::shared_ptr<StartState> start = self->m_start;
    t_thread = self;
    MSG msg;
    ::PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // creates the queue
    const BOOL ok = self->InitInstance();
    int expected = kStarting;
    // Fails when the starter has already stored kAbandoned. With a wait of 50 ms and a longer
    // InitInstance, waited is false and the object is ended here even if ok is TRUE.
    const bool waited = start->state.compare_exchange_strong(expected, ok ? kReady : kRefused);
    ::SetEvent(start->ready);
    if (!ok || !waited) {
        // A refused start, or one the starter gave up waiting for: the object is ours to end.
        self->ExitInstance();
        delete self;
        t_thread = nullptr;
        return 1;
    }
    int code = self->Run();
    if (self->m_bAutoDelete) {
        delete self;
    }
    t_thread = nullptr;
    return static_cast<DWORD>(code);
}

CWinThread::StartResult CWinThread::StartThread(int priority, DWORD waitMs) {
    std::shared_ptr<StartState> start = std::make_shared<StartState>();
    if (!start->ready) {
        return kNotStarted;
    }
    m_start = start;
    // Created suspended so that m_hThread and m_nThreadID are stored, and the priority set, before
    // the thread can run and perhaps delete the object.
    m_hThread = ::CreateThread(nullptr, 0, &ThreadMain, this, CREATE_SUSPENDED, &m_nThreadID);
    if (!m_hThread) {
        return kNotStarted;
    }
    ::SetThreadPriority(m_hThread, priority);
    ::ResumeThread(m_hThread);
    // From here on only `start` is read: a failed start deletes the object on its own thread.
    ::WaitForSingleObject(start->ready, waitMs);
    int expected = kStarting;
    if (start->state.compare_exchange_strong(expected, kAbandoned)) {
        return kFailed;  // InitInstance has not returned within the wait
    }
    // The failed exchange has loaded the thread's result into expected, so a start that finished
    // just as the wait expired still counts as kStarted.
    return expected == kReady ? kStarted : kFailed;
}

CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int priority, DWORD waitMs) {
    CObject* object = threadClass ? threadClass->CreateObject() : nullptr;
    auto* thread = dynamic_cast<CWinThread*>(object);
    if (!thread) {
        delete object;
        return nullptr;
    }
    switch (thread->StartThread(priority, waitMs)) {
    case CWinThread::kStarted:
        // With m_bAutoDelete set the pointer is good only until the thread ends, which can be at
        // once.
        return thread;
    case CWinThread::kNotStarted:
        delete thread;
        return nullptr;
    default:
        return nullptr;  // the thread deletes the object
    }
}

void AfxEndThread(UINT exitCode) { ::PostQuitMessage(static_cast<int>(exitCode)); }
