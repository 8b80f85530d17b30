/*
 * Keeps the list of players at the table and its onlookers in step with the application's table
 * records, and handles clicks, the player menu, calls and look requests. Each row stores a user id
 * as its item data, and updates find their row through that id because positions shift as rows
 * come and go. Cell values are taken from the records, so a record has to be current before its
 * row is written. OnContextMenu stores the chosen user in m_selectedUser, and the menu commands
 * that arrive later work on that id. Which rows appear, their order and their look are decided by
 * the playerlist functions.
 */
#include "framework/panes/GamePlayerView.h"

#include <cstdio>

#include "framework/app/GameApp.h"
#include "framework/common/Helpers.h"
#include "framework/common/PostedPointers.h"
#include "framework/connection/GameConnection.h"
#include "framework/frame/GameFrameWnd.h"
#include "framework/hall/RecordView.h"
#include "framework/panes/KanPaiAskDlg.h"
#include "platform/compat/WindowMessages.h"
#include "utility/base/Log.h"

namespace {

const UINT kCallSound = 29013;
const UINT kAskSound = 29015;

// The chat pane of the main frame, through the application's registration.
void SendToChatInput(const std::string& text) {
    // Without an application, a main frame or a living chat window the text is dropped silently.
    CGameApp* app = ::GetGameApp();
    CWnd* main = AfxGetMainWnd();
    if (!app || !main) return;
    if (auto* frame = dynamic_cast<CGameFrameWnd*>(main)) {
        if (CWnd* chat = frame->GetChatView(); chat && chat->m_hWnd) {
            SendPaneRecord(chat->m_hWnd, WM_CHAT_SET_INPUT, text.c_str());
        }
    }
}

}  // namespace

// Packs six 32-bit values at offsets 0 to 20: own user, room, table, chair, then the other user
// and one free value. A reader has to use the same offsets; OnCallPlayer passes such a record on
// as the body of a call notice.
SeatRecord MakeSeatRecord(CGameApp& app, std::int32_t other, std::int32_t value) {
    SeatRecord record{};
    PutInt(record.data(), 0, app.GetUserId());
    PutInt(record.data(), 4, app.GetRoomId());
    PutInt(record.data(), 8, app.GetTable());
    PutInt(record.data(), 12, app.GetChair());
    PutInt(record.data(), 16, other);
    PutInt(record.data(), 20, value);
    return record;
}

CGamePlayerView::~CGamePlayerView() { m_lookAllowed.Clear(); }

// Built anew on each call, so a change of the looker-on flag or the room type takes effect with
// the next row. Without an application the defaults of Viewer remain.
playerlist::Viewer CGamePlayerView::ViewerOf() const {
    playerlist::Viewer viewer;
    if (CGameApp* app = ::GetGameApp()) {
        viewer.userId = app->GetUserId();
        viewer.lookerOnFlag = app->GetLookerOnFlag();
        viewer.roomTypeBit3 = app->IsRoomTypeBit3() != FALSE;
    }
    return viewer;
}

void CGamePlayerView::OnInitialUpdate() {
    if (m_initialised) return;
    m_initialised = true;
    CGameFormView::OnInitialUpdate();
    CGameApp* app = GetGameApp();
    if (!app) return;
    const CString path = app->GetUserDataPath();
    // The number in each call is the fallback that Windows returns when the key or the file is
    // missing. Without an application m_colors keeps its initial values.
    m_colors.known = static_cast<COLORREF>(::GetPrivateProfileIntA("PLAYER", "KnowColor", 10715996, path));
    m_colors.friendly = static_cast<COLORREF>(::GetPrivateProfileIntA("PLAYER", "FriendColor", 8421440, path));
    m_colors.unwelcome = static_cast<COLORREF>(::GetPrivateProfileIntA("PLAYER", "UnwelcomeColor", 3158064, path));
}

BOOL CGamePlayerView::CreateList() {
    const RECT none{0, 0, 0, 0};
    // LVS_SHOWSELALWAYS keeps the selected row visible while the keyboard focus is elsewhere, for
    // example in the chat input.
    if (!m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, none, this, kListId)) return FALSE;
    m_list.AddExtendedStyle(LVS_EX_FULLROWSELECT);
    if (CGameApp* app = GetGameApp()) {
        HIMAGELIST portraits = app->IsSmallScreen() ? app->GetPortraitList16() : app->GetPortraitList32();
        // Report view draws its item icons from the small image list, so even the 32 variant is
        // set as LVSIL_SMALL.
        m_list.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(portraits));
    }
    return TRUE;
}

