/*
 * Moves silver into and out of the safe box through modal dialogs over one connection. The base
 * class fills the amount box from the history in the settings file, reads the amount back and
 * records it after a successful move. Saving is a single request after a confirmation. Taking goes
 * through TakeFromSafeBox, which first queries the protection password, asks for an answer if
 * there is a challenge, and only then sends the take request. Failures that leave the user
 * something to correct keep the dialog open.
 */
#include "framework/dialogs/SafeBoxDlg.h"

#include <cstdio>
#include <cstring>

#include "framework/common/Drawing.h"
#include "framework/connection/GameConnectionCore.h"
#include "framework/dialogs/ProtectKeypad.h"
#include "framework/dialogs/ProtectPwdDlg.h"
#include "platform/compat/LeReader.h"
#include "platform/skin/SkinLibrary.h"
#include "utility/base/Log.h"

namespace {

const char kHistorySection[] = "DEPOSIT";
const int kHistoryBufferSize = 1024;
const int kItemHeight = 16;
// With this result the failed query is no obstacle: the take goes ahead with an answer of 0.
const int kResultNoProtectPassword = 60000;
const int kResultSaveLimited = 60092;

// The keypad, or the calculation dialog when the program has no keypad template.
bool AskProtectAnswerByDialog(CWnd* parent, int challenge, int& answer,
                              const std::function<void(const char*)>& openSecurityHelp) {
    // The lookup is in the running program's own resources, so the choice depends on which
    // templates it was built with.
    if (::FindResourceA(nullptr, MAKEINTRESOURCEA(IDD_PROTECT_KEYPAD), reinterpret_cast<LPCSTR>(RT_DIALOG))) {
        CProtectPwdDlg keypad(parent);
        keypad.SetChallenge(challenge);
        if (keypad.DoModal() != IDOK) return false;
        answer = keypad.GetAnswer();
        return true;
    }
    CSecurityCalcDlg calc(parent);
    calc.SetChallenge(challenge);
    calc.SetHelpOpener(openSecurityHelp);
    // On cancel the caller's answer stays untouched, as in the keypad branch.
    if (calc.DoModal() != IDOK) return false;
    answer = calc.GetAnswer();
    return true;
}

}  // namespace

void WriteProtectAnswerField(int answer, BYTE* field) {
    // The field must have room for kProtectAnswerSize bytes. Answer 8202 is 0x200A and is stored
    // as 0A 20 00 00 followed by zeros. TakeFromSafeBox also uses this layout to put the user id
    // into its query record.
    std::memset(field, 0, kProtectAnswerSize);
    StoreLe32(field, static_cast<std::uint32_t>(answer));
}

// The services are copied, but the connection in them is still the caller's object and must
// outlive the dialog. The key is kept as a bare pointer; the derived classes pass string literals.
CMoneyDlgBase::CMoneyDlgBase(UINT templateId, CWnd* parent, const SafeBoxServices& services, UINT amountId,
                             const char* key)
    : CDialog(templateId, parent), m_services(services), m_amountId(amountId), m_key(key) {}

BOOL CMoneyDlgBase::OnInitDialog() {
    CDialog::OnInitDialog();
    skinppSetDialogEraseBkgnd(m_hWnd, TRUE);
    m_boldFont.CreateFont(16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH, "system");
    if (CWnd* caption = GetDlgItem(IDC_MONEY_CAPTION)) {
        caption->SetFont(m_boldFont);
        caption->SetWindowText(m_captionText.GetString());
    }
    if (CWnd* amount = GetDlgItem(static_cast<int>(m_amountId))) amount->SetFont(m_boldFont);
    // Load before filling: the list is built from m_history, not from the file.
    LoadAmountHistory();
    FillAmountList();
    // An initial amount of 0 means none was given and leaves the box as it is.
    if (m_initialAmount > 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", m_initialAmount);
        SetDlgItemText(static_cast<int>(m_amountId), text);
    }
    RECT client;
    GetClientRect(&client);
    if (CWnd* line = GetDlgItem(IDC_MONEY_SEPARATOR)) {
        line->MoveWindow(10, client.bottom * 2 / 3, client.right - 20, 2);
    }
    return TRUE;
}

