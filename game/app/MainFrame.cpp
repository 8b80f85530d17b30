/*
 * Builds the game's main window and ties its panes to the application. OnCreateClient puts the
 * table on the left and a column of four panes on the right, hands the panes their services and
 * keeps plain pointers to some of them for later calls. OnWndMsg takes the game's own messages and
 * commands before the framework's frame sees them, and the start message is passed on from there
 * to the panes. Calls from the panes go the other way through PaneServices, which looks the
 * application up on each call and has a fallback for when there is none.
 */
#include "game/app/MainFrame.h"

#include "framework/app/GameApp.h"
#include "framework/common/Helpers.h"
#include "game/app/LongCardApp.h"
#include "game/app/TableView.h"
#include "game/app/GameSettings.h"
#include "game/dialogs/GameDialogRules.h"
#include "game/dialogs/GameDialogs.h"
#include "game/panes/AdvertBetView.h"
#include "game/panes/ChatView.h"
#include "game/panes/OperateView.h"
#include "game/panes/PlayerView.h"
#include "game/scene/LongCardTable.h"
#include "platform/compat/WindowMessages.h"
#include "platform/skin/SkinLibrary.h"
#include "utility/base/Log.h"

IMPLEMENT_DYNCREATE(CMainFrame)

namespace {

const UINT kQuitRequestSound = 29015;

// The game's panes' view of the application.
class PaneServices : public IGamePaneServices {
public:
    int OnChatCommand(const std::string& text) override {
        CLongCardTable* table = Table();
        return table ? table->OnChatCommand(text.c_str()) : 0;
    }
    void CheckOnline() override {
        if (CLongCardTable* table = Table()) table->CheckOnline();
    }
    void ToggleAutoPlay() override {
        if (CLongCardTable* table = Table()) table->ToggleAutoPlay();
    }
    int SetLookPermission(std::int32_t userId, int allow) override {
        CLongCardApp* app = GetLongCardApp();
        return app ? app->Connection().SetLookPermission(userId, allow) : 0;
    }
    void SendQuitAnswer(std::int32_t userId, int agree) override {
        if (CLongCardApp* app = GetLongCardApp()) app->Connection().SendQuitAnswer(userId, agree);
    }
    // Without an application there is no settings path, so a fixed 10 seconds is used, and a count
    // of 3 below. Otherwise the profile is opened on each call and no value is kept here.
    int AdvertReturnSeconds() override {
        CLongCardApp* app = GetLongCardApp();
        if (!app) return 10;
        CProfileFile profile(app->GetSettingsPath().str());
        return ReadAdvertSeconds(profile);
    }
    int AdvertReturnCount() override {
        CLongCardApp* app = GetLongCardApp();
        if (!app) return 3;
        CProfileFile profile(app->GetSettingsPath().str());
        return ReadAdvertMaxCount(profile);
    }
    const lc::TableBlock& TableBlock() override {
        // Static because a reference to it leaves the function.
        static const lc::TableBlock none{};
        CLongCardApp* app = GetLongCardApp();
        return app ? app->GetGameData()->GetTableBlock() : none;
    }

private:
    // The game's table scene, once the application has made it.
    static CLongCardTable* Table() {
        // Null both without an application and before its table scene exists, so callers test the
        // result before using it.
        CLongCardApp* app = GetLongCardApp();
        return app ? app->TableScene() : nullptr;
    }
};

}  // namespace

// The services exist before any pane does; OnCreateClient lends their address to the panes, and
// the frame keeps ownership.
CMainFrame::CMainFrame() : m_paneServices(new PaneServices) {}

// Defined here because the header only forward-declares IGamePaneServices, and unique_ptr needs
// the complete type to delete it.
CMainFrame::~CMainFrame() = default;

int CMainFrame::TablePaneWidth(int screenWidth, bool smallScreen) {
    // Multiplying first keeps the loss of the integer division below one pixel: a width of 1280
    // gives 16640 / 18 = 924, plus 40 = 964; 1024 with smallScreen gives 739 + 55 = 794.
    return screenWidth * 13 / 18 + (smallScreen ? 55 : 40);
}

// TRUE with *result set ends the handling here; whatever is not matched goes to the base class.
BOOL CMainFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == FRAME_MSG_START) {
        OnGameStart();
        *result = 0;
        return TRUE;
    }
    if (message == GAME_MSG_WELFARE_ATTEMPT) {
        // The welfare worker's automatic attempt after a game, on this thread.
        if (CLongCardApp* app = GetLongCardApp()) app->Welfare().TryAutoApply();
        *result = 0;
        return TRUE;
    }
    if (message == FRAME_MSG_GAME_HALL_RECORD) {
        // The framework passes on only the record it is handing on, with its length.
        ShowPlayerDetail(reinterpret_cast<const BYTE*>(wParam), static_cast<std::size_t>(lParam));
        *result = 0;
        return TRUE;
    }
    // A high word of 0 lets menu items and button clicks through, while accelerators carry 1 there
    // and go to the base class. The range test relies on the four command ids being consecutive,
    // 1001 to 1004.
    if (message == WM_COMMAND && HIWORD(wParam) == 0 && LOWORD(wParam) >= kRulesCommand &&
        LOWORD(wParam) <= kCloseCommand) {
        OnGameCommand(LOWORD(wParam));
        *result = 0;
        return TRUE;
    }
    return CGameFrameWnd::OnWndMsg(message, wParam, lParam, result);
}

