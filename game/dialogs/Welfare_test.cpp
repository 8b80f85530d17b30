/*
 * Drives the welfare controller through a fake host that supplies game state, clock, silver and
 * server answers, and records what the controller asks for or shows. A record is handed over
 * first; it can bring up the button and start a worker thread. From there the tests press the
 * button, check eligibility directly, or end a game and watch for the automatic attempt. The
 * worker only posts a request for that attempt, and the attempt itself is a separate call, so the
 * two halves are tested apart.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game/dialogs/Welfare.h"
#include "game/dialogs/testing/RecordingWelfareHost.h"
#include "platform/compat/LeReader.h"

namespace {

using namespace welfare;
using namespace std::chrono_literals;

// Builds a 36-byte record with a line of 1000 and a top-up of 2000. The defaults make a valid
// offer; passing 0 as activity or as valid flag takes it away.
std::vector<BYTE> OfferBody(std::int32_t activity = 6, std::int32_t perDay = 3, std::int32_t valid = 1) {
    const std::int32_t values[9] = {42, 1, 2, 0, activity, perDay, 1000, 2000, valid};
    std::vector<BYTE> out(36);
    for (int i = 0; i < 9; ++i) StoreLe32(&out[4 * i], static_cast<std::uint32_t>(values[i]));
    return out;
}

// The base class keeps the cache and the list of things shown; this class adds the inputs a test
// can set and counts the requests. By default the player has 400 silver and an empty safe box at
// time 5000, inside the activity's window.
class FakeHost : public RecordingWelfareHost<IWelfareHost> {
public:
    bool lookerOn = false, gameRunning = false, ready = false, timerRunning = false;
    int silver = 400, boxSilver = 0;
    bool boxFails = false, configFails = false;
    std::int64_t now = 5000;
    WelfareConfig config;
    int configRequests = 0, boxRequests = 0;
    std::vector<std::pair<int, int>> grants;  // (activity, b)
    int grantResult = 1, grantAmount = 1600;
    // Atomic because the worker thread raises it while the test thread reads it.
    std::atomic<int> posts{0};

    FakeHost() {
        config.activityId = 6;
        config.beginTime = 1000;
        config.endTime = 9000;
        config.line = 1000;
        config.recordTime = 4000;
    }
    bool IsLookerOn() override { return lookerOn; }
    bool IsGameRunning() override { return gameRunning; }
    bool IsOwnChairReady() override { return ready; }
    int GetUserId() override { return 42; }
    int GetOwnSilver() override { return silver; }
    std::int64_t Now() override { return now; }
    bool IsTableTimerRunning() override { return timerRunning; }
    bool QueryConfig(int activityId, WelfareConfig& c) override {
        // Counted before the failure check, so a failed request shows up in the count as well. On
        // failure the caller's configuration is not written.
        ++configRequests;
        EXPECT_EQ(activityId, 6);
        if (configFails) return false;
        c = config;
        return true;
    }
    bool QuerySafeBoxSilver(int& s) override {
        ++boxRequests;
        // The amount is written even when the request fails, so a test can prove that the caller
        // goes by the return value and not by the number.
        s = boxSilver;
        return !boxFails;
    }
    int ApplyGrant(int activityId, int b, int& amount) override {
        grants.push_back({activityId, b});
        amount = grantAmount;
        return grantResult;
    }
    void PostAutoAttempt() override { ++posts; }
};

// Polls every 5 ms for up to 500 rounds, about 2.5 seconds, and returns as soon as the condition
// holds. The condition is evaluated once more for the result, so it must not have side effects.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(5ms);
    return done();
}

TEST(Welfare, TheButtonShowsTheOfferTheNoticeOrTheDeniedDialog) {
    struct Case {
        const char* what;
        bool gameRunning, ready, configFails;
        int silver, box;
        std::string shown;
    } cases[] = {
        {"during a game", true, false, false, 10, 0, "notice:抱歉，游戏中不能领取补助金！"},
        {"after ready", false, true, false, 10, 0, "notice:抱歉，游戏准备后不能领取补助金！"},
        {"no configuration", false, false, true, 10, 0, "notice:抱歉，获取补助金信息失败！"},
        {"eligible", false, false, false, 999, 0, "offer"},
        {"safe box too full", false, false, false, 999, 1, "denied:您该游戏中和保险箱总银两为1000两"},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.gameRunning = c.gameRunning;
        host.ready = c.ready;
        host.configFails = c.configFails;
        host.silver = c.silver;
        host.boxSilver = c.box;
        // The host is declared before the controller and so is destroyed after it, which matters
        // because the controller calls back into it.
        CWelfare w(host, 5ms);
        const std::vector<BYTE> body = OfferBody();
        ASSERT_TRUE(w.SetWelfareRecord(body.data(), body.size()));
        // Handing over the offer has already shown the button; clearing the list leaves just what
        // the press causes.
        host.shown.clear();
        w.OnWelfareButton();
        ASSERT_EQ(host.shown.size(), 1u) << c.what;
        EXPECT_EQ(host.shown[0], c.shown) << c.what;
    }
}

// A record with its valid flag at zero is still accepted and stored, but it starts no worker, and
// the button refuses it without asking the server for a configuration.
TEST(Welfare, AnInvalidRecordIsRefusedByTheButton) {
    FakeHost host;
    CWelfare w(host, 5ms);
    const std::vector<BYTE> body = OfferBody(6, 3, 0);
    ASSERT_TRUE(w.SetWelfareRecord(body.data(), body.size()));
    EXPECT_FALSE(w.WorkerRunning());
    host.shown.clear();
    w.OnWelfareButton();
    EXPECT_EQ(host.shown, std::vector<std::string>{"notice:抱歉，获取补助金信息失败！"});
    EXPECT_EQ(host.configRequests, 0);
}

// The cached line is 3000 and the server's is 1000. With 2500 silver the player is eligible only
// under the cached line, so the verdict tells which configuration was used. An age of 3600 uses
// the cache; 3601, another user, a record time in the future and a zero record time each cause one
// request.
TEST(Welfare, TheCacheIsUsedForAnHourThenReplaced) {
    struct Case {
        std::int64_t cacheUser, recordTime;
        bool requests;
    } cases[] = {{42, 5000 - 3600, false}, {42, 5000 - 3601, true}, {43, 5000, true}, {42, 5001, true}, {42, 0, true}};
    for (const Case& c : cases) {
        FakeHost host;
        host.hasCache = true;
        host.cache.userId = c.cacheUser;
        host.cache.recordTime = c.recordTime;
        host.cache.config = host.config;
        host.cache.config.line = 3000;  // tells the cached line from the answer's
        host.silver = 2500;
        CWelfare w(host, 5ms);
        const std::vector<BYTE> body = OfferBody();
        w.SetWelfareRecord(body.data(), body.size());
        const Verdict v = w.CheckEligibility(false);
        EXPECT_EQ(host.configRequests, c.requests ? 1 : 0) << c.cacheUser << " " << c.recordTime;
        EXPECT_EQ(v.eligible, !c.requests) << c.cacheUser << " " << c.recordTime;
        if (c.requests) {
            EXPECT_EQ(host.cache.userId, 42);
            // The new cache entry takes its record time from the server's answer, 4000, and not
            // from the host's clock, 5000.
            EXPECT_EQ(host.cache.recordTime, 4000);
            EXPECT_EQ(host.cache.config.line, 1000);
        }
    }
}

TEST(Welfare, FailedRequestsLeaveTheCacheAndCountAnEmptySafeBox) {
    FakeHost host;
    host.configFails = true;
    CWelfare w(host, 5ms);
    const std::vector<BYTE> body = OfferBody();
    w.SetWelfareRecord(body.data(), body.size());
    EXPECT_EQ(w.CheckEligibility(false).text, "抱歉，获取补助金信息失败！");
    EXPECT_EQ(host.cacheWrites, 0);
    host.configFails = false;
    host.boxFails = true;
    host.boxSilver = 5000;  // ignored: the request failed
    host.silver = 999;
    EXPECT_TRUE(w.CheckEligibility(false).eligible);
    // A single request over both checks: the first check ended at the failed configuration and
    // never got as far as the safe box.
    EXPECT_EQ(host.boxRequests, 1);
}

// The record is accepted for a looker-on too, but nothing is shown, and an explicit start of the
// worker returns 0.
TEST(Welfare, ALookerOnGetsNoButtonAndNoWorker) {
    FakeHost host;
    host.lookerOn = true;
    CWelfare w(host, 5ms);
    const std::vector<BYTE> body = OfferBody();
    ASSERT_TRUE(w.SetWelfareRecord(body.data(), body.size()));
    EXPECT_FALSE(w.WorkerRunning());
    EXPECT_EQ(w.StartWorker(), 0);
    EXPECT_TRUE(host.shown.empty());
}

TEST(Welfare, TwoOffersStartOneWorkerAndShowTheButtonOnce) {
    FakeHost host;
    CWelfare w(host, 5ms);
    const std::vector<BYTE> body = OfferBody();
    ASSERT_TRUE(w.SetWelfareRecord(body.data(), body.size()));
    ASSERT_TRUE(w.WorkerRunning());
    ASSERT_TRUE(w.SetWelfareRecord(body.data(), body.size()));
    // Starting again while the worker runs reports 1, the same as running.
    EXPECT_EQ(w.StartWorker(), 1);
    EXPECT_EQ(host.shown, std::vector<std::string>{"button"});
    // A body of 20 bytes is refused and the earlier record stays in force, so its line is still
    // 1000.
    EXPECT_FALSE(w.SetWelfareRecord(body.data(), 20));
    EXPECT_EQ(w.Record().Line(), 1000);
    const std::vector<BYTE> withdrawn = OfferBody(0);
    w.SetWelfareRecord(withdrawn.data(), withdrawn.size());
    w.RefreshButton(false);
    EXPECT_EQ(host.shown.back(), "hide");
}

TEST(Welfare, TheWorkerPostsOnceAfterEachGameEnd) {
    FakeHost host;
    CWelfare w(host, 5ms);
    const std::vector<BYTE> body = OfferBody();
    w.SetWelfareRecord(body.data(), body.size());
    // 30 ms spans several 5 ms rounds of the worker, long enough for an unwanted post to show up.
    // The same wait is used after the first post to prove that one game end gives one post.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(host.posts, 0);  // no game has ended
    w.OnGameEnd();
    ASSERT_TRUE(WaitFor([&] { return host.posts == 1; }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(host.posts, 1);
    // The worker has used up the game end, which is why it does not post again until the next one.
    EXPECT_FALSE(w.AfterGame());
    w.StopWorker();
    EXPECT_FALSE(w.WorkerRunning());
    w.OnGameEnd();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(host.posts, 1);
}

// Half of the line of 1000 is the limit: 499 gets a grant, 500 does not, and both use up the game
// end. While the table timer runs nothing is applied even at 100 silver, and the game end is kept
// for a later attempt.
TEST(Welfare, TheAutomaticAttemptAppliesAtHalfTheLine) {
    struct Case {
        int silver;
        bool timer;
        std::size_t grants;
        bool afterGameKept;
    } cases[] = {{499, false, 1, false}, {500, false, 0, false}, {100, true, 0, true}};
    for (const Case& c : cases) {
        FakeHost host;
        host.silver = c.silver;
        host.timerRunning = c.timer;
        // With an hour between the worker's rounds, the case is driven by the direct call below
        // and not by polling.
        CWelfare w(host, 1h);
        const std::vector<BYTE> body = OfferBody();
        w.SetWelfareRecord(body.data(), body.size());
        w.OnGameEnd();
        w.TryAutoApply();
        EXPECT_EQ(host.grants.size(), c.grants) << c.silver;
        EXPECT_EQ(w.AfterGame(), c.afterGameKept) << c.silver;
        if (c.grants) {
            EXPECT_EQ(host.grants[0], std::make_pair(6, 0));
            // The result and amount from the grant request must reach the host unchanged.
            EXPECT_EQ(host.applied, (std::vector<std::pair<int, int>>{{1, 1600}}));
        }
    }
}

}  // namespace
