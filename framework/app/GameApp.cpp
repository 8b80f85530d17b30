/*
 * Carries a table game client from its start by the hall program to the report of its exit.
 * InitInstance runs the start-up steps in a fixed order, ending with ConnectGameServer, and a
 * failing step ends the start. The hall's command line fills m_hall, and its seat and room values
 * go on into m_records, which later calls consult for table and chair. Status texts are posted to
 * the communication thread, so they can show while the main thread is blocked. The remaining
 * methods turn server records into boxes, chat lines, room switches and signed web pages, working
 * through the hall link and the objects the game's overrides supply.
 */
#include "framework/app/GameApp.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <cstring>

#include "framework/app/WebLinks.h"
#include "framework/common/Helpers.h"
#include "framework/common/PostedPointers.h"
#include "framework/connection/GameConnection.h"
#include "framework/dialogs/GameMsgDlg.h"
#include "framework/notify/NotifyHandler.h"
#include "platform/compat/Gbk.h"
#include "platform/compat/LeReader.h"
#include "platform/compat/WindowMessages.h"
#include "platform/mfc/CAsyncSocket.h"
#include "platform/mfc/MessageBox.h"
#include "utility/base/Log.h"
#include "utility/base/Paths.h"
#include "utility/base/System.h"
#include "utility/net/QepClientSock.h"
#include "utility/ui/AllowList.h"
#include "utility/ui/CChatRichEdit.h"
#include "utility/ui/HtmlControls.h"
#include "utility/ui/WebAddress.h"

// Null until StartCommThread succeeds, which is why status texts, the sign request and
// AttachMainWindow test it first.
CGameCommThread* CGameApp::s_commThread = nullptr;

namespace {

const UINT kDefaultPortraitIcon = 151;

// A plain function, because the wait dialog stores a bare function pointer and has no application
// object to call.
CString SkinPathOfApp() {
    CGameApp* app = GetGameApp();
    return app ? app->GetSkinPath() : CString();
}

bool HallReplyOfApp(WPARAM sender, const COPYDATASTRUCT* data) {
    CGameApp* app = GetGameApp();
    return app && app->HallLink().OnHallReply(sender, data);
}

}  // namespace

// The cast gives null when the running application object is not a CGameApp, so callers test the
// result before using it.
CGameApp* GetGameApp() { return dynamic_cast<CGameApp*>(AfxGetApp()); }

// m_hallLink is built from m_records and m_hallCipher. Members are constructed in the order the
// class declares them, so it has to stay declared after those two. A null gameCode becomes an
// empty string, as std::string may not be built from null.
CGameApp::CGameApp(const char* gameCode, int defaultPort, int majorVersion, int minorVersion)
    : m_majorVersion(majorVersion),
      m_minorVersion(minorVersion),
      m_defaultPort(defaultPort),
      m_gameCode(gameCode ? gameCode : ""),
      m_hallLink(m_records, m_hallCipher) {
    m_smallScreen = IsSmallScreenHeight(::GetSystemMetrics(SM_CYSCREEN));
    CCommWaitDlg::SetSkinPathSource(&SkinPathOfApp);
    CCommWaitDlg::SetHallReplyHandler(&HallReplyOfApp);
}

CGameApp::~CGameApp() {
    if (m_restartPending) {
        RestartWithHallLine();
    }
}

// Callers append file and folder names without a separator, so they depend on the result ending in
// a backslash.
CString CGameApp::GetAppFolder() const {
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder;
    GetPathParts(path, PATH_DRIVE | PATH_DIR, folder);
    return CString(folder.c_str());
}

CString CGameApp::GetSettingsPath() const {
    CString path;
    path.Format("%s%s.ini", GetAppFolder().GetString(), m_gameCode.c_str());
    return path;
}

CString CGameApp::GetSkinPath() const {
    char value[260] = "";
    ::GetPrivateProfileStringA("SKIN", "Path", "", value, 259, GetSettingsPath());
    return CString(value);
}

