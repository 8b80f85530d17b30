/*
 * Runs the game's dialogs: the countdown message box, the quit request and the vote on it, the
 * automatic silver fill and the player detail. The windows collect input and show text, while
 * limits, labels and parsing come from gamedlg. Results leave in different ways: the quit request
 * through its sender callback, the vote as a record posted to its owner window, the silver fill
 * through the profile file and the scene, and the detail's refresh as a message to the hall.
 */
#include "game/dialogs/GameDialogs.h"

#include <cstdio>
#include <cstring>

#include "framework/app/GameApp.h"
#include "framework/common/Helpers.h"
#include "framework/common/PostedPointers.h"
#include "game/dialogs/GameDialogRules.h"
#include "platform/compat/WindowMessages.h"
#include "platform/skin/SkinLibrary.h"
#include "utility/base/System.h"

namespace {

// Reading and writing both use this section, so a change here loses the settings players have
// already stored.
const char kAutoFillSection[] = "FIXDEPOSIT";

// The capacity does not count the NUL, hence the extra byte in the buffer. An empty control and a
// failed read both return 0 and give an empty string.
std::string ItemText(HWND dialog, int id, int capacity) {
    std::string text(static_cast<std::size_t>(capacity) + 1, '\0');
    const int n = ::GetDlgItemTextA(dialog, id, &text[0], capacity + 1);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

// "<portrait folder><number>_0.bmp" of a player, loaded when the file exists.
HBITMAP LoadPortraitFile(int number, bool* found) {
    // The caller owns the bitmap it gets and has to delete it. Null stands for no app, no file or
    // a file that does not load, and callers then show a default picture.
    CGameApp* app = GetGameApp();
    *found = false;
    if (!app) return nullptr;
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s%d_0.bmp", app->GetPortraitFolder().GetString(), number);
    if (!PathExists(path, 0)) return nullptr;
    HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    *found = bitmap != nullptr;
    return bitmap;
}

// Static texts and the dialog itself drawn over the skinned background.
bool TransparentStatic(UINT message, WPARAM wParam, LRESULT* result) {
    // The result is written only when the message is handled. The brush is a stock object, so
    // nobody has to delete it.
    if (message != WM_CTLCOLORSTATIC) return false;
    ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
    *result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
    return true;
}

}  // namespace

// Blocks until the box closes. The seconds go both ways: they set the box's countdown and come
// back with what the box holds at the end, so the caller's variable changes. Null texts count as
// empty.
INT_PTR ShowGameMsgBox(const char* text, const char* button1, const char* button2, int& seconds, int iconType,
                       int extraHeight, int extraWidth, int singleButton, int focusOk, CWnd* parent) {
    // The template is fixed when the box is constructed, so focusOk is needed here as well as in
    // the setter below.
    CLongCardMsgDlg box(focusOk ? IDD_COUNTDOWN_BOX_FOCUS_OK : IDD_COUNTDOWN_BOX, parent);
    box.SetButtonTexts(button1 ? button1 : "", button2 ? button2 : "");
    box.SetText(text ? text : "");
    box.SetSeconds(seconds);
    box.SetStyle(iconType);
    box.SetExtraHeight(extraHeight);
    box.SetExtraWidth(extraWidth);
    box.SetSingleButton(singleButton);
    box.SetFocusOk(focusOk);
    const INT_PTR result = box.DoModal();
    // The box object outlives its window, so the value can still be read after DoModal returns.
    seconds = box.GetSeconds();
    return result;
}

// ---- The quit request -------------------------------------------------------------------------

CQuitRequestDlg::CQuitRequestDlg(int chair, int forceQuitLock, Sender sendQuitRequest, CWnd* parent)
    : CDialog(IDD_QUIT_REQUEST, parent), m_chair(chair), m_forceQuitLock(forceQuitLock), m_send(std::move(sendQuitRequest)) {}

// Each opening starts from the chair's stored count: after one request the label shows 1 left, and
// after two the button is disabled.
BOOL CQuitRequestDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const int made = gamedlg::QuitRequestCount(m_chair);
    ::SetDlgItemTextA(m_hWnd, IDC_QUIT_REQUEST, gamedlg::QuitRequestLabel(made).c_str());
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_QUIT_REQUEST), made < gamedlg::kMaxQuitRequests);
    // The layout for the locked case has no place for this button, so it must be hidden or it
    // would stay where the template put it.
    if (m_forceQuitLock) ::ShowWindow(::GetDlgItem(m_hWnd, IDOK), SW_HIDE);
    for (const gamedlg::ButtonPlace& b : gamedlg::QuitRequestLayout(m_forceQuitLock != 0)) {
        MoveWindowDpi(::GetDlgItem(m_hWnd, b.id), b.x, b.y, b.width, b.height, TRUE);
    }
    ::SendDlgItemMessageA(m_hWnd, IDC_QUIT_REASON, EM_LIMITTEXT, gamedlg::kQuitReasonChars, 0);
    return TRUE;
}

