// CMainFrame: the long-card game's main window, the frame class of the application's document
// template. The framework's frame receives the hall's records and the server's messages and runs
// the close road; the game's part lays out the panes with two splitters, starts them once the
// game has been entered (0x85B1) and carries the operation pane's four commands.
#pragma once

#include <memory>

#include "framework/frame/GameFrameWnd.h"
#include "platform/mfc/CDialogBar.h"
#include "utility/ui/CSkinSplitterWnd.h"

class CPlayerDetailDlg;
class IGamePaneServices;

class CMainFrame : public CGameFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The framework's creation, then the dialog bar from template 141 along the top; -1 when
    // either fails.
    int OnCreate(CREATESTRUCTA* cs) override;
    BOOL OnCreateClient(CREATESTRUCTA* cs, CCreateContext* context) override;

    CWnd* GetDialogBar() override { return &m_dialogBar; }
    CWnd* GetTableView() override { return m_tablePane; }
    CWnd* GetChatView() override { return m_chatPane; }
    CWnd* GetPlayerView() override { return m_playerPane; }
    // The score and banner pane, row 1 of the right column.
    CWnd* GetScorePane();
    // A new skin: the splitters take its bitmaps (the library has freed the old skin's).
    void OnSkinChanged() override { SkinSplitters(); }
    // Leaving a running game: outside rooms of type bit 0x2, and while the own chair has quit
    // requests left, the quit-request dialog decides (OK forces the quit); else the framework's boxes.
    int ConfirmLeave() override;

    // 0x8679 (the hall's record of kind 7, handed on by the framework): a player's 320-byte
    // record shown in the player detail popup, created on first use beside the player list; a
    // shorter record is refused.
    void ShowPlayerDetail(const BYTE* data, std::size_t length);
    // The popup, null before the first record.
    CPlayerDetailDlg* PlayerDetail() const { return m_playerDetail; }

    // Width of the table pane and heights of the right column's first three rows at creation.
    static int TablePaneWidth(int screenWidth, bool smallScreen);
    static int OperationPaneHeight() { return 50; }
    static int ScorePaneHeight(bool smallScreen) { return smallScreen ? 116 : 140; }
    static int PlayerListPaneHeight(bool smallScreen) { return smallScreen ? 104 : 168; }

    // The operation pane's commands: rules page, settings, pay page, close.
    enum : UINT { kRulesCommand = 1001, kSettingsCommand = 1002, kPayCommand = 1003, kCloseCommand = 1004 };

private:
    void OnGameCommand(UINT command);
    // 0x85B1: the game has been entered on the server.
    void OnGameStart();
    // Style 2 with the skin's bar bitmaps, then repaint.
    void SkinSplitters();

    enum : UINT { kDialogBar = 141 };
    CDialogBar m_dialogBar;
    CSkinSplitterWnd m_outer;  // one row, two columns
    CSkinSplitterWnd m_inner;  // four rows in the outer splitter's second column
    CWnd* m_tablePane = nullptr;
    CWnd* m_playerPane = nullptr;
    CWnd* m_chatPane = nullptr;
    CWnd* m_operationPane = nullptr;
    CPlayerDetailDlg* m_playerDetail = nullptr;  // deletes itself with its window
    // What the game's panes ask of the application.
    std::unique_ptr<IGamePaneServices> m_paneServices;
};