// The paths go in first, because LoadSkin takes no arguments and has only what SetPaths gave the
// object.
void CGameApp::LoadSkin() {
    if (CGameSkin* skin = GetSkin()) {
        skin->SetPaths(GetAppFolder(), GetSettingsPath());
        skin->LoadSkin();
    }
}

void CGameApp::UnloadSkin() {
    if (CGameSkin* skin = GetSkin()) skin->UnloadSkin();
}

CString CGameApp::GetHallSettingsPath() const {
    CString path;
    path.Format("%s%s.ini", GetHallDir().c_str(), "ZiroVivu");
    return path;
}

// CreateDirectoryA fails when the folder already exists. Its result is ignored, so repeated calls
// do no harm, and the path comes back even when the folder could not be made.
CString CGameApp::GetTempFolder() const {
    CString folder;
    folder.Format("%stemp\\", GetAppFolder().GetString());
    ::CreateDirectoryA(folder, nullptr);
    return folder;
}

CString CGameApp::GetUserDataPath() const {
    CString path;
    path.Format("%susers\\%d.dat", GetHallDir().c_str(), m_hall.userId);
    return path;
}

CString CGameApp::GetPortraitFolder() const {
    CString path;
    path.Format("%sShare\\Image\\portrait\\", GetHallDir().c_str());
    return path;
}

// The value in the settings wins. It is trimmed before the test, so one made of blanks counts as
// unset; game 12 then gets the web base followed by "/advert/window/12/rq.htm".
CString CGameApp::GetAdvertUrl() const {
    char value[512] = "";
    ::GetPrivateProfileStringA("ADVERT", "WWW3", "", value, sizeof value, GetSettingsPath());
    CString url(value);
    url.Trim();
    if (url.IsEmpty()) {
        url.Format("%s/advert/window/%d/rq.htm", m_records.GetWebBase().c_str(), m_hall.gameId);
    }
    return url;
}

CString CGameApp::GetPlatformWebAddress() const {
    char value[512] = "";
    ::GetPrivateProfileStringA("WEB", "Home", "", value, sizeof value, GetSettingsPath());
    CString address(value);
    address.Trim();
    return address;
}

// No slash is put in front of "skin/", so the Home value has to bring its own at the end. With
// Home unset the result is only the relative "skin/<game code>/".
CString CGameApp::GetSkinWebFolderUrl() const {
    CString url;
    url.Format("%sskin/%s/", GetPlatformWebAddress().GetString(), m_gameCode.c_str());
    return url;
}

// Names are added to whatever the two vectors already hold, and the caller clears them if needed.
// A folder "01" goes to first, "1a" to second, and "2b" to neither. The result is 0 once the
// search has started, even if no folder matched.
int CGameApp::ListSoundFolders(std::vector<CString>& first, std::vector<CString>& second) const {
    CString pattern;
    pattern.Format("%sSound\\*.*", GetAppFolder().GetString());
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return -1;
    }
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || std::strcmp(found.cFileName, ".") == 0 ||
            std::strcmp(found.cFileName, "..") == 0) {
            // In a do-while loop, continue jumps to the condition, so FindNextFileA still moves on
            // to the next entry.
            continue;
        }
        if (found.cFileName[0] == '0') {
            first.push_back(CString(found.cFileName));
        } else if (found.cFileName[0] == '1') {
            second.push_back(CString(found.cFileName));
        }
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return 0;
}

// Success shows nothing. On failure a null or empty server text is replaced by the built-in
// sentence, so the chat line is never blank.
void CGameApp::ShowWelfareConfigResult(int ok, const char* text) {
    if (ok) {
        return;
    }
    CString line;
    line.Format(" <z=zr系统通知> <c=255>%s\r\n", text && *text ? text : "获取低保活动配置失败!");
    AppendChatText(line);
}

// The success box is modal, so this call returns only after the box has ended; a failure just adds
// a chat line and returns at once.
void CGameApp::ShowWelfareGrantResult(int ok, const char* text, int, int, int amount) {
    if (ok) {
        CountdownBox box;
        char message[96];
        std::snprintf(message, sizeof message, "已赠送银子%d两到%s中!", amount, "游戏");
        box.text = message;
        box.seconds = 10;
        box.style = 0x41;
        box.option3 = 1;
        ShowCountdownBox(box);
        return;
    }
    CString line;
    line.Format(" <z=zr系统通知> <c=255>%s\r\n", text && *text ? text : "领取银子失败!");
    AppendChatText(line);
}

