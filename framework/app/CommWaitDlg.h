// CCommWaitDlg: the modeless wait dialog of the communication thread (template 142): a status text
// (control 1009) over the skin's background, with the busy strip (control 1008).
#pragma once

#include <string>

#include "platform/compat/WindowMessages.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "utility/ui/CColorBandStatic.h"

const UINT kWaitDialogTemplate = 142;
const int kWaitBarId = 1008;
const int kStatusTextId = 1009;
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