// Enter is no dialog key here: it reaches the reason edit as a new line.
BOOL CQuitRequestDlg::PreTranslateMessage(MSG* msg) {
    // Both messages have to pass by the base class. Returning FALSE lets the key press be
    // translated, and the WM_CHAR that this produces comes through here again.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && msg->wParam == VK_RETURN) return FALSE;
    return CDialog::PreTranslateMessage(msg);
}

void CQuitRequestDlg::OnOK() {
    // A hidden button does not keep IDOK from arriving by other ways, so the lock is tested again
    // here.
    if (m_forceQuitLock == 0) EndDialog(IDOK);
}

// The reason is read while the edit still exists, then sent, and the request is counted so that
// the next opening offers one less. Closing with IDCANCEL keeps a request apart from the IDOK of
// the force button.
void CQuitRequestDlg::OnRequest() {
    CGameApp* app = GetGameApp();
    const std::string reason = ItemText(m_hWnd, IDC_QUIT_REASON, gamedlg::kQuitReasonChars);
    if (m_send) m_send(reason.c_str());
    gamedlg::CountQuitRequest(m_chair);
    if (app) app->AppendChatText(gamedlg::QuitRequestLine(app->GetPlayerName(app->GetUserId()).GetString()).c_str());
    EndDialog(IDCANCEL);
}

BOOL CQuitRequestDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_QUIT_REQUEST && HIWORD(wParam) == BN_CLICKED) {
        OnRequest();
        *result = 0;
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

// ---- The quit vote ----------------------------------------------------------------------------

CQuitVoteDlg::CQuitVoteDlg(HWND owner, int requesterId, const char* reason, std::size_t reasonLength)
    : m_owner(owner), m_requesterId(requesterId), m_reason(gamedlg::QuitVoteReason(reason, reasonLength)) {}

CQuitVoteDlg::~CQuitVoteDlg() {
    // The static control only borrows the bitmap it is given, so the dialog deletes it, whether it
    // came from a file or from the resources.
    if (m_portrait) ::DeleteObject(m_portrait);
}

BOOL CQuitVoteDlg::OnInitDialog() {
    CSlidePopupDlg::OnInitDialog();
    CGameApp* app = GetGameApp();
    // The requester may have no record any more. Portrait number 0 is then tried, and after that
    // the default picture.
    const PlayerRecord* record = app ? app->FindPlayerRecord(m_requesterId) : nullptr;
    bool found = false;
    m_portrait = LoadPortraitFile(record ? record->portrait : 0, &found);
    if (!m_portrait) m_portrait = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_DEFAULT_PORTRAIT));
    if (m_portrait) ::SendDlgItemMessageA(m_hWnd, IDC_VOTE_PORTRAIT, STM_SETIMAGE, IMAGE_BITMAP,
                                          reinterpret_cast<LPARAM>(m_portrait));
    // The controls are attached before they are used through their objects; setting the name's
    // text below needs its window.
    m_agree.SubclassDlgItem(IDC_VOTE_AGREE, this);
    m_refuse.SubclassDlgItem(IDC_VOTE_REFUSE, this);
    m_name.SubclassDlgItem(IDC_VOTE_NAME, this);
    m_agree.SetColors(0, 0, 0xFFFFFF);
    m_refuse.SetColors(0, 0, 0xFFFFFF);
    // The name uses one colour throughout and the plain arrow, so that it does not look like
    // something to click.
    m_name.SetColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    m_name.SetLinkCursor(::LoadCursor(nullptr, IDC_ARROW));
    if (app) m_name.SetWindowText(app->GetPlayerName(m_requesterId).GetString());
    ::SetDlgItemTextA(m_hWnd, IDC_VOTE_REASON, m_reason.c_str());
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_VOTE_REASON), FALSE);
    return TRUE;
}

