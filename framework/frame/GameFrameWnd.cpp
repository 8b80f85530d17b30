/*
 * Connects the frame window to its core: messages come in through WindowProc and OnWndMsg, the
 * core decides, and its requests return as host calls that go on to the application, the
 * connection or the skin object. Those helpers are looked up at each call, and most calls do
 * nothing or give a neutral value when one is absent. Messages that carry pointers are checked
 * against a registry or a stored pointer before the memory is touched. Notices are downloaded on a
 * separate thread, which reports back by a posted message.
 */
#include "framework/frame/GameFrameWnd.h"

#include <memory>

#include "framework/app/CommWaitDlg.h"
#include "framework/app/GameApp.h"
#include "framework/app/PostedText.h"
#include "framework/app/WebLinks.h"
#include "framework/common/Helpers.h"
#include "framework/connection/GameConnection.h"
#include "framework/common/PostedPointers.h"
#include "framework/notify/NotifyHandler.h"
#include "platform/mfc/CInternetSession.h"
#include "platform/mfc/CWinApp.h"
#include "platform/skin/SkinLibrary.h"
#include "utility/base/Log.h"
#include "utility/base/System.h"
#include "utility/net/PostedRecords.h"

namespace {

// Null while there is no application or no connection, so callers must test the result each time.
CGameConnection* Connection() {
    CGameApp* app = GetGameApp();
    return app ? app->GetConnection() : nullptr;
}

// Keeps the low 32 bits of the handle. Windows uses no more than 32 significant bits for window
// handles, so nothing is lost in a 64-bit process.
DWORD WindowValue(HWND window) { return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(window)); }

const DWORD kAddToTitle = 0x8000;  // the frame style bit that puts the document name in the caption

}  // namespace

// Lets the framework create the document, view and frame through their run-time classes, without
// naming a constructor.
IMPLEMENT_DYNCREATE(CGameDoc)
IMPLEMENT_DYNCREATE(CGameView)
IMPLEMENT_DYNCREATE(CGameFrameWnd)

CGameFrameWnd::CGameFrameWnd() : m_core(*this) {}

CGameFrameWnd::~CGameFrameWnd() = default;

BOOL CGameFrameWnd::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    // Cleared after the base call, so that a style set there is overruled too.
    cs.style &= ~static_cast<LONG>(kAddToTitle);
    return TRUE;
}

int CGameFrameWnd::OnCreate(CREATESTRUCTA* cs) {
    // The skin and the hall watch timer both need a created window, so they wait for the base.
    // Returning -1 makes the creation fail.
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    SkinWindow(m_hWnd, 128);
    m_core.OnCreate();
    return 0;
}

// The menu is taken off before the base shows the frame, so the window comes up without a menu
// bar.
void CGameFrameWnd::ActivateFrame(int cmdShow) {
    ::SetMenu(m_hWnd, nullptr);
    CFrameWnd::ActivateFrame(cmdShow);
}

