// The count-down boxes: a message, an icon chosen by a message-box style, one or two buttons and
// seconds that count down once a second; at zero the box answers for the user. CGameMsgDlg is
// modal and returns the button chosen; CGameExitMsgDlg is modeless, lives on the heap, may open
// a web address from its first button and closes the main window when it goes.
#pragma once

#include "framework/dialogs/CountdownRules.h"
#include "platform/compat/WindowMessages.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"

// Templates and items of the boxes.
enum : UINT {
    IDD_COUNTDOWN_BOX = 143,
    IDD_COUNTDOWN_BOX_FOCUS_OK = 149,  // the modal box with the focus on its first button
    IDC_COUNTDOWN_MESSAGE = 1010,
    IDC_COUNTDOWN_SECONDS = 1011,
    IDC_COUNTDOWN_ICON = 1012,
};
const UINT kCountdownSoundId = 29014;

// What both boxes share: their members, start-up, layout, keys and the count-down itself.
class CCountdownBoxBase : public CDialog {
public:
    void SetText(const char* text) { m_text = text; }
    void SetButtonTexts(const char* button1, const char* button2) {
        m_button1 = button1;
        m_button2 = button2;
    }
    void SetStyle(int style) { m_style = style; }
    void SetExtraHeight(int pixels) { m_extraHeight = pixels; }
    void SetExtraWidth(int pixels) { m_extraWidth = pixels; }
    void SetSingleButton(int flag) { m_singleButton = flag; }
    void SetFocusOk(int flag) { m_focusOk = flag; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    virtual void DisableCancel();
    virtual void ComputeExtraHeight();
    virtual void ApplyExtraHeight();
    virtual void ApplyExtraWidth();
    virtual void ApplySingleButton();

protected:
    explicit CCountdownBoxBase(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}
    void StopTimer();
    bool CancelEnabled() const { return countdown::LookOfStyle(m_style).cancelEnabled; }
    // Moves a child of the box by (dx, dy) and grows it by (dw, dh).
    void Shift(int id, int dx, int dy, int dw, int dh) const;

    CString m_button1, m_button2, m_text;
    int m_focusOk = 0;
    int m_singleButton = 0;
    int m_extraHeight = 0;
    int m_extraWidth = 0;
    int m_seconds = countdown::kDefaultSeconds;
    COLORREF m_messageColor = 0;
    UINT_PTR m_timerId = 0;
    int m_style = 0;
};

class CGameMsgDlg : public CCountdownBoxBase {
public:
    explicit CGameMsgDlg(UINT templateId = IDD_COUNTDOWN_BOX, CWnd* parent = nullptr)
        : CCountdownBoxBase(templateId, parent) {}
    // 0 or fewer seconds count from 10.
    void SetSeconds(int seconds) { m_seconds = countdown::ModalSeconds(seconds); }
    int GetSeconds() const { return m_seconds; }
    void SetMessageColor(COLORREF color) { m_messageColor = color; }

    void OnOK() override;
    void OnCancel() override;
};

class CGameExitMsgDlg : public CCountdownBoxBase {
public:
    CGameExitMsgDlg() : CCountdownBoxBase(IDD_COUNTDOWN_BOX, nullptr) {}
    // Values not above 0 are ignored.
    void SetSeconds(int seconds) {
        if (seconds > 0) m_seconds = seconds;
    }
    void SetLink(const char* address, int flag) {
        m_link = address;
        m_linkFlag = flag;
    }
    // Creates the box (template 143) owned by the main window, centred on it, and shows it.
    BOOL CreateAndShow();
    // How the first button opens the link (the application's: its hall sign when the flag asks,
    // then the system's browser); without one the address opens as it came.
    using LinkOpener = void (*)(const char* address, int flag);
    static void SetLinkOpener(LinkOpener opener);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    CString m_link;
    int m_linkFlag = 0;
};
