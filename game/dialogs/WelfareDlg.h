// The welfare windows: the offer (CWelfareDlg, "我要领取" asks for the grant through the table
// view) and the refusal (CWelfareDeniedDlg); the settings-file cache; and CGameWelfareHost, the
// welfare grant's host over the framework's application, connection and count-down box, which
// leaves the scene's part (game state, the button, the gift) to the game.
#pragma once

#include <string>

#include "game/dialogs/Welfare.h"
#include "platform/mfc/CDialog.h"

class CGameConnectionCore;
class CGameTableView;

enum : UINT {
    IDD_WELFARE = 292,
    IDD_WELFARE_DENIED = 293,
    IDC_WELFARE_TEXT = 1914,
    IDC_WELFARE_DENIED_TEXT = 1915,
};

class CWelfareDlg : public CDialog {
public:
    // view: where the grant is claimed; none claims nothing.
    CWelfareDlg(const welfare::WelfareRecord& record, CGameTableView* view, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    welfare::WelfareRecord m_record;
    CGameTableView* m_view;
};

class CWelfareDeniedDlg : public CDialog {
public:
    CWelfareDeniedDlg(const std::string& reason, const welfare::WelfareRecord& record, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override {}  // Enter does nothing; "确定" is the cancel

private:
    std::string m_reason;
    welfare::WelfareRecord m_record;
};

// Section "WelfareConfig" of the settings file; false when no entry was ever written.
bool ReadWelfareCache(const char* settingsPath, welfare::WelfareCache& cache);
void WriteWelfareCache(const char* settingsPath, const welfare::WelfareCache& cache);

class CGameWelfareHost : public welfare::IWelfareHost {
public:
    bool IsLookerOn() override;
    int GetUserId() override;
    int GetOwnSilver() override;
    std::int64_t Now() override;
    bool IsTableTimerRunning() override;
    bool ReadCache(welfare::WelfareCache& cache) override;
    void WriteCache(const welfare::WelfareCache& cache) override;
    bool QueryConfig(int activityId, welfare::WelfareConfig& config) override;
    bool QuerySafeBoxSilver(int& silver) override;
    int ApplyGrant(int activityId, int b, int& amount) override;
    void ShowNotice(const std::string& text) override;
    void ShowOffer(const welfare::WelfareRecord& record) override;
    void ShowDenied(const std::string& reason, const welfare::WelfareRecord& record) override;
    // Posts GAME_MSG_WELFARE_ATTEMPT to the main window given at start-up.
    void PostAutoAttempt() override;
    void SetMainWindow(HWND window) { m_mainWindow = window; }

protected:
    // The table view the offer claims through; none by default.
    virtual CGameTableView* GetTableView() { return nullptr; }
    // The connection the requests go through: the application's.
    virtual CGameConnectionCore* Connection();

private:
    HWND m_mainWindow = nullptr;
};