void CGamePlayerView::CreateFonts() {
    LOGFONTA font{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    // Both fonts come from one description and differ in weight alone. They are kept as members
    // because OnCustomDraw selects one of them for each cell it draws.
    m_normalFont.CreateFontIndirect(&font);
    font.lfWeight = FW_BOLD;
    m_boldFont.CreateFontIndirect(&font);
    m_list.SetFont(m_normalFont, TRUE);
}

// The columns depend on a room option, so they are rebuilt at each fill. Without an application
// the layout for a cleared option bit is used.
void CGamePlayerView::SetupColumns() {
    CGameApp* app = GetGameApp();
    m_list.SetColumnSpec(playerlist::ColumnSpec(app && app->IsRoomOptionBit2()));
    m_list.RebuildColumns();
    m_colorMarking = false;
}

void CGamePlayerView::OnFillPlayerList() {
    // Columns come before rows: SetCell looks a column up by name and skips text whose column does
    // not exist yet.
    SetupColumns();
    m_list.DeleteAllItems();
    CGameApp* app = GetGameApp();
    if (!app) return;
    const CTableRecords& records = app->Records();
    // Chairs are added first and the further records after them. AddPlayerRecord drops the ones
    // that this viewer should not see and works out the position of the others.
    for (int chair = 0; chair < kChairCount; ++chair) AddPlayerRecord(records.ChairRecord(chair));
    for (int i = 0; i < kLookerOnCount; ++i) AddPlayerRecord(records.FurtherRecord(i));
}

// Gives the user ids in the order of the rows, the form in which InsertPosition expects the
// current list.
std::vector<std::int32_t> CGamePlayerView::RowUsers() const {
    std::vector<std::int32_t> users;
    const int count = m_list.GetItemCount();
    for (int row = 0; row < count; ++row) users.push_back(static_cast<std::int32_t>(m_list.GetItemData(row)));
    return users;
}

void CGamePlayerView::SetCell(int row, const char* column, const std::string& text) {
    // The set of columns varies with the room, so a missing one is skipped and callers need not
    // know which are present.
    const int index = m_list.FindColumn(column);
    if (index >= 0) m_list.SetItemText(row, index, text.c_str());
}

std::string CGamePlayerView::CellText(int row, const char* column) const {
    const int index = m_list.FindColumn(column);
    // A row of -1 or a missing column gives an empty string, which the callers treat as no text.
    if (index < 0 || row < 0) return std::string();
    // Longer cell text is cut to 127 bytes plus the terminator.
    char text[128] = {};
    LVITEMA item{};
    item.iSubItem = index;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    m_list.SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

void CGamePlayerView::WriteRow(int row, const PlayerRecord& record) {
    CGameApp* app = GetGameApp();
    if (!app) return;
    const playerlist::RowCells cells = playerlist::CellsOf(app->Records(), record);
    SetCell(row, playerlist::kLevelColumn, cells.level);
    SetCell(row, playerlist::kScoreColumn, cells.score);
    SetCell(row, playerlist::kSilverColumn, cells.silver);
    // The watched column is written for onlookers alone. The name is not written here, since
    // AddPlayerRecord sets it with the item.
    if (cells.lookerOn) SetCell(row, playerlist::kWatchedColumn, cells.watched);
}

// Adds a player or replaces the row that already shows the same user, so a user has one row at
// most after repeated notices.
void CGamePlayerView::AddPlayerRecord(const PlayerRecord& record) {
    CGameApp* app = GetGameApp();
    if (!app || !m_list.m_hWnd || !playerlist::ShowsRecord(ViewerOf(), record)) return;
    const int old = FindRow(record.userId);
    // The old row goes before the position is worked out. With rows 7, 9, 12 and user 9 added
    // again, InsertPosition sees 7 and 12 and cannot place the user relative to its own old row.
    if (old >= 0) m_list.SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(old));
    const int position = playerlist::InsertPosition(app->Records(), RowUsers(), record);
    const std::string name = record.UserName();
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = position;
    // The insert message is sent, not posted, so the local name lives long enough. The cast is
    // there because the structure has no const text field.
    item.pszText = const_cast<char*>(name.c_str());
    item.iImage = record.lookerOn ? I_IMAGENONE : app->GetPortraitImageIndex(record.portrait);
    item.lParam = static_cast<LPARAM>(record.userId);
    // The index that the control returns is used for the cells instead of the one asked for; -1
    // means that nothing was inserted.
    const int row = static_cast<int>(m_list.SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    if (row >= 0) WriteRow(row, record);
}

void CGamePlayerView::DeletePlayerRow(const PlayerRecord& record) {
    const int row = FindRow(record.userId);
    if (row >= 0) m_list.SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(row));
}

void CGamePlayerView::RemovePlayer(const PlayerRecord& record) {
    // The records are cleared last. The argument is a reference and may point at an entry inside
    // them, and the two steps before still need its user id.
    DeletePlayerRow(record);
    m_lookAllowed.Remove(record.userId);
    if (CGameApp* app = GetGameApp()) app->Records().ClearPlayerRecord(record.userId);
}

// Empties the whole list but refills it from the chairs alone; rows of onlookers are not put back
// here.
void CGamePlayerView::ReloadChairRows() {
    m_list.DeleteAllItems();
    CGameApp* app = GetGameApp();
    if (!app) return;
    for (int chair = 0; chair < kChairCount; ++chair) AddPlayerRecord(app->Records().ChairRecord(chair));
}

void CGamePlayerView::UpdateScoreRows(const NotifyBody& body) {
    CGameApp* app = GetGameApp();
    if (!app) return;
    for (std::int32_t userId : playerlist::ScoreRowsToRefresh(app->Records(), ViewerOf(), body)) {
        const int row = FindRow(userId);
        const PlayerRecord* record = app->FindPlayerRecord(userId);
        // The row and the record are looked up separately, since a user can have a record without
        // being shown in this viewer's list.
        if (row >= 0 && record) WriteRow(row, *record);
    }
}

void CGamePlayerView::UpdateFromGameResult(const BYTE* data, std::size_t length) {
    CGameApp* app = GetGameApp();
    if (!app) return;
    CTableRecords& records = app->Records();
    const playerlist::Viewer viewer = ViewerOf();
    // The result is applied to the records for all its chairs first; the loop then rewrites the
    // rows of the chairs returned. A viewer limited to the own row skips the others, though their
    // records have changed too.
    for (int chair : records.ApplyGameResult(data, length)) {
        const PlayerRecord& record = records.ChairRecord(chair);
        if (viewer.SeesOnlyOwnRow() && record.userId != viewer.userId) continue;
        const int row = FindRow(record.userId);
        if (row >= 0) WriteRow(row, record);
    }
}

// The update says which cells to refresh, not what to write. The values are read from the player's
// record, so that has to be up to date by now.
void CGamePlayerView::RefreshCells(const playerlist::CellUpdate& update) {
    CGameApp* app = GetGameApp();
    const int row = FindRow(update.userId);
    const PlayerRecord* record = app ? app->FindPlayerRecord(update.userId) : nullptr;
    if (row < 0 || !record) return;
    if (update.silver) SetCell(row, playerlist::kSilverColumn, std::to_string(record->silver));
    if (update.score) SetCell(row, playerlist::kScoreColumn, std::to_string(record->score));
}

// The rule both decides and fills in the update. When it returns false, or there is no
// application, the list is left alone.
void CGamePlayerView::RefreshBy(const std::function<bool(CGameApp&, playerlist::CellUpdate&)>& rule) {
    CGameApp* app = GetGameApp();
    playerlist::CellUpdate update;
    if (app && rule(*app, update)) RefreshCells(update);
}

void CGamePlayerView::UpdateSilverCell(const NotifyBody& body) {
    RefreshBy([&](CGameApp& app, playerlist::CellUpdate& u) { return playerlist::SilverCellUpdate(app.Records(), body, u); });
}

void CGamePlayerView::UpdateRechargeCell(const NotifyBody& body) {
    RefreshBy([&](CGameApp& app, playerlist::CellUpdate& u) {
        return playerlist::RechargeCellUpdate(app.Records(), app.GetGameId(), body, u);
    });
}

void CGamePlayerView::UpdateResultScoreCell(const NotifyBody& body) {
    RefreshBy([&](CGameApp& app, playerlist::CellUpdate& u) { return playerlist::ResultScoreCellUpdate(app.Records(), body, u); });
}

void CGamePlayerView::UpdateChairCells(const NotifyBody& body) {
    RefreshBy([&](CGameApp& app, playerlist::CellUpdate& u) { return playerlist::ChairCellsUpdate(app.Records(), body, u); });
}

void CGamePlayerView::InsertNameIntoChat(int row) {
    // Ann becomes "Ann,", ready for a message to her. The chat pane sets this as the whole input
    // text, so anything typed before is replaced.
    const std::string name = CellText(row, playerlist::kNameColumn);
    if (!name.empty()) SendToChatInput(name + ",");
}

void CGamePlayerView::ShowUserDetails(int row) {
    CGameApp* app = GetGameApp();
    CWnd* main = AfxGetMainWnd();
    if (!app || row < 0) return;
    ::PostMessageA(app->GetHallWindow(), HALL_MSG_USER_DETAILS, reinterpret_cast<WPARAM>(main ? main->m_hWnd : nullptr),
                   static_cast<LPARAM>(m_list.GetItemData(row)));
}

// Loads the menu afresh each time and writes the current name and cell texts into it. The caller
// must have set m_selectedUser to the user of this row, because the name, the portrait and the
// call check go by the id and the cell texts by the row.
void CGamePlayerView::ShowPlayerMenu(int row, POINT screen) {
    CGameApp* app = GetGameApp();
    if (!app) return;
    COwnerDrawMenu menu;
    if (!menu.LoadMenu(kMenuId)) {
        WriteLog("player list: menu %u missing", kMenuId);
        return;
    }
    COwnerDrawMenu* popup = menu.GetSubMenu(0);
    if (!popup) return;
    const PlayerRecord* record = app->FindPlayerRecord(m_selectedUser);
    CImageList portraits;  // borrows the application's list
    portraits.m_hImageList = app->GetPortraitList16();
    const CString display = app->Records().GetPlayerDisplayName(m_selectedUser).c_str();
    popup->ModifyItem(display.GetString(), kCmdName, &portraits,
                      record ? app->GetPortraitImageIndex(record->portrait) : -1);
    // The handle is taken back before the wrapper goes out of scope, so its destructor has no
    // image list to destroy.
    portraits.m_hImageList = nullptr;
    if (app->IsRoomOptionBit2()) {
        // Silver first, as in the columns.
        int position = -1;
        if (COwnerDrawMenu* owner = popup->FindItemOwner(kCmdSilver, position)) {
            owner->RemoveItem(kCmdSilver, MF_BYCOMMAND);
            // The item goes back in with an empty text; the ModifyItem call for kCmdSilver below
            // fills it, finding it by its command id wherever it now stands.
            popup->InsertItem(kCmdLevel, "", MF_STRING, kCmdSilver);
        }
    }
    popup->ModifyItem(playerlist::LevelItem(CellText(row, playerlist::kLevelColumn)).c_str(), kCmdLevel, nullptr, 0);
    popup->ModifyItem(playerlist::ScoreItem(CellText(row, playerlist::kScoreColumn)).c_str(), kCmdScore, nullptr, 0);
    popup->ModifyItem(playerlist::SilverItem(CellText(row, playerlist::kSilverColumn)).c_str(), kCmdSilver, nullptr, 0);
    if (!playerlist::CanCall(app->Records(), ViewerOf(), m_selectedUser)) {
        popup->EnableMenuItem(kCmdCall, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
    }
    popup->SetDefaultItem(kCmdDetails);
    // The hook runs after the standard items are filled and before the menu opens, so what an
    // override changes is what the user sees.
    OnPlayerMenu(row, *popup);
    // The choice comes back to this window as a WM_COMMAND with a zero lParam, not as a return
    // value.
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, m_hWnd);
    menu.DestroyOwnerDrawMenu();
}

void CGamePlayerView::OnContextMenu(POINT point) {
    // Windows sends -1, -1 when the menu is asked for by key; then the selected row is used and
    // the menu opens at the centre of its label.
    const bool keyboard = point.x == -1 && point.y == -1;
    RECT listRect;
    m_list.GetWindowRect(&listRect);
    if (keyboard) {
        const int row = static_cast<int>(m_list.SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        if (row < 0) return;
        RECT label{};
        // LVM_GETITEMRECT reads the wanted part from the left field before it overwrites the
        // rectangle. A label from 100 to 180 and 40 to 60 gives the point 140, 50.
        label.left = LVIR_LABEL;
        m_list.SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&label));
        POINT centre{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
        m_list.ClientToScreen(&centre);
        point = centre;
        m_selectedRow = row;
    }
    if (!::PtInRect(&listRect, point)) {
        // A right click outside the list clears the selection and opens nothing. A key request
        // goes on even when the selected row is scrolled out of view, because its row is already
        // known.
        if (!keyboard) {
            m_list.ClearSelection();
            return;
        }
    } else {
        POINT client = point;
        m_list.ScreenToClient(&client);
        LVHITTESTINFO hit{};
        hit.pt = client;
        const int row = static_cast<int>(m_list.SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        // The header lies over the top of the list, so a point above its bottom edge is not on a
        // row. Without a header the zeroed rectangle leaves the decision to the hit test.
        RECT header{};
        if (HWND headerWnd = reinterpret_cast<HWND>(m_list.SendMessage(LVM_GETHEADER))) {
            ::SendMessageA(headerWnd, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&header));
        }
        if (client.y < header.bottom || row < 0) return;
        m_selectedRow = row;
    }
    if (m_selectedRow < 0 || m_selectedRow >= m_list.GetItemCount()) return;
    // The id is stored because rows can move or vanish while the menu is open.
    m_selectedUser = static_cast<std::int32_t>(m_list.GetItemData(m_selectedRow));
    ShowPlayerMenu(m_selectedRow, point);
}

void CGamePlayerView::OnCallPlayer() {
    CGameApp* app = GetGameApp();
    // Checked again at the time of the command, since the called player may have lost the record
    // after the menu was opened.
    if (!app || app->IsRoomTypeBit3() || !app->FindPlayerRecord(m_selectedUser)) return;
    if (CGameConnection* connection = app->GetConnection()) connection->CallPlayer(m_selectedUser);
    PlayResourceSound(kCallSound);
    // The called user goes to offset 16 and that user's chair to offset 20; the caller's own data
    // fills the first four values.
    const SeatRecord call = MakeSeatRecord(*app, m_selectedUser, app->GetPlayerChair(m_selectedUser));
    if (auto* frame = dynamic_cast<CGameFrameWnd*>(AfxGetMainWnd())) {
        // The chat view is reached through its notice interface, so a different pane class works
        // here as long as it implements that.
        if (auto* chat = dynamic_cast<IChatPaneNotices*>(frame->GetChatView())) {
            chat->ShowCallNotice(NotifyBody{call.data(), call.size()});
        }
    }
}

// Places the popup at the lower right corner of the main window, scaled for the screen's DPI.
void PlacePlayerListPopup(CSlidePopupDlg& popup, int width, int height) {
    CWnd* main = AfxGetMainWnd();
    RECT frame{};
    if (main) main->GetWindowRect(&frame);
    RECT work{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    popup.SetStartColor(0x808000);
    popup.SetEndColor(0x808000);
    popup.SetSize(DpiScaleX(width), DpiScaleY(height));
    // With no scaling, a frame whose right edge is 1000 and a width of 160 give 1000 - 160 - 10 =
    // 830.
    popup.SetLeft(frame.right - DpiScaleX(width) - DpiScaleX(10));
    // The popup is raised by the gap between the work area and the frame, plus the margin. With
    // bottoms of 1040 and 1000 and no scaling, that is 10 + 40 = 50.
    popup.RaiseBottom(DpiScaleY(10) + (work.bottom - frame.bottom));
    popup.SetStayTime(30);
}

void CGamePlayerView::ShowKanPaiAsk(std::int32_t requester) {
    // Tested before the sound, so a repeated request from the same user neither plays it again nor
    // opens a second popup.
    if (CKanPaiAskDlg::IsOpenFor(requester)) return;
    PlayResourceSound(kAskSound);
    auto* popup = new CKanPaiAskDlg(m_hWnd);
    popup->SetRequester(requester);
    PlacePlayerListPopup(*popup, 160, 80);
    if (!popup->Show(CKanPaiAskDlg::kTemplateId, ::GetForegroundWindow())) {
        WriteLog("player list: the look request popup could not be shown");
        // A popup that was not shown is given up through Abandon and not deleted here; after
        // either outcome this pane keeps no pointer to it.
        popup->Abandon();
    }
}

// Each answer asks the list for the next finer stage: the whole control, then each row, then each
// cell. Without the first two answers the cell stage would not arrive.
LRESULT CGamePlayerView::OnCustomDraw(NMLVCUSTOMDRAW* draw) {
    switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            CGameApp* app = GetGameApp();
            if (!app) return CDRF_DODEFAULT;
            // The item's lParam is the user id stored at insertion. One of the two fonts is
            // selected for every cell, so bold from one row does not carry over to the next.
            const playerlist::RowLook look = playerlist::LookOf(
                app->Records(), app->GetUserId(), static_cast<std::int32_t>(draw->nmcd.lItemlParam), m_colorMarking, m_colors);
            ::SelectObject(draw->nmcd.hdc, look.bold ? m_boldFont : m_normalFont);
            if (look.colored) draw->clrText = look.color;
            // CDRF_NEWFONT tells the list that the font in the device context has changed.
            return CDRF_NEWFONT;
        }
        default:
            return 0;
    }
}

