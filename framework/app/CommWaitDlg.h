// CCommWaitDlg: the modeless wait dialog of the communication thread (template 142): a status text
// (control 1009) over the skin's background, with the busy strip (control 1008).
#pragma once

#include <string>

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "utility/ui/CColorBandStatic.h"

// Messages of the communication thread and its wait dialog.
enum : UINT {
    WM_COMM_SET_TARGET = 0x854D,  // wParam: the main frame
    WM_COMM_QUIT = 0x854E,
    WM_COMM_STATUS_TEXT = 0x8550,  // wParam: posted text or 0 (hide); lParam: seconds
    WM_WAITDLG_SKIN = 0x85B4,      // wParam: posted text, the skin's settings file
    WM_SERVER_MESSAGE = WM_USER + 1001,
};

const UINT kWaitDialogTemplate = 142;
const int kWaitBarId = 1008;
const int kStatusTextId = 1009;
const UINT_PTR kAutoHideTimer = 100;
const COLORREF kWaitBarForeground = 0x1A462E;
const COLORREF kWaitBarBackground = 0x429473;

class CCommWaitDlg : public CDialog {
public:
    CCommWaitDlg() : CDialog(kWaitDialogTemplate) {}

    // Where the dialog takes the skin's settings file from, and who takes the hall's answer to a
    // sign request (WM_COPYDATA kind 14). Set by the application before the thread starts.
    using SkinPathSource = CString (*)();
    using HallReplyHandler = bool (*)(WPARAM sender, const COPYDATASTRUCT* data);
    static void SetSkinPathSource(SkinPathSource source);
    static void SetHallReplyHandler(HallReplyHandler handler);

    // Shows the text; with seconds, the dialog hides itself after that many seconds.
    void ShowWaitText(const char* text, int seconds);
    void LoadWaitDlgSkin();
    const CColorBandStatic& WaitBar() const { return m_waitBar; }

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void DrawBackground(HDC dc);

    UINT_PTR m_autoHideTimer = 0;
    HBITMAP m_background = nullptr;
    CColorBandStatic m_waitBar;
    CString m_skinPath;
};
