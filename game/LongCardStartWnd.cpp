/*
 * Creates the main window and carries it through to the end of the program. Closing it leaves the
 * game, reports to the hall and stops the communication thread before the window is destroyed; the
 * resulting WM_DESTROY then ends the message loop.
 */
#include "game/LongCardStartWnd.h"

#include "framework/app/CommWaitDlg.h"
#include "framework/app/GameApp.h"
#include "utility/base/Log.h"
#include "utility/net/PostedRecords.h"

BOOL CLongCardStartWnd::CreateMain(const char* title) {
    // A system colour used as a class brush is passed as its index plus one, so that index 0 is
    // not taken for a null brush.
    const char* cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CreateEx(0, cls, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 1024,
                    738, nullptr, nullptr);
}

BOOL CLongCardStartWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_SERVER_MESSAGE: {
        MessageOrigin* origin = nullptr;
        PacketRecord* record = nullptr;
        if (TakePostedRecords(wParam, lParam, &origin, &record)) {
            WriteLog("server message %ld (%ld bytes)", static_cast<long>(record->code), static_cast<long>(record->length));
            // The body is freed through the record, so this must precede the deletion of the
            // record.
            FreePacketBody(record);
            delete record;
            delete origin;
        }
        *result = 0;
        return TRUE;
    }
    case WM_CLOSE:
        if (CGameApp* app = GetGameApp()) {
            app->LeaveGame();
            app->ReportExitToHall(m_hWnd);
            app->StopCommThread();
        }
        DestroyWindow();
        *result = 0;
        return TRUE;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        break;
    default:
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}
