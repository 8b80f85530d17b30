// CLongCardTable: the game's table scene on the engine core. The table model decides (slots,
// seats, tiles, buttons, clocks, requests); the scene is its ISceneOutput and turns what it
// decides into entities, Applies, Events, sounds and chat lines, and hands the engine's
// messages, clicks and timers back to it. It reaches the application through ITableSceneHost.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/host/DigitClock.h"
#include "engine/host/GameBaseSystem.h"
#include "game/scene/ExchangeActivity.h"
#include "game/scene/SceneControls.h"
#include "game/scene/TableModel.h"
#include "game/scene/TableSceneHost.h"

class CSoundManager;

// Window timers of the table view used by the scene.
enum : UINT {
    kResultTimer = 1111,
    kStartTimer = 1112,
};

// The scene's own engine codes outside the game's range.
enum : int {
    kSceneTimerTick = 210090,  // data: the timer id (timers without a window)
};

class CLongCardTable : public CGameBaseSystem, public lc::ISceneOutput {
public:
    explicit CLongCardTable(lc::ITableSceneHost& host);
    ~CLongCardTable() override;

    // ---- Core slots ----
    int CanAttach() override { return 1; }
    void OnAttached() override;
    void ResizeScreen(void* deviceContext, int width, int height) override;
    void OnScreenInit() override;
    void OnScreenReady() override;
    void OnStart() override;
    void OnStarted() override;
    void OnTimer(UINT_PTR id) override;
    int OnGameMessage(int code, void* data, DWORD target) override;
    void OnCleanUp() override;
    void OnScreenChanged() override;
    int OnSystemCallback91(void* data) override;
    int OnSystemCallback92() override;

    // ---- What the application calls ----
    // Notification 229500 (and the reply of a request with wait); 0 when dropped.
    int RouteGameMessage(const void* body, std::size_t size);
    // Notification 211040 stored: a new deal.
    void OnTableData();
    // Notification 211080 stored: the round result.
    void OnRoundEnd();
    // After RestoreTable read the table block: rebuild the picture from it.
    int RebuildFromTable(int flag);
    // Notification 229580.
    void OnHandOrder(const void* body, std::size_t size);
    // Notification 211300, and the wait for a room that starts by itself.
    void ShowWaitingAnimation();
    // A player sat down or left (its record changed).
    void OnPlayerChanged(int chair);
    void OnPlayerLeft(int chair);
    // The player was moved to another table: seats, avatars and voices again; the chairs the
    // new table record marks ready (chairs out of range are skipped).
    void ReloadAvatarAndVoice(const std::vector<int>& readyChairs);
    // Notification 201160: the chair's player is ready.
    void MarkReady(int chair);
    void HideStartButton();
    // The turn clock stops (the first step of a table restore).
    void StopTurnClock();
    // The chat command that switches automatic play.
    void ToggleAutoPlay() { m_model.autoPlay = !m_model.autoPlay; }
    // The hidden chat command "/check online".
    void CheckOnline() { m_model.CheckOnline(); }
    // The hidden chat command "/glimmerfox".
    void OnSpecialEffect() override;
    // Notification 400009: the welfare record (nine integers).
    void SetWelfareRecord(const void* record, std::size_t size);
    const std::int32_t* WelfareRecord() const { return m_welfare; }
    // Notification 401004 for the own user: the grant record.
    void ShowGrantResult(const void* record, std::size_t size);
    // Notification 400012: the activity is known from then on (no deal asks again), and its
    // button shows when the activity is on. Notification 401001 with n tickets granted.
    void OnTicketQueryAnswered(bool activityOn);
    void ShowActivityButton();
    CEngineButton* ActivityButton() const { return m_activityButton; }
    void PlayTicketAnimation(int n);
    // Fills the own silver up to the target from the safe box (the auto-fill dialog calls it).
    void TakeSilverUpTo(std::int64_t target);
    bool AutoFillEnabled() const { return m_autoFillEnabled != 0; }
    std::int64_t AutoFillThreshold() const { return m_autoFillThreshold; }
    // The auto-fill dialog's values, kept until the keys are read again.
    void SetAutoFill(std::int64_t threshold, int enabled) {
        m_autoFillThreshold = threshold;
        m_autoFillEnabled = enabled;
    }
    // After the settings changed: the effects are muted while soundEffect is 0, and with
    // switchMusic the music button's event comes 1000 ms later (its handler switches the music).
    void ApplySoundSettings(int soundEffect, bool switchMusic);
    // The own chair has pressed start in this deal.
    bool IsOwnChairReady() const;
    // The welfare button with its note drawn on the hover canvas (lines of text at x, from the
    // top down), or hidden; a looker-on never gets it.
    struct NoteLine {
        int y;
        std::string text;
    };
    void ShowWelfareButton(int x, const std::vector<NoteLine>& note);
    void HideWelfareButton();
    CEngineButton* WelfareButton() const { return m_welfareButton; }
    CEngineButton* AutoFillButton() const { return m_autoFillButton; }
    CResourceObject* WelfareNote() const { return FindEntity(m_welfareHover); }
    CGrantSilverPanel* GrantSilverPanel() const { return m_grantPanel; }
    // The exchange activity's panels (null before the start); the notification handler feeds them.
    CExchangeActPanel* ExchangePanel() const { return m_exchange.Panel(); }
    CExchangeResultPanel* ExchangeResultPanel() const { return m_exchange.ResultPanel(); }