int CMainFrame::OnCreate(CREATESTRUCTA* cs) {
    // The base creation comes first, since the bar needs the frame as its parent. Returning -1
    // from creation makes Windows destroy the new window.
    if (CGameFrameWnd::OnCreate(cs) == -1) return -1;
    if (!m_dialogBar.Create(this, kDialogBar, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY,
                            kDialogBar)) {
        WriteLog("main frame: the dialog bar could not be created");
        return -1;
    }
    return 0;
}

int CMainFrame::ConfirmLeave() {
    CLongCardApp* app = GetLongCardApp();
    if (app && !app->IsRoomTypeBit1() && gamedlg::QuitRequestCount(app->GetChair()) < gamedlg::kMaxQuitRequests) {
        PlayResourceSound(kQuitRequestSound);
        CQuitRequestDlg dialog(app->GetChair(), app->GetGameData()->GetForceQuitLock(),
                               [app](const char* reason) { app->Connection().SendQuitRequest(reason); }, this);
        // Only the way the dialog closes decides: a request may have been sent through the
        // callback, but without IDOK the answer is still 0.
        return dialog.DoModal() == IDOK ? 1 : 0;
    }
    return CGameFrameWnd::ConfirmLeave();
}

void CMainFrame::ShowPlayerDetail(const BYTE* data, std::size_t length) {
    PlayerRecord record;
    if (!ReadPlayerRecord(data, length, record)) {
        WriteLog("Player detail refused: the record has %u bytes", static_cast<unsigned>(length));
        return;
    }
    if (CGameApp* app = GetGameApp()) record = gamedlg::DetailRecord(record, app->Records());
    // The member is set only after Create has succeeded, so a failed popup is deleted here and the
    // next record tries again. Once created, it goes with its own window and must not be deleted
    // by the frame.
    if (!m_playerDetail) {
        auto* dialog = new CPlayerDetailDlg;
        if (!dialog->Create(this)) {
            delete dialog;
            WriteLog("Player detail: the popup could not be created");
            return;
        }
        m_playerDetail = dialog;
    }
    RECT dialog{}, list{}, table{};
    m_playerDetail->GetWindowRect(&dialog);
    if (m_playerPane) m_playerPane->GetWindowRect(&list);
    if (m_tablePane) m_tablePane->GetWindowRect(&table);
    // The popup's own width is taken off the list's left edge: a list at 700 and a popup 300 wide
    // give 700 - 300 - 5 = 395. A missing pane counts as a rectangle of zeros. The flags ignore
    // the zero size and leave the activation where it is.
    m_playerDetail->SetWindowPos(nullptr, list.left - (dialog.right - dialog.left) - 5, table.top, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Set before the popup is shown, so one that was closed does not come back with the previous
    // player.
    m_playerDetail->SetPlayer(record);
    m_playerDetail->UpdateWindow();
    m_playerDetail->ShowWindow(SW_SHOW);
}

// Looked up on each call; null until the inner splitter has a window.
CWnd* CMainFrame::GetScorePane() { return ::IsWindow(m_inner.m_hWnd) ? m_inner.GetPane(1, 0) : nullptr; }

void CMainFrame::OnGameCommand(UINT command) {
    CLongCardApp* app = GetLongCardApp();
    switch (command) {
    case kRulesCommand:
        if (app) {
            CString address;
            // No slash is added between the two parts, so the web base has to end in one.
            address.Format("%srules/%s.html", app->GetWebBase().GetString(), app->GetGameCode());
            HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
            app->OpenWebPage(address, 0);
            ::SetCursor(old);
        }
        break;
    case kSettingsCommand:
        if (app && app->RunSettingsDialog(this)) {
            if (m_tablePane) ::InvalidateRect(m_tablePane->m_hWnd, nullptr, TRUE);
            app->ApplySoundSettings();
        }
        break;
    case kPayCommand:
        if (app) app->OpenPayPage();
        break;
    case kCloseCommand:
        // Goes through WM_CLOSE, the same message the caption's close button leads to, so both
        // ways of closing meet the same handling.
        SendMessage(WM_CLOSE);
        break;
    default:
        break;
    }
}

// The order is fixed by parentage: the outer splitter, its left view, the inner splitter as the
// outer one's child, then the views inside it. FALSE at any step gives up the client area.
BOOL CMainFrame::OnCreateClient(CREATESTRUCTA*, CCreateContext* context) {
    CGameApp* app = GetGameApp();
    const bool small = app && app->IsSmallScreen();
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    if (!m_outer.CreateStatic(this, 1, 2)) return FALSE;
    if (!m_outer.CreateView(0, 0, RUNTIME_CLASS(CTableView), SIZE{TablePaneWidth(screenWidth, small), 0}, context)) {
        return FALSE;
    }
    // A splitter finds its panes by child id, so the nested one has to carry the id of cell (0,
    // 1).
    if (!m_inner.CreateStatic(&m_outer, 4, 1, WS_CHILD | WS_VISIBLE, static_cast<UINT>(m_outer.IdFromRowCol(0, 1))) ||
        !m_outer.SetPane(0, 1, &m_inner)) {
        return FALSE;
    }
    // The first three rows take 50 + 140 + 168 = 358 pixels, or 50 + 116 + 104 = 270 on a small
    // screen. The last row asks for 0 because a splitter gives its last row the space left over.
    const int heights[] = {OperationPaneHeight(), ScorePaneHeight(small), PlayerListPaneHeight(small), 0};
    const CRuntimeClass* panes[] = {RUNTIME_CLASS(COperateView2), RUNTIME_CLASS(CAdvertBetView), RUNTIME_CLASS(CPlayerView),
                                    RUNTIME_CLASS(CChatView)};
    for (int row = 0; row < 4; ++row) {
        if (m_inner.CreateView(row, 0, panes[row], SIZE{0, heights[row]}, context)) continue;
        // Without a chat pane the column keeps a blank one.
        if (row != 3 || !m_inner.CreateView(row, 0, RUNTIME_CLASS(CChatView2), SIZE{0, 0}, context)) return FALSE;
        WriteLog("main frame: the chat pane could not be created");
    }
    // Services go in before OnInitialUpdate, so a pane can use them in its first update. A cast to
    // another pane's type gives null, and that step is skipped.
    for (int row = 0; row < 4; ++row) {
        CWnd* pane = m_inner.GetPane(row, 0);
        if (auto* chat = dynamic_cast<CChatView*>(pane)) chat->SetServices(m_paneServices.get());
        if (auto* score = dynamic_cast<CAdvertBetView*>(pane)) score->SetServices(m_paneServices.get());
        if (auto* players = dynamic_cast<CPlayerView*>(pane)) players->SetServices(m_paneServices.get());
        if (auto* view = dynamic_cast<CView*>(pane)) view->OnInitialUpdate();
    }
    m_tablePane = m_outer.GetPane(0, 0);
    if (CLongCardApp* app = GetLongCardApp()) {
        auto* view = dynamic_cast<CTableView*>(m_tablePane);
        if (view && app->TableScene()) view->AttachGameSystem(app->TableScene());
    }
    m_operationPane = m_inner.GetPane(0, 0);
    m_playerPane = m_inner.GetPane(2, 0);
    m_chatPane = m_inner.GetPane(3, 0);
    SetActiveView(dynamic_cast<CView*>(m_tablePane));
    // Has to follow the assignment of m_operationPane, which it uses to load that pane's skin.
    SkinSplitters();
    return TRUE;
}

void CMainFrame::SkinSplitters() {
    HBITMAP vertical = skinppGetBitmapRes("SplitterVerBK");
    HBITMAP horizontal = skinppGetBitmapRes("SplitterHorBK");
    // Both splitters get both bitmaps, though the outer one has only a vertical bar and the inner
    // one only horizontal bars. Style and bitmaps are set even without a window; just the repaint
    // needs one.
    for (CSkinSplitterWnd* splitter : {&m_outer, &m_inner}) {
        splitter->SetBarStyle(2);
        splitter->SetBarBitmaps(vertical, horizontal);
        if (::IsWindow(splitter->m_hWnd)) splitter->Invalidate();
    }
    if (auto* operation = dynamic_cast<COperateView2*>(m_operationPane)) operation->LoadOperateSkin();
}

void CMainFrame::OnGameStart() {
    WriteLog("Game entered: the frame starts its panes");
    // Sent, not posted: each pane finishes its start before the next begins, chat first and table
    // last. The dialog bar's message is posted and waits for the message loop.
    for (CWnd* pane : {m_chatPane, m_playerPane, m_tablePane}) {
        if (pane && ::IsWindow(pane->m_hWnd)) ::SendMessageA(pane->m_hWnd, FRAME_MSG_START, 0, 0);
    }
    if (::IsWindow(m_dialogBar.m_hWnd)) m_dialogBar.PostMessage(FRAME_MSG_START);
    CGameApp* app = GetGameApp();
    // The score pane is started by a direct call that carries the advert address, an empty string
    // when there is no application.
    if (auto* score = dynamic_cast<IScorePaneNotices*>(GetScorePane())) {
        score->StartPane(app ? app->GetAdvertUrl().GetString() : "");
    }
}
