// The application's side of the table scene: CSceneHost answers the scene's questions and
// requests (ITableSceneHost) from the application, its connection and its game data, and
// CSceneNotices hands the notification handler's calls to the scene and its exchange panels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/app/LongCardNotifyHandler.h"
#include "game/scene/LongCardTable.h"
#include "game/scene/TableSceneHost.h"

class CLongCardApp;

// Holds no data of its own, so there is nothing to keep in step with the application, which must
// outlive it.
class CSceneHost : public lc::ITableSceneHost {
public:
    explicit CSceneHost(CLongCardApp& app) : m_app(app) {}

    // reply may be null, and it is written only when wait is true.
    int SendGameRequest(std::int32_t subCode, const std::vector<std::uint8_t>& data, bool wait,
                        std::vector<std::uint8_t>* reply) override;
    int RestoreTable(int flag) override;
    // error may be null and is written only when the start fails, which returns 0.
    int SendStart(std::string* error) override;
    int SendLookRequest() override;
    void QueryWelfareRecord() override;
    void QueryExchangeTickets() override;
    // The functions in the returned set ask the application when they are called, not when the set
    // is made, so a later change of table or chair shows in the next identity.
    ExchangeServices ExchangeActivityServices() override;
    int ChangeTable() override;
    int TakeSilver(std::int64_t amount) override;
    // The compiler does not check the 9, since an array parameter is a pointer: the caller must
    // supply nine values.
    void OnWelfareRecord(const std::int32_t record[9]) override;
    void AppendChat(const std::string& markup) override;
    void FlashCaption() override;
    void BringToFront() override;
    void OpenPayPage() override;
    void ShowGameEndInPlayerList() override;
    void ShowCountdownBox(const std::string& text, int seconds, const std::string& first,
                          const std::string& second) override;
    void SendIdlePlayerAway() override;
    void OnWelfareButton() override;
    void OpenAutoFillDialog() override;
    int OwnChair() const override;
    bool IsLookerOn() const override;
    bool IsEnteredAsPlayer() const override;
    bool IsRestarted() const override;
    bool IsSmallScreen() const override;
    bool IsStandalone() const override;
    std::string ChairPlayerName(int chair) const override;
    std::string ChairPlayerDisplayName(int chair) const override;
    std::string ChairLevelName(int chair) const override;
    bool IsChairFemale(int chair) const override;
    int UserId() const override;
    std::uint32_t RoomType() const override;
    bool IsForcedEnd() const override;
    // Zero both when the own player record is missing and when it holds no silver.
    std::int64_t OwnSilver() const override;
    bool IsTableTimerRunning() const override;
    // A live reference into the game data: what the scene writes through it changes the data
    // itself. The game data must exist before this or RoundResult is called.
    lc::TableBlock& Table() override;
    const lc::RoundResultBlock& RoundResult() const override;
    lc::SceneSettings Settings() const override;
    void SetMusicSetting(int on) override;
    void SetFaceIdSetting(int faceId) override;
    AutoFill ReadAutoFill() const override;
    int ReadSettingInt(const char* section, const std::string& key, int fallback) const override;
    void WriteSetting(const char* section, const std::string& key, const std::string& value) override;

private:
    CLongCardApp& m_app;
};

// The scene's exchange panels as the notification handler sees them.
class CExchangePanelNotices : public IExchangePanel, public IExchangeResultPanel {
public:
    // One object serves both panel interfaces and looks the panel up in the table at each call, so
    // it can outlive the panels but not the table.
    explicit CExchangePanelNotices(CLongCardTable& table) : m_table(table) {}
    // The ticket and info methods use the panel pointer without a test, so this must be true
    // before they are called; ShowResult depends on HasResultPanel in the same way. CSceneNotices
    // makes these tests in its two getters.
    bool HasPanel() const { return m_table.ExchangePanel() != nullptr; }
    bool HasResultPanel() const { return m_table.ExchangeResultPanel() != nullptr; }

