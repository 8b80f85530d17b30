/*
 * Ties the game to the framework's life cycle: start-up reads the settings and builds the scene
 * and then the window, and exit writes the settings back and takes things down in a fixed order.
 * In between it hands the framework its handler and sounds, and finds panes by casting from the
 * main window, giving null where a pane is absent. RestoreTable is the recovery path that a failed
 * strict request reaches through the connection.
 */
#include "game/app/LongCardApp.h"

#include <objidl.h>  // before gdiplus.h, which needs its PROPID

#include <gdiplus.h>

#include "engine/render/SoundManager.h"
#include "framework/common/Helpers.h"
#include "framework/frame/GameFrameWnd.h"
#include "framework/panes/GamePlayerView.h"
#include "game/app/GameSetDlg.h"
#include "game/app/MainFrame.h"
#include "utility/base/Log.h"

namespace {
const UINT kMainFrameResource = 128;
}

// An absent file, section or key gives defaultValue; the cast only turns the system's UINT into
// the interface's int.
int CProfileFile::GetInt(const char* section, const char* key, int defaultValue) {
    return static_cast<int>(::GetPrivateProfileIntA(section, key, defaultValue, m_path.c_str()));
}

void CProfileFile::WriteString(const char* section, const char* key, const std::string& value) {
    ::WritePrivateProfileStringA(section, key, value.c_str(), m_path.c_str());
}

// Can be called from a request made inside CLongCardApp::RestoreTable itself; the m_restoring flag
// there stops the recursion.
void CLongCardConnection::RestoreTable(int flag) {
    if (CLongCardApp* app = GetLongCardApp()) app->RestoreTable(flag);
}

CLongCardApp* GetLongCardApp() { return dynamic_cast<CLongCardApp*>(GetGameApp()); }

CLongCardApp::CLongCardApp() : CGameApp("mlkp", 21231, 22, 1) {
    // GDI+ stays started until the process ends.
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) != Gdiplus::Ok) m_gdiplusToken = 0;
}

CLongCardApp::~CLongCardApp() = default;

CProfileFile CLongCardApp::Profile() const { return CProfileFile(GetSettingsPath().GetString()); }

BOOL CLongCardApp::InitInstance() {
    CProfileFile profile = Profile();
    // Read before anything can fail: MFC calls ExitInstance after a failed start too, and that
    // writes m_settings back, so unread defaults would replace the player's values.
    ReadGameSettings(profile, m_settings);
    if (!CGameApp::InitInstance()) {
        return FALSE;
    }
    // The scene exists before the window because the main frame attaches it to the table pane
    // while the window is being created.
    m_table.reset(new CLongCardTable(m_sceneHost));
    m_sceneNotices.reset(new CSceneNotices(*m_table, [this] { m_welfare.OnGameEnd(); }));
    if (!CreateMainWindow()) return FALSE;
    m_welfareHost.SetMainWindow(m_pMainWnd->m_hWnd);
    return TRUE;
}

BOOL CLongCardApp::CreateMainWindow() {
    AddDocTemplate(new CSingleDocTemplate(kMainFrameResource, RUNTIME_CLASS(CGameDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CGameView)));
    // Set before OnFileNew, since MFC shows the first frame with m_nCmdShow.
    m_nCmdShow = SW_SHOWMAXIMIZED;
    // Creates document, frame and view from the template above, which MFC owns from then on;
    // success shows in m_pMainWnd.
    OnFileNew();
    if (!m_pMainWnd) {
        return FALSE;
    }
    AttachMainWindow(m_pMainWnd->m_hWnd);
    // Top-most and back brings the window in front of the others.
    m_pMainWnd->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_pMainWnd->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->SetForegroundWindow();
    m_pMainWnd->SetWindowText(GetTitleText());
    return TRUE;
}

int CLongCardApp::ExitInstance() {
    CProfileFile profile = Profile();
    WriteGameSettings(profile, m_settings);
    // The worker ends while the connection and the scene still exist, as the welfare host reaches
    // the scene through m_table.
    m_welfare.StopWorker();
    CloseConnection();
    const int result = CGameApp::ExitInstance();
    // The windows are gone: the scene goes before the engine's services.
    m_sceneNotices.reset();
    m_table.reset();
    return result;
}

