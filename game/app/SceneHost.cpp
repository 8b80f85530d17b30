/*
 * Passes the table scene's questions and requests on to the application object and shapes the
 * answers for the scene. State is read from the application at the moment of the call: int flags
 * become bool, and a missing player record becomes an empty or zero value. Server requests go
 * through the connection. Settings go two ways: the live settings object holds music, sound and
 * face, while INI files hold the keyed values and the auto-fill choice.
 */
#include "game/app/SceneHost.h"

#include <windows.h>

#include <cstring>

#include "framework/frame/GameFrameWnd.h"
#include "game/app/LongCardApp.h"
#include "platform/compat/LeReader.h"
#include "utility/base/Log.h"

// The result means different things in the two modes. Without wait it tells whether the send was
// accepted, and reply stays untouched. With wait it is 0 only for kResultRestore, so 1 does not
// prove that the server agreed; the reply has to show that.
int CSceneHost::SendGameRequest(std::int32_t subCode, const std::vector<std::uint8_t>& data, bool wait,
                                std::vector<std::uint8_t>* reply) {
    CLongCardConnection& conn = m_app.Connection();
    const int length = static_cast<int>(data.size());
    if (!wait) {
        const int code = conn.SendGameMessage(subCode, length, data.data(), 0);
        return code == 0 || code == kResultOk ? 1 : 0;
    }
    int code = 0, replyLength = 0;
    BYTE* body = conn.SendGameMessageForReply(subCode, code, length, data.data(), &replyLength);
    // A null body gives an empty range, so reply is cleared instead of keeping old bytes. The copy
    // has to come before the delete below, which frees the array this method received from the
    // call.
    if (reply) reply->assign(body, body ? body + replyLength : body);
    delete[] body;
    return code == kResultRestore ? 0 : 1;
}

int CSceneHost::RestoreTable(int flag) { return m_app.RestoreTable(flag); }

int CSceneHost::SendStart(std::string* error) {
    CString text;
    if (m_app.Connection().SendStartGame(text)) return 1;
    if (error) *error = text.GetString();
    return 0;
}

int CSceneHost::SendLookRequest() { return m_app.Connection().AskLookCards(); }
void CSceneHost::QueryWelfareRecord() { m_app.Connection().QueryWelfareRecord(); }
void CSceneHost::QueryExchangeTickets() { m_app.Connection().QueryExchangeTickets(); }

ExchangeServices CSceneHost::ExchangeActivityServices() {
    ExchangeServices services;
    // The functions below capture this pointer and not the host, so they stay usable after the
    // host is gone, as long as the application lives.
    CLongCardApp* app = &m_app;
    services.queryExchangeInfo = [app] { app->Connection().QueryExchangeInfo(); };
    services.submitExchange = [app](const std::uint8_t* record, std::size_t size) {
        // The connection gets no length, so the size is checked here; a record of another size is
        // dropped without a sign to the caller.
        if (record && size == kExchangeRecordSize) app->Connection().SubmitExchange(record);
    };
    services.showCountdownBox = [app](CountdownBox& box) { return app->ShowCountdownBox(box); };
    services.showStatusText = [app](const char* text, int show) { app->ShowStatusText(text, show); };
    services.identity = [app] {
        ExchangeIdentity who;
        who.userId = app->GetUserId();
        who.roomId = app->GetRoomId();
        who.tableNumber = app->GetTable();
        who.chair = app->GetChair();
        who.userName = app->Records().GetPlayerName(app->GetUserId());
        return who;
    };
    services.tableViewSize = [](int& width, int& height) {
        CWnd* view = MainTableView();
        RECT r{};
        // A client rectangle starts at 0,0, so right and bottom are its width and height. With no
        // view the two outputs keep their values, so the caller must set them first.
        if (view && ::GetClientRect(view->m_hWnd, &r)) {
            width = r.right;
            height = r.bottom;
        }
    };
    return services;
}

int CSceneHost::ChangeTable() {
    CString text;
    return m_app.Connection().ChangeTable(text);
}

void CSceneHost::AppendChat(const std::string& markup) { m_app.AppendChatText(markup.c_str()); }

void CSceneHost::FlashCaption() {
    if (CWnd* main = m_app.m_pMainWnd) ::FlashWindow(main->m_hWnd, TRUE);
}

void CSceneHost::BringToFront() {
    CWnd* main = m_app.m_pMainWnd;
    // A window object can outlast its window, so the handle is tested as well as the pointer.
    if (!main || !::IsWindow(main->m_hWnd)) return;
    main->SetForegroundWindow();
    main->ShowWindow(SW_MAXIMIZE);
    main->UpdateWindow();
}

int CSceneHost::OwnChair() const { return m_app.GetChair(); }
bool CSceneHost::IsLookerOn() const { return m_app.GetLookerOnFlag() != 0; }
bool CSceneHost::IsEnteredAsPlayer() const { return m_app.IsResumingGame() != 0; }
bool CSceneHost::IsRestarted() const { return m_app.GetRestartFlag() != 0; }
bool CSceneHost::IsSmallScreen() const { return m_app.IsSmallScreen() != 0; }

std::string CSceneHost::ChairPlayerName(int chair) const {
    return m_app.Records().GetChairPlayerName(chair);
}

std::string CSceneHost::ChairPlayerDisplayName(int chair) const {
    return m_app.Records().GetChairPlayerDisplayName(chair);
}

bool CSceneHost::IsStandalone() const { return m_app.IsStandaloneMode() != 0; }