    // ---- For the controls ----
    void OnTileClick(int index);
    // An own hand tile dragged to (x, y); with `drop` it is let go there.
    void OnTileDrag(int index, bool drop, int x, int y);
    void OnTileArrived(int index);
    void OnTileSettled(int index);
    void OnSeatArrange(int chair);
    // A tile under the pointer: "接触到牌.wav" and the hover look; false when the tile may not hover.
    bool OnTileHover(int index, bool on);
    void PlayEffectFile(const std::string& file);
    int ChairToSeat(int chair) const { return m_model.ChairToSeat(chair); }

    // ---- State, for the application and the tests ----
    lc::CLongCardTableModel& Model() { return m_model; }
    CTileSprite* Tile(int index) const { return index >= 0 && index < lc::kTileCount ? m_tiles[index] : nullptr; }
    CPlayerSeatCtrl* Seat(int chair) const { return chair >= 0 && chair < lc::kChairs ? m_seats[chair] : nullptr; }
    CEngineButton* ActionButton(std::uint32_t bit) const;
    CEngineButton* StartButton() const { return m_startButton; }
    CDigitClock* TurnClock() const { return m_turnClock; }
    CResourceObject* ResultPanel() const { return FindEntity(m_resultPanel); }
    CResourceObject* PromptBox() const { return FindEntity(m_promptBox); }
    CEngineButton* ScreenshotButton() const { return m_screenshotButton; }
    bool IsStarted() const { return m_started; }
    // Timers the scene keeps running (ids), for the tests.
    bool TimerRunning(UINT id) const { return m_timers.count(id) != 0; }
    UINT TurnTimerId() const { return m_turnTimerId; }

    // ---- ISceneOutput ----
    void DispatchQueued(const lc::SceneEvent& event, std::uint32_t ticket) override;
    int SendGameRequest(std::int32_t subCode, const std::vector<std::uint8_t>& body, bool wait) override;
    void RestoreTable(int flag) override;
    void AppendChat(const std::string& markup) override;
    void PlayEffect(const std::string& file) override { PlayEffectFile(file); }
    void PlayVoice(int chair, const std::string& file) override;
    void ShowActionWord(int chair, int frame, bool fade) override;
    void PostAfter(int ms, std::int32_t code, std::int32_t data, int seat = -1) override;
    void FlyTile(int index, lc::ScreenPoint to, int speed) override;
    void ShowCentreTile(int index, lc::ScreenPoint at, std::uint32_t ticket) override;
    void DiscardTile(int index, lc::ScreenPoint to) override;
    void PlayDeal() override;
    void FlashCaption() override { m_host.FlashCaption(); }
    void Log(const std::string& line) override { WriteLog(line.c_str()); }
    void SceneService(std::int32_t code, std::int32_t data) override;

private:
    // The shuffle and deal of the table block (after the ticket query of a new deal; stand-alone,
    // from the start button).
    void Deal();
    void BuildUi();
    void CreateSeats();
    void CreateNumberFonts();
    void CreateTiles();
    void CreateStartExtras();
    CEngineButton* CreateButton(const char* image, int clickCode, const char* tip, DWORD drawFlags,
                                CEngineButton* button = nullptr);
    CDigitClock* CreateClock(int value, int x, int y, int z);
    CPictureResource* CreateImagePicture(int layer, const char* image, int z);
    CSoundManager* Sound() const;