// The order matters: the keys come before anything that connects, the command line supplies the
// host and port, and the communication thread must run before ConnectGameServer so that its status
// texts have somewhere to go.
BOOL CGameApp::InitInstance() {
    InitLog("Game", 0xA001D);
    // The installation's keys: without them no connection can be enciphered.
    std::string error;
    if (!LoadKeys(GetSettingsPath(), error)) {
        WriteLog("settings: %s", error.c_str());
        CString text;
        text.Format("游戏配置文件有误：%s", error.c_str());
        AfxMessageBox(text, MB_ICONERROR);
        return FALSE;
    }
    LoadSkin();
    InitActivitySwitches();
    // The lambda captures nothing and looks the application up when the link is opened, so the
    // dialog class holds no pointer to it.
    CGameExitMsgDlg::SetLinkOpener([](const char* address, int flag) {
        if (CGameApp* app = GetGameApp()) OpenInSystemBrowser(app->AppendHallSign(address, flag).str());
    });
    if (!ParseHallCommandLine()) {
        return FALSE;
    }
    AfxEnableControlContainer();
    Enable3dControls();
    CQepClientSock::RegisterSocketWindowClass();
    if (!AfxSocketInit()) {
        AfxMessageBox("Windows通信端口初始化失败。", MB_ICONERROR);
        return FALSE;
    }
    InitRichEdit20();
    if (!StartCommThread()) {
        return FALSE;
    }
    return ConnectGameServer();
}

// The allow-list key is handed on only after the settings were read and the hall cipher took its
// key; a failure in either leaves CFixHtmlView as it was.
BOOL CGameApp::LoadKeys(const char* settingsPath, std::string& error) {
    if (!LoadKeySettings(settingsPath, m_keys, error) || !m_hallCipher.SetKey(m_keys.hallKey)) return FALSE;
    CFixHtmlView::SetAllowListKey(m_keys.allowListKey);
    return TRUE;
}

// The leading :: picks the free function of the same name; without it the call would look for this
// member again.
BOOL CGameApp::ParseHallCommandLine() {
    if (m_standalone) {
        return TRUE;
    }
    HallCommandLine fields;
    if (!::ParseHallCommandLine(::GetCommandLineA(), m_defaultPort, fields)) {
        // Either answer ends this copy, since it has no table to join. Yes only starts the hall
        // first.
        if (AfxMessageBox("该程序必须从游戏大厅中启动,是否启动游戏大厅？", MB_YESNO | MB_ICONINFORMATION) == IDYES) {
            LaunchHall();
        }
        return FALSE;
    }
    m_hall = fields;
    // Table and chair are read from this seat afterwards, not from m_hall: GetTable, GetChair, the
    // exit record and the restart line all use it.
    TableSeat& seat = m_records.Seat();
    seat.gameId = fields.gameId;
    seat.roomId = fields.roomId;
    seat.userId = fields.userId;
    seat.table = fields.table;
    seat.chair = fields.chair;
    seat.lookerOn = fields.lookerOn;
    m_records.SetRoomOptions(fields.roomOptions);
    m_records.SetRoomType(fields.roomType);
    m_records.SetField14(fields.field14);
    // GetHallWindow reads m_hall, so this has to come after the assignment above.
    m_hallLink.SetHallWindow(GetHallWindow());
    // A chair outside the table is only logged and the start goes on; GetChairRecord answers null
    // for such a chair. Lookers-on are exempt from the check.
    if (ChairIndex(fields.chair) < 0 && !fields.lookerOn) {
        WriteLog("command line: chair %d is outside the table", fields.chair);
    }
    return TRUE;
}

BOOL CGameApp::StartCommThread() {
    s_commThread = CGameCommThread::Start();
    if (!s_commThread) {
        AfxMessageBox("通讯线程创建失败。", MB_ICONERROR);
        return FALSE;
    }
    return TRUE;
}