void CQuitVoteDlg::Answer(int agree) {
    if (m_answered) return;  // one answer per request
    // Set before anything else happens, so that a second click during the hiding or the sound
    // cannot post another answer.
    m_answered = true;
    ::ReleaseCapture();
    PlayResourceSound(kClickSoundId);
    HideNow();
    // The record is on the heap because the message is handled after this function has returned.
    // Once it is posted the receiver owns it; if the owner window is gone or the post fails, it is
    // deleted here.
    auto* answer = new PaneAnswer{m_requesterId, agree};
    if (!::IsWindow(m_owner) || !PostPaneRecord(m_owner, WM_QUIT_VOTE_ANSWER, answer)) delete answer;
}

BOOL CQuitVoteDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && HIWORD(wParam) == STN_CLICKED &&
        (LOWORD(wParam) == IDC_VOTE_AGREE || LOWORD(wParam) == IDC_VOTE_REFUSE)) {
        // Agreeing is sent as 1 and refusing as 0. Other commands go to the base class.
        Answer(LOWORD(wParam) == IDC_VOTE_AGREE ? 1 : 0);
        *result = 0;
        return TRUE;
    }
    return CSlidePopupDlg::OnWndMsg(message, wParam, lParam, result);
}

// ---- The automatic silver fill ----------------------------------------------------------------

AutoFillSettings ReadAutoFillSettings(const char* userDataPath) {
    // A missing file, section or key reads as an empty text and so as 0, which means off with no
    // threshold. The buffer holds 31 characters, more than the 29 the amount edit accepts, so a
    // stored amount comes back whole.
    AutoFillSettings settings;
    char text[32] = "";
    ::GetPrivateProfileStringA(kAutoFillSection, "AutoFix", "", text, sizeof text, userDataPath);
    settings.threshold = gamedlg::ParseAutoFillAmount(text);
    ::GetPrivateProfileStringA(kAutoFillSection, "bAutoFix", "", text, sizeof text, userDataPath);
    // Any positive number counts as on and is reduced to 1.
    settings.enabled = gamedlg::ParseAutoFillAmount(text) != 0 ? 1 : 0;
    return settings;
}

// The scene is used again when the dialog opens and on OK, so it must live at least as long as the
// dialog.
CAutoFillSilverDlg::CAutoFillSilverDlg(const char* userDataPath, IAutoFillScene& scene, CWnd* parent)
    : CDialog(IDD_AUTO_FILL_SILVER, parent), m_path(userDataPath ? userDataPath : ""), m_scene(scene) {}

BOOL CAutoFillSilverDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    skinppSetDialogEraseBkgnd(m_hWnd, TRUE);
    m_boldFont.CreateFont(16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, 32, "system");
    // A control does not copy its font, so the font is a member and lasts as long as the dialog
    // object.
    if (CWnd* amount = GetDlgItem(IDC_AUTO_FILL_AMOUNT)) amount->SetFont(m_boldFont);
    const AutoFillSettings settings = ReadAutoFillSettings(m_path.c_str());
    // The scene gets the stored settings as soon as the dialog opens, so they apply even if the
    // player then cancels.
    m_scene.SetAutoFill(settings.threshold, settings.enabled);
    char text[16];
    // The parsed number is shown, not the stored text: "300两" in the file appears as 300.
    std::snprintf(text, sizeof text, "%d", settings.threshold);
    ::SetDlgItemTextA(m_hWnd, IDC_AUTO_FILL_AMOUNT, text);
    ::CheckDlgButton(m_hWnd, IDC_AUTO_FILL_SWITCH, settings.enabled ? BST_CHECKED : BST_UNCHECKED);
    ::SendDlgItemMessageA(m_hWnd, IDC_AUTO_FILL_AMOUNT, EM_LIMITTEXT, 29, 0);
    // The separator lies 20 pixels below three fifths of the height and 10 pixels in from both
    // sides. A client area 200 high puts it at 140.
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    ::MoveWindow(::GetDlgItem(m_hWnd, IDC_AUTO_FILL_SEPARATOR), 10, client.bottom * 3 / 5 + 20, client.right - 20, 2,
                 TRUE);
    return TRUE;
}

// The file keeps the amount as typed while the scene gets the parsed number; both readings agree
// because the same parser is used when the file is read.
void CAutoFillSilverDlg::OnOK() {
    const std::string typed = ItemText(m_hWnd, IDC_AUTO_FILL_AMOUNT, 29);
    const int enabled = ::IsDlgButtonChecked(m_hWnd, IDC_AUTO_FILL_SWITCH) == BST_CHECKED ? 1 : 0;
    ::WritePrivateProfileStringA(kAutoFillSection, "AutoFix", typed.c_str(), m_path.c_str());
    ::WritePrivateProfileStringA(kAutoFillSection, "bAutoFix", enabled ? "1" : "0", m_path.c_str());
    const int threshold = gamedlg::ParseAutoFillAmount(typed);
    m_scene.SetAutoFill(threshold, enabled);
    // The scene has the new settings before any silver moves. With a threshold of 5000, a player
    // holding 1200 is filled up to 5000 at once, and one holding exactly 5000 is left alone.
    if (enabled && m_scene.MayFillNow() && m_scene.GetOwnSilver() < threshold) m_scene.TakeSilverUpTo(threshold);
    EndDialog(IDOK);
}

