// CGameApp: the framework's application object. It owns the hall's command-line fields, the
// table's records and the hall link, runs the framework's start-up (log, keys, skin, command line,
// sockets, rich edit, communication thread, connection and version check) and its shut-down, and
// offers the hooks through which the game hands over its member objects.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/GameCommThread.h"
#include "framework/app/HallCommandLine.h"
#include "framework/connection/GameAppServices.h"
#include "framework/dialogs/CountdownRules.h"
#include "framework/hall/HallLink.h"
#include "framework/hall/HallRecords.h"
#include "framework/hall/Portraits.h"
#include "framework/hall/TableRecords.h"
#include "framework/skin/GameSkin.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "utility/base/Settings.h"

class CGameConnection;

// A page to open, handed from OpenWebPage's worker to the main frame (0x8618), which frees it.
struct WebPageRecord {
    HWND mainWindow = nullptr;
    char address[1024] = {};
};

// One activity switch: its value (empty at start) and its key.
struct ActivitySwitch {
    CString value;
    const char* key;
};
class CGameNotifyHandler;
class INotifyHost;

// The game's object that takes silver from the safe box or deposits it (an amount).
class ISilverTransfer {
public:
    virtual ~ISilverTransfer() = default;
    virtual void TransferSilver(int amount) = 0;
};

class CGameApp : public CWinApp, public CGameAppServices {
public:
    CGameApp(const char* gameCode, int defaultPort, int majorVersion, int minorVersion);
    ~CGameApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Hooks the game overrides.
    // The id of the table view's one-second timer while it runs, else 0 (the view reports it);
    // safe to read from any thread.
    virtual int IsTableTimerRunning() { return m_tableTimer.load(); }
    void SetTableTimer(UINT_PTR id) { m_tableTimer = static_cast<int>(id); }
    virtual CGameConnection* GetConnection() { return nullptr; }
    virtual BYTE* GetTableDataBufferHook() { return nullptr; }
    virtual void PlaySoundEffect(UINT, UINT) {}
    // The handler the main frame passes every server notification to, working through the
    // frame's host; the framework's own handler unless the game returns one of its own.
    virtual CGameNotifyHandler* GetNotifyHandler(INotifyHost& host);
    // After notification 230001 has set a player's amount (its body); nothing by default.
    virtual void OnPlayerAmountSet(const BYTE*, std::size_t) {}
    // The main frame's safe-box window, which the offers of AskTakeSilver and AskDepositSilver
    // call with the room's bound; none by default.
    virtual ISilverTransfer* GetSafeBoxWindow() { return nullptr; }
    // The game's skin object; none by default.
    virtual CGameSkin* GetSkin() { return nullptr; }
    // Loads the skin object's skin (program folder and settings file given), and takes it out of
    // the skin library at the exit; nothing without a skin object.
    virtual void LoadSkin();
    virtual void UnloadSkin();
    virtual BOOL RestartWithHallLine();
    virtual void LaunchHall();
    virtual void LeaveGame();
    virtual BOOL StartWithArguments(const char* arguments);
    virtual int GetChairCount() { return kChairCount; }
    // Ask the hall to move the user to the previous or next room (the argument is not used);
    // the result is SwitchRoomThroughHall's.
    virtual int SwitchToPreviousRoom(int);
    virtual int SwitchToNextRoom(int);