void CGameApp::StopCommThread() { CGameCommThread::Stop(s_commThread); }

// With show 0 the text is dropped and null is posted instead. The 0 seconds mean that the dialog
// does not hide by itself.
void CGameApp::ShowStatusText(const char* text, int show) {
    if (s_commThread) {
        s_commThread->PostStatusText(show ? text : nullptr, 0);
    }
}

void CGameApp::ShowStatusTextFor(const char* text, int seconds) {
    if (s_commThread) {
        s_commThread->PostStatusText(text, seconds);
    }
}

// Each failure leaves its reason in text and falls through to the shared end of the method; a
// successful version check returns earlier.
int CGameApp::ConnectGameServer() {
    if (m_standalone) {
        return 1;
    }
    ShowStatusText("正在连接游戏服务器......", 1);
    CGameConnection* connection = GetConnection();
    CString text;
    int proxyFailed = 0;
    if (!connection) {
        // The game gave no connection object: fail as an unreachable server does.
        WriteLog("start-up: no connection object");
        text = "无法连接游戏服务器，请稍后再试。";
    } else {
        // The proxy, the cipher key and the notify thread are set before ConnectServer, so they
        // are in place when the connection is made.
        connection->LoadProxySettings(GetHallSettingsPath());
        connection->SetCipherKey(m_keys.serverKey.data(), static_cast<int>(m_keys.serverKey.size()));
        connection->SetNotifyThreadId(s_commThread ? s_commThread->m_nThreadID : 0);
        if (!connection->ConnectServer("", m_hall.host, m_hall.port, &proxyFailed)) {
            // proxyFailed tells an unreachable proxy from an unreachable server, so the user is
            // pointed to the proxy settings only when they matter.
            if (proxyFailed == 1) {
                text.Format("无法连接代理服务器【%s】，请检查设置是否正确。", connection->GetProxyHost().GetString());
            } else {
                text = "无法连接游戏服务器，请稍后再试。";
            }
        } else if (connection->CheckVersion(text, m_requiredMajor, m_requiredMinor)) {
            // Reached only when the server was connected and the version accepted. If CheckVersion
            // refuses, the text it was handed is the one shown below.
            connection->GetActivityConfig();
            ShowStatusText(nullptr, 0);
            return 1;
        }
    }
    WriteLog("start-up: %s", text.GetString());
    // The text is posted to the communication thread, so it stays on screen while this thread
    // sleeps for three seconds. The 0 returned afterwards makes InitInstance fail.
    ShowStatusText(text, 1);
    ::Sleep(3000);
    // No main window has been attached at this stage, hence the null.
    ReportExitToHall(nullptr);
    return 0;
}

// Table and chair come from the current seat, while user, game, room and looker-on flag come from
// the hall's fields.
void CGameApp::ReportExitToHall(HWND window) {
    if (m_restartPending) {
        return;
    }
    ExitInfo info;
    info.userId = m_hall.userId;
    info.table = m_records.Seat().table;
    info.chair = m_records.Seat().chair;
    info.requiredMajor = m_requiredMajor;
    info.lookerOn = m_hall.lookerOn;
    info.disconnectedWhilePlaying = m_disconnectedWhilePlaying;
    info.gameId = m_hall.gameId;
    info.requiredMinor = m_requiredMinor;
    info.roomId = m_hall.roomId;
    m_hallLink.ReportExitToHall(window, info);
}

void CGameApp::AttachMainWindow(HWND mainWindow) {
    if (s_commThread) {
        s_commThread->PostThreadMessage(WM_COMM_SET_TARGET, reinterpret_cast<WPARAM>(mainWindow), 0);
    }
    m_hallLink.AttachMainWindow(mainWindow);
}

int CGameApp::OpenPageThroughHall(const char* address, int flag) {
    CWnd* main = AfxGetMainWnd();
    return m_hallLink.OpenPageThroughHall(main ? main->GetSafeHwnd() : nullptr, address, flag);
}