BOOL CMoneyDlgBase::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_CTLCOLORSTATIC:
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        *result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
        return TRUE;
    case WM_ERASEBKGND:
        // The base class erases the background first, so that the line stays on top of it.
        CDialog::OnWndMsg(message, wParam, lParam, result);
        DrawSeparatorLine(m_hWnd, reinterpret_cast<HDC>(wParam), IDC_MONEY_SEPARATOR, SkinColor(2));
        *result = TRUE;
        return TRUE;
    default:
        break;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void CMoneyDlgBase::LoadAmountHistory() {
    // 1024 bytes hold the 1023 characters that the history accepts plus the terminator. Without a
    // stored entry the text is empty and so is the history.
    char stored[kHistoryBufferSize] = "";
    ::GetPrivateProfileStringA(kHistorySection, m_key, "", stored, sizeof stored, m_services.settingsPath.GetString());
    m_history.Load(stored);
}

void CMoneyDlgBase::FillAmountList() {
    for (int amount : m_history.Amounts()) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", amount);
        const LRESULT index = ::SendDlgItemMessageA(m_hWnd, static_cast<int>(m_amountId), CB_ADDSTRING, 0,
                                                    reinterpret_cast<LPARAM>(text));
        // CB_ADDSTRING returns a negative value on failure. Otherwise it returns where the item
        // landed, which in a sorted list need not be the end, so the calls below use that index.
        if (index < 0) continue;
        ::SendDlgItemMessageA(m_hWnd, static_cast<int>(m_amountId), CB_SETITEMDATA, static_cast<WPARAM>(index), amount);
        ::SendDlgItemMessageA(m_hWnd, static_cast<int>(m_amountId), CB_SETITEMHEIGHT, static_cast<WPARAM>(index),
                              kItemHeight);
    }
}

void CMoneyDlgBase::AddAmountHistory() {
    char text[safebox::kAmountTextLimit + 1] = "";
    ::GetDlgItemTextA(m_hWnd, static_cast<int>(m_amountId), text, sizeof text);
    int amount = 0;
    // The box is read again here, so it must still hold the amount just moved. For a repeat, Add
    // returns false and neither the list nor the file changes.
    if (!safebox::ParseSilverAmount(text, amount) || !m_history.Add(amount)) return;
    // Writes the number back in plain form, so that 0500 with blanks around it is listed as 500.
    std::snprintf(text, sizeof text, "%d", amount);
    const LRESULT index = ::SendDlgItemMessageA(m_hWnd, static_cast<int>(m_amountId), CB_ADDSTRING, 0,
                                                reinterpret_cast<LPARAM>(text));
    if (index >= 0) {
        ::SendDlgItemMessageA(m_hWnd, static_cast<int>(m_amountId), CB_SETITEMDATA, static_cast<WPARAM>(index), amount);
    }
    ::WritePrivateProfileStringA(kHistorySection, m_key, m_history.Format().c_str(),
                                 m_services.settingsPath.GetString());
}

bool CMoneyDlgBase::ReadAmount(int& amount) {
    char text[safebox::kAmountTextLimit + 1] = "";
    ::GetDlgItemTextA(m_hWnd, static_cast<int>(m_amountId), text, sizeof text);
    // A failed parse leaves amount unchanged; the focus then returns to the box for another try.
    if (safebox::ParseSilverAmount(text, amount)) return true;
    Message("请输入银子数额。", MB_ICONINFORMATION);
    if (CWnd* box = GetDlgItem(static_cast<int>(m_amountId))) box->SetFocus();
    return false;
}

void CMoneyDlgBase::ShowStatus(const char* text, int show) const {
    // The callback is optional; without it the requests run with no status text.
    if (m_services.showStatusText) m_services.showStatusText(text, show);
}

int CMoneyDlgBase::Message(const char* text, UINT type) const {
    return ::MessageBoxA(m_hWnd, text, m_captionText.GetString(), type);
}

CSaveSilverDlg::CSaveSilverDlg(CWnd* parent, const SafeBoxServices& services)
    : CMoneyDlgBase(IDD_SAVE_SILVER, parent, services, IDC_SAVE_AMOUNT, "Save") {}

