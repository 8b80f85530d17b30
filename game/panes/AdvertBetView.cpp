/*
 * Runs a pane with a strip of self-drawn tabs above two child windows, a web banner and a score
 * list, of which one is visible at a time. The tab selection lives in the return-to-banner rule
 * object: hovering and the timer change it, and painting and child visibility follow it. Score
 * rows carry the user id as item data, and the chair is looked up from that id whenever scores are
 * written. The services should be set before the initial update, because the return timing is read
 * from them there.
 */
#include "game/panes/AdvertBetView.h"

#include <cstring>

#include "framework/app/GameApp.h"
#include "framework/app/UrlCommand.h"
#include "framework/common/Helpers.h"
#include "platform/compat/Gbk.h"
#include "utility/base/Log.h"

IMPLEMENT_DYNCREATE(CAdvertBetView)

namespace {

const char kBannerTab[] = "Pelora游";
const char kScoreTab[] = "战绩榜";
const int kTabHeight = 24;
const int kRoundColumnWidth = 50;
const COLORREF kListBackground = 0xFFFFF0;
const COLORREF kStripColor = 0x15593F;
const COLORREF kTabTextColor = 0x183016;

// Lowers ASCII letters only and turns a null pointer into an empty string, so callers can search
// the result without a check.
std::string Lower(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out) c = gbk::AsciiLower(c);
    return out;
}

// The structure wants a writable pointer, but inserting a column only reads the caption, so the
// cast does not change the string. Inserting at an occupied index moves the later columns to the
// right.
void InsertRightColumn(CColumnListCtrl& list, int index, const std::string& caption, int width) {
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
    column.fmt = LVCFMT_RIGHT;
    column.cx = width;
    column.pszText = const_cast<char*>(caption.c_str());
    list.InsertColumn(index, &column);
}

// A list view has no message for its number of columns, so its header control is asked. Without a
// header the count is 0.
int ColumnCount(CColumnListCtrl& list) {
    HWND header = reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER));
    return header ? static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

}  // namespace

// A canceled navigation makes the browser load its own page with this name, so seeing that address
// counts as a failure. The base handler still runs and has its say on the navigation.
void CAdvertHtmlCtrl::OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame,
                                        std::vector<BYTE>& postedData, const char* headers, BOOL* cancel) {
    if (Lower(url).find("navcancl.") != std::string::npos) m_failed = TRUE;
    CCommandHtmlCtrl::OnBeforeNavigate2(url, flags, targetFrame, postedData, headers, cancel);
}

// A page counts as loaded only if it has an address, is not the blank page and no navigation has
// failed. The failure flag matters because the browser's own error page also completes like a
// normal document.
void CAdvertHtmlCtrl::OnDocumentComplete(const char* url) {
    const std::string address = Lower(url);
    if (!address.empty() && address.find("about:blank") == std::string::npos && !m_failed) m_loaded = TRUE;
    CCommandHtmlCtrl::OnDocumentComplete(url);
}

// Leaving cancel at FALSE lets the browser go on to its error page. The flag is already set by
// then, so that page does not count as loaded.
void CAdvertHtmlCtrl::OnNavigateError(const char*, const char*, DWORD, BOOL* cancel) {
    m_failed = TRUE;
    if (cancel) *cancel = FALSE;
}

// The guard makes a second call harmless; without it the child windows would be created twice.
void CAdvertBetView::OnInitialUpdate() {
    if (m_initialised) return;
    m_initialised = true;
    CGameFormView::OnInitialUpdate();
    // The banner takes the place of a static of the pane.
    CWnd placeholder;
    const RECT none{0, 0, 0, 0};
    placeholder.Create("STATIC", "", WS_CHILD, none, this, kBannerId);
    // The local object must let go of the window, so that the static still exists when the banner
    // looks it up by its id.
    placeholder.Detach();
    m_banner.SetCommandFactory(&MakeUrlCommand);
    if (!m_banner.CreateFromStatic(kBannerId, this)) WriteLog("score pane: the banner could not be created");
    // The filter and its list of allowed domains are set up before any address is opened.
    m_banner.EnableFilter(TRUE);
    m_banner.SetAllowListFile(GetAdvertDomainFile().c_str());
    // The pane's own window must exist by now, because its font is asked for by message and its
    // device context is used to measure the tabs.
    SetUpPane();
    // Created with an empty rectangle; the WM_SIZE handler gives the list and the banner their
    // place below the strip.
    m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, none, this, kListId);
    m_list.AddExtendedStyle(LVS_EX_FULLROWSELECT);
    m_list.SendMessage(LVM_SETBKCOLOR, 0, kListBackground);
    m_list.SendMessage(LVM_SETTEXTBKCOLOR, 0, kListBackground);
}