// Stops a hall record message unless it carries the very pointer and length that OnGameRecord is
// handing on at this moment. The message holds a bare pointer that a handler would read from, so a
// message from elsewhere, or one that arrives after the hand-over, has to end here, before it is
// routed to a handler.
LRESULT CGameFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == FRAME_MSG_GAME_HALL_RECORD &&
        (!m_gameRecord || reinterpret_cast<const BYTE*>(wParam) != m_gameRecord ||
         static_cast<std::size_t>(lParam) != m_gameRecordLength)) {
        WriteLog("Hall record message 0x8679 refused: it does not carry the record being handed on");
        return 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

// Destroy, size and timer messages do their work here and then go on to the base class. The cases
// that return TRUE end here: WM_COPYDATA with the default result, the others with 0.
BOOL CGameFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_DESTROY:
        // The timers are stopped while the window handle is still valid, since they belong to that
        // window.
        m_core.OnDestroy();
        break;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam));
        break;
    case WM_TIMER:
        m_core.OnTimer(wParam);
        break;
    case WM_COPYDATA:
        OnCopyData(wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        *result = Default();
        return TRUE;
    case WM_SERVER_MESSAGE:
        OnServerMessage(wParam, lParam);
        *result = 0;
        return TRUE;
    case FRAME_MSG_TABLE_HANDED_OVER:
        if (CGameApp* app = GetGameApp()) m_core.OnTableHandedOver(app->Records().GetNoticePeriod());
        *result = 0;
        return TRUE;
    case FRAME_MSG_ENTER_GAME:
        m_core.OnEnterGame();
        *result = 0;
        return TRUE;
    case FRAME_MSG_SHOW_SKIN_MENU:
        OnShowSkinMenu(wParam);
        *result = 0;
        return TRUE;
    case FRAME_MSG_SKIN_COMMAND:
        OnSkinCommand(static_cast<int>(wParam));
        *result = 0;
        return TRUE;
    case FRAME_MSG_NOTICE_DOWNLOADED:
        OnNoticeDownloaded(wParam);
        *result = 0;
        return TRUE;
    case FRAME_MSG_WEB_PAGE_OPENED:
        OnWebPageOpened(wParam);
        *result = 0;
        return TRUE;
    default:
        break;
    }
    return CFrameWnd::OnWndMsg(message, wParam, lParam, result);
}

void CGameFrameWnd::OnCopyData(WPARAM wParam, const COPYDATASTRUCT* data) {
    CGameApp* app = GetGameApp();
    if (!app) return;
    DWORD kind = 0;
    std::vector<BYTE> record;
    // Copies the hall's data into a record of our own; when it is not accepted, kind and record
    // must not be used.
    if (!app->HallLink().TakeFrameRecord(wParam, data, kind, record)) return;
    std::string problem;
    const bool used =
        HandleHallRecord(kind, record, app->Records(), WindowValue(app->HallLink().GetHallWindow()), *this, problem);
    // A record that was used may still have held less than it announced.
    if (!problem.empty())
        WriteLog("Hall record of kind %lu %s: %s", static_cast<unsigned long>(kind), used ? "used" : "not used",
                 problem.c_str());
    else
        WriteLog("Hall record of kind %lu used (%lu bytes)", static_cast<unsigned long>(kind),
                 static_cast<unsigned long>(record.size()));
}

// Takes over two heap records passed as the message parameters. TakePostedRecords must accept them
// first; on a refusal nothing is freed, because the pointers may not be ours. Once accepted, they
// are freed at the end of this method.
void CGameFrameWnd::OnServerMessage(WPARAM wParam, LPARAM lParam) {
    MessageOrigin* origin = nullptr;
    PacketRecord* packet = nullptr;
    if (!TakePostedRecords(wParam, lParam, &origin, &packet)) {
        WriteLog("Server message refused: its records are not ours");
        return;
    }
    // The body is lent to the core for the length of this call, so a notification handler must
    // copy what it wants to keep. A negative length is passed as 0, since the cast to size_t would
    // turn -1 into a huge number.
    const ServerRoute route =
        m_core.OnServerMessage(origin->connectionId, static_cast<DWORD>(packet->code), packet->body,
                               packet->length > 0 ? static_cast<std::size_t>(packet->length) : 0, ::GetTickCount());
    if (route == ServerRoute::Disconnected) OnDisconnected();
    // The body goes first, because the packet holds the pointer to it.
    FreePacketBody(packet);
    delete packet;
    delete origin;
}

void CGameFrameWnd::OnDisconnected() {
    CGameApp* app = GetGameApp();
    if (!app) return;
    m_core.OnDisconnected(app->Records().GetPlaceName(), app->Records().GetRoomName());
}

void CGameFrameWnd::OnPlayerLeftGame(const PlayerLeftRecord& record) {
    CGameApp* app = GetGameApp();
    // Without an application the name is empty, but the text is still shown and the delayed close
    // still starts.
    m_core.OnPlayerLeftGame(app ? app->Records().GetChairPlayerDisplayName(record.chair) : std::string());
}

