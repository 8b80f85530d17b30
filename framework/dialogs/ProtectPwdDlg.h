// The protection password dialogs: CProtectPwdDlg, a keypad whose digit keys are shuffled every
// time it opens, computes the take request's answer from the typed digits and the challenge;
// CSecurityCalcDlg, used when the program has no keypad template, shows the challenge as digit
// pictures and takes the answer the user worked out.
#pragma once

#include <functional>

#include "framework/dialogs/ProtectKeypad.h"
#include "platform/mfc/CButton.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CGdiObject.h"
#include "utility/ui/CLinkLabel.h"
#include "utility/ui/CNoReadEdit.h"

enum : UINT {
    IDD_SECURITY_CALC = 174,
    IDD_PROTECT_KEYPAD = 175,
    IDB_SECURITY_CALC = 229,
    IDC_CALC_SEPARATOR = 204,
    IDC_CALC_HELP_LINK = 205,
    IDC_CALC_PICTURE = 206,
    IDC_CALC_ANSWER = 207,
    IDC_CALC_CHALLENGE = 211,
    IDC_KEYPAD_FIRST_DIGIT = 230,  // 230 to 239
    IDC_KEYPAD_BACKSPACE = 240,
    IDC_KEYPAD_CONFIRM = 241,
    IDC_KEYPAD_STARS = 242,
};

class CProtectPwdDlg : public CDialog {
public:
    // The generator shuffles the keys; the process's shared one when none is given.
    explicit CProtectPwdDlg(CWnd* parent = nullptr, lc::CTableRandom* random = nullptr);
    void SetChallenge(int challenge) { m_challenge = challenge; }
    int GetAnswer() const { return m_answer; }
    // The value key 230 + i types (for tests and the key labels).
    int KeyValue(int i) const { return m_keys.KeyValue(i); }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void ShowStars() const;

    CButton m_buttons[12];
    int m_challenge = 0;
    int m_answer = 0;
    keypad::CKeypadState m_keys;  // the typed digits are wiped when the dialog goes
    lc::CTableRandom& m_random;
};

class CSecurityCalcDlg : public CDialog {
public:
    explicit CSecurityCalcDlg(CWnd* parent = nullptr);
    ~CSecurityCalcDlg() override;
    void SetChallenge(int challenge) { m_challenge = challenge; }
    int GetAnswer() const { return m_answer; }
    // Opens the platform's security help page (path "/service/security/calculate.aspx").
    void SetHelpOpener(std::function<void(const char* path)> opener) { m_openHelp = std::move(opener); }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void DrawChallenge(HDC dc) const;

    int m_answer = 0;
    CFont m_boldFont;
    HBITMAP m_picture = nullptr;
    CNoReadEdit m_answerEdit;
    CLinkLabel m_helpLink;
    keypad::GlyphTable m_glyphs;
    HBITMAP m_glyphBitmaps[keypad::kGlyphCount] = {};
    int m_challenge = 0;
    std::function<void(const char* path)> m_openHelp;
};
