// CWelfare: the welfare grant of the table. It keeps the offer of notification 400009, answers
// the welfare button, decides eligibility (the cached configuration or request 214010, then the
// safe box), applies for the grant (214001) and, after each game, applies on its own once when
// the player qualifies at half the line. Everything but the worker runs on the user-interface
// thread; the worker only waits in one-second steps and asks the host to post the automatic
// attempt back to that thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "game/dialogs/WelfareRules.h"

namespace welfare {

// What the welfare grant asks of the application, the scene and the connection.
class IWelfareHost {
public:
    virtual ~IWelfareHost() = default;
    virtual bool IsLookerOn() = 0;
    virtual bool IsGameRunning() = 0;
    virtual bool IsOwnChairReady() = 0;
    virtual int GetUserId() = 0;
    virtual int GetOwnSilver() = 0;  // the own chair's silver in the game
    virtual std::int64_t Now() = 0;  // seconds since 1970
    // The table view's one-second timer runs (a game is on).
    virtual bool IsTableTimerRunning() = 0;
    virtual bool ReadCache(WelfareCache& cache) = 0;
    virtual void WriteCache(const WelfareCache& cache) = 0;
    // Request 214010 for the activity; false without an answer.
    virtual bool QueryConfig(int activityId, WelfareConfig& config) = 0;
    // Request 200040; false when it fails.
    virtual bool QuerySafeBoxSilver(int& silver) = 0;
    // Request 214001 with the activity and b: the result (non-zero on success) and the amount.
    virtual int ApplyGrant(int activityId, int b, int& amount) = 0;
    // After a grant request: for a non-zero result the scene shows the gift.
    virtual void OnGrantApplied(int result, int amount) = 0;
    // The refusals and the offer, each shown modally.
    virtual void ShowNotice(const std::string& text) = 0;
    virtual void ShowOffer(const WelfareRecord& record) = 0;
    virtual void ShowDenied(const std::string& reason, const WelfareRecord& record) = 0;
    // The welfare button and its note.
    virtual void ShowButton(const WelfareRecord& record) = 0;
    virtual void HideButton() = 0;
    // Called on the worker thread: post the automatic attempt to the user-interface thread,
    // which then calls CWelfare::TryAutoApply.
    virtual void PostAutoAttempt() = 0;
};

class CWelfare {
public:
    explicit CWelfare(IWelfareHost& host, std::chrono::milliseconds step = std::chrono::seconds(1));
    ~CWelfare();  // stops and joins the worker
    CWelfare(const CWelfare&) = delete;
    CWelfare& operator=(const CWelfare&) = delete;

    // Notification 400009: keeps the record, starts the worker for a valid offer and refreshes
    // the button. A short body is refused (false) and changes nothing.
    bool SetWelfareRecord(const BYTE* body, std::size_t length);
    const WelfareRecord& Record() const { return m_record; }

    // UI event 210016.
    void OnWelfareButton();
    Verdict CheckEligibility(bool automatic);
    // Shows the button for a valid offer (not to a looker-on), else hides it.
    void RefreshButton(bool show);
    // 1 when the worker runs.
    int StartWorker();
    bool WorkerRunning() const { return m_worker.joinable(); }
    void StopWorker();
    // A game has ended.
    void OnGameEnd() { m_afterGame = 1; }
    bool AfterGame() const { return m_afterGame != 0; }
    // The automatic attempt on the user-interface thread. While the table's timer runs (a new
    // game began meanwhile) the attempt waits for the end of that game.
    void TryAutoApply();
    // Request 214001 and its result to the host.
    void ApplyGrant(int activityId, int b);

private:
    void WorkerBody();

    IWelfareHost& m_host;
    WelfareRecord m_record;
    bool m_buttonShown = false;
    std::atomic<int> m_afterGame{0};
    std::atomic<int> m_activityId{0};
    std::chrono::milliseconds m_step;
    std::mutex m_lock;
    std::condition_variable m_stopSignal;
    bool m_stop = false;
    std::thread m_worker;
};

}  // namespace welfare