int CGameFrameWnd::ConfirmLeave() {
    CGameApp* app = GetGameApp();
    const bool forbidden = app && app->Records().IsLeaveForbidden();
    CountdownBox box = LeaveConfirmationBox(forbidden);
    // With no application to show the box, 2 is used as its result, which counts as not confirmed.
    return LeaveConfirmed(forbidden, app ? app->ShowCountdownBox(box) : 2);
}

int CGameFrameWnd::GetSeatPanelHeight() {
    CGameApp* app = GetGameApp();
    if (!app) return 0;
    return SeatPanelHeight(app->IsSmallScreen() != 0, app->Records().IsRoomTypeBit3(), app->GetLookerOnFlag(),
                           app->GetChairCount());
}

// The base class closes the window only when the close road allows it; a false answer leaves the
// window open. Without an application there is no table to leave, so the window closes at once.
void CGameFrameWnd::OnClose() {
    CGameApp* app = GetGameApp();
    if (!app || RunCloseRoad(app->GetLookerOnFlag(), app->Records().IsRoomTypeBit6(), *this)) CFrameWnd::OnClose();
}

void CGameFrameWnd::OnSize(UINT type) {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    // Systems of major version 5 and below keep the default maximised placement. From Windows 8.1
    // on, this call may report 6.2 to a program whose manifest does not name the newer system,
    // which is still above 5.
    if (!::GetVersionExA(&version) || !FitsToWorkArea(type == SIZE_MAXIMIZED, version.dwMajorVersion)) return;
    RECT work;
    if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return;
    // For a work area of 1024 by 738 and a sizing frame of 4, the window goes to -4, -4 with a
    // size of 1032 by 746, so its borders lie outside the visible area.
    const RECT r = MaximizedFrameRect(work, ::GetSystemMetrics(SM_CXFRAME), ::GetSystemMetrics(SM_CYFRAME));
    SetWindowPos(HWND_NOTOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, 0);
}

bool CGameFrameWnd::MainWindowExists() {
    CWnd* main = AfxGetMainWnd();
    // The window object can outlive its window, so the handle is tested as well as the pointer.
    return main && ::IsWindow(main->GetSafeHwnd());
}

void CGameFrameWnd::RestoreAndResize() {
    ShowWindow(SW_RESTORE);
    RECT r;
    GetWindowRect(&r);
    // Sent explicitly so that the layout runs again even when the restore did not change the size.
    // OnSize ignores it, because the type is not SIZE_MAXIMIZED.
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right - r.left, r.bottom - r.top));
}

// Without an application this and IsStandaloneMode both give false, so the next tick of the hall
// watch posts the quit.
bool CGameFrameWnd::HallWindowExists() {
    CGameApp* app = GetGameApp();
    return app && ::IsWindow(app->HallLink().GetHallWindow());
}

bool CGameFrameWnd::IsStandaloneMode() {
    CGameApp* app = GetGameApp();
    return app && app->IsStandaloneMode();
}

bool CGameFrameWnd::IsTableTimerRunning() {
    CGameApp* app = GetGameApp();
    return app && app->IsTableTimerRunning();
}

int CGameFrameWnd::GetLookerOnFlag() {
    CGameApp* app = GetGameApp();
    return app ? app->GetLookerOnFlag() : 0;
}

void CGameFrameWnd::SetDisconnectedWhilePlaying(int flag) {
    if (CGameApp* app = GetGameApp()) app->SetDisconnectedWhilePlaying(flag);
}

void CGameFrameWnd::CloseConnection() {
    if (CGameApp* app = GetGameApp()) app->CloseConnection();
}

DWORD CGameFrameWnd::GetConnectionId() {
    CGameConnection* connection = Connection();
    // With no connection the current id becomes 0, so a late message that carries the id of a
    // closed connection no longer matches and is dropped.
    return connection ? connection->GetConnectionId() : 0;
}

