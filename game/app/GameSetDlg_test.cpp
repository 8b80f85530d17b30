/*
 * Runs the real settings dialog modally and checks what it shows and what it stores. Each case
 * fills the copy, lets a probe record and click the boxes during initialisation, and closes the
 * dialog with OK or Cancel. The shown ticks and the final block are then compared with the case.
 */
#include "game/app/GameSetDlg.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The dialog with a probe that runs on its window once it is set up.
class ProbedSetDlg : public CGameSetDlg {
public:
    std::function<void(HWND)> probe;
    BOOL OnInitDialog() override {
        // The base fills the boxes first, so the probe sees the values from the settings.
        const BOOL focus = CGameSetDlg::OnInitDialog();
        if (probe) probe(m_hWnd);
        return focus;
    }
};

// The order matches the expected list of ticks further down.
const UINT kBoxes[] = {IDC_SET_SOUND_EFFECT, IDC_SET_MUSIC, IDC_SET_REJECT_LOOK, IDC_SET_COLOR_TAG};

TEST(GameSetDlg, TheBoxesShowTheCopyAndOnlyOkStoresThem) {
    const struct {
        const char* name;
        GameSettings start;
        std::vector<UINT> clicks;
        int button;
        GameSettings end;
    } cases[] = {
        {"all off, two ticked", {0, 0, 0, 0, 0, 0}, {IDC_SET_MUSIC, IDC_SET_COLOR_TAG}, IDOK, {0, 1, 0, 0, 0, 1}},
        {"all on, one cleared", {1, 1, 9, 4, 1, 1}, {IDC_SET_SOUND_EFFECT}, IDOK, {0, 1, 9, 4, 1, 1}},
        {"cancel", {1, 0, 0, 2, 0, 0}, {IDC_SET_MUSIC, IDC_SET_REJECT_LOOK}, IDCANCEL, {1, 0, 0, 2, 0, 0}},
        // A value other than 1 shows unticked and is stored as 0 with OK.
        {"other values", {2, -1, 0, 0, 7, 0}, {}, IDOK, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbedSetDlg dlg;
        dlg.settings = c.start;
        std::vector<int> shown;
        dlg.probe = [&](HWND h) {
            for (UINT id : kBoxes) shown.push_back(::IsDlgButtonChecked(h, static_cast<int>(id)) == BST_CHECKED);
            // Clicks are sent and take effect at once, whereas the closing command is posted and
            // waits until the dialog runs its message loop.
            for (UINT id : c.clicks) ::SendMessageA(::GetDlgItem(h, static_cast<int>(id)), BM_CLICK, 0, 0);
            ::PostMessageA(h, WM_COMMAND, static_cast<WPARAM>(c.button), 0);
        };
        EXPECT_EQ(dlg.DoModal(), c.button);
        EXPECT_EQ(shown, (std::vector<int>{c.start.soundEffect == 1, c.start.music == 1, c.start.rejectLookRequests == 1,
                                           c.start.colorTag == 1}));
        const GameSettings& s = dlg.settings;
        // All six members are compared, so the spare value and the face id, which have no box,
        // must come through unchanged, such as 9 and 4 in the second case.
        EXPECT_EQ((std::vector<int>{s.soundEffect, s.music, s.spare, s.faceId, s.rejectLookRequests, s.colorTag}),
                  (std::vector<int>{c.end.soundEffect, c.end.music, c.end.spare, c.end.faceId, c.end.rejectLookRequests,
                                    c.end.colorTag}));
    }
}

}  // namespace
