// CWinThread: a thread with a message loop. The thread that starts it waits until the new thread
// has its message queue and InitInstance has returned, so nothing posted to it can be lost.
//
// Overridables: InitInstance, Run, ExitInstance, PreTranslateMessage, OnThreadMessage.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/mfc/RuntimeClass.h"

class CWnd;

class CWinThread : public CObject {
public:
    CWinThread() = default;
    ~CWinThread() override;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    CWnd* m_pMainWnd = nullptr;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;  // the object deletes itself when its thread ends

    virtual BOOL InitInstance();
    // The message loop; returns ExitInstance's result when WM_QUIT arrives.
    virtual int Run();
    virtual int ExitInstance();
    // Routes a window message through the PreTranslateMessage of its window and the window's
    // parents; TRUE when one of them took it.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // A message posted to the thread (no window); TRUE when taken.
    virtual BOOL OnThreadMessage(const MSG& msg);

    // How a start ended: kStarted, kNotStarted (no thread; the caller keeps the object), or
    // kFailed (InitInstance failed or did not return within the wait; the thread deletes the
    // object once InitInstance has returned, so the caller must not touch it again).
    enum StartResult { kStarted, kNotStarted, kFailed };
    // Starts the thread and waits up to waitMs until InitInstance has returned.
    StartResult StartThread(int priority, DWORD waitMs);
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
        return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
    }
    // Gets and handles one message; FALSE on WM_QUIT.
    BOOL PumpMessage();

private:
    struct StartState;
    static DWORD WINAPI ThreadMain(LPVOID param);
    // Shared by the starter and the thread, so that either side may finish first.
    std::shared_ptr<StartState> m_start;
};

// Creates an object of the class and starts it, waiting up to waitMs for its InitInstance; null
// on failure (the object is deleted then, by the thread when it started).
CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int priority = THREAD_PRIORITY_NORMAL,
                           DWORD waitMs = INFINITE);
// Ends the calling thread's message loop with the exit code; the thread then runs ExitInstance
// and ends normally.
void AfxEndThread(UINT exitCode);
// The CWinThread object of the calling thread, or null.
CWinThread* AfxGetThread();