// What the notification handler reaches: the application's records and services, and the panes
// of this frame that take notices.
class CGameFrameWnd::NotifyHost : public INotifyHost {
public:
    // Keeps references to both objects, so neither may be destroyed while the host is in use. The
    // frame owns the host and creates it at the first notification.
    NotifyHost(CGameFrameWnd& frame, CGameApp& app) : m_frame(frame), m_app(app) {}
    CTableRecords& Records() override { return m_app.Records(); }
    bool MainWindowExists() override { return m_frame.MainWindowExists(); }
    // The cast gives null both when the pane is absent and when it does not take notices, so the
    // handler has one case to test. The two other panes work the same way.
    IChatPaneNotices* GetChatView() override { return dynamic_cast<IChatPaneNotices*>(m_frame.GetChatView()); }
    IPlayerListNotices* GetPlayerView() override {
        return dynamic_cast<IPlayerListNotices*>(m_frame.GetPlayerView());
    }
    ITableViewNotices* GetTableView() override { return dynamic_cast<ITableViewNotices*>(m_frame.GetTableView()); }
    bool IsTableTimerRunning() override { return m_frame.IsTableTimerRunning(); }
    int GetUserId() override { return m_app.GetUserId(); }
    int GetLookerOnFlag() override { return m_app.GetLookerOnFlag(); }
    void ClearFrameActive() override { m_frame.SetActive(FALSE); }
    void ShowStatusText(const char* text, int show) override { m_app.ShowStatusText(text, show); }
    void CloseConnection() override { m_app.CloseConnection(); }
    void PlaySoundEffect(UINT sound, UINT flags) override { m_app.PlaySoundEffect(sound, flags); }
    // Posted and not sent, so a busy hall cannot hold up the frame. The frame's handle travels
    // along and tells the hall which window the value came from.
    void ForwardToHall(std::int32_t value) override {
        if (HWND hall = m_app.GetHallWindow()) {
            ::PostMessageA(hall, HALL_MSG_TABLE_NOTICE, reinterpret_cast<WPARAM>(m_frame.m_hWnd), static_cast<LPARAM>(value));
        }
    }
    void ShowCountdownBoxModeless(const CountdownBox& box) override { m_app.ShowCountdownBoxModeless(box); }
    void LoadPortrait(int number) override { m_app.LoadPortrait(number); }
    void LoadChairPortraits() override { m_app.LoadChairPortraits(); }
    void OnPlayerAmountSet(const NotifyBody& body) override { m_app.OnPlayerAmountSet(body.data, body.length); }
    int DpiScaleY(int value) override { return ::DpiScaleY(value); }

private:
    CGameFrameWnd& m_frame;
    CGameApp& m_app;
};

void CGameFrameWnd::DispatchNotification(DWORD code, const BYTE* body, std::size_t length) {
    CGameApp* app = GetGameApp();
    if (!app) return;
    // Made once and reused for later notifications, which spares building it for each message.
    if (!m_notifyHost) m_notifyHost.reset(new NotifyHost(*this, *app));
    CGameNotifyHandler* handler = app->GetNotifyHandler(*m_notifyHost);
    // A missing handler and a code that the handler does not know end alike: the message is logged
    // and dropped.
    if (!handler || !handler->DispatchNotification(code, body, length)) {
        WriteLog("Notification %lu (%lu bytes) has no handler", static_cast<unsigned long>(code),
                 static_cast<unsigned long>(length));
    }
}

void CGameFrameWnd::ShowCountdownBoxModeless(const CountdownBox& box) {
    if (CGameApp* app = GetGameApp()) app->ShowCountdownBoxModeless(box);
}

void CGameFrameWnd::ShowStatusText(const std::string& text, int show) {
    if (CGameApp* app = GetGameApp()) app->ShowStatusText(text.c_str(), show);
}