    // Mirrors the model into the entities.
    void Sync();
    void SyncButtons();
    void SyncClocks();
    void SyncPictures();
    void SyncResultPanel();
    void DrawResultPanel(CCanvasResource& panel, const lc::ResultPanelModel& result);
    void ShowPicture(DWORD id, bool show, lc::ScreenPoint at);
    void SetCursor(const char* name);

    // Scene services.
    void OnStartButton();
    void CloseResultPanel();
    void StartWaitCountdown();
    void ToggleMusic();
    void TakeScreenshot();
    int CaptureScreen(const std::string& path);
    void AskToLookAtCards();
    void RequestTableChange();
    void ShowStartButtons();
    void OnChargeTip();
    void DecideChargeTip();
    void ShowSilverGift(int amount);
    void CheckAutoFillSilver();

    // The exchange activity: its panels are made at the start, and the scene hands it the game
    // events 210050 to 210078.
    void CreateActivityPanels() { m_exchange.Create(Entities(), m_host.ExchangeActivityServices()); }
    void OnActivityEvent(int code, int) { m_exchange.OnGameEvent(code); }

    // Timers: the table view's window timers, or engine ticks without a window.
    void SetSceneTimer(UINT id, int ms);
    void KillSceneTimer(UINT id);
    void KillAllTimers();
    // Retries a restore that failed.
    void ScheduleRestoreRetry(int flag);

    lc::ITableSceneHost& m_host;
    CExchangeActivity m_exchange;
    lc::CLongCardTableModel m_model;
    bool m_started = false;
    UINT m_turnTimerId = 0;
    std::array<CTileSprite*, lc::kTileCount> m_tiles{};
    std::array<CPlayerSeatCtrl*, lc::kChairs> m_seats{};
    std::map<std::uint32_t, lc::SceneEvent> m_pending;  // queued events handed on, by ticket
    struct Timer {
        DWORD apply;  // the tick Apply, 0 for a window timer
        int ms;
    };
    std::map<UINT, Timer> m_timers;
    int m_restoreRetries = 0;
    int m_restoreFlag = 0;

    CEngineButton* m_startButton = nullptr;
    std::map<std::uint32_t, CEngineButton*> m_actionButtons;  // by action bit (BUTTON_CANCEL_CHI for 消)
    CEngineButton* m_kouDetailsButton = nullptr;
    CAdvancedButton* m_lookButton = nullptr;
    CEngineButton *m_screenshotButton = nullptr, *m_musicButton = nullptr, *m_sortButton = nullptr,
                  *m_avatarButton = nullptr, *m_changeTableButton = nullptr, *m_closeButton = nullptr;
    CEngineButton *m_welfareButton = nullptr, *m_autoFillButton = nullptr, *m_activityButton = nullptr;
    bool m_activityKnown = false;
    CDigitClock *m_turnClock = nullptr, *m_resultClock = nullptr, *m_startClock = nullptr;
    CDigitClock *m_scoreClock = nullptr, *m_baseScoreDigits = nullptr, *m_baseSilverDigits = nullptr;
    DWORD m_promptBox = 0, m_kouDetails = 0, m_resultPanel = 0, m_baseScoreLabel = 0, m_baseSilverLabel = 0;
    DWORD m_tileGroup = 0, m_halo = 0, m_waitHint = 0, m_dealerMark = 0, m_playHint = 0, m_stagePicture = 0;
    DWORD m_waiting = 0, m_chargeTip = 0, m_welfareHover = 0;
    bool m_welfareShown = false;
    std::array<DWORD, 10> m_ticketAnimations{};
    bool m_resultTimerRunning = false;
    bool m_startTimerRunning = false;
    bool m_resultDrawn = false;
    std::string m_cursor;
    CGrantSilverPanel* m_grantPanel = nullptr;
    std::int32_t m_welfare[9] = {};
    std::int64_t m_autoFillThreshold = 0;
    int m_autoFillEnabled = 0;
};