std::string CSceneHost::ChairLevelName(int chair) const {
    const PlayerRecord* record = m_app.GetChairRecord(chair);
    if (!record || !record->userName[0]) return std::string();  // an empty chair
    const char* text = record->levelText;
    // The scan stops at the field's end, so a text that fills the field without a closing zero
    // does not run on into the memory after it.
    return std::string(text, strnlen(text, sizeof record->levelText));
}

bool CSceneHost::IsChairFemale(int chair) const {
    const PlayerRecord* record = m_app.GetChairRecord(chair);
    return record && record->value68 == 1;  // the gender flag
}

int CSceneHost::UserId() const { return m_app.GetUserId(); }
std::uint32_t CSceneHost::RoomType() const { return static_cast<std::uint32_t>(m_app.GetRoomType()); }
bool CSceneHost::IsForcedEnd() const { return m_app.IsForcedEnd() != 0; }

std::int64_t CSceneHost::OwnSilver() const {
    const PlayerRecord* own = m_app.FindPlayerRecord(m_app.GetUserId());
    return own ? own->silver : 0;
}

lc::TableBlock& CSceneHost::Table() { return m_app.GetGameData()->GetTableBlock(); }
const lc::RoundResultBlock& CSceneHost::RoundResult() const { return m_app.GetGameData()->GetRoundResultBlock(); }

lc::SceneSettings CSceneHost::Settings() const {
    const GameSettings& s = m_app.Settings();
    lc::SceneSettings out;
    out.soundEffect = s.soundEffect;
    out.music = s.music;
    out.faceId = s.faceId;
    out.colorTag = s.colorTag;
    return out;
}

void CSceneHost::SetMusicSetting(int on) { m_app.Settings().music = on; }
void CSceneHost::SetFaceIdSetting(int faceId) { m_app.Settings().faceId = faceId; }

int CSceneHost::ReadSettingInt(const char* section, const std::string& key, int fallback) const {
    // The API returns an unsigned number, so the cast restores negatives: a fallback of -1 comes
    // back as 4294967295 and becomes -1 again.
    return static_cast<int>(::GetPrivateProfileIntA(section, key.c_str(), fallback, m_app.GetSettingsPath().GetString()));
}

void CSceneHost::WriteSetting(const char* section, const std::string& key, const std::string& value) {
    ::WritePrivateProfileStringA(section, key.c_str(), value.c_str(), m_app.GetSettingsPath().GetString());
}

void CSceneHost::ShowCountdownBox(const std::string& text, int seconds, const std::string& first,
                                  const std::string& second) {
    CountdownBox box;
    box.text = text;
    box.seconds = seconds;
    box.button1 = first;
    box.button2 = second;
    box.option3 = second.empty() ? 1 : 0;  // one button
    m_app.ShowCountdownBox(box);
}

void CSceneHost::SendIdlePlayerAway() {
    // This only starts a 10-second timer; with no callback given, it reaches the main window as
    // WM_TIMER. A second call replaces the running timer, so the 10 seconds start anew.
    if (CWnd* main = m_app.m_pMainWnd) ::SetTimer(main->m_hWnd, FRAME_TIMER_IDLE, 10000, nullptr);
}

bool CSceneHost::IsTableTimerRunning() const { return m_app.IsTableTimerRunning() != 0; }

CSceneHost::AutoFill CSceneHost::ReadAutoFill() const {
    AutoFill fill;
    const CString path = m_app.GetUserDataPath();
    // A missing file or key reads as 0, which leaves auto-fill off with a threshold of 0.
    fill.threshold = ::GetPrivateProfileIntA("FIXDEPOSIT", "AutoFix", 0, path.GetString());
    fill.enabled = static_cast<int>(::GetPrivateProfileIntA("FIXDEPOSIT", "bAutoFix", 0, path.GetString()));
    return fill;
}

int CSceneHost::TakeSilver(std::int64_t amount) {
    CLongCardApp* app = &m_app;
    SafeBoxServices services;
    services.connection = &m_app.Connection();
    services.showStatusText = [app](const char* text, int show) { app->ShowStatusText(text, show); };
    services.settingsPath = m_app.GetSettingsPath();
    services.userId = m_app.GetUserId();
    return TakeSilverForScene(MainTableView(), services, amount, m_app.GetTitleText().GetString());
}

void CSceneHost::OnWelfareRecord(const std::int32_t record[9]) {
    BYTE body[welfare::WelfareRecord::kSize];
    // Number i goes to bytes 4i to 4i+3: record[2] fills bytes 8 to 11. Nine numbers make 36
    // bytes, which kSize must match for the buffer to be filled exactly.
    for (int i = 0; i < 9; ++i) StoreLe32(body + 4 * i, static_cast<std::uint32_t>(record[i]));
    m_app.Welfare().SetWelfareRecord(body, sizeof body);
}

void CSceneHost::OpenPayPage() { m_app.OpenPayPage(); }
void CSceneHost::ShowGameEndInPlayerList() { m_app.ShowGameEndInPlayerList(); }

void CSceneHost::OnWelfareButton() { m_app.Welfare().OnWelfareButton(); }

void CSceneHost::OpenAutoFillDialog() {
    CLongCardTable* table = m_app.TableScene();
    if (!table) return;
    // The looker-on state and the silver are taken once at opening and do not follow changes while
    // the dialog is up. The scene object is built first because the dialog uses it, and as an
    // earlier local it is also destroyed after the dialog.
    CAutoFillScene scene(*table, *m_app.GetGameData(), IsLookerOn(), OwnSilver());
    CAutoFillSilverDlg dialog(m_app.GetUserDataPath().GetString(), scene, MainTableView());
    dialog.DoModal();
}
