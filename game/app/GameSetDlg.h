// CGameSetDlg: the game's settings dialog (template 145): four check boxes over a copy of the
// settings block. OK stores the boxes into the copy; Cancel leaves it as it was.
#pragma once

#include "game/app/GameSettings.h"
#include "platform/mfc/CDialog.h"

enum : UINT {
    IDD_GAME_SETTINGS = 145,
    IDC_SET_SOUND_EFFECT = 1032,
    IDC_SET_MUSIC = 1068,
    IDC_SET_REJECT_LOOK = 1067,
    IDC_SET_COLOR_TAG = 1069,
};

class CGameSetDlg : public CDialog {
public:
    explicit CGameSetDlg(CWnd* parent = nullptr) : CDialog(IDD_GAME_SETTINGS, parent) {}

    BOOL OnInitDialog() override;
    void OnOK() override;

    GameSettings settings;
};