    int GetTicketCount() override { return m_table.ExchangePanel()->GetTickets(); }
    void SetTicketCount(int count) override {
        m_table.ExchangePanel()->SetTickets(count);
        m_table.ExchangePanel()->Refresh();
    }
    void TakeExchangeInfo(const BYTE* body, std::size_t length) override { m_table.ExchangePanel()->TakeInfo(body, length); }
    void ShowResult(int result) override { m_table.ExchangeResultPanel()->ShowResult(result); }

private:
    CLongCardTable& m_table;
};

// The notification handler's and the application's calls on the table scene.
class CSceneNotices : public ITableSceneNotices {
public:
    // onGameEnd: a round's result arrived (the welfare grant's after-game flag).
    CSceneNotices(CLongCardTable& table, std::function<void()> onGameEnd)
        : m_table(table), m_exchange(table), m_onGameEnd(std::move(onGameEnd)) {}

    void RouteGameMessage(const BYTE* body, std::size_t length) override { m_table.RouteGameMessage(body, length); }
    void ApplyTableData() override { m_table.OnTableData(); }
    // The block is not passed on: OnRoundEnd takes no argument, and the scene's own way to the
    // result is CSceneHost::RoundResult.
    void EndRound(const lc::RoundResultBlock&) override {
        m_table.OnRoundEnd();
        // Called after the scene has handled the round's end. The test is needed because calling
        // an empty std::function throws.
        if (m_onGameEnd) m_onGameEnd();
    }
    void MarkReady(int chair) override { m_table.MarkReady(chair); }
    void RevealHand(const BYTE* body, std::size_t length) override { m_table.OnHandOrder(body, length); }
    void ShowWaitingAnimation() override { m_table.ShowWaitingAnimation(); }
    void SetWelfareRecord(const BYTE* body, std::size_t length) override { m_table.SetWelfareRecord(body, length); }
    void OnTicketQueryAnswered(bool showActivityButton) override { m_table.OnTicketQueryAnswered(showActivityButton); }
    // The chairs the new table marks ready are not read from the seat list (where its status
    // words lie is not known here): every seat is shown unready until its next start.
    void ReloadAvatarAndVoice(const BYTE*, std::size_t) override { m_table.ReloadAvatarAndVoice({}); }
    void HideStartButton() override { m_table.HideStartButton(); }
    void PlayTicketAnimation(int count) override { m_table.PlayTicketAnimation(count); }
    void OnOwnSilverChanged(const BYTE* body, std::size_t length) override {
        // Without a grant panel the body is dropped, since there is nowhere to show the result.
        if (m_table.GrantSilverPanel()) m_table.ShowGrantResult(body, length);
    }
    void StopTurnClock() override { m_table.StopTurnClock(); }
    int RebuildFromTable(int flag) override { return m_table.RebuildFromTable(flag); }
    void OnPlayerChanged(int chair) override { m_table.OnPlayerChanged(chair); }
    void OnPlayerLeft(int chair) override { m_table.OnPlayerLeft(chair); }
    void ReloadSeats() override {
        // Runs over chairs 0 to kChairs - 1, empty ones included, so that a seat whose player is
        // gone is refreshed as well.
        for (int chair = 0; chair < lc::kChairs; ++chair) m_table.OnPlayerChanged(chair);
    }
    // The pointer still belongs to this object and is good only while the panel exists. A caller
    // has to ask again before each use and handle null when there is no panel.
    IExchangePanel* GetExchangePanel() override { return m_exchange.HasPanel() ? &m_exchange : nullptr; }
    IExchangeResultPanel* GetExchangeResultPanel() override {
        return m_exchange.HasResultPanel() ? &m_exchange : nullptr;
    }

private:
    CLongCardTable& m_table;
    CExchangePanelNotices m_exchange;
    std::function<void()> m_onGameEnd;
};