void CGameFrameWnd::ShowStatusTextFor(const std::string& text, int seconds) {
    if (CGameApp* app = GetGameApp()) app->ShowStatusTextFor(text.c_str(), seconds);
}

void CGameFrameWnd::LoadChairPortraits() {
    if (CGameApp* app = GetGameApp()) app->LoadChairPortraits();
}

// Only the result 1 counts as entered. The text is copied out in either case, but the core shows
// it just on failure; without a connection the text is supplied here.
bool CGameFrameWnd::EnterGame(std::string& failure) {
    CGameConnection* connection = Connection();
    if (!connection) {
        failure = "与服务器连接断开。";
        return false;
    }
    CString text;
    const int entered = connection->EnterGame(text);
    failure = text.GetString();
    return entered == 1;
}

void CGameFrameWnd::MarkGameEntered() {
    if (CGameApp* app = GetGameApp()) app->Records().SetGameEntered();
}

void CGameFrameWnd::ReportRoundTrip() {
    if (CGameConnection* connection = Connection()) connection->ReportRoundTrip();
}

void CGameFrameWnd::QueueNoticeDownload() {
    CGameApp* app = GetGameApp();
    if (!app) return;
    auto job = std::make_shared<NoticeJob>();
    job->frame = m_hWnd;
    job->address = weblinks::NoticeAddress(app->GetNoticeHost().str(), app->GetGameId());
    job->localFile = weblinks::NoticeFileName(app->GetTempFolder().str(), app->GetNoticeFileNumber(), app->GetGameId());
    // The frame's own share of the job. The thread posts a bare pointer and then lets go of its
    // share, so this entry keeps the job alive until the message is handled.
    m_noticeJobs.push_back(job);
    // CreateThread passes a single raw pointer, so the share itself is put on the heap. The thread
    // frees it, unless it could not be started, in which case it is deleted below.
    auto* held = new std::shared_ptr<NoticeJob>(job);  // the thread's share
    HANDLE thread = ::CreateThread(nullptr, 0, &NoticeDownloadThread, held, 0, nullptr);
    if (thread) {
        ::CloseHandle(thread);
    } else {
        WriteLog("notice: the download thread could not be started");
        delete held;
    }
}

DWORD WINAPI CGameFrameWnd::NoticeDownloadThread(LPVOID param) {
    // Takes over the share, so it is released on return and the job stays valid while the thread
    // uses it.
    std::unique_ptr<std::shared_ptr<NoticeJob>> held(static_cast<std::shared_ptr<NoticeJob>*>(param));
    NoticeJob& job = **held;
    {
        // The enclosing block closes the file and the session before the frame is told, so the
        // window thread does not read a half-written file.
        CInternetSession session;
        if (std::unique_ptr<CInternetFile> page = session.OpenURL(job.address.c_str())) {
            HANDLE file = ::CreateFileA(job.localFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                        nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                char piece[1023];
                bool first = true;
                for (;;) {
                    const UINT n = page->Read(piece, sizeof piece);
                    // No more bytes are taken as the end of the page. OPEN_ALWAYS keeps the
                    // contents of an existing file, so the file is cut at this point: 500 bytes
                    // written over an old 800 would otherwise keep the last 300. Setting done
                    // comes last and marks the download as complete.
                    if (n == 0) {
                        ::SetEndOfFile(file);
                        ::InterlockedExchange(&job.done, 1);
                        break;
                    }
                    // Judged on the first piece alone, at most 1023 bytes. Leaving the loop here
                    // does not set done, so the frame will not show the file.
                    if (first && !weblinks::IsNoticeText(piece, n)) break;  // not a notice page
                    first = false;
                    DWORD written = 0;
                    // A failed or short write, as on a full disk, also ends the loop without
                    // setting done.
                    if (!::WriteFile(file, piece, n, &written, nullptr) || written != n) break;
                }
                ::CloseHandle(file);
            }
            page->Close();
        }
        session.Close();
    }
    NoticeJob* raw = &job;
    // Registered before the post, because the window thread may handle the message before
    // PostMessageA returns. When the window is gone or the post fails, the entry is withdrawn, as
    // no message will come to take it.
    FramePostedPointers().Register(raw);
    if (!::IsWindow(job.frame) || !::PostMessageA(job.frame, FRAME_MSG_NOTICE_DOWNLOADED, reinterpret_cast<WPARAM>(raw), 0)) {
        FramePostedPointers().Forget(raw);
    }
    return 0;
}