BOOL CGamePlayerView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case WM_CREATE:
            // The base class goes first, and its refusal is passed on. A result of -1 for
            // WM_CREATE makes the creation of the window fail, as it does when the list cannot be
            // made.
            if (CGameFormView::OnWndMsg(message, wParam, lParam, result) && *result == -1) return TRUE;
            if (!CreateList()) {
                *result = -1;
                return TRUE;
            }
            // Needs the list, because it ends by giving it the normal font.
            CreateFonts();
            *result = 0;
            return TRUE;
        case WM_SIZE:
            CGameFormView::OnWndMsg(message, wParam, lParam, result);
            if (m_list.m_hWnd) m_list.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
            *result = 0;
            return TRUE;
        case FRAME_MSG_START:
            OnFillPlayerList();
            *result = 0;
            return TRUE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (!header || header->idFrom != kListId) break;
            if (header->code == NM_CLICK || header->code == NM_DBLCLK) {
                const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
                // The clicked index only proves that an item was hit; the row acted on is the
                // focused one. A double click is preceded by a single click, so the name has gone
                // to the chat input before the details open.
                const int focused = static_cast<int>(m_list.SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
                if (item->iItem >= 0 && focused >= 0) {
                    if (header->code == NM_CLICK) {
                        InsertNameIntoChat(focused);
                    } else {
                        m_selectedRow = focused;
                        m_selectedUser = static_cast<std::int32_t>(m_list.GetItemData(focused));
                        ShowUserDetails(focused);
                    }
                }
                *result = 0;
                return TRUE;
            }
            if (header->code == NM_CUSTOMDRAW) {
                *result = OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
                return TRUE;
            }
            break;
        }
        case WM_CONTEXTMENU:
            // The casts keep the sign. The key request's 65535 becomes -1 again, and points on a
            // screen left of or above the main one stay negative.
            OnContextMenu(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            *result = 0;
            return TRUE;
        case WM_COMMAND:
            // Menu choices carry a zero lParam. Anything else comes from a control and goes to the
            // base class.
            if (lParam != 0) break;
            switch (LOWORD(wParam)) {
                case kCmdName:
                    // The player may have left the list while the menu was open; then the command
                    // does nothing.
                    if (FindRow(m_selectedUser) >= 0) {
                        if (CGameApp* app = GetGameApp()) SendToChatInput(app->GetPlayerName(m_selectedUser).str() + ",");
                    }
                    *result = 0;
                    return TRUE;
                case kCmdDetails:
                    if (FindRow(m_selectedUser) >= 0) ShowUserDetails(FindRow(m_selectedUser));
                    *result = 0;
                    return TRUE;
                case kCmdCall:
                    OnCallPlayer();
                    *result = 0;
                    return TRUE;
                default:
                    break;
            }
            break;
        case WM_LOOK_ANSWER:
        case WM_QUIT_VOTE_ANSWER:
            if (TakePaneRecord(wParam)) {
                // The answer is copied and the heap record deleted before the handler runs, so
                // nothing depends on it afterwards. The pane owns the record once TakePaneRecord
                // accepts it; a refused pointer is neither read nor deleted.
                const PaneAnswer answer = *reinterpret_cast<const PaneAnswer*>(wParam);
                delete reinterpret_cast<const PaneAnswer*>(wParam);
                if (message == WM_LOOK_ANSWER) {
                    OnLookAnswer(answer.userId, answer.answer);
                } else {
                    OnQuitVoteAnswer(answer.userId, answer.answer);
                }
            }
            *result = 0;
            return TRUE;
        default:
            break;
    }
    return CGameFormView::OnWndMsg(message, wParam, lParam, result);
}
