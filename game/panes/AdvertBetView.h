// CAdvertBetView: the score and banner pane. Under a strip of two tabs drawn by the pane it shows
// the web banner the server names or the table's score list (one row per player, the total and
// one column per round, the newest first). Hovering a tab switches; after the score list has been
// shown the banner returns by itself a few times.
#pragma once

#include <cstdint>
#include <string>

#include "framework/views/GameFormView.h"
#include "game/panes/GamePaneNotices.h"
#include "game/panes/GamePaneServices.h"
#include "game/panes/PaneRules.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CImageList.h"
#include "utility/ui/CColumnListCtrl.h"
#include "utility/ui/HtmlControls.h"

// The banner: an HTML control that knows whether a page loaded.
class CAdvertHtmlCtrl : public CCommandHtmlCtrl {
public:
    BOOL NavigationFailed() const { return m_failed; }
    BOOL PageLoaded() const { return m_loaded; }

    void OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame, std::vector<BYTE>& postedData,
                           const char* headers, BOOL* cancel) override;
    void OnDocumentComplete(const char* url) override;
    void OnNavigateError(const char* url, const char* frame, DWORD status, BOOL* cancel) override;

private:
    BOOL m_failed = FALSE;
    BOOL m_loaded = FALSE;
};

class CAdvertBetView : public CGameFormView, public IScorePaneNotices {
    DECLARE_DYNCREATE(CAdvertBetView)
public:
    static const UINT kListId = 1;
    static const UINT kBannerId = 135;
    static const UINT kReturnTimer = 1;

    CAdvertBetView() : CGameFormView(132) {}

    void OnInitialUpdate() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // IScorePaneNotices.
    void StartPane(const std::string& bannerAddress) override;
    void ClickBannerLink(const std::string& text) override;
    void ShowBannerAddress(const std::string& address) override;
    void SetScoreRows(const PlayerRecord& record) override;
    void RemoveScoreRow(const PlayerRecord& record) override;
    void FillScoreRows() override;
    void AddRoundScores(const lc::RoundResultBlock& result) override;
    void RefillScoreRows() override { FillScoreRows(); }

    void SetServices(IGamePaneServices* services) { m_services = services; }
    void ResetScores();
    int SelectedTab() const { return m_return.Selected(); }
    const gamepanes::TabStrip& Tabs() const { return m_tabs; }
    CColumnListCtrl& List() { return m_list; }
    CAdvertHtmlCtrl& Banner() { return m_banner; }
    // The mouse at a point of the pane (what WM_MOUSEMOVE does).
    void OnHover(int x, int y);

protected:
    virtual void SetUpPane();
    virtual void DrawTabs(HDC dc);
    void OnReturnTimer();
    // Whether the mouse is over the pane's window.
    virtual bool MouseInside() const;

private:
    void AddTab(const char* caption);
    void ShowSelected();
    void OnPaint();
    // The chair (0 to 2) of the row's player, or -1.
    int ChairOfRow(int row) const;

    CColumnListCtrl m_list;
    CAdvertHtmlCtrl m_banner;
    gamepanes::TabStrip m_tabs;
    gamepanes::ReturnToBanner m_return{10, 3};
    CImageList m_rowImages;
    std::int32_t m_totals[3] = {};
    CFont m_boldFont, m_normalFont;
    COLORREF m_selectedColor = 0x54AB83, m_otherColor = 0x2F7E5A;
    IGamePaneServices* m_services = nullptr;
    bool m_initialised = false;
};