CGameNotifyHandler* CLongCardApp::GetNotifyHandler(INotifyHost& host) {
    // One handler is kept per host. A different host replaces it, which destroys the former
    // handler and ends the life of pointers returned earlier.
    if (!m_notifyHandler || m_notifyHost != &host) {
        m_notifyHandler.reset(new CLongCardNotifyHandler(host, *this));
        m_notifyHost = &host;
    }
    return m_notifyHandler.get();
}

void CLongCardApp::PlaySoundEffect(UINT sound, UINT flags) {
    if (m_settings.soundEffect) PlayResourceSoundFlags(sound, flags);
}

void CLongCardApp::SetTableState(const BYTE* body, int length) {
    // The framework copies the body into the buffer from GetTableDataBufferHook, so the check can
    // only follow the copy.
    CGameApp::SetTableState(body, length);
    m_data.CheckTableBuffer();
}

int CLongCardApp::RestoreTable(int flag) {
    if (IsStandaloneMode()) return 1;
    // A strict request that fails during the refresh or rebuild below calls back into this method;
    // refusing the inner call keeps it from restarting endlessly.
    if (m_restoring) {
        WriteLog("table restore refused: a restore is running");
        return 0;
    }
    m_restoring = true;
    int result = 0;
    if (m_connection.RefreshTableData()) {
        // Without a scene a successful refresh alone counts as 1; with one, the rebuild's own
        // result is returned.
        result = 1;
        if (ITableSceneNotices* scene = GetScene()) {
            scene->StopTurnClock();
            result = scene->RebuildFromTable(flag);
        }
    } else {
        WriteLog("table restore: the table could not be read");
    }
    m_restoring = false;
    return result;
}

void CLongCardApp::ApplySoundSettings() {
    CSoundManager* sound = m_table ? m_table->GetSoundManager() : nullptr;
    if (!sound) return;
    // Music counts as on only when it is both open and playing. With Music=1 and music open but
    // not playing, the state passed is false and a switch is needed.
    m_table->ApplySoundSettings(m_settings.soundEffect,
                                MusicNeedsSwitch(m_settings, sound->IsMusicOpen() && sound->IsMusicPlaying()));
}

BOOL CLongCardApp::RunSettingsDialog(CWnd* parent) {
    CGameSetDlg dlg(parent);
    // The dialog works on a copy, so anything but OK leaves m_settings as it was. The file is
    // written only at exit.
    dlg.settings = m_settings;
    if (dlg.DoModal() != IDOK) return FALSE;
    m_settings = dlg.settings;
    return TRUE;
}

void CLongCardApp::ShowGameEndInPlayerList() {
    auto* frame = dynamic_cast<CGameFrameWnd*>(m_pMainWnd);
    if (auto* list = frame ? dynamic_cast<CGamePlayerView*>(frame->GetPlayerView()) : nullptr) {
        BYTE record[lc::GameEndRecord::kWireSize];
        // The list takes the record in its wire form; if it cannot be written into the buffer, the
        // rows stay as they are.
        if (lc::WriteRecord(m_gameEnd, record, sizeof record)) list->UpdateFromGameResult(record, sizeof record);
    }
}

CWnd* CLongCardApp::GetChatPane() {
    auto* frame = dynamic_cast<CGameFrameWnd*>(m_pMainWnd);
    return frame ? frame->GetChatView() : nullptr;
}

IGameChatNotices* CLongCardApp::GetGameChat() { return dynamic_cast<IGameChatNotices*>(GetChatPane()); }

IGamePlayerListNotices* CLongCardApp::GetGamePlayerList() {
    auto* frame = dynamic_cast<CGameFrameWnd*>(m_pMainWnd);
    return frame ? dynamic_cast<IGamePlayerListNotices*>(frame->GetPlayerView()) : nullptr;
}

IScorePaneNotices* CLongCardApp::GetScorePane() {
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    return frame ? dynamic_cast<IScorePaneNotices*>(frame->GetScorePane()) : nullptr;
}

void CLongCardApp::BringMainWindowToFront() {
    if (m_pMainWnd && ::IsWindow(m_pMainWnd->m_hWnd)) m_pMainWnd->SetForegroundWindow();
}
