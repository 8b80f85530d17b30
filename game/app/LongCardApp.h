// CLongCardApp: the long-card game's application object (game code "mlkp", port 21231, version
// 22.1). It owns the game's connection, notification handler, game data and skin object, keeps
// the game's settings (section GAMESET), hands them to the framework through its hooks and,
// once the framework's start-up has succeeded, creates the main window and tells the hall.
#pragma once

#include <memory>
#include <string>

#include "framework/app/GameApp.h"
#include "framework/connection/GameConnection.h"
#include "game/dialogs/WebChargeDlg.h"
#include "game/app/GameSettings.h"
#include "game/app/LongCardData.h"
#include "game/app/LongCardNotifyHandler.h"
#include "game/app/LongCardRequests.h"
#include "game/app/SceneHost.h"
#include "game/app/TableRoads.h"
#include "game/dialogs/Welfare.h"

// The game's skin: the framework's, with the operation pane's two button metrics.
class CLongCardSkin : public CGameSkin {
public:
    int GetDlgBarButtonTopOffset() const { return SkinInt("DLGBAR", "BTNTopOffset", 0); }
    int GetDlgBarButtonInterval() const { return SkinInt("DLGBAR", "BTNInterval", 4); }
};

// The game's connection over the framework's socket connection; a strict game request that
// fails restores the table through the application.
class CLongCardConnection : public TLongCardConnection<CGameConnection> {
public:
    CLongCardConnection() : TLongCardConnection<CGameConnection>(nullptr, 0, 0, 0) {}

protected:
    void RestoreTable(int flag) override;
};

// The settings file through the system's profile functions (every other key stays as it is).
class CProfileFile : public ISettingsProfile {
public:
    explicit CProfileFile(std::string path) : m_path(std::move(path)) {}
    int GetInt(const char* section, const char* key, int defaultValue) override;
    void WriteString(const char* section, const char* key, const std::string& value) override;

private:
    std::string m_path;
};

class CLongCardApp : public CGameApp, private ILongCardNotifyHost {
public:
    CLongCardApp();
    ~CLongCardApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Framework hooks.
    CGameConnection* GetConnection() override { return &m_connection; }
    CGameSkin* GetSkin() override { return &m_skin; }
    CGameNotifyHandler* GetNotifyHandler(INotifyHost& host) override;
    BYTE* GetTableDataBufferHook() override { return m_data.TableBuffer(); }
    std::size_t GetTableDataBufferSize() override { return CLongCardData::TableBufferSize(); }
    // Sounds only while SoundEffect is on; the sound functions' result, else 0.
    void PlaySoundEffect(UINT sound, UINT flags) override;
    // The enter answer's table data must read back as a table block, or it is cleared.
    void SetTableState(const BYTE* body, int length) override;

    // The game's own hooks.
    CLongCardData* GetGameData() { return &m_data; }
    // The table scene the main frame attaches to the table pane (made once the framework has
    // started: the engine's services are not ready before the entry point), and what the game
    // calls on it; null before.
    CLongCardTable* TableScene() { return m_table.get(); }
    ITableSceneNotices* GetTableScene() { return GetScene(); }
    IScorePaneNotices* GetScorePaneNotices() { return GetScorePane(); }
    CLongCardConnection& Connection() { return m_connection; }
    CLongCardSkin& Skin() { return m_skin; }

    // Services of the game.
    GameSettings& Settings() { return m_settings; }
    bool IsRejectingLookRequests() override { return m_settings.rejectLookRequests != 0; }
    // Re-reads the table (201140) and rebuilds the scene; 1 at once in stand-alone mode, 0 when the
    // request fails or while a restore runs already (a failing request inside the rebuild).
    int RestoreTable(int flag);
    int IsForcedEnd() const { return m_forcedEnd; }
    // The round's game-end record into the player list's rows (the scene calls it at a round's end).
    void ShowGameEndInPlayerList();
    const lc::GameEndRecord& GameEndRecord() const { return m_gameEnd; }
    // The settings dialog of the main frame's command; TRUE when it ended with OK.
    BOOL RunSettingsDialog(CWnd* parent);
    // The charge window on the payment site's page, unless it is open already.
    void OpenPayPage() { ::OpenPayPage(m_charge); }
    // The scene's sound manager follows SoundEffect (muted at 0); when Music and the music being
    // open and playing disagree, the scene's music button is pressed 1000 ms later.
    void ApplySoundSettings();
    // The welfare grant (its offer, button, dialogs and automatic claim) and its host, whose
    // QueryConfig (214010 for the offer's activity) and OnGrantApplied (the gift 200 ms later)
    // are the application's welfare services.
    welfare::CWelfare& Welfare() { return m_welfare; }
    CTableWelfareHost& WelfareHost() { return m_welfareHost; }

protected:
    CWnd* GetChatPane() override;

private:
    // ILongCardNotifyHost.
    CLongCardData& GameData() override { return m_data; }
    ITableSceneNotices* GetScene() override { return m_sceneNotices.get(); }
    IGameChatNotices* GetGameChat() override;
    IGamePlayerListNotices* GetGamePlayerList() override;
    IScorePaneNotices* GetScorePane() override;
    void SetGameEndRecord(const lc::GameEndRecord& record) override { m_gameEnd = record; }
    void SetForcedEnd(int flag) override { m_forcedEnd = flag; }
    std::string& AdvertAddress() override { return m_advertAddress; }
    void AppendChat(const std::string& markup) override { AppendChatText(markup.c_str()); }
    void BringMainWindowToFront() override;
    void QueryExchangeInfo() override { m_connection.QueryExchangeInfo(); }
    bool IsRoomTypeBit3() override { return CGameApp::IsRoomTypeBit3() != FALSE; }

    BOOL CreateMainWindow();
    CProfileFile Profile() const;

    ULONG_PTR m_gdiplusToken = 0;
    CLongCardSkin m_skin;
    CSceneHost m_sceneHost{*this};
    std::unique_ptr<CLongCardTable> m_table;
    std::unique_ptr<CSceneNotices> m_sceneNotices;
    lc::GameEndRecord m_gameEnd{};
    GameSettings m_settings;
    CLongCardConnection m_connection;
    std::unique_ptr<CLongCardNotifyHandler> m_notifyHandler;
    const INotifyHost* m_notifyHost = nullptr;
    CLongCardData m_data;
    CTableWelfareHost m_welfareHost{[this] { return m_table.get(); }, m_data};
    welfare::CWelfare m_welfare{m_welfareHost};
    int m_forcedEnd = 0;
    bool m_restoring = false;
    std::string m_advertAddress;  // the score page (211400), at most 255 bytes
    CWebChargeDlg m_charge;
};

CLongCardApp* GetLongCardApp();
