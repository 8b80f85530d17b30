/*
 * Copies four settings to check boxes and back through one table pairing control ids with members,
 * so both directions stay in step.
 */
#include "game/app/GameSetDlg.h"

namespace {

struct Box {
    UINT id;
    std::int32_t GameSettings::*value;
};

const Box kBoxes[] = {
    {IDC_SET_SOUND_EFFECT, &GameSettings::soundEffect},
    {IDC_SET_MUSIC, &GameSettings::music},
    {IDC_SET_REJECT_LOOK, &GameSettings::rejectLookRequests},
    {IDC_SET_COLOR_TAG, &GameSettings::colorTag},
};

}  // namespace

BOOL CGameSetDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (const Box& b : kBoxes) {
        ::CheckDlgButton(m_hWnd, static_cast<int>(b.id), settings.*b.value == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    return TRUE;
}

void CGameSetDlg::OnOK() {
    for (const Box& b : kBoxes) {
        // Stored before the base's OnOK ends the dialog, while the boxes can still be read.
        settings.*b.value = ::IsDlgButtonChecked(m_hWnd, static_cast<int>(b.id)) == BST_CHECKED ? 1 : 0;
    }
    CDialog::OnOK();
}
