// CGamePlayerView: the framework's player list pane. One report list with a row for every player
// at the table (chair order) and every looker-on below them: name with portrait, level, score,
// silver and the watched player. A click puts the name into the chat input, a double click asks
// the hall for the user's details, the context menu offers the details and a call; notices keep
// the rows current (PlayerRows.h decides), and a look-at-cards request shows its popup.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/notify/NotifyPanes.h"
#include "framework/panes/PlayerRows.h"
#include "framework/views/GameFormView.h"
#include "platform/mfc/CGdiObject.h"
#include "utility/ui/CColumnListCtrl.h"
#include "utility/ui/COwnerDrawMenu.h"

class CGameApp;
class CSlidePopupDlg;

// Sizes a popup of the player list and places it at the main frame's bottom right, 10 pixels in
// from its right edge and above its bottom edge, in the panes' colour, for 30 seconds.
void PlacePlayerListPopup(CSlidePopupDlg& popup, int width, int height);

// The ten ints of the pane's records about another user: the user's id, room, table and chair,
// the other user's id at 16 and a value at 20 (the call's chair, the look permission's flag).
typedef std::array<BYTE, 40> SeatRecord;
SeatRecord MakeSeatRecord(CGameApp& app, std::int32_t other, std::int32_t value);

class CGamePlayerView : public CGameFormView, public IPlayerListNotices {
public:
    static const UINT kListId = 1;
    static const UINT kMenuId = 130;
    enum : UINT {
        kCmdName = 1900,
        kCmdDetails = 1901,
        kCmdLevel = 1902,
        kCmdScore = 1903,
        kCmdSilver = 1904,
        kCmdCall = 1905,
        kCmdLook = 32782,
    };

    explicit CGamePlayerView(UINT templateId = 144) : CGameFormView(templateId) {}
    ~CGamePlayerView() override;

    void OnInitialUpdate() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    virtual void AddPlayer(const PlayerRecord& record) { AddPlayerRecord(record); }
    void RemovePlayer(const PlayerRecord& record) override;
    // A deal's 560-byte game-end record: the chair records take their results, and their rows
    // (found by user id) show them.
    virtual void UpdateFromGameResult(const BYTE* record, std::size_t length);
    void AddPlayerRecord(const PlayerRecord& record) override;
    void DeletePlayerRow(const PlayerRecord& record) override;
    void UpdateScoreRows(const NotifyBody& body) override;
    void ReloadChairRows() override;
    void ReloadChairRowsFor(const NotifyBody&) override { ReloadChairRows(); }
    void UpdateSilverCell(const NotifyBody& body) override;
    void UpdateRechargeCell(const NotifyBody& body) override;
    void UpdateResultScoreCell(const NotifyBody& body) override;
    void UpdateChairCells(const NotifyBody& body) override;
    virtual void InsertNameIntoChat(int row);
    virtual void ShowUserDetails(int row);
    virtual void ShowPlayerMenu(int row, POINT screen);
    // Before the menu shows: a derived pane adds or changes items.
    virtual void OnPlayerMenu(int, COwnerDrawMenu&) {}
    virtual void SetupColumns();

    bool IsKanPaiAllowed(std::int32_t userId) const { return m_lookAllowed.Contains(userId); }
    // Another player asks to look at the user's cards: the popup, one per requester.
    void ShowKanPaiAsk(std::int32_t requester);

    CColumnListCtrl& List() { return m_list; }
    // The row of the user, or -1.
    int FindRow(std::int32_t userId) const { return m_list.FindItemByData(static_cast<DWORD_PTR>(userId)); }
    std::int32_t SelectedUser() const { return m_selectedUser; }
    void SetColorMarking(bool on) { m_colorMarking = on; }

protected:
    virtual BOOL CreateList();
    virtual void CreateFonts();
    // 0x85B1.
    virtual void OnFillPlayerList();
    // The answers of the popups (their records already taken): empty here.
    virtual void OnLookAnswer(std::int32_t, int) {}
    virtual void OnQuitVoteAnswer(std::int32_t, int) {}
    playerlist::Viewer ViewerOf() const;
    playerlist::LookAllowedSet m_lookAllowed;

private:
    // Writes the record's cells into the row.
    void WriteRow(int row, const PlayerRecord& record);
    void SetCell(int row, const char* column, const std::string& text);
    std::string CellText(int row, const char* column) const;
    void RefreshCells(const playerlist::CellUpdate& update);
    // The cells of the rule's update, when the rule finds one.
    void RefreshBy(const std::function<bool(CGameApp&, playerlist::CellUpdate&)>& rule);
    std::vector<std::int32_t> RowUsers() const;
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw);
    void OnContextMenu(POINT point);
    void OnCallPlayer();

    playerlist::RowColors m_colors;
    bool m_colorMarking = false;
    CFont m_normalFont, m_boldFont;
    int m_selectedRow = -1;
    std::int32_t m_selectedUser = 0;
    CColumnListCtrl m_list;
    bool m_initialised = false;
};