void CSaveSilverDlg::OnOK() {
    int amount = 0;
    if (!ReadAmount(amount)) return;
    CString question;
    question.Format("确定要从【%s】划出【%d两】银子到保险箱?", m_captionText.GetString(), amount);
    // Declining returns without ending the dialog, so the amount can still be changed.
    if (Message(question.GetString(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    if (!m_services.connection) {
        WriteLog("safe box: no connection to save with");
        return;
    }
    ShowStatus("正在存银子，请您稍候......", 1);
    CString text;
    int resultCode = 0;
    const int saved = m_services.connection->SaveSilverToSafeBox(text, amount, resultCode);
    // Clears the waiting text whatever the outcome, before a message box can hold up the flow.
    ShowStatus("", 0);
    ::Sleep(100);
    if (saved) {
        Message("银子已经存入保险箱！", MB_ICONINFORMATION);
        AddAmountHistory();
        EndDialog(IDOK);
        return;
    }
    Message(text.GetString(), MB_OK);
    // For this result the box is refilled from amount as it stands after the call, and the dialog
    // stays open for a new attempt.
    if (resultCode == kResultSaveLimited) {
        char corrected[16];
        std::snprintf(corrected, sizeof corrected, "%d", amount);
        SetDlgItemText(IDC_SAVE_AMOUNT, corrected);
        if (CWnd* box = GetDlgItem(IDC_SAVE_AMOUNT)) box->SetFocus();
    }
}

CTakeSilverDlg::CTakeSilverDlg(CWnd* parent, const SafeBoxServices& services)
    : CMoneyDlgBase(IDD_TAKE_SILVER, parent, services, IDC_TAKE_AMOUNT, "Take") {}

void CTakeSilverDlg::OnOK() {
    int amount = 0;
    if (!ReadAmount(amount)) return;
    CString text;
    const int taken = TakeFromSafeBox(this, m_services, amount, text, [this](const char* refusal) { Message(refusal, MB_OK); });
    // Nothing was requested, and a refusal has already been shown through the callback, so the
    // dialog just stays open.
    if (taken < 0) return;
    if (taken) {
        text.Format("银子已经成功划入 %s", m_captionText.GetString());
        AddAmountHistory();
    }
    Message(text.GetString(), MB_OK);
    // Unlike a failed save, a failed take closes the dialog, with IDCANCEL, once the reply has
    // been shown.
    EndDialog(taken ? IDOK : IDCANCEL);
}

int TakeFromSafeBox(CWnd* parent, const SafeBoxServices& services, int amount, CString& text,
                    const std::function<void(const char* text)>& showRefusal) {
    if (!services.connection) {
        WriteLog("safe box: no connection to take with");
        return -1;
    }
    auto status = [&services](const char* line, int show) {
        if (services.showStatusText) services.showStatusText(line, show);
    };
    status("正在查询保护密码，请稍等......", 1);
    BYTE record[kProtectAnswerSize] = {};
    // The record serves both ways: the user id goes out in its first four bytes, and the challenge
    // is read from bytes 4 to 7 after the query.
    WriteProtectAnswerField(services.userId, record);
    int resultCode = 0;
    const int queried = services.connection->QueryProtectPassword(text, record, resultCode);
    status("", 0);
    ::Sleep(100);
    int answer = 0;
    if (queried) {
        const int challenge = static_cast<int>(LoadLe32(record + 4));
        // A value with the top bit set turns negative in the cast and is refused here as well,
        // before a dialog could be asked to show it.
        if (!keypad::IsValidChallenge(challenge)) {
            WriteLog("safe box: challenge %d outside 0 to 99999999", challenge);
            showRefusal("请求处理失败。");
            return -1;
        }
        // A supplied callback replaces the built-in dialogs entirely; both paths report cancelling
        // as false.
        const bool answered = services.askProtectAnswer
                                  ? services.askProtectAnswer(parent, challenge, answer)
                                  : AskProtectAnswerByDialog(parent, challenge, answer, services.openSecurityHelp);
        if (!answered) return -1;
    } else if (resultCode != kResultNoProtectPassword) {
        showRefusal(text.GetString());
        return -1;
    }
    BYTE field[kProtectAnswerSize];
    // If no password was asked for, answer is still 0 and the whole field is zero.
    WriteProtectAnswerField(answer, field);
    status("正在取银子，请您稍等......", 1);
    const int taken = services.connection->TakeSilverFromSafeBox(text, amount, field);
    status("", 0);
    ::Sleep(100);
    // Reduces the connection's result to 1 or 0, so that -1 keeps its separate meaning for
    // callers.
    return taken ? 1 : 0;
}