void CAdvertBetView::SetUpPane() {
    LOGFONTA font{};
    // WM_GETFONT returns null when the window uses the system font, and the default GUI font is
    // described instead. The bold font is the same description with another weight.
    HFONT paneFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    ::GetObjectA(paneFont ? paneFont : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)), sizeof font, &font);
    m_normalFont.CreateFontIndirect(&font);
    font.lfWeight = FW_BOLD;
    m_boldFont.CreateFontIndirect(&font);
    m_tabs.SetHeight(kTabHeight);
    // Tabs are added only after the bold font exists, because their widths are measured with it.
    AddTab(kBannerTab);
    AddTab(kScoreTab);
    // Without services the banner rule falls back to 10 seconds and 3 returns.
    const int seconds = m_services ? m_services->AdvertReturnSeconds() : 10;
    const int returns = m_services ? m_services->AdvertReturnCount() : 3;
    m_return = gamepanes::ReturnToBanner(seconds, returns);
    m_selectedColor = 0x54AB83;
    m_otherColor = 0x2F7E5A;
}

// Makes the tab as wide as its caption in the bold font plus 10 pixels, so a caption of 60 pixels
// gets a tab of 70. The old font goes back into the device context before it is released.
void CAdvertBetView::AddTab(const char* caption) {
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, m_boldFont);
    SIZE size{};
    ::GetTextExtentPoint32A(dc, caption, static_cast<int>(std::strlen(caption)), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    m_tabs.Add(size.cx + 10, caption);
}

// Draws the selected tab last, so that where the slanted edges of neighbours overlap it lies on
// top.
void CAdvertBetView::DrawTabs(HDC dc) {
    HGDIOBJ oldFont = ::SelectObject(dc, m_boldFont);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kTabTextColor);
    const int selected = m_return.Selected();
    const auto draw = [&](int tab, COLORREF color) {
        const std::vector<POINT> shape = m_tabs.Trapezoid(tab);
        // The brush is created for one tab and must be selected out again before it is deleted,
        // because GDI does not delete an object that is still in use by a device context.
        HBRUSH brush = ::CreateSolidBrush(color);
        HGDIOBJ oldBrush = ::SelectObject(dc, brush);
        ::Polygon(dc, shape.data(), static_cast<int>(shape.size()));
        ::SelectObject(dc, oldBrush);
        ::DeleteObject(brush);
        RECT text{m_tabs.Left(tab), 0, m_tabs.Left(tab) + m_tabs.Width(tab), m_tabs.Height()};
        ::DrawTextA(dc, m_tabs.Caption(tab).c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    };
    for (int tab = 0; tab < m_tabs.Count(); ++tab) {
        if (tab != selected) draw(tab, m_otherColor);
    }
    if (selected >= 0 && selected < m_tabs.Count()) draw(selected, m_selectedColor);
    ::SelectObject(dc, oldFont);
}

// Paints the strip into a bitmap first and copies it in one go, which avoids flicker. Only the
// strip is drawn here; the area below belongs to the child windows.
void CAdvertBetView::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client;
    GetClientRect(&client);
    const int width = client.right, height = m_tabs.Height();
    HDC memory = ::CreateCompatibleDC(dc);
    // The bitmap is made from the window's context, since a new memory context is monochrome. The
    // width is kept at 1 or more for a pane that has no width yet.
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width > 0 ? width : 1, height);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    RECT strip{0, 0, width, height};
    HBRUSH fill = ::CreateSolidBrush(kStripColor);
    ::FillRect(memory, &strip, fill);
    ::DeleteObject(fill);
    DrawTabs(memory);
    ::BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::EndPaint(m_hWnd, &ps);
    ShowSelected();
}

// Any tab other than the banner's shows the list. The handles are checked because this can run
// before the children exist.
void CAdvertBetView::ShowSelected() {
    const bool list = m_return.Selected() != gamepanes::kBannerTab;
    if (m_list.m_hWnd) m_list.ShowWindow(list ? SW_SHOW : SW_HIDE);
    if (m_banner.m_hWnd) m_banner.ShowWindow(list ? SW_HIDE : SW_SHOW);
}