void CGameFrameWnd::OnNoticeDownloaded(WPARAM wParam) {
    auto* raw = reinterpret_cast<NoticeJob*>(wParam);
    // Take looks the pointer up and removes it, so each registration is good for one message. The
    // pointer must not be followed before this succeeds.
    if (!FramePostedPointers().Take(raw)) {
        WriteLog("Notice message refused: it does not carry one of our jobs");
        return;
    }
    std::shared_ptr<NoticeJob> job;
    // Finds the frame's share of the same job, which keeps the job alive to the end of this
    // method.
    for (const auto& held : m_noticeJobs) {
        if (held.get() == raw) job = held;
    }
    // The thread posts its message after a failed download as well; the done flag tells the two
    // apart.
    if (!job || job->done != 1) return;
    std::string text;
    HANDLE file = ::CreateFileA(job->localFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    char piece[4096];
    DWORD n = 0;
    while (::ReadFile(file, piece, sizeof piece, &n, nullptr) && n > 0) text.append(piece, n);
    ::CloseHandle(file);
    ::DeleteFileA(job->localFile.c_str());
    // The text is in memory and the file already deleted by now, so without a chat pane the notice
    // is simply not shown.
    if (auto* chat = dynamic_cast<IChatPaneNotices*>(GetChatView())) chat->AppendLongText(text.c_str());
}

void CGameFrameWnd::OnWebPageOpened(WPARAM wParam) {
    auto* record = reinterpret_cast<WebPageRecord*>(wParam);
    if (!FramePostedPointers().Take(record)) {
        WriteLog("Web page message refused: it does not carry one of our records");
        return;
    }
    // The record came with the message and is ours to free once Take has accepted it. The status
    // text is then cleared, as the page has been opened.
    delete record;
    ShowStatusText("", 0);
}

// Posts the request, so the menu opens after the caller's own handler has returned. The record
// must be registered before the post; a successful post passes it on to OnShowSkinMenu, while a
// failed one leaves it to be unregistered and deleted here.
BOOL CGameFrameWnd::RequestSkinMenu(int verticalOffset) {
    auto* record = new SkinMenuRecord;
    record->verticalOffset = verticalOffset;
    FramePostedPointers().Register(record);
    if (PostMessage(FRAME_MSG_SHOW_SKIN_MENU, reinterpret_cast<WPARAM>(record))) return TRUE;
    FramePostedPointers().Forget(record);
    delete record;
    return FALSE;
}

void CGameFrameWnd::OnShowSkinMenu(WPARAM wParam) {
    const auto* posted = reinterpret_cast<const SkinMenuRecord*>(wParam);
    if (!FramePostedPointers().Take(posted)) {
        WriteLog("Skin menu refused: its record is not ours");
        return;
    }
    // Owned from here on, so the record is freed on the early return without a skin object as well
    // as at the end.
    const std::unique_ptr<const SkinMenuRecord> record(posted);
    IFrameSkin* skin = GetFrameSkin();
    if (!skin) {
        WriteLog("Skin menu not shown: there is no skin object");
        return;
    }
    RECT frame;
    GetWindowRect(&frame);
    const POINT at = SkinMenuPoint(frame, ::GetSystemMetrics(SM_CXSCREEN), record->verticalOffset);
    CWnd* bar = GetDialogBar();
    // The dialog bar owns the menu while its window exists; otherwise the frame does.
    const HWND owner = bar && ::IsWindow(bar->m_hWnd) ? bar->m_hWnd : m_hWnd;
    const int command = skin->ShowSkinMenu(at.x, at.y, owner);
    // A dismissed menu gives 0 and posts nothing. The command is posted, so the menu call has
    // returned before a skin switch begins.
    if (command > 0) PostMessage(FRAME_MSG_SKIN_COMMAND, static_cast<WPARAM>(command));
}

void CGameFrameWnd::OnSkinCommand(int command) {
    // The previous cursor is kept and set again at the end, so the cases below must leave the
    // switch by break and not by return.
    const HCURSOR cursor = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    IFrameSkin* skin = GetFrameSkin();
    // A named const map gives both arms of the conditional the same type, so the skin's map is
    // passed by reference and not copied. With this empty map no skin can be found to switch to.
    const std::map<int, std::string> none;
    const SkinCommand decoded =
        DecodeSkinCommand(command, skin ? skin->GetSkinIndexMap() : none, skin ? skin->GetSkinFile() : std::string(),
                          [](const std::string& path) { return PathExists(path.c_str(), 0); });
    switch (decoded.kind) {
    case SkinCommand::OpenDownloadPage:
        if (CGameApp* app = GetGameApp()) app->OpenWebPage(app->GetSkinWebFolderUrl(), 0);
        break;
    case SkinCommand::Switch:
        // This merely starts the switch: the frame is minimised now and the skin is applied on a
        // later timer tick.
        m_core.BeginSkinSwitch(decoded.path);
        break;
    case SkinCommand::None:
        if (!skin) WriteLog("Skin command %d ignored: there is no skin object", command);
        break;
    }
    ::SetCursor(cursor);
}

IFrameSkin* CGameFrameWnd::GetFrameSkin() {
    CGameApp* app = GetGameApp();
    CGameSkin* skin = app ? app->GetSkin() : nullptr;
    if (!skin) return nullptr;
    // The wrapper holds a reference to the skin object, so it is built anew when the application
    // has a different one. The frame keeps ownership, and a pointer returned earlier is invalid
    // after such a change.
    if (!m_skinMenu || &m_skinMenu->Skin() != skin) m_skinMenu = std::make_unique<CGameSkinMenu>(*skin);
    return m_skinMenu.get();
}

int CGameSkinMenu::ShowSkinMenu(int x, int y, HWND owner) { return m_skin.ShowSkinMenu(x, y, owner); }

const std::map<int, std::string>& CGameSkinMenu::GetSkinIndexMap() const { return m_skin.GetSkinIndexMap(); }

// Paths are converted between the skin object's own string type and std::string here, with str()
// on the way out and c_str() on the way in.
std::string CGameSkinMenu::GetSkinFile() const { return m_skin.GetSkinFile().str(); }

void CGameSkinMenu::SetSkinFile(const std::string& path) { m_skin.SetSkinFile(path.c_str()); }

void CGameSkinMenu::SetPendingSkinFile(const std::string& path) { m_skin.SetPendingSkinFile(path.c_str()); }

std::string CGameSkinMenu::GetPendingSkinFile() const { return m_skin.GetPendingSkinFile().str(); }

void CGameFrameWnd::SetPendingSkin(const std::string& path) {
    if (IFrameSkin* skin = GetFrameSkin()) skin->SetPendingSkinFile(path);
}

std::string CGameFrameWnd::GetPendingSkin() {
    IFrameSkin* skin = GetFrameSkin();
    // Without a skin object the path is empty, which makes the core skip the switch and just
    // restore the frame.
    return skin ? skin->GetPendingSkinFile() : std::string();
}

// Runs on the skin timer's tick. If a step throws, the later ones are skipped, OnSkinChanged among
// them; the core catches the exception and still restores the frame.
void CGameFrameWnd::ApplySkin(const std::string& path) {
    // The skin object keeps the new skin as the chosen one first.
    if (IFrameSkin* skin = GetFrameSkin()) skin->SetSkinFile(path);
    SendSkinToWaitDialog(path);
    SkinSwitch(path.c_str(), 1);
    OnSkinChanged();
}

void CGameFrameWnd::SendSkinToWaitDialog(const std::string& path) {
    CGameApp* app = GetGameApp();
    CGameCommThread* thread = app ? app->GetCommThread() : nullptr;
    const HWND dialog = thread ? thread->GetWaitDialogWindow() : nullptr;
    // Tested before the copy is made, since without a dialog nobody would take the copy and free
    // it.
    if (!dialog || !::IsWindow(dialog)) return;
    // The dialog takes the registered copy and frees it.
    ::SendMessageA(dialog, WM_WAITDLG_SKIN, reinterpret_cast<WPARAM>(NewPostedText(SkinPathCopy(path).c_str())), 0);
}

bool CGameFrameWnd::LeaveCostsPenalty() {
    CGameConnection* connection = Connection();
    // Only the answer 1 counts as a penalty. With any other result, or without a connection, the
    // user is not asked to confirm.
    return connection && connection->QueryLeaveGame() == 1;
}

int CGameFrameWnd::LeaveTable(std::string& refusal) {
    CGameApp* app = GetGameApp();
    CGameConnection* connection = Connection();
    // With nobody to ask, 0 is returned, which is no refusal, so the close road goes on and the
    // window can still close.
    if (!app || !connection) return 0;
    CString text;
    const int refused = connection->LeaveTable(text, app->GetUserId(), app->GetChair());
    refusal = text.GetString();
    return refused;
}

void CGameFrameWnd::SendLeaveTable() {
    CGameApp* app = GetGameApp();
    CGameConnection* connection = Connection();
    if (app && connection) connection->SendLeaveTable(app->GetUserId(), app->GetChair());
}

void CGameFrameWnd::ShowRefusal(const std::string& text) {
    // FIXME: the modal count-down box (5 seconds); a message box until it exists.
    CGameApp* app = GetGameApp();
    ::MessageBoxA(m_hWnd, text.c_str(), app ? app->GetTitleText().GetString() : "", MB_OK | MB_ICONINFORMATION);
}

void CGameFrameWnd::ReportExitToHall() {
    if (CGameApp* app = GetGameApp()) app->ReportExitToHall(m_hWnd);
}

void CGameFrameWnd::StopCommThread() {
    if (CGameApp* app = GetGameApp()) app->StopCommThread();
}

void CGameFrameWnd::OnLookerOnEntered(const PlayerRecord& record) {
    // FIXME: the player list's AddPlayer and the chat pane's notice, once the panes exist.
    WriteLog("Looker-on %d entered", static_cast<int>(record.userId));
}

// The leave request names the user and chair from the record, not the local player. Ending the
// session comes before the status text and the delayed close that OnPlayerLeftGame starts.
void CGameFrameWnd::OnPlayerLeft(const PlayerLeftRecord& record, bool sendLeave) {
    if (sendLeave) {
        if (CGameConnection* connection = Connection()) connection->SendLeaveTable(record.userId, record.chair);
    }
    EndTableSession();
    OnPlayerLeftGame(record);
}

// Publishes the pointer and length that WindowProc compares, then sends the message, which is
// handled before SendMessage returns, so the caller's data need not live longer than this call.
// The earlier pair is saved and put back: if handling one record leads to another, the outer one
// is still recognised afterwards, and outside all calls the pair returns to its initial state.
void CGameFrameWnd::OnGameRecord(const BYTE* data, std::size_t length) {
    const BYTE* outer = m_gameRecord;
    const std::size_t outerLength = m_gameRecordLength;
    m_gameRecord = data;
    m_gameRecordLength = length;
    SendMessage(FRAME_MSG_GAME_HALL_RECORD, reinterpret_cast<WPARAM>(data), static_cast<LPARAM>(length));
    m_gameRecord = outer;
    m_gameRecordLength = outerLength;
}
