// The client's side of the hall's window messages: what it sends the hall, and the checks and
// deciphering of what the hall sends the main frame and the wait dialog.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "framework/hall/HallRecords.h"
#include "framework/hall/SignRequests.h"
#include "framework/hall/TableRecords.h"

class CHallLink {
public:
    // The hall window of the command line; the records give the user's place.
    CHallLink(const CTableRecords& records, const CHallCipher& cipher);

    void SetHallWindow(HWND hall) { m_hall = hall; }
    HWND GetHallWindow() const { return m_hall; }
    void SetStandaloneMode(bool on) { m_standalone = on; }
    void SetRestartPending(bool on) { m_restartPending = on; }

    // Tells the hall the main window and the table (0x9105, waited for up to 5 s) and
    // remembers which process owns the hall window: records are taken from it only.
    void AttachMainWindow(HWND mainWindow);

    // The exit record (kind 2, or 5 after a disconnection while playing), sent plain.
    void ReportExitToHall(HWND window, const ExitInfo& info);
    // Kind 11; 1 when sent, 0 when the hall window is not a window.
    int OpenPageThroughHall(HWND mainWindow, const char* address, int flag);
    // Kind 15; true when the hall handled it in time (the caller then closes the client).
    bool SendRoomSwitch(const std::array<BYTE, kRoomSwitchSize>& record);
    // Posts to the hall's frame window found by its class; 0 when there is none.
    BOOL PostToHallFrame(UINT message, WPARAM wParam, LPARAM lParam);

    // Asks the hall for the user's sign (0x910C to the hall with the wait dialog as the
    // window to answer) and waits for it; empty on failure or after waitMs.
    std::string RequestSignFromHall(HWND waitDialog, unsigned waitMs = kSignWaitMs);

    // A WM_COPYDATA record for the main frame: true with the kind and the deciphered data when
    // the frame is to handle it; false (logged) for a foreign sender, a short or broken record,
    // or a kind the frame does not handle.
    bool TakeFrameRecord(WPARAM sender, const COPYDATASTRUCT* data, DWORD& kind, std::vector<BYTE>& record);
    // A WM_COPYDATA record for the wait dialog (kind 14): delivers the sign answer; true when it
    // woke a waiting request.
    bool OnHallReply(WPARAM sender, const COPYDATASTRUCT* data);

    CSignRequests& SignRequests() { return m_signs; }

private:
    bool HallIsWindow() const { return m_hall && IsWindow(m_hall); }
    bool FromHall(WPARAM sender) const;
    bool SendRecord(WPARAM wParam, DWORD kind, const void* data, std::size_t length, DWORD_PTR* result);
    bool SendEnciphered(WPARAM wParam, DWORD kind, const void* data, std::size_t length, DWORD_PTR* result);
    bool TakeRecord(WPARAM sender, const COPYDATASTRUCT* data, IncomingCheck check, std::vector<BYTE>& record);

    const CTableRecords& m_records;
    const CHallCipher& m_cipher;
    HWND m_hall = nullptr;
    HallIdentity m_identity;
    bool m_standalone = false;
    bool m_restartPending = false;
    CSignRequests m_signs;
};