BOOL CAutoFillSilverDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (TransparentStatic(message, wParam, result)) return TRUE;
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

// ---- The player detail ------------------------------------------------------------------------

BOOL CPlayerDetailDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    skinppSetDialogEraseBkgnd(m_hWnd, TRUE);
    // The mask is needed for the transparent colour used when a portrait is added.
    m_portraits.Create(32, 32, ILC_COLOR24 | ILC_MASK, 1, 1);
    m_refresh.SubclassDlgItem(IDC_DETAIL_REFRESH, this);
    m_close.SubclassDlgItem(IDC_DETAIL_CLOSE, this);
    return TRUE;
}

// May be called again for another player while the window lives. The record is copied because a
// later refresh needs its user id.
void CPlayerDetailDlg::SetPlayer(const PlayerRecord& record) {
    m_record = record;
    // The image list exists only once the dialog has been initialised; before that the portrait is
    // skipped.
    if (m_portraits.m_hImageList) {
        // Index -1 removes all images, so the new one gets index 0, the one that is painted.
        ImageList_Remove(m_portraits, -1);
        bool found = false;
        HBITMAP bitmap = LoadPortraitFile(record.portrait, &found);
        m_ownPortrait = false;
        if (bitmap) {
            // The list makes its own copy, so the bitmap is deleted right after. The colour is in
            // blue, green, red order, so 0x808000 is teal, and those pixels become transparent. A
            // negative index means that the image was not added.
            m_ownPortrait = ImageList_AddMasked(m_portraits, bitmap, 0x808000) >= 0;
            ::DeleteObject(bitmap);
        }
        // Covers a missing file, one that does not load and one that the list does not take.
        if (!m_ownPortrait) m_portraits.Add(::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(151)));
    }
    for (const auto& field : gamedlg::PlayerDetailFields(record)) {
        ::SetDlgItemTextA(m_hWnd, field.first, field.second.c_str());
    }
    // The background has to be erased too, because the portrait is painted in that step.
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Hides the window but keeps it, so that SetPlayer can fill the same dialog again.
void CPlayerDetailDlg::Close() {
    ::ReleaseCapture();
    PlayResourceSound(kClickSoundId);
    ::ShowWindow(m_hWnd, SW_HIDE);
}

// Escape arrives here as well. The base handler would end the dialog, which is meant for a modal
// one.
void CPlayerDetailDlg::OnCancel() { Close(); }

BOOL CPlayerDetailDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (TransparentStatic(message, wParam, result)) return TRUE;
    if (message == WM_ERASEBKGND) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        // Drawn right after the white fill, which would otherwise cover it. The result of 1 tells
        // Windows that the background is done.
        if (m_portraits.GetImageCount() > 0) m_portraits.Draw(dc, 0, POINT{10, 4}, ILD_NORMAL);
        *result = 1;
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == STN_CLICKED) {
        if (LOWORD(wParam) == IDC_DETAIL_CLOSE) {
            Close();
            *result = 0;
            return TRUE;
        }
        // Only asks the hall for the details and does not wait. The fields stay as they are until
        // SetPlayer is called with a new record.
        if (LOWORD(wParam) == IDC_DETAIL_REFRESH) {
            ::ReleaseCapture();
            PlayResourceSound(kClickSoundId);
            CGameApp* app = GetGameApp();
            CWnd* main = AfxGetMainWnd();
            HWND hall = app ? app->GetHallWindow() : nullptr;
            // The hall is a separate window that may have closed, so its handle is tested before
            // the post.
            if (hall && ::IsWindow(hall)) {
                ::PostMessageA(hall, HALL_MSG_USER_DETAILS, reinterpret_cast<WPARAM>(main ? main->m_hWnd : nullptr),
                               m_record.userId);
            }
            *result = 0;
            return TRUE;
        }
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

// The last call the window makes, so the object frees itself here. It must be created with new,
// and nobody may use or delete it once its window is destroyed.
void CPlayerDetailDlg::PostNcDestroy() { delete this; }
