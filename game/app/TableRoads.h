// The roads from the table scene's buttons to the game's dialogs and the server: the welfare
// grant's host over the scene, the game data and the table view (CTableWelfareHost), the auto-fill
// dialog's view of the scene (CAutoFillScene) and the scene's take from the safe box.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/dialogs/SafeBoxDlg.h"
#include "game/dialogs/GameDialogs.h"
#include "game/dialogs/WelfareDlg.h"

class CLongCardData;
class CLongCardTable;

// The scene's gift message after a grant; data: the granted amount.
const std::int32_t kSceneSilverGift = 210048;

// The welfare grant of the table: the framework's part from CGameWelfareHost, the game's part
// from the scene (its own chair's start, the button and its note, the gift) and the game data
// (a deal running). The scene is asked for when needed: it is made after the framework's start.
class CTableWelfareHost : public CGameWelfareHost {
public:
    using SceneGetter = std::function<CLongCardTable*()>;
    CTableWelfareHost(SceneGetter scene, CLongCardData& data) : m_scene(std::move(scene)), m_data(data) {}

    bool IsGameRunning() override;
    bool IsOwnChairReady() override;
    // A granted request has the scene show the gift with the amount after 200 ms.
    void OnGrantApplied(int result, int amount) override;
    void ShowButton(const welfare::WelfareRecord& record) override;
    void HideButton() override;

protected:
    // The main frame's table pane.
    CGameTableView* GetTableView() override;

private:
    SceneGetter m_scene;
    CLongCardData& m_data;
};

// What the auto-fill dialog changes and asks of the scene.
class CAutoFillScene : public IAutoFillScene {
public:
    CAutoFillScene(CLongCardTable& scene, CLongCardData& data, bool lookerOn, std::int64_t ownSilver)
        : m_scene(scene), m_data(data), m_lookerOn(lookerOn), m_ownSilver(ownSilver) {}

    void SetAutoFill(int threshold, int enabled) override;
    bool MayFillNow() override;
    int GetOwnSilver() override;
    void TakeSilverUpTo(int threshold) override;

private:
    CLongCardTable& m_scene;
    CLongCardData& m_data;
    bool m_lookerOn;
    std::int64_t m_ownSilver;
};

// The main frame's table pane; null before the main window.
CWnd* MainTableView();

// The scene's take of the amount from the safe box through the money dialogs' road, with the
// table view as the parent of its windows: a refused query shows the server's text in a box
// captioned with the window title. An amount that is not a positive 32-bit value takes nothing
// (logged). 1 when taken.
int TakeSilverForScene(CWnd* tableView, const SafeBoxServices& services, std::int64_t amount, const char* title);
