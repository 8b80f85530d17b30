/*
 * Runs a thread whose work arrives as thread messages: status texts for its wait dialog, server
 * records to pass on, the window to pass them to, and the request to end. Texts and records travel
 * as heap pointers inside the messages, and each is checked as really posted before it is used.
 * Whoever takes a message owns its pointer and must hand it on or free it, which is also why the
 * queue is emptied at the end.
 */
#include "framework/app/GameCommThread.h"

#include "framework/app/PostedText.h"
#include "utility/base/Log.h"
#include "utility/net/PostedRecords.h"

// Start passes only the class to AfxBeginThread, which creates the object through this runtime
// information.
IMPLEMENT_DYNCREATE(CGameCommThread)

BOOL CGameCommThread::InitInstance() {
    const char* cls = AfxRegisterWndClass(0);
    if (!cls || !m_hiddenWnd.CreateEx(0, cls, "", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                      CW_USEDEFAULT, nullptr, nullptr)) {
        return FALSE;
    }
    m_pMainWnd = &m_hiddenWnd;
    // The dialog is a child of the hidden window's lifetime, so that window must exist first.
    // FALSE from either step makes the start fail.
    if (!m_waitDlg.Create(kWaitDialogTemplate, &m_hiddenWnd)) {
        WriteLog("communication thread: the wait dialog could not be created");
        return FALSE;
    }
    return TRUE;
}

int CGameCommThread::ExitInstance() {
    int freed = 0;
    MSG msg;
    // Nothing dispatches messages any more, so pointers left in the queue would leak. Window
    // messages are dropped, and a hide request carries no pointer to free.
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd) continue;
        std::string text;
        if (msg.message == WM_SERVER_MESSAGE && IsPostedRecords(msg.wParam, msg.lParam)) {
            DiscardPostedRecords(reinterpret_cast<MessageOrigin*>(msg.wParam), reinterpret_cast<PacketRecord*>(msg.lParam));
            ++freed;
        } else if (msg.message == WM_COMM_STATUS_TEXT && TakePostedText(msg.wParam, text)) {
            ++freed;
        }
    }
    if (freed) WriteLog("communication thread: %d records still queued at its end were freed", freed);
    return CWinThread::ExitInstance();
}

void CGameCommThread::ForwardServerMessage(WPARAM wParam, LPARAM lParam) {
    auto* origin = reinterpret_cast<MessageOrigin*>(wParam);
    auto* record = reinterpret_cast<PacketRecord*>(lParam);
    if (!IsPostedRecords(wParam, lParam)) {
        WriteLog("communication thread: a server message that no socket posted was ignored");
        return;
    }
    // A missing target, a closed window and a failed post all fall through to the discard, so the
    // records have exactly one owner on each path.
    if (m_target && ::IsWindow(m_target) && ::PostMessageA(m_target, WM_SERVER_MESSAGE, wParam, lParam)) {
        return;  // the frame owns them now
    }
    DiscardPostedRecords(origin, record);
}

BOOL CGameCommThread::OnThreadMessage(const MSG& msg) {
    switch (msg.message) {
    case WM_COMM_SET_TARGET:
        // Set through a message so that only this thread touches m_target, which therefore needs
        // no lock.
        m_target = reinterpret_cast<HWND>(msg.wParam);
        return TRUE;
    case WM_COMM_QUIT:
        // A window can be destroyed only by the thread that created it, so Stop asks for this by
        // message.
        m_waitDlg.DestroyWindow();
        m_hiddenWnd.DestroyWindow();
        AfxEndThread(0);
        return TRUE;
    case WM_SERVER_MESSAGE:
        ForwardServerMessage(msg.wParam, msg.lParam);
        return TRUE;
    case WM_COMM_STATUS_TEXT: {
        if (msg.wParam == 0) {
            m_waitDlg.ShowWindow(SW_HIDE);
            return TRUE;
        }
        std::string text;
        if (TakePostedText(msg.wParam, text)) {
            m_waitDlg.ShowWaitText(text.c_str(), static_cast<int>(msg.lParam));
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL CGameCommThread::PostStatusText(const char* text, int seconds) const {
    if (!text) {
        return PostThreadMessage(WM_COMM_STATUS_TEXT, 0, 0);
    }
    char* copy = NewPostedText(text);
    if (!PostThreadMessage(WM_COMM_STATUS_TEXT, reinterpret_cast<WPARAM>(copy), seconds)) {
        // A failed post leaves the copy with the caller, and no handler will ever free it.
        DiscardPostedText(copy);
        return FALSE;
    }
    return TRUE;
}

CGameCommThread* CGameCommThread::Start(DWORD waitMs) {
    return static_cast<CGameCommThread*>(AfxBeginThread(RUNTIME_CLASS(CGameCommThread), THREAD_PRIORITY_NORMAL, waitMs));
}

void CGameCommThread::Stop(CGameCommThread*& thread, DWORD waitMs) {
    if (!thread) {
        return;
    }
    // Our own handle: the thread object closes its one when it deletes itself.
    HANDLE handle = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), thread->m_hThread, ::GetCurrentProcess(), &handle, SYNCHRONIZE, FALSE,
                      0);
    // The object may delete itself once this message is handled, so the handle is duplicated
    // before and the caller's pointer cleared straight after. If the post fails, there is no wait.
    bool posted = thread->PostThreadMessage(WM_COMM_QUIT, 0, 0) != FALSE;
    thread = nullptr;
    if (handle) {
        if (posted && ::WaitForSingleObject(handle, waitMs) != WAIT_OBJECT_0) {
            WriteLog("communication thread did not end within %lu ms", static_cast<unsigned long>(waitMs));
        }
        ::CloseHandle(handle);
    }
}
