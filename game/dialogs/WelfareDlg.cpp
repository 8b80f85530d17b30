/*
 * Connects the welfare rules to the windows, the settings file and the application's connection.
 * CWelfare calls CGameWelfareHost, which reads state from the application object, sends requests
 * through Connection() and opens the two dialogs modally. The offer dialog claims the grant itself
 * through the table view, so that claim does not pass through CWelfare::ApplyGrant. The cache
 * functions store one configuration as decimal text, with CacheEntries fixing the keys and their
 * order for both directions.
 */
#include "game/dialogs/WelfareDlg.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "framework/app/GameApp.h"
#include "framework/connection/GameConnection.h"
#include "framework/views/GameTableView.h"
#include "game/dialogs/GameDialogs.h"
#include "platform/compat/LeReader.h"
#include "platform/compat/WindowMessages.h"

using namespace welfare;

CWelfareDlg::CWelfareDlg(const WelfareRecord& record, CGameTableView* view, CWnd* parent)
    : CDialog(IDD_WELFARE, parent), m_record(record), m_view(view) {}

BOOL CWelfareDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Without an activity there are no terms to show, so the text is left unset. The return value
    // only tells Windows whether to set the default focus; it does not close the dialog.
    if (m_record.ActivityId() == 0) return FALSE;
    ::SetDlgItemTextA(m_hWnd, IDC_WELFARE_TEXT, OfferText(m_record).c_str());
    return TRUE;
}

void CWelfareDlg::OnOK() {
    CGameApp* app = GetGameApp();
    const bool lookerOn = app && app->GetLookerOnFlag() != 0;
    // The claim needs an activity, a player who is not looking on and a view. The dialog closes in
    // either case, and the result of the claim is not looked at here.
    if (m_record.ActivityId() != 0 && !lookerOn && m_view) m_view->ClaimWelfareByMachine(m_record.ActivityId(), 0);
    EndDialog(IDOK);
}

CWelfareDeniedDlg::CWelfareDeniedDlg(const std::string& reason, const WelfareRecord& record, CWnd* parent)
    : CDialog(IDD_WELFARE_DENIED, parent), m_reason(reason), m_record(record) {}

BOOL CWelfareDeniedDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ::SetDlgItemTextA(m_hWnd, IDC_WELFARE_DENIED_TEXT, DeniedText(m_record, m_reason).c_str());
    return TRUE;
}

// Reads into a local cache and copies it out only at the end, so the caller's cache is unchanged
// on false. A missing key keeps its default: a file with only UserID=1001 gives record time 0,
// which IsCacheValid then rejects.
bool ReadWelfareCache(const char* settingsPath, WelfareCache& cache) {
    WelfareCache read;
    // Taken from a default cache, this supplies both the key names and the fallback values.
    const auto entries = CacheEntries(read);
    // One slot for each entry of CacheEntries, in the same order. A key added or moved there needs
    // the same change in this size and in the assignments below.
    std::int64_t values[7];
    bool any = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        char text[32] = "";
        ::GetPrivateProfileStringA(kCacheSection, entries[i].first, "", text, sizeof text, settingsPath);
        any = any || text[0] != '\0';
        values[i] = text[0] ? std::strtoll(text, nullptr, 10) : entries[i].second;
    }
    if (!any) return false;
    read.userId = values[0];
    read.recordTime = values[1];
    read.config.activityId = static_cast<std::int32_t>(values[2]);
    read.config.beginTime = static_cast<std::int32_t>(values[3]);
    read.config.endTime = static_cast<std::int32_t>(values[4]);
    read.config.line = static_cast<std::int32_t>(values[5]);
    read.config.status = static_cast<std::int32_t>(values[6]);
    // The file holds the record time once; CacheOfConfig gives both fields the same value, so it
    // is restored to both.
    read.config.recordTime = static_cast<std::int32_t>(read.recordTime);
    cache = read;
    return true;
}