    // The connection, hall-record and signing keys of the settings file; FALSE with the reason.
    BOOL LoadKeys(const char* settingsPath, std::string& error);
    BOOL ParseHallCommandLine();
    int ConnectGameServer();
    BOOL StartCommThread();
    void StopCommThread();
    void ShowStatusText(const char* text, int show);
    void ShowStatusTextFor(const char* text, int seconds);
    // The modal count-down box owned by the main window: the button chosen (1 or 2); the seconds
    // left go back into box.seconds.
    int ShowCountdownBox(CountdownBox& box);
    // The modeless box; when it ends it closes the main window. WithLink: its first button opens
    // box.link.
    void ShowCountdownBoxModeless(const CountdownBox& box);
    void ShowCountdownBoxWithLink(const CountdownBox& box) { ShowCountdownBoxModeless(box); }
    void CloseConnection();
    void ReportExitToHall(HWND window);
    void AttachMainWindow(HWND mainWindow);
    // Kind 11 with the main window; 1 when sent, 0 when the hall window is not a window.
    int OpenPageThroughHall(const char* address, int flag);
    // The user's sign from the hall, answered to the wait dialog; empty on failure or after 6 s.
    CString RequestSignFromHall();
    // Web pages: opens the address (http or https only) in the system's browser on a worker
    // thread, with the hall's sign when the flag is set; the status text shows meanwhile.
    void OpenWebPage(const char* address, int signFlag);
    // The address with "uid=%d&sign=%s" appended when the flag is set and its host is on the
    // allow list of the hall's advert domains; unchanged otherwise.
    CString AppendHallSign(const char* address, int flag);
    // The signed address of activity index (0 to 6) with its width and height; empty for any other.
    CString BuildSignedWebUrl(int index, int& width, int& height);
    void InitActivitySwitches();
    std::vector<ActivitySwitch>& ActivitySwitches() { return m_activitySwitches; }
    // Posts to the hall's frame window; 0 when there is none.
    BOOL PostToHallFrame(UINT message, WPARAM wParam, LPARAM lParam);
    // Sends the room switch to target (kind 15) and, when the hall handled it in time, posts
    // WM_CLOSE to the main window. 0 without a target, while a game runs or when the current room
    // is not in the list; else 1.
    int SwitchRoomThroughHall(int target);

    // Portraits: "<portrait folder><number>_0.bmp", or icon 151 when the file is missing, in the
    // 32 and 16 pixel lists; one image index per portrait number, -1 when never loaded.
    int LoadPortrait(int number);
    void LoadChairPortraits();
    int GetPortraitImageIndex(int number) const { return m_portraits.GetPortraitImageIndex(number); }
    HIMAGELIST GetPortraitList32() const { return m_portraits.Large(); }
    HIMAGELIST GetPortraitList16() const { return m_portraits.Small(); }

    // Accessors.
    const char* GetGameCode() const { return m_gameCode.c_str(); }
    CString GetAppFolder() const;
    CString GetSettingsPath() const;
    CString GetSkinPath() const;
    CString GetHallSettingsPath() const;
    // Program folder + "temp\", created when missing.
    CString GetTempFolder() const;
    CString GetUserDataPath() const;
    CString GetPortraitFolder() const;
    // [ADVERT] WWW3 of the settings, or the advert page under the table header's web address.
    CString GetAdvertUrl() const;
    // The platform's web address, [WEB] Home of the settings (blanks trimmed, empty when unset).
    CString GetPlatformWebAddress() const;
    // The skin download page: the platform's web address + "skin/<game code>/".
    CString GetSkinWebFolderUrl() const;
    BOOL IsLeaveForbidden() const { return m_records.IsLeaveForbidden(); }
    BOOL IsRoomOptionBit2() const { return m_records.IsRoomOptionBit2(); }
    BOOL IsRoomTypeBit3() const { return m_records.IsRoomTypeBit3(); }
    CString GetPlaceName() const { return CString(m_records.GetPlaceName().c_str()); }
    CString GetWebBase() const { return CString(m_records.GetWebBase().c_str()); }
    CString GetNoticeHost() const { return CString(m_records.GetNoticeHost().c_str()); }
    CString GetRoomName() const { return CString(m_records.GetRoomName().c_str()); }
    int GetNoticeFileNumber() const { return m_records.GetNoticeFileNumber(); }
    // The sub-folders of "Sound\" whose names begin with '0' and with '1'; -1 when the search
    // finds nothing.
    int ListSoundFolders(std::vector<CString>& first, std::vector<CString>& second) const;
    // The table view's welfare answers. A failed configuration request or grant becomes a system
    // line of the chat; a grant shows the amount given in a count-down box.
    virtual void ShowWelfareConfigResult(int ok, const char* text);
    virtual void ShowWelfareGrantResult(int ok, const char* text, int a, int b, int amount);
    const char* GetServerHost() const { return m_hall.host; }
    int GetServerPort() const { return m_hall.port; }
    HWND GetHallWindow() const { return reinterpret_cast<HWND>(static_cast<INT_PTR>(m_hall.hallWindow)); }
    int GetRestartFlag() const { return m_hall.restarted; }
    int GetRoomOptions() const { return m_records.GetRoomOptions(); }
    int GetRoomType() const { return m_records.GetRoomType(); }
    int IsSmallScreen() const { return m_smallScreen; }
    int IsStandaloneMode() const { return m_standalone; }
    int IsResumingGame() const { return m_records.IsResumingGame(); }
    // Kept for the exit record (kind 5 after a disconnection while playing).
    void SetDisconnectedWhilePlaying(int flag) { m_disconnectedWhilePlaying = flag; }
    const KeySettings& GetKeys() const { return m_keys; }
    CTableRecords& Records() { return m_records; }
    CHallLink& HallLink() { return m_hallLink; }
    CGameCommThread* GetCommThread() const { return s_commThread; }

