// The money dialogs: CSaveSilverDlg moves silver from the game into the safe box, CTakeSilverDlg
// from the safe box into the game (with the protection keypad when the user has a protection
// password). Both remember the amounts used before in the game's settings file.
#pragma once

#include <functional>

#include "framework/dialogs/SafeBoxRules.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CString.h"

class CGameConnectionCore;

enum : UINT {
    IDD_SAVE_SILVER = 171,
    IDD_TAKE_SILVER = 172,
    IDC_MONEY_SEPARATOR = 204,
    IDC_MONEY_CAPTION = 208,
    IDC_SAVE_AMOUNT = 209,
    IDC_TAKE_AMOUNT = 210,
};

// What the money dialogs use of the application.
struct SafeBoxServices {
    CGameConnectionCore* connection = nullptr;
    std::function<void(const char* text, int show)> showStatusText;
    CString settingsPath;  // the game's settings file: [DEPOSIT] Save and Take
    int userId = 0;
    // Runs the protection keypad with the challenge; false when the user cancelled. When empty:
    // CProtectPwdDlg, or CSecurityCalcDlg when the program has no template 175.
    std::function<bool(CWnd* parent, int challenge, int& answer)> askProtectAnswer;
    // The calculation dialog's help link: opens the platform's page of that path through the hall.
    std::function<void(const char* path)> openSecurityHelp;
};

class CMoneyDlgBase : public CDialog {
public:
    void SetInitialAmount(int amount) { m_initialAmount = amount; }
    void SetCaptionText(const char* text) { m_captionText = text; }

    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    void LoadAmountHistory();
    void FillAmountList();
    void AddAmountHistory();

protected:
    CMoneyDlgBase(UINT templateId, CWnd* parent, const SafeBoxServices& services, UINT amountId, const char* key);
    // The amount box's text as an amount; shows "请输入银子数额。" and returns false otherwise.
    bool ReadAmount(int& amount);
    void ShowStatus(const char* text, int show) const;
    int Message(const char* text, UINT type) const;

    SafeBoxServices m_services;
    int m_initialAmount = 0;
    safebox::CAmountHistory m_history;
    CFont m_boldFont;
    CString m_captionText;
    UINT m_amountId;
    const char* m_key;
};

class CSaveSilverDlg : public CMoneyDlgBase {
public:
    CSaveSilverDlg(CWnd* parent, const SafeBoxServices& services);
    void OnOK() override;
};

class CTakeSilverDlg : public CMoneyDlgBase {
public:
    CTakeSilverDlg(CWnd* parent, const SafeBoxServices& services);
    void OnOK() override;
};

// Takes the amount from the safe box: the protection-password query (200043), the keypad with the
// server's challenge when the user has a protection password, then the take (200041), each
// request under its status text. 1 when taken; 0 when the take failed (text holds the reply);
// -1 when nothing was asked to be taken: the query failed (its text went to showRefusal) or the
// keypad was cancelled.
int TakeFromSafeBox(CWnd* parent, const SafeBoxServices& services, int amount, CString& text,
                    const std::function<void(const char* text)>& showRefusal);

// The protection answer field of the take request (24 bytes): the answer as its first int, the
// rest zero; all zero for a user without a protection password.
void WriteProtectAnswerField(int answer, BYTE* field);
