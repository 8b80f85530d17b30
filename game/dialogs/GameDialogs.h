// The game's small windows around the table: its count-down box, the request to quit an
// unfinished game, the vote on another player's quit request, the automatic silver fill and the
// player detail popup.
#pragma once

#include <functional>
#include <string>

#include "framework/dialogs/GameMsgDlg.h"
#include "framework/hall/PlayerRecord.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CImageList.h"
#include "utility/ui/CLinkLabel.h"
#include "utility/ui/CSlidePopupDlg.h"

enum : UINT {
    IDD_PLAYER_DETAIL = 146,
    IDD_AUTO_FILL_SILVER = 285,
    IDD_QUIT_VOTE = 290,
    IDD_QUIT_REQUEST = 291,
    IDC_QUIT_REASON = 1911,
    IDC_QUIT_REQUEST = 1912,
    IDC_VOTE_PORTRAIT = 1906,
    IDC_VOTE_NAME = 1908,
    IDC_VOTE_AGREE = 1909,
    IDC_VOTE_REFUSE = 1910,
    IDC_VOTE_REASON = 1913,
    IDC_AUTO_FILL_AMOUNT = 1101,
    IDC_AUTO_FILL_SWITCH = 1102,
    IDC_AUTO_FILL_SEPARATOR = 204,
    IDC_DETAIL_CLOSE = 1034,
    IDC_DETAIL_REFRESH = 1035,
    IDB_DEFAULT_PORTRAIT = 162,
};
const UINT kClickSoundId = 29010;

class CLongCardMsgDlg : public CGameMsgDlg {
public:
    using CGameMsgDlg::CGameMsgDlg;
};

// The game's modal count-down box (template 149 with focusOk, else 143): the button chosen
// (IDOK or IDCANCEL); the seconds left go back into seconds.
INT_PTR ShowGameMsgBox(const char* text, const char* button1, const char* button2, int& seconds, int iconType,
                       int extraHeight, int extraWidth, int singleButton, int focusOk, CWnd* parent = nullptr);

// The request to quit an unfinished game: OK forces the quit (only while the lock is 0), Cancel
// goes on playing; "请求退出" sends the request with the reason and closes with Cancel.
class CQuitRequestDlg : public CDialog {
public:
    using Sender = std::function<void(const char* reason)>;
    // chair: the own chair, whose requests are counted.
    CQuitRequestDlg(int chair, int forceQuitLock, Sender sendQuitRequest, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    void OnRequest();

    int m_chair;
    int m_forceQuitLock;
    Sender m_send;
};

// The vote on another player's quit request: a sliding popup that posts its answer to its owner
// (WM_QUIT_VOTE_ANSWER with a registered PaneAnswer: requester, 1 agree / 0 refuse). Made with
// new; deletes itself when it has slid away.
class CQuitVoteDlg : public CSlidePopupDlg {
public:
    CQuitVoteDlg(HWND owner, int requesterId, const char* reason, std::size_t reasonLength);

    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void Answer(int agree);

protected:
    ~CQuitVoteDlg() override;

private:
    HWND m_owner;
    int m_requesterId;
    std::string m_reason;
    HBITMAP m_portrait = nullptr;
    bool m_answered = false;
    CLinkLabel m_name, m_agree, m_refuse;
};

// What the auto fill needs of the table scene.
class IAutoFillScene {
public:
    virtual ~IAutoFillScene() = default;
    virtual void SetAutoFill(int threshold, int enabled) = 0;
    // No game running, the own chair not ready and not a looker-on.
    virtual bool MayFillNow() = 0;
    virtual int GetOwnSilver() = 0;
    virtual void TakeSilverUpTo(int threshold) = 0;
};

// Section FIXDEPOSIT of the per-user file: "AutoFix" (the threshold) and "bAutoFix".
struct AutoFillSettings {
    int threshold = 0;
    int enabled = 0;
};
AutoFillSettings ReadAutoFillSettings(const char* userDataPath);

class CAutoFillSilverDlg : public CDialog {
public:
    CAutoFillSilverDlg(const char* userDataPath, IAutoFillScene& scene, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    std::string m_path;
    IAutoFillScene& m_scene;
    CFont m_boldFont;
};

// The player detail popup: modeless, created once, hidden when closed, deleted with its window.
class CPlayerDetailDlg : public CDialog {
public:
    CPlayerDetailDlg() : CDialog(IDD_PLAYER_DETAIL) {}
    BOOL Create(CWnd* parent) { return CDialog::Create(IDD_PLAYER_DETAIL, parent); }
    void SetPlayer(const PlayerRecord& record);
    const PlayerRecord& Player() const { return m_record; }
    // True when the portrait came from the player's file (else the built-in icon).
    bool HasOwnPortrait() const { return m_ownPortrait; }

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override;

private:
    void Close();

    PlayerRecord m_record;
    CImageList m_portraits;
    bool m_ownPortrait = false;
    CLinkLabel m_refresh, m_close;
};