// When the rule object reports no change, nothing is redrawn and the timer is left alone. Setting
// a timer under an id already in use replaces it, so the delay starts over.
void CAdvertBetView::OnHover(int x, int y) {
    bool startTimer = false;
    if (!m_return.Hover(m_tabs.HitTest(x, y, m_return.Selected()), startTimer)) return;
    if (startTimer) SetTimer(kReturnTimer, static_cast<UINT>(m_return.DelayMs()));
    InvalidateRect(nullptr, FALSE);
    ShowSelected();
}

// Both the cursor and the window rectangle are in screen coordinates, so no conversion is needed.
bool CAdvertBetView::MouseInside() const {
    POINT cursor;
    RECT window;
    ::GetCursorPos(&cursor);
    GetWindowRect(&window);
    return ::PtInRect(&window, cursor) != FALSE;
}

// The rule object decides from the page state and the mouse position. Stopping the timer and going
// back are separate answers, so the last return can do both in one tick.
void CAdvertBetView::OnReturnTimer() {
    bool stop = false;
    const bool back = m_return.Fire(m_banner.PageLoaded() != FALSE, MouseInside(), stop);
    if (stop) KillTimer(kReturnTimer);
    if (back) {
        Invalidate(TRUE);
        ShowSelected();
    }
}

// The result is used as an index into arrays of three, so a chair outside 0 to 2 becomes -1, which
// callers must skip.
int CAdvertBetView::ChairOfRow(int row) const {
    CGameApp* app = ::GetGameApp();
    if (!app) return -1;
    const int chair = app->GetPlayerChair(static_cast<int>(m_list.GetItemData(row)));
    return chair >= 0 && chair < 3 ? chair : -1;
}

void CAdvertBetView::StartPane(const std::string&) {
    // The banner shows a page only once the server names one (211400); the first address is
    // not opened.
    m_list.SetColumnSpec("用户名|110|0|");
    m_list.RebuildColumns();
    m_rowImages.DeleteImageList();
    CGameApp* app = GetGameApp();
    // A list view takes its row height from its small image list. These images are 1 pixel wide
    // and serve only to make the rows 16 or 24 pixels high.
    m_rowImages.Create(1, app && app->IsSmallScreen() ? 16 : 24, ILC_COLOR24, 1, 1);
    m_list.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(static_cast<HIMAGELIST>(m_rowImages)));
    m_list.AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    InsertRightColumn(m_list, 1, "总成绩", kRoundColumnWidth);
    if (app) {
        // Each accepted record rebuilds the whole list, so going through three chairs does not
        // duplicate rows; an empty chair is passed over.
        for (int chair = 0; chair < 3; ++chair) SetScoreRows(app->Records().ChairRecord(chair));
    }
    if (m_services) {
        const lc::TableBlock& table = m_services->TableBlock();
        const int played = gamepanes::DealsPlayed(table);
        // On joining a table where deals were already played, the totals are taken from the table
        // block so that later rounds add to them. Only the last deal gets a column of its own.
        if (played > 0) {
            InsertRightColumn(m_list, 2, gamepanes::RoundCaption(played), kRoundColumnWidth);
            for (int row = 0; row < m_list.GetItemCount(); ++row) {
                const int chair = ChairOfRow(row);
                if (chair < 0) continue;
                m_totals[chair] = table.totalSilver[chair];
                m_list.SetItemText(row, 1, std::to_string(m_totals[chair]).c_str());
                m_list.SetItemText(row, 2, std::to_string(table.lastSilver[chair]).c_str());
            }
        }
    }
    ShowSelected();
    SetTimer(kReturnTimer, static_cast<UINT>(m_return.DelayMs()));
}

void CAdvertBetView::ClickBannerLink(const std::string& text) { m_banner.ClickLinkByText(text.c_str()); }

void CAdvertBetView::ShowBannerAddress(const std::string& address) { m_banner.Navigate(address.c_str()); }

