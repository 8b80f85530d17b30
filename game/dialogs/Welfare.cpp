/*
 * Takes a table's welfare grant from the stored offer to the request for it. An accepted record is
 * kept, its activity id is copied to an atomic for the worker, and the worker and button are
 * brought in line with it. The button press and the automatic attempt both go through
 * CheckEligibility, which gets the configuration from the cache or the server and leaves the
 * verdict to JudgeEligibility. The two threads share the activity id and the after-game flag as
 * atomics, and m_stop under m_lock.
 */
#include "game/dialogs/Welfare.h"

#include <exception>

#include "utility/base/Log.h"

namespace welfare {

CWelfare::CWelfare(IWelfareHost& host, std::chrono::milliseconds step) : m_host(host), m_step(step) {}

// The worker uses this object and the host, so it must be joined before either goes away;
// destroying a std::thread that is still joinable would end the program.
CWelfare::~CWelfare() { StopWorker(); }

bool CWelfare::SetWelfareRecord(const BYTE* body, std::size_t length) {
    WelfareRecord record;
    if (!ReadWelfareRecord(body, length, record)) {
        WriteLog("welfare record refused: %u bytes", static_cast<unsigned>(length));
        return false;
    }
    m_record = record;
    m_activityId = record.ActivityId();
    if (record.HasOffer()) StartWorker();
    RefreshButton(true);
    return true;
}

void CWelfare::OnWelfareButton() {
    const char* refusal = ButtonRefusal(m_host.IsGameRunning(), m_host.IsOwnChairReady(), m_record);
    if (*refusal) {
        m_host.ShowNotice(refusal);
        return;
    }
    const Verdict verdict = CheckEligibility(false);
    if (verdict.eligible) {
        m_host.ShowOffer(m_record);
    } else if (verdict.refusal == Refusal::Sorry) {
        m_host.ShowNotice(verdict.text);
    } else {
        m_host.ShowDenied(verdict.text, m_record);
    }
}

Verdict CWelfare::CheckEligibility(bool automatic) {
    const std::int64_t now = m_host.Now();
    const int userId = m_host.GetUserId();
    WelfareCache cache;
    WelfareConfig config;
    if (m_host.ReadCache(cache) && IsCacheValid(cache, userId, now)) {
        config = cache.config;
    } else {
        if (!m_host.QueryConfig(m_record.ActivityId(), config)) return Sorry("抱歉，获取补助金信息失败！");
        // Only an answered query is stored, so a failed one leaves the cache as it was.
        m_host.WriteCache(CacheOfConfig(config, userId));
    }
    return JudgeEligibility(config, now, m_host.GetOwnSilver(), automatic, [this] {
        int silver = 0;
        return m_host.QuerySafeBoxSilver(silver) ? silver : 0;
    });
}

void CWelfare::RefreshButton(bool show) {
    if (m_host.IsLookerOn()) return;
    if (show && m_buttonShown) return;
    if (show && m_record.HasOffer()) {
        m_host.ShowButton(m_record);
        m_buttonShown = true;
        return;
    }
    m_host.HideButton();
    m_buttonShown = false;
}

int CWelfare::StartWorker() {
    if (m_host.IsLookerOn()) return 0;
    if (m_worker.joinable()) return 1;
    try {
        {
            // Clears the request left by an earlier StopWorker, or the new thread would leave at
            // its first wait.
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = false;
        }
        m_worker = std::thread(&CWelfare::WorkerBody, this);
    } catch (const std::system_error&) {
        WriteLog("Start DiBaoThread Failed.");
        return 0;
    } catch (...) {
        WriteLog("CreateAutoApplyWefareThread.");
        return 0;
    }
    return 1;
}

void CWelfare::StopWorker() {
    {
        // Taking the lock keeps the change from falling between the worker's test of m_stop and
        // its sleep, where the notification would be missed and the join would wait out the step.
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_stopSignal.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void CWelfare::WorkerBody() {
    try {
        WriteLog("Start ApplyWefare Succeed.");
        std::unique_lock<std::mutex> lock(m_lock);
        // wait_for returns the predicate: false after a full step runs the body, true on a stop
        // request ends the loop at once.
        while (!m_stopSignal.wait_for(lock, m_step, [this] { return m_stop; })) {
            if (m_afterGame != 0 && m_activityId > 0) {
                // Cleared before the post, so the worker cannot wipe a game end that arrives
                // during the call.
                m_afterGame = 0;
                // Released so that StopWorker can set m_stop while the host is called.
                lock.unlock();
                m_host.PostAutoAttempt();
                lock.lock();
            }
        }
    } catch (...) {
        WriteLog("ApplyWefareThread.");
    }
}

void CWelfare::TryAutoApply() {
    if (m_host.IsTableTimerRunning()) {
        // The worker sees the flag at its next step and posts again, so this repeats about once a
        // step while the timer runs.
        m_afterGame = 1;  // a new game is on: try again once it ends
        return;
    }
    m_afterGame = 0;
    if (CheckEligibility(true).eligible) ApplyGrant(m_record.ActivityId(), 0);
}

void CWelfare::ApplyGrant(int activityId, int b) {
    int amount = 0;
    const int result = m_host.ApplyGrant(activityId, b, amount);
    m_host.OnGrantApplied(result, amount);
}

}  // namespace welfare
