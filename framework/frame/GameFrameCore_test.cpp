/*
 * Drives the frame core through a fake host that writes every request with an effect into one text
 * log, so that each test can compare the calls and their order. Ticks are delivered by calling
 * OnTimer directly, so no real time passes. Fields of the host set the surroundings, such as
 * whether the hall exists or whether entry succeeds, and some tests use a second host to show the
 * opposite case.
 */
#include "framework/frame/GameFrameCore.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Records what the core asks of its window and application.
class Host : public IFrameHost {
public:
    // The defaults describe an ordinary run: the hall and the main window are there and the entry
    // succeeds. A test changes only what it is about.
    bool hallExists = true, standalone = false, timerRunning = false, mainWindow = true, enterOk = true;
    bool skinThrows = false;
    int lookerOn = 0;
    // Messages with id 7 belong to the current connection; a test passes 6 for an older one.
    DWORD connectionId = 7;
    // Starts at -1, a value the core does not pass, so a test can tell a call with 0 from no call.
    int disconnectedFlag = -1;
    std::vector<std::string> log;
    std::vector<CountdownBox> boxes;
    std::string pending;

    UINT_PTR SetFrameTimer(UINT_PTR id, UINT ms) override {
        log.push_back("set " + std::to_string(id) + " " + std::to_string(ms));
        // Hands the id back as a successful timer would, so TimerId can be compared with the timer
        // constants.
        return id;
    }
    void KillFrameTimer(UINT_PTR id) override { log.push_back("kill " + std::to_string(id)); }
    void PostToFrame(UINT message) override { log.push_back("post " + std::to_string(message)); }
    void SendToFrame(UINT message) override { log.push_back("send " + std::to_string(message)); }
    bool MainWindowExists() override { return mainWindow; }
    void PostQuit() override { log.push_back("quit"); }
    void Minimize() override { log.push_back("minimize"); }
    void RestoreAndResize() override { log.push_back("restore"); }
    bool HallWindowExists() override { return hallExists; }
    bool IsStandaloneMode() override { return standalone; }
    bool IsTableTimerRunning() override { return timerRunning; }
    int GetLookerOnFlag() override { return lookerOn; }
    void SetDisconnectedWhilePlaying(int flag) override { disconnectedFlag = flag; }
    void CloseConnection() override { log.push_back("close connection"); }
    DWORD GetConnectionId() override { return connectionId; }
    // The body is neither read nor logged, which lets the tests pass nullptr together with a
    // length of 64.
    void DispatchNotification(DWORD code, const BYTE*, std::size_t length) override {
        log.push_back("dispatch " + std::to_string(code) + " " + std::to_string(length));
    }
    void EndTableSession() override { log.push_back("session end"); }
    void ShowCountdownBoxModeless(const CountdownBox& box) override {
        log.push_back("box");
        boxes.push_back(box);
    }
    void ShowStatusText(const std::string& text, int show) override { log.push_back("status " + text + " " + std::to_string(show)); }
    void ShowStatusTextFor(const std::string& text, int seconds) override {
        log.push_back("status " + text + " for " + std::to_string(seconds));
    }
    void Pause(unsigned ms) override { log.push_back("pause " + std::to_string(ms)); }
    void LoadChairPortraits() override { log.push_back("portraits"); }
    bool EnterGame(std::string& failure) override {
        log.push_back("200110");
        if (!enterOk) failure = "refused";
        return enterOk;
    }
    void MarkGameEntered() override { log.push_back("entered"); }
    void ReportRoundTrip() override { log.push_back("201020"); }
    void QueueNoticeDownload() override { log.push_back("notice"); }
    void ClearTableIdleTimer() override { log.push_back("idle cleared"); }
    void SetPendingSkin(const std::string& path) override {
        log.push_back("pending " + path);
        pending = path;
    }
    std::string GetPendingSkin() override { return pending; }
    void ApplySkin(const std::string& path) override {
        // Logged before the throw, so a failed switch leaves the same trace as a successful one.
        log.push_back("apply " + path);
        if (skinThrows) throw std::runtime_error("skin");
    }
};

