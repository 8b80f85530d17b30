/*
 * Connects the welfare grant and the auto-fill dialog to the table scene, and checks a safe-box
 * take before the dialog code gets it. The welfare host fetches the scene whenever it needs it and
 * does nothing, or answers false, while there is none; the auto-fill view holds references, so its
 * scene must exist throughout. Both ask the game data whether a deal is running.
 */
#include "game/app/TableRoads.h"

#include <climits>

#include "framework/app/GameApp.h"
#include "framework/frame/GameFrameWnd.h"
#include "framework/views/GameTableView.h"
#include "game/app/LongCardData.h"
#include "game/scene/LongCardTable.h"
#include "utility/base/Log.h"

bool CTableWelfareHost::IsGameRunning() { return m_data.IsDealRunning() != 0; }

bool CTableWelfareHost::IsOwnChairReady() {
    CLongCardTable* scene = m_scene();
    return scene && scene->IsOwnChairReady();
}

void CTableWelfareHost::OnGrantApplied(int result, int amount) {
    CLongCardTable* scene = m_scene();
    if (result && scene) scene->PostAfter(200, kSceneSilverGift, amount);
}

void CTableWelfareHost::ShowButton(const welfare::WelfareRecord& record) {
    CLongCardTable* scene = m_scene();
    if (!scene) return;
    std::vector<CLongCardTable::NoteLine> note;
    for (const auto& line : welfare::NoteLines(record)) note.push_back({line.first, line.second});
    scene->ShowWelfareButton(welfare::kNoteX, note);
}

void CTableWelfareHost::HideButton() {
    if (CLongCardTable* scene = m_scene()) scene->HideWelfareButton();
}

CWnd* MainTableView() {
    CGameApp* app = GetGameApp();
    // A main window of another class gives null here, as does a missing one.
    auto* frame = app ? dynamic_cast<CGameFrameWnd*>(app->m_pMainWnd) : nullptr;
    return frame ? frame->GetTableView() : nullptr;
}

CGameTableView* CTableWelfareHost::GetTableView() { return dynamic_cast<CGameTableView*>(MainTableView()); }

void CAutoFillScene::SetAutoFill(int threshold, int enabled) { m_scene.SetAutoFill(threshold, enabled); }

bool CAutoFillScene::MayFillNow() { return !m_data.IsDealRunning() && !m_scene.IsOwnChairReady() && !m_lookerOn; }

int CAutoFillScene::GetOwnSilver() {
    // Clamped instead of cut to 32 bits: a silver of 3000000000 gives 2147483647, where a plain
    // cast would give a negative number.
    if (m_ownSilver > INT_MAX) return INT_MAX;
    return m_ownSilver < INT_MIN ? INT_MIN : static_cast<int>(m_ownSilver);
}

void CAutoFillScene::TakeSilverUpTo(int threshold) { m_scene.TakeSilverUpTo(threshold); }

int TakeSilverForScene(CWnd* tableView, const SafeBoxServices& services, std::int64_t amount, const char* title) {
    // The cast to int below relies on this check: without it, an amount of 4294967297 would turn
    // into a take of 1.
    if (amount <= 0 || amount > INT_MAX) {
        WriteLog("safe box: a take of %lld is not asked for", static_cast<long long>(amount));
        return 0;
    }
    HWND owner = tableView ? tableView->m_hWnd : nullptr;
    CString text;
    const int taken = TakeFromSafeBox(tableView, services, static_cast<int>(amount), text, [owner, title](const char* refusal) {
        ::MessageBoxA(owner, refusal, title, MB_ICONINFORMATION);
    });
    return taken > 0 ? 1 : 0;
}