CString CGameApp::RequestSignFromHall() {
    // The hall answers to the wait dialog; without it no answer could arrive.
    const HWND waitDialog = s_commThread ? s_commThread->GetWaitDialogWindow() : nullptr;
    if (!waitDialog) {
        return CString();
    }
    return CString(m_hallLink.RequestSignFromHall(waitDialog).c_str());
}

BOOL CGameApp::PostToHallFrame(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_hallLink.PostToHallFrame(message, wParam, lParam);
}

// A result of 1 means that the record was built and sending was tried, not that the hall took it.
// Only when SendRoomSwitch succeeds is the main window asked to close, and by a posted message, so
// the caller finishes first.
int CGameApp::SwitchRoomThroughHall(int target) {
    std::array<BYTE, kRoomSwitchSize> record;
    if (!m_records.BuildRoomSwitch(target, IsTableTimerRunning() != 0, record)) {
        return 0;
    }
    if (m_hallLink.SendRoomSwitch(record)) {
        if (CWnd* main = AfxGetMainWnd()) {
            main->PostMessage(WM_CLOSE);
        }
    }
    return 1;
}

// The search result is passed on untested; when there is no such room, BuildRoomSwitch refuses and
// the result is 0.
int CGameApp::SwitchToPreviousRoom(int) {
    return SwitchRoomThroughHall(m_records.FindAdjacentRoom(-1, IsTableTimerRunning() != 0));
}

int CGameApp::SwitchToNextRoom(int) {
    return SwitchRoomThroughHall(m_records.FindAdjacentRoom(1, IsTableTimerRunning() != 0));
}

int CGameApp::LoadPortrait(int number) {
    return m_portraits.LoadPortrait(GetPortraitFolder().GetString(), number, LoadIcon(kDefaultPortraitIcon));
}

void CGameApp::LoadChairPortraits() {
    m_portraits.LoadChairPortraits(m_records, GetPortraitFolder().GetString(), LoadIcon(kDefaultPortraitIcon));
}

void CGameApp::CloseConnection() {
    if (CGameConnection* connection = GetConnection()) {
        connection->Disconnect();
    }
}

// The connection is not closed here; that is left to LeaveGame and CloseConnection.
int CGameApp::ExitInstance() {
    UnloadSkin();
    TermLog();
    CQepClientSock::UnregisterSocketWindowClass();
    StopCommThread();
    return CWinApp::ExitInstance();
}

// The leave message needs the open connection, so it goes out before the disconnect.
void CGameApp::LeaveGame() {
    if (CGameConnection* connection = GetConnection()) {
        connection->SendLeaveTable(m_hall.userId, m_records.Seat().chair);
    }
    CloseConnection();
}