typedef std::vector<std::string> Log;

TEST(GameFrameCore, HallWatchQuitsOnlyWhenTheHallIsGone) {
    Host host;
    CGameFrameCore core(host);
    core.OnCreate();
    EXPECT_EQ(core.TimerId(1), FRAME_TIMER_HALL_WATCH);
    // Three ticks, one quit: the first finds the hall, the second lacks it but runs standalone,
    // and the third lacks it with standalone off.
    core.OnTimer(FRAME_TIMER_HALL_WATCH);
    host.hallExists = false;
    host.standalone = true;
    core.OnTimer(FRAME_TIMER_HALL_WATCH);
    host.standalone = false;
    core.OnTimer(FRAME_TIMER_HALL_WATCH);
    EXPECT_EQ(host.log, (Log{"set 1 1000", "quit"}));
}

TEST(GameFrameCore, ServerMessagesOfTheCurrentConnectionAreDispatched) {
    Host host;
    CGameFrameCore core(host);
    EXPECT_EQ(core.OnServerMessage(7, 211028, nullptr, 64, 1000), ServerRoute::Dispatch);
    EXPECT_EQ(core.OnServerMessage(6, 211028, nullptr, 64, 2000), ServerRoute::Drop);
    // Code 1 on the current connection is reported to the caller and not dispatched, so the log
    // keeps just the first message. Its time, 3000, is still recorded.
    EXPECT_EQ(core.OnServerMessage(7, 1, nullptr, 0, 3000), ServerRoute::Disconnected);
    EXPECT_EQ(core.LastServerMessageTime(), 3000u);
    EXPECT_EQ(host.log, (Log{"dispatch 211028 64"}));
}

TEST(GameFrameCore, DisconnectionPromptsWithTheSeatWhileSeatedInAGame) {
    Host host;
    host.timerRunning = true;
    CGameFrameCore core(host);
    core.OnDisconnected("place", "room");
    EXPECT_EQ(host.disconnectedFlag, 1);
    // The box comes last, after the connection is closed and the table session has ended.
    EXPECT_EQ(host.log, (Log{"close connection", "session end", "box"}));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].option1, 16);
    EXPECT_EQ(host.boxes[0].text, DisconnectPrompt(true, 0, "place", "room").text);

    Host looker;
    looker.timerRunning = true;
    looker.lookerOn = 1;
    looker.mainWindow = false;
    CGameFrameCore other(looker);
    other.OnDisconnected("place", "room");
    // The flag follows the table timer alone, so it is 1 for a looker-on as well, although the
    // prompt for a looker-on is the short one.
    EXPECT_EQ(looker.disconnectedFlag, 1);
    EXPECT_TRUE(looker.boxes.empty());  // no main window, no box
}

TEST(GameFrameCore, PlayerLeftClosesAfterThreeSecondsOnlyWhileActive) {
    Host host;
    CGameFrameCore core(host);
    core.OnPlayerLeftGame("name");
    EXPECT_EQ(core.TimerId(3), FRAME_TIMER_DELAYED_CLOSE);
    core.OnTimer(FRAME_TIMER_DELAYED_CLOSE);
    EXPECT_EQ(core.TimerId(3), 0u);
    // The whole road in order: the text, a 3000 ms timer, then on its tick the kill before the
    // close. Message 16 is WM_CLOSE.
    EXPECT_EQ(host.log, (Log{"status " + PlayerLeftText("name") + " for 3", "set 3 3000", "kill 3", "post 16"}));

    Host inactive;
    CGameFrameCore idle(inactive);
    idle.SetActive(false);
    idle.OnPlayerLeftGame("name");
    idle.OnTimer(FRAME_TIMER_DELAYED_CLOSE);
    // An inactive frame still stops its timer, but no close message follows the kill.
    EXPECT_EQ(inactive.log.back(), "kill 3");

    // A delayed close that the window started itself is stopped on its first tick as well.
    Host window;
    CGameFrameCore other(window);
    other.OnTimer(FRAME_TIMER_DELAYED_CLOSE);
    EXPECT_EQ(window.log, (Log{"kill 3", "post 16"}));
}