void WriteWelfareCache(const char* settingsPath, const WelfareCache& cache) {
    for (const auto& entry : CacheEntries(cache)) {
        // Enough for any 64-bit value: at most 20 characters with the sign, and the terminating
        // zero.
        char text[32];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(entry.second));
        ::WritePrivateProfileStringA(kCacheSection, entry.first, text, settingsPath);
    }
}

CGameConnectionCore* CGameWelfareHost::Connection() {
    CGameApp* app = GetGameApp();
    return app ? app->GetConnection() : nullptr;
}

bool CGameWelfareHost::IsLookerOn() {
    CGameApp* app = GetGameApp();
    // Without an application the player counts as a looker-on, so CWelfare neither shows the
    // button nor starts the worker.
    return !app || app->GetLookerOnFlag() != 0;
}

int CGameWelfareHost::GetUserId() {
    CGameApp* app = GetGameApp();
    return app ? app->GetUserId() : 0;
}

int CGameWelfareHost::GetOwnSilver() {
    CGameApp* app = GetGameApp();
    const PlayerRecord* own = app ? app->GetChairRecord(app->GetChair()) : nullptr;
    return own ? own->silver : 0;
}

std::int64_t CGameWelfareHost::Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

bool CGameWelfareHost::IsTableTimerRunning() {
    CGameApp* app = GetGameApp();
    return app && app->IsTableTimerRunning() != 0;
}

bool CGameWelfareHost::ReadCache(WelfareCache& cache) {
    CGameApp* app = GetGameApp();
    return app && ReadWelfareCache(app->GetSettingsPath().GetString(), cache);
}

void CGameWelfareHost::WriteCache(const WelfareCache& cache) {
    if (CGameApp* app = GetGameApp()) WriteWelfareCache(app->GetSettingsPath().GetString(), cache);
}

bool CGameWelfareHost::QueryConfig(int activityId, WelfareConfig& config) {
    CGameConnectionCore* connection = Connection();
    // Activity 0 is refused before a request is sent; CheckEligibility then answers with its
    // "Sorry" notice.
    if (!connection || activityId == 0) return false;
    CString text;
    BYTE record[kWelfareConfigSize] = {};
    return connection->QueryWelfareConfig(text, activityId, record) &&
           ReadWelfareConfig(record, sizeof record, config);
}

bool CGameWelfareHost::QuerySafeBoxSilver(int& silver) {
    CGameConnectionCore* connection = Connection();
    if (!connection) return false;
    CString text;
    BYTE record[kSafeBoxRecordSize] = {};
    if (!connection->OpenSafeBox(text, record)) return false;
    // The silver is the little-endian int at offset 4 of the record. On the failing paths above,
    // silver keeps the caller's value.
    silver = static_cast<int>(LoadLe32(record + 4));
    return true;
}

int CGameWelfareHost::ApplyGrant(int activityId, int b, int& amount) {
    CGameConnectionCore* connection = Connection();
    // 0 is the failure result, so a missing connection looks to the caller like a refused grant,
    // with amount untouched.
    if (!connection) return 0;
    CString text;
    return connection->RequestWelfareByMachine(text, activityId, b, amount);
}

void CGameWelfareHost::ShowNotice(const std::string& text) {
    int seconds = 15;
    ShowGameMsgBox(text.c_str(), "确定", "取消", seconds, 1, -20, 0, 0, 0);
}

void CGameWelfareHost::ShowOffer(const WelfareRecord& record) {
    // The view goes to the dialog because its OnOK makes the claim; DoModal returns only after the
    // window has closed.
    CWelfareDlg dialog(record, GetTableView());
    dialog.DoModal();
}

void CGameWelfareHost::ShowDenied(const std::string& reason, const WelfareRecord& record) {
    CWelfareDeniedDlg dialog(reason, record);
    dialog.DoModal();
}

void CGameWelfareHost::PostAutoAttempt() {
    // Runs on the worker thread, so it must post and not send: waiting for the user-interface
    // thread could deadlock with StopWorker's join. SetMainWindow has to come before the first
    // game end, since without a window the attempt is dropped.
    if (m_mainWindow) ::PostMessageA(m_mainWindow, GAME_MSG_WELFARE_ATTEMPT, 0, 0);
}