    // CGameAppServices.
    int GetGameId() const override { return m_hall.gameId; }
    int GetRoomId() const override { return m_hall.roomId; }
    int GetUserId() const override { return m_hall.userId; }
    int GetTable() const override { return m_records.Seat().table; }
    int GetChair() const override { return m_records.Seat().chair; }
    int GetLookerOnFlag() const override { return m_hall.lookerOn; }
    CString GetTitleText() const override { return CString(m_hall.title); }
    BOOL IsRoomTypeBit1() const override { return m_records.IsRoomTypeBit1(); }
    BOOL IsRoomTypeBit6() const override { return m_records.IsRoomTypeBit6(); }
    BOOL IsRoomTypeBit7() const override { return m_records.IsRoomTypeBit7(); }
    int GetEnterRecordValue() const override { return m_records.GetEnterRecordValue(); }
    int GetMajorVersion() const override { return m_majorVersion; }
    int GetMinorVersion() const override { return m_minorVersion; }
    int GetEnterValue() override { return 0; }
    int CanOfferSafeBox() override;
    void SetRoomOptions(DWORD options) override { m_records.SetRoomOptions(static_cast<std::int32_t>(options)); }
    const PlayerRecord* FindPlayerRecord(int userId) const override { return m_records.FindPlayerRecord(userId); }
    const PlayerRecord* GetChairRecord(int chair) const override;
    int GetPlayerChair(int userId) const override { return m_records.GetPlayerChair(userId); }
    CString GetPlayerName(int userId) const override { return CString(m_records.GetPlayerName(userId).c_str()); }
    BYTE* GetTableDataBuffer() override { return GetTableDataBufferHook(); }
    std::size_t GetTableDataBufferSize() override { return 0; }
    void SetResumingFlag(int resuming) override { m_records.SetResumingFlag(resuming); }
    void SetTableState(const BYTE* body, int length) override;
    void AskTakeSilver(const BYTE* record, int length) override;
    void AskDepositSilver(const BYTE* record, int length) override;
    int AppendChatText(const char* text) override;
    void SetActivitiesEnabled(int enabled) override { m_activitiesEnabled = enabled; }
    void AddEnabledActivity(int index) override { m_enabledActivities.push_back(index); }
    void SetActivityLink(int index, int width, int height, const CString& address) override;
    void InitIdleTimeout() override {}
    void StopIdleTimer() override {}

    // The chat pane registers itself while its window exists.
    void SetChatPane(CWnd* pane) { m_chatPane = pane; }

protected:
    // The chat pane of the main frame, or null while there is none.
    virtual CWnd* GetChatPane() { return m_chatPane; }

private:
    void OfferSafeBox(const BYTE* record, int length, bool take);

    struct ActivityLink {
        int width, height;
        CString address;
    };

    int m_smallScreen = 0;
    int m_standalone = 0;
    int m_restartPending = 0;
    int m_requiredMajor = 0, m_requiredMinor = 0;
    int m_majorVersion, m_minorVersion, m_defaultPort;
    std::string m_gameCode;
    int m_disconnectedWhilePlaying = 0;
    std::atomic<int> m_tableTimer{0};
    HallCommandLine m_hall;
    KeySettings m_keys;
    CTableRecords m_records;
    CHallCipher m_hallCipher;
    CHallLink m_hallLink;
    CPortraitImages m_portraits;
    int m_activitiesEnabled = 0;
    std::map<int, ActivityLink> m_activityLinks;
    std::vector<ActivitySwitch> m_activitySwitches;
    std::unique_ptr<CGameNotifyHandler> m_notifyHandler;
    const INotifyHost* m_notifyHandlerHost = nullptr;
    std::vector<int> m_enabledActivities;
    CWnd* m_chatPane = nullptr;

    static CGameCommThread* s_commThread;
};

CGameApp* GetGameApp();
