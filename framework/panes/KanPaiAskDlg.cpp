/*
 * Runs the popup's life from the requester's registration to the answer posted to the owner.
 * SetRequester must come before the window is created, because OnInitDialog looks up the name and
 * portrait by the stored id. A set shared by all popups holds the ids already being asked about.
 * An id stays in it until PostNcDestroy, so an answered popup still blocks a second one while its
 * window exists.
 */
#include "framework/panes/KanPaiAskDlg.h"

#include <cstdio>
#include <set>

#include "framework/app/GameApp.h"
#include "framework/common/Helpers.h"
#include "framework/common/PostedPointers.h"
#include "platform/compat/WindowMessages.h"
#include "utility/base/System.h"

namespace {

const UINT kAnswerSound = 29010;

std::set<std::int32_t>& OpenRequesters() {
    static std::set<std::int32_t> requesters;
    return requesters;
}

}  // namespace

CKanPaiAskDlg::~CKanPaiAskDlg() {
    // STM_SETIMAGE does not hand the bitmap over to the static control, so the popup deletes it.
    if (m_portrait) ::DeleteObject(m_portrait);
}

bool CKanPaiAskDlg::SetRequester(std::int32_t userId) {
    // The insert both tests and claims the id. A rejected popup keeps requester 0, so its
    // PostNcDestroy does not release the claim of the popup that is already open.
    if (!OpenRequesters().insert(userId).second) return false;
    m_requester = userId;
    return true;
}

bool CKanPaiAskDlg::IsOpenFor(std::int32_t userId) { return OpenRequesters().count(userId) != 0; }

BOOL CKanPaiAskDlg::OnInitDialog() {
    CSlidePopupDlg::OnInitDialog();
    m_name.SubclassDlgItem(kNameId, this);
    m_refuse.SubclassDlgItem(kRefuseId, this);
    m_agree.SubclassDlgItem(kAgreeId, this);
    LoadRequesterPortrait();
    m_agree.SetColors(0, 0, 0xFFFFFF);
    m_refuse.SetColors(0, 0, 0xFFFFFF);
    m_name.SetColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    m_name.SetLinkCursor(::LoadCursorA(nullptr, IDC_ARROW));
    if (CGameApp* app = ::GetGameApp()) m_name.SetWindowText(app->GetPlayerName(m_requester));
    return TRUE;
}

void CKanPaiAskDlg::LoadRequesterPortrait() {
    CGameApp* app = ::GetGameApp();
    if (!app) return;
    const PlayerRecord* record = app->FindPlayerRecord(m_requester);
    char path[MAX_PATH];
    // Portrait 3 gives "3_0.bmp" in the portrait folder; a requester without a record is treated
    // as portrait 0.
    std::snprintf(path, sizeof path, "%s%d_0.bmp", app->GetPortraitFolder().GetString(), record ? record->portrait : 0);
    if (PathExists(path, 0)) {
        m_portrait = static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    }
    // Without the requester's picture the static stays empty (there is no default picture).
    if (m_portrait) ::SendDlgItemMessageA(m_hWnd, kPortraitId, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_portrait));
}

void CKanPaiAskDlg::Answer(bool agree) {
    // The window can still receive clicks after the first answer, and the owner must get one
    // answer per popup.
    if (m_answered) return;
    m_answered = true;
    ::ReleaseCapture();
    PlayResourceSound(kAnswerSound);
    HideNow();
    auto* answer = new PaneAnswer{m_requester, agree ? 1 : 0};
    // Once posted, the record belongs to the receiver of the message; only a failed post leaves it
    // to be freed here.
    if (!PostPaneRecord(m_owner, WM_LOOK_ANSWER, answer)) delete answer;
}

BOOL CKanPaiAskDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && HIWORD(wParam) == STN_CLICKED &&
        (LOWORD(wParam) == kAgreeId || LOWORD(wParam) == kRefuseId)) {
        Answer(LOWORD(wParam) == kAgreeId);
        *result = 0;
        return TRUE;
    }
    return CSlidePopupDlg::OnWndMsg(message, wParam, lParam, result);
}

void CKanPaiAskDlg::PostNcDestroy() {
    OpenRequesters().erase(m_requester);
    CSlidePopupDlg::PostNcDestroy();
}