void CGameApp::LaunchHall() {
    std::string hall = GetHallExePath();
    if (hall.empty() || !PathExists(hall.c_str(), 0)) {
        WriteLog("the hall program is not known or missing");
        return;
    }
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    char commandLine[] = "";
    // Closing the two handles does not end the hall; it only gives up this process's hold on it,
    // as nothing waits for it.
    if (::CreateProcessA(hall.c_str(), commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
}

namespace {

// Starts a second copy of this program and returns without waiting for it. Ending the present copy
// is the caller's business.
BOOL StartSelf(const std::string& commandLine) {
    char module[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, module, MAX_PATH);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWMAXIMIZED;
    PROCESS_INFORMATION pi{};
    // CreateProcessA takes a writable char pointer, so the line is copied into a buffer of its own
    // and terminated by hand.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    BOOL ok = ::CreateProcessA(module, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    if (ok) {
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
    return ok;
}

}  // namespace

// The two flags are set in m_hall itself and stay set even when the line is refused.
BOOL CGameApp::RestartWithHallLine() {
    m_hall.restarted = 1;
    m_hall.lookerOn = 0;
    // The rest is changed in a copy, using the present values: a client started at table 3 whose
    // seat now says 5 restarts at table 5.
    HallCommandLine fields = m_hall;
    fields.table = m_records.Seat().table;
    fields.chair = m_records.Seat().chair;
    fields.roomOptions = m_records.GetRoomOptions();
    fields.roomType = m_records.GetRoomType();
    fields.field14 = m_records.GetField14();
    std::string line;
    if (!BuildRestartLine(fields, line)) {
        WriteLog("restart refused: the host or the title holds '|' or '\"'");
        return FALSE;
    }
    return StartSelf(line);
}

// The flags change only this copy's fields and are not added to the arguments. Null arguments
// become an empty line.
BOOL CGameApp::StartWithArguments(const char* arguments) {
    m_hall.restarted = 1;
    m_hall.lookerOn = 0;
    // The arguments alone: the new copy reads its whole command line as the hall's line.
    return StartSelf(arguments ? arguments : "");
}

// All three conditions must hold. Room options 0x6 contain bit 0x4 and pass, options 0x3 do not;
// the room type needs bit 0x1000000 as well.
int CGameApp::CanOfferSafeBox() {
    return m_hall.lookerOn == 0 && (GetRoomOptions() & 0x4) && (GetRoomType() & 0x1000000) ? 1 : 0;
}

// The pointer leads into m_records, so the caller must not free it.
const PlayerRecord* CGameApp::GetChairRecord(int chair) const {
    if (ChairIndex(chair) < 0) {
        return nullptr;
    }
    return &m_records.ChairRecord(chair);
}

// A negative length is turned away before the cast, which would make a huge size of it: -1 becomes
// the largest std::size_t. Portraits are reloaded only when the records accepted the body.
void CGameApp::SetTableState(const BYTE* body, int length) {
    if (length < 0) {
        return;
    }
    if (m_records.SetTableState(body, static_cast<std::size_t>(length), GetTableDataBuffer(),
                                GetTableDataBufferSize())) {
        LoadChairPortraits();
    }
}

// One handler is kept, tied to the address of its host. A call with another host replaces it, and
// pointers returned earlier are then no longer valid.
CGameNotifyHandler* CGameApp::GetNotifyHandler(INotifyHost& host) {
    if (!m_notifyHandler || m_notifyHandlerHost != &host) {
        m_notifyHandler.reset(new CGameNotifyHandler(host));
        m_notifyHandlerHost = &host;
    }
    return m_notifyHandler.get();
}

// The numbered options mean: option1 extra height, option2 extra width, option3 a single button,
// option4 the focus on OK. option4 also picks the dialog template, so both uses must agree.
int CGameApp::ShowCountdownBox(CountdownBox& box) {
    CGameMsgDlg dlg(box.option4 ? IDD_COUNTDOWN_BOX_FOCUS_OK : IDD_COUNTDOWN_BOX, AfxGetMainWnd());
    dlg.SetText(box.text.c_str());
    dlg.SetButtonTexts(box.button1.c_str(), box.button2.c_str());
    dlg.SetSeconds(box.seconds);
    dlg.SetStyle(static_cast<int>(box.style));
    dlg.SetExtraHeight(box.option1);
    dlg.SetExtraWidth(box.option2);
    dlg.SetSingleButton(box.option3);
    dlg.SetFocusOk(box.option4);
    dlg.SetMessageColor(0);
    const INT_PTR result = dlg.DoModal();
    // Read after DoModal has returned, which is why box is not const: the caller learns how much
    // time was left.
    box.seconds = dlg.GetSeconds();
    return static_cast<int>(result);
}

// Returns while the box is still up, so neither the chosen button nor the seconds left come back
// as they do from ShowCountdownBox.
void CGameApp::ShowCountdownBoxModeless(const CountdownBox& box) {
    auto* dlg = new CGameExitMsgDlg;  // deletes itself when its window is gone
    dlg->SetText(box.text.c_str());
    dlg->SetButtonTexts(box.button1.c_str(), box.button2.c_str());
    dlg->SetSeconds(box.seconds);
    dlg->SetStyle(static_cast<int>(box.style));
    dlg->SetExtraHeight(box.option1);
    dlg->SetExtraWidth(box.option2);
    dlg->SetSingleButton(box.option3);
    dlg->SetFocusOk(box.option4);
    dlg->SetLink(box.link.c_str(), box.linkFlag);
    if (!dlg->CreateAndShow()) {
        WriteLog("the count-down box could not be created");
    }
}

namespace {

// The silver bounds record: the third int is the carried silver, the fourth the room's bound.
bool ReadSilverBounds(const BYTE* record, int length, int& carried, int& bound) {
    // A length of zero or less gives the reader an empty range, so the first read fails. Four
    // 32-bit fields need 16 bytes: with 12, three are read, the fourth fails, and carried and
    // bound keep their old values.
    LeReader reader(record, length > 0 ? static_cast<std::size_t>(length) : 0);
    std::int32_t fields[4] = {};
    for (std::int32_t& field : fields) {
        if (!reader.ReadI32(field)) {
            WriteLog("silver bounds record of %d bytes is too short", length);
            return false;
        }
    }
    carried = fields[2];
    bound = fields[3];
    return true;
}

}  // namespace

// Too little (take) or too much (deposit) silver for the room: a plain notice that ends the
// client when the safe box cannot be offered, else the question whether to move the difference.
void CGameApp::OfferSafeBox(const BYTE* record, int length, bool take) {
    int carried = 0, bound = 0;
    if (!ReadSilverBounds(record, length, carried, bound)) return;
    CountdownBox box;
    box.seconds = 10;
    if (CanOfferSafeBox() == 0) {
        box.text = take ? "客官您的银子不够啦，取点银子再来吧！" : "客官，您的银子也太多了，快去存起来吧！";
        box.style = 0x41;
        ShowCountdownBoxModeless(box);
        return;
    }
    CString text;
    // With a bound of 1000 and 300 carried, the take text reports 700 missing. The subtraction is
    // done in long long, because two int values far apart could overflow int.
    if (take) {
        text.Format("本房间最少需携带银子%d两\r\n您只携带了%d两\r\n仍少了%d两,是否从保险箱划银？", bound, carried,
                    static_cast<int>(static_cast<long long>(bound) - carried));
    } else {
        text.Format("本房间最多可携带银子%d两\r\n您携带了%d两\r\n仍超了%d两,是否将银子存入保险箱？", bound, carried,
                    static_cast<int>(static_cast<long long>(carried) - bound));
    }
    box.text = text.GetString();
    box.style = 0x21;
    // Only the first button, result 1, moves silver. TransferSilver gets the room's bound, 1000 in
    // that example, and not the difference of 700 shown. Without a safe-box window the answer has
    // no effect.
    if (ShowCountdownBox(box) == 1) {
        if (ISilverTransfer* safeBox = GetSafeBoxWindow()) safeBox->TransferSilver(bound);
    }
}

void CGameApp::AskTakeSilver(const BYTE* record, int length) { OfferSafeBox(record, length, true); }

void CGameApp::AskDepositSilver(const BYTE* record, int length) { OfferSafeBox(record, length, false); }

// A pane object can exist while its window does not, so both are tested. Without a window the line
// is dropped and 0 returned.
int CGameApp::AppendChatText(const char* text) {
    CWnd* pane = GetChatPane();
    if (!pane || !pane->m_hWnd) {
        return 0;
    }
    SendPaneRecord(pane->m_hWnd, WM_CHAT_APPEND, text);
    return 1;
}

namespace {

// The worker owns the record from its start. A successful post passes it to the main frame, which
// frees it, so it must not be touched after that; if there is no window or the post fails, it is
// deleted here.
DWORD WINAPI OpenUrlThread(LPVOID param) {
    auto* record = static_cast<WebPageRecord*>(param);
    OpenInSystemBrowser(record->address);
    // Registered before the post, because the main frame may handle the message before
    // PostMessageA has even returned here.
    FramePostedPointers().Register(record);
    if (!::IsWindow(record->mainWindow) ||
        !::PostMessageA(record->mainWindow, FRAME_MSG_WEB_PAGE_OPENED, reinterpret_cast<WPARAM>(record), 0)) {
        // Forgotten before the delete, so that a freed address does not stay registered, where a
        // later record could be given the same one.
        FramePostedPointers().Forget(record);
        delete record;
    }
    return 0;
}

}  // namespace

void CGameApp::OpenWebPage(const char* address, int signFlag) {
    if (!address || !IsWebAddress(address)) {
        WriteLog("web: not opened, not an http or https address");
        return;
    }
    BeginWaitCursor();
    // The cut goes through the GBK helper, since a plain byte cut could split a two-byte
    // character.
    const std::size_t shown = gbk::CutLength(address, std::strlen(address), 32);
    CString status;
    status.Format("正在打开%s...", std::string(address, shown).c_str());
    ShowStatusTextFor(status, 15);
    auto* record = new WebPageRecord;
    CWnd* main = AfxGetMainWnd();
    // The window handle and the signed address are settled here on the calling thread, so the
    // worker needs only the record. Getting the sign can hold this call up while the hall answers.
    record->mainWindow = main ? main->GetSafeHwnd() : nullptr;
    const CString signedAddress = AppendHallSign(address, signFlag);
    gbk::CopyCut(record->address, sizeof record->address, signedAddress.GetString());
    // Once the thread has started, the record is the worker's and may already be gone, so nothing
    // below reads it. Closing the handle leaves the thread running; only a failed start leaves the
    // record to be deleted here.
    HANDLE thread = ::CreateThread(nullptr, 0, &OpenUrlThread, record, 0, nullptr);
    if (thread) {
        ::CloseHandle(thread);
    } else {
        WriteLog("web: the page's thread could not be started");
        delete record;
    }
    EndWaitCursor();
}

CString CGameApp::AppendHallSign(const char* address, int flag) {
    CString result(address ? address : "");
    if (!flag) return result;
    std::vector<std::string> hosts;
    // The list is read only with a key of exactly 16 bytes; otherwise hosts stays empty. The check
    // comes before the hall is asked, so no sign is requested for a refused address.
    if (m_keys.allowListKey.size() == 16) web::ReadAllowListFile(GetAdvertDomainFile(), m_keys.allowListKey.data(), hosts);
    if (!web::IsAddressAllowed(result.str(), hosts)) {
        WriteLog("web: no hall sign for an address off the allow list");
        return result;
    }
    CString query;
    // If the hall gives no sign the query is still added, for user 7 as "uid=7&sign=".
    query.Format("uid=%d&sign=%s", GetUserId(), RequestSignFromHall().GetString());
    return CString(weblinks::AppendUrlQuery(result.str(), query.str()).c_str());
}

CString CGameApp::BuildSignedWebUrl(int index, int& width, int& height) {
    // width and height are left untouched for an index out of range.
    if (index < 0 || index >= weblinks::kActivityCount) return CString();
    // For an activity that was never set, the map's [] adds an entry with width 0, height 0 and an
    // empty address.
    ActivityLink& link = m_activityLinks[index];
    width = link.width;
    height = link.height;
    weblinks::SignedUrlFields fields;
    fields.hallId = m_records.GetHallId();
    fields.gameId = GetGameId();
    fields.gameCode = m_gameCode;
    fields.userId = GetUserId();
    fields.now = std::time(nullptr);
    fields.signKey = m_keys.signKey;
    std::string address = link.address.str();
    // The order of the parts is fixed: the recharge signature for that one activity, then the
    // hall's sign, then the game query. The query is added even when AppendHallSign returned the
    // address unchanged.
    if (index == weblinks::kRechargeActivity) address += weblinks::RechargeSignature(fields);
    address = AppendHallSign(address.c_str(), 1).str();
    address += weblinks::GameQuery(fields);
    return CString(address.c_str());
}

// Appends one switch per key, so a second call would double the list. Each switch keeps the key's
// pointer, not a copy.
void CGameApp::InitActivitySwitches() {
    for (const char* key : weblinks::kActivityKeys) m_activitySwitches.push_back(ActivitySwitch{CString(), key});
}

// A later link for the same index replaces the earlier one. Any index is stored, but
// BuildSignedWebUrl reads only those from 0 up to kActivityCount - 1.
void CGameApp::SetActivityLink(int index, int width, int height, const CString& address) {
    m_activityLinks[index] = ActivityLink{width, height, address};
}