TEST(GameFrameCore, TableEntryStepsAndTheNoticePeriod) {
    const struct {
        // A period of 90 seconds is used as it is, 90000 ms, while 10 seconds is raised to a full
        // minute, 60000 ms. Zero and negative periods start no timer, yet the portraits and the
        // enter message follow all the same.
        std::int32_t period;
        const char* timer;  // empty: no notice timer
    } cases[] = {{90, "set 2 90000"}, {10, "set 2 60000"}, {0, ""}, {-3, ""}};
    for (const auto& c : cases) {
        Host host;
        CGameFrameCore core(host);
        core.OnTableHandedOver(c.period);
        Log expected;
        if (*c.timer) expected.push_back(c.timer);
        expected.push_back("portraits");
        expected.push_back("post " + std::to_string(FRAME_MSG_ENTER_GAME));
        EXPECT_EQ(host.log, expected) << c.period;
    }
}

TEST(GameFrameCore, EnteringStartsThePanesAndTheReportOrClosesAfterTheFailureText) {
    Host host;
    CGameFrameCore core(host);
    EXPECT_TRUE(core.OnEnterGame());
    EXPECT_TRUE(core.OnEnterGame());  // a second 0x8616 does not enter again
    // One request 200110 for two calls. The game is marked as entered before the start message
    // goes out, and the latency timer begins last with 60 * 1000 ms.
    EXPECT_EQ(host.log, (Log{"200110", "entered", "send " + std::to_string(FRAME_MSG_START), "set 5 60000"}));
    core.OnTimer(FRAME_TIMER_LATENCY);
    EXPECT_EQ(host.log.back(), "201020");

    Host failing;
    failing.enterOk = false;
    CGameFrameCore closing(failing);
    EXPECT_FALSE(closing.OnEnterGame());
    // After a refusal neither the mark, the start message nor the latency timer appears; the text
    // stands for 3000 ms before the close is posted.
    EXPECT_EQ(failing.log, (Log{"200110", "status refused 1", "pause 3000", "post 16"}));
}

TEST(GameFrameCore, SkinSwitchRestoresTheFrameEvenWhenApplyingFails) {
    // Both rounds expect one and the same log: an exception from the host must not keep the frame
    // minimised.
    for (bool throws : {false, true}) {
        Host host;
        host.skinThrows = throws;
        CGameFrameCore core(host);
        core.BeginSkinSwitch("C:\\skins\\blue\\skin.ini");
        // The skin object's pending skin, written in between, is the one applied.
        host.pending = "C:\\skins\\red\\skin.ini";
        core.OnTimer(FRAME_TIMER_SKIN_APPLY);
        EXPECT_EQ(host.log, (Log{"minimize", "pending C:\\skins\\blue\\skin.ini", "set 4 1", "kill 4",
                                 "apply C:\\skins\\red\\skin.ini", "restore"}));
    }
    // Without a pending skin (the skin object is gone) nothing is applied, the frame comes back.
    Host host;
    // The pending path of a fresh host is empty, which is how the core sees that there is nothing
    // to apply.
    CGameFrameCore core(host);
    core.OnTimer(FRAME_TIMER_SKIN_APPLY);
    EXPECT_EQ(host.log, (Log{"kill 4", "restore"}));
}

TEST(GameFrameCore, IdleKickAndDestroy) {
    Host host;
    CGameFrameCore core(host);
    core.OnCreate();
    core.StartTimer5(30);
    // Starting again must first stop the 30 second timer. Just one id is kept, so a timer left
    // running here could no longer be stopped through it.
    core.StartTimer5(60);
    core.OnTimer(FRAME_TIMER_IDLE);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, IdleKickBox().text);
    // Clears the log so that the comparison covers the destruction alone. The notice and delayed
    // close timers were not started, so no kill 2 or kill 3 may appear.
    host.log.clear();
    core.OnDestroy();
    EXPECT_EQ(host.log, (Log{"kill 1", "kill 5"}));
    EXPECT_EQ(core.TimerId(1), 0u);
    EXPECT_EQ(core.TimerId(5), 0u);
}

}  // namespace