// The record only decides whether to act: an empty one, with no user id or no name, leaves the
// list as it is. Otherwise all rows are rebuilt from the current records, not just the row of this
// player.
void CAdvertBetView::SetScoreRows(const PlayerRecord& record) {
    CGameApp* app = GetGameApp();
    if (!app || record.userId == 0 || record.userName[0] == '\0') return;
    m_list.DeleteAllItems();
    for (std::int32_t userId : gamepanes::ScoreRowUsers(app->Records())) {
        const PlayerRecord* player = app->FindPlayerRecord(userId);
        // A user without a player record still gets a row, with an empty name.
        const int row = m_list.InsertItem(m_list.GetItemCount(), player ? player->UserName().c_str() : "");
        m_list.SetItemText(row, 1, "0");
        // The user id ties the row to its player; the chair lookup and the removal of a row both
        // depend on it.
        m_list.SetItemData(row, static_cast<DWORD_PTR>(userId));
    }
}

// Keeps the name and total columns. Deleting index 2 moves the next round into its place, so a
// list of five columns needs three passes.
void CAdvertBetView::ResetScores() {
    while (ColumnCount(m_list) > 2) m_list.DeleteColumn(2);
    for (int row = 0; row < m_list.GetItemCount(); ++row) m_list.SetItemText(row, 1, "0");
}

void CAdvertBetView::RemoveScoreRow(const PlayerRecord& record) {
    ResetScores();
    // The row is found by user id, since its position says nothing about the chair. An unknown
    // player gives a negative row and nothing is deleted.
    const int row = m_list.FindItemByData(static_cast<DWORD_PTR>(record.userId));
    if (row >= 0) m_list.SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(row));
}

// Clears the list first, so it ends up empty when no chair has a usable record; setting rows from
// an empty record alone would leave the old ones.
void CAdvertBetView::FillScoreRows() {
    CGameApp* app = GetGameApp();
    if (!app) return;
    ResetScores();
    m_list.DeleteAllItems();
    for (int chair = 0; chair < kChairCount; ++chair) SetScoreRows(app->Records().ChairRecord(chair));
}

// Needs a deal number above zero for the column caption; without services or before the first deal
// the result is ignored.
void CAdvertBetView::AddRoundScores(const lc::RoundResultBlock& result) {
    const int round = m_services ? m_services->TableBlock().dealNumber : 0;
    if (round <= 0) return;
    std::int32_t scores[3];
    for (int chair = 0; chair < 3; ++chair) {
        scores[chair] = gamepanes::RoundScore(result.end, chair);
        // Added as unsigned so that an overflow wraps instead of being undefined. Negative scores
        // still come out right: 100 plus -30 is 100 + 4294967266, which wraps to 70.
        m_totals[chair] = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_totals[chair]) + static_cast<std::uint32_t>(scores[chair]));
    }
    // Always inserted at index 2, right after the total, so older rounds move right and the newest
    // comes first.
    InsertRightColumn(m_list, 2, gamepanes::RoundCaption(round), kRoundColumnWidth);
    // Each row shows its own player's chair: with a chair empty the rows are not the chairs.
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        // With chairs 0 and 2 taken, row 1 belongs to chair 2 and must get the scores of that
        // chair.
        const int chair = ChairOfRow(row);
        if (chair < 0) continue;
        m_list.SetItemText(row, 1, std::to_string(m_totals[chair]).c_str());
        m_list.SetItemText(row, 2, std::to_string(scores[chair]).c_str());
    }
}

BOOL CAdvertBetView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case WM_SIZE:
            // The children fill what is left below the strip: at a strip height of 24, a client
            // area of 200 by 300 gives them 200 by 276 at y 24. A size message may come before
            // they are created, hence the handle checks.
            if (OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam))) {
                const int h = m_tabs.Height();
                const int cx = LOWORD(lParam), cy = HIWORD(lParam) - h;
                if (m_banner.m_hWnd) m_banner.MoveWindow(0, h, cx, cy);
                if (m_list.m_hWnd) m_list.MoveWindow(0, h, cx, cy);
            }
            *result = 0;
            return TRUE;
        case WM_PAINT:
            OnPaint();
            *result = 0;
            return TRUE;
        case WM_TIMER:
            if (wParam == kReturnTimer) OnReturnTimer();
            *result = 0;
            return TRUE;
        case WM_MOUSEMOVE:
            // The coordinates are signed 16-bit values, so the cast keeps a position left of or
            // above the pane negative. The message then goes on to the base class as well.
            OnHover(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            break;
        default:
            break;
    }
    return CGameFormView::OnWndMsg(message, wParam, lParam, result);
}
