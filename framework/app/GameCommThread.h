// CGameCommThread: the communication thread. It lives from start-up to exit, owns the wait dialog
// that shows status texts while the user-interface thread is blocked in a request, and relays the
// server's messages from the socket worker to the main frame once the frame is known.
#pragma once

#include "framework/app/CommWaitDlg.h"
#include "platform/mfc/CWinThread.h"
#include "platform/mfc/CWnd.h"

class CGameCommThread : public CWinThread {
    DECLARE_DYNCREATE(CGameCommThread)
public:
    CGameCommThread() = default;

    BOOL InitInstance() override;
    // Frees the server messages and status texts still queued when the loop ends.
    int ExitInstance() override;
    BOOL OnThreadMessage(const MSG& msg) override;

    // The wait dialog's window (the reply window of the hall's sign answers).
    HWND GetWaitDialogWindow() const { return m_waitDlg.m_hWnd; }
    const CCommWaitDlg& WaitDialog() const { return m_waitDlg; }

    // Starts the thread; null when it could not be started or its windows were not created
    // within waitMs.
    static CGameCommThread* Start(DWORD waitMs = 5000);
    // Asks the thread to end and waits for it (up to waitMs, then gives up waiting: the thread is
    // never killed). Clears the pointer. Nothing happens for a null pointer.
    static void Stop(CGameCommThread*& thread, DWORD waitMs = 5000);

    // Posts a status text (a registered heap copy; freed when the post fails). Text null hides.
    BOOL PostStatusText(const char* text, int seconds) const;

private:
    void ForwardServerMessage(WPARAM wParam, LPARAM lParam);

    CWnd m_hiddenWnd;
    HWND m_target = nullptr;
    CCommWaitDlg m_waitDlg;
};
