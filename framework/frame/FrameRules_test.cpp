/*
 * Checks the frame's decision functions against tables of inputs and expected results, without a
 * window or a server. Functions that return a plain value are called directly, while the close
 * road runs against a class that logs each step, so that its answer and the order of its steps are
 * both compared. The skin commands get their map, current path and file check as arguments, which
 * keeps the disk out of the test.
 */
#include "framework/frame/FrameRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FrameRules, ServerMessagesOfOlderConnectionsAreDropped) {
    // The connection is judged before the code: code 1 means a disconnection when ids 3 and 3
    // match, but is dropped when the message carries id 2 and the current connection is 3.
    const struct {
        DWORD messageId, currentId, code;
        ServerRoute route;
    } cases[] = {
        {3, 3, 1, ServerRoute::Disconnected}, {3, 3, 2, ServerRoute::Disconnected},
        {3, 3, 211028, ServerRoute::Dispatch}, {2, 3, 1, ServerRoute::Drop}, {2, 3, 211028, ServerRoute::Drop},
    };
    for (const auto& c : cases) EXPECT_EQ(RouteServerMessage(c.messageId, c.currentId, c.code), c.route) << c.code;
}

TEST(FrameRules, DisconnectPromptNamesTheSeatOnlyForASeatedPlayerInAGame) {
    const CountdownBox seated = DisconnectPrompt(true, 0, "place", "room");
    EXPECT_EQ(seated.text, "断线了！请尽快重入房间续玩。\r\n\r\n您的位置【place_room】。");
    EXPECT_EQ(seated.option1, 16);
    EXPECT_EQ(seated.seconds, 30);
    EXPECT_EQ(seated.style, 0x41u);
    // Either condition alone is enough for the short text: a looker-on in a running game, or a
    // seated player with no game running. Neither gets the option of the seated box.
    for (const CountdownBox& box : {DisconnectPrompt(true, 1, "place", "room"), DisconnectPrompt(false, 0, "p", "r")}) {
        EXPECT_EQ(box.text, "与服务器连接断开。");
        EXPECT_EQ(box.option1, 0);
    }
    EXPECT_EQ(PlayerLeftText("name[two]"), "name[two]已经退出,游戏结束。");
}

TEST(FrameRules, LeaveIsNeverConfirmedWhenForbidden) {
    EXPECT_EQ(LeaveConfirmationBox(true).style, 0u);
    EXPECT_EQ(LeaveConfirmationBox(false).style, 0x21u);
    EXPECT_EQ(LeaveConfirmationBox(false).text, "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？");
    const struct {
        bool forbidden;
        // Box result 2 is the refusal, while 0 and 1 both let the user go. A forbidden leave
        // overrides the box, so even result 1 gives 0.
        int box, confirmed;
    } cases[] = {{true, 1, 0}, {true, 2, 0}, {false, 1, 1}, {false, 0, 1}, {false, 2, 0}};
    for (const auto& c : cases) EXPECT_EQ(LeaveConfirmed(c.forbidden, c.box), c.confirmed);
}

// Records the steps the close road takes.
class Steps : public ICloseSteps {
public:
    bool penalty = false;
    int confirm = 1;
    int leaveResult = 0;
    std::vector<std::string> log;

    bool LeaveCostsPenalty() override { log.push_back("201130"); return penalty; }
    int ConfirmLeave() override { log.push_back("confirm"); return confirm; }
    int LeaveTable(std::string& refusal) override {
        log.push_back("201125");
        // The text is filled in for result 1 alone, the result that the close road treats as a
        // refusal.
        if (leaveResult == 1) refusal = "locked";
        return leaveResult;
    }
    void SendLeaveTable() override { log.push_back("201120"); }
    void ShowRefusal(const std::string& text) override { log.push_back("refusal " + text); }
    void ReportExitToHall() override { log.push_back("exit"); }
    void StopCommThread() override { log.push_back("stop"); }
};

TEST(FrameRules, CloseRoad) {
    // A looker-on is asked neither about the penalty nor for confirmation, so confirm = 0 does not
    // hold the window open. A seated player who declines stops the road before any leave request
    // goes out. With bit 6 the leave is request 201125, whose answer counts: result 1 shows the
    // text and skips both the exit report and the thread stop.
    struct Case {
        int lookerOn;
        bool bit6, penalty;
        int confirm, leaveResult;
        bool closes;
        std::vector<std::string> log;
    } cases[] = {
        {0, false, false, 1, 0, true, {"201130", "201120", "exit", "stop"}},
        {0, false, true, 1, 0, true, {"201130", "confirm", "201120", "exit", "stop"}},
        {0, false, true, 0, 0, false, {"201130", "confirm"}},
        {1, false, true, 0, 0, true, {"201120", "exit", "stop"}},
        {0, true, false, 1, 0, true, {"201130", "201125", "exit", "stop"}},
        {0, true, false, 1, 1, false, {"201130", "201125", "refusal locked"}},
    };
    for (const Case& c : cases) {
        Steps steps;
        steps.penalty = c.penalty;
        steps.confirm = c.confirm;
        steps.leaveResult = c.leaveResult;
        EXPECT_EQ(RunCloseRoad(c.lookerOn, c.bit6, steps), c.closes);
        // The whole log is compared, so an extra, absent or reordered step fails the row as surely
        // as a wrong return value.
        EXPECT_EQ(steps.log, c.log);
    }
}

TEST(FrameRules, SeatPanelHeight) {
    // Eight chairs give 200, or 120 on a small screen. Bit 3 lowers these to 104 and 72 for a
    // seated player, but a looker-on keeps the full 200 in the last row.
    const struct {
        bool small, bit3;
        int lookerOn, chairs, height;
    } cases[] = {
        {false, false, 0, 8, 200}, {true, false, 0, 8, 120}, {false, false, 0, 3, 168}, {true, false, 0, 2, 88},
        {false, true, 0, 8, 104},  {true, true, 0, 8, 72},   {false, true, 1, 8, 200},
    };
    for (const auto& c : cases) EXPECT_EQ(SeatPanelHeight(c.small, c.bit3, c.lookerOn, c.chairs), c.height);
}

TEST(FrameRules, MaximisedFrameCoversTheWorkAreaWithItsSizingFrameOutside) {
    EXPECT_TRUE(FitsToWorkArea(true, 6));
    EXPECT_FALSE(FitsToWorkArea(true, 5));
    EXPECT_FALSE(FitsToWorkArea(false, 6));
    // The sizing frame is added on both sides: 1024 + 2 * 4 = 1032 wide and 738 + 2 * 4 = 746
    // high, starting at -4, -4.
    const RECT r = MaximizedFrameRect(RECT{0, 0, 1024, 738}, 4, 4);
    EXPECT_EQ(r.left, -4);
    EXPECT_EQ(r.top, -4);
    EXPECT_EQ(r.right - r.left, 1032);
    EXPECT_EQ(r.bottom - r.top, 746);
}

TEST(FrameRules, SkinCommands) {
    // A skin's command is 20001 plus its map index, so 20002 picks index 1. Command 20000 is the
    // download page, and 20004 would need index 3, which this map lacks.
    const std::map<int, std::string> skins = {{0, "C:\\g\\skins\\skin1\\skin.ini"}, {1, "C:\\g\\skins\\blue\\skin.ini"},
                                              {2, "C:\\g\\skins\\gone\\skin.ini"}};
    // Answers in place of the disk. Index 2 is in the map but its file is reported absent, so
    // 20003 gives None.
    auto exists = [](const std::string& path) { return path.find("gone") == std::string::npos; };
    // Differs from entry 0 in letter case alone, so 20001 is recognised as the skin in use only by
    // a comparison that ignores case.
    const std::string current = "c:\\G\\SKINS\\SKIN1\\skin.ini";
    const struct {
        int command;
        SkinCommand::Kind kind;
        const char* path;
    } cases[] = {
        {20000, SkinCommand::OpenDownloadPage, ""}, {20001, SkinCommand::None, ""},  // the skin in use
        {20002, SkinCommand::Switch, "C:\\g\\skins\\blue\\skin.ini"}, {20003, SkinCommand::None, ""},  // no file
        {20004, SkinCommand::None, ""}, {20065, SkinCommand::None, ""}, {19999, SkinCommand::None, ""},
    };
    for (const auto& c : cases) {
        const SkinCommand got = DecodeSkinCommand(c.command, skins, current, exists);
        EXPECT_EQ(got.kind, c.kind) << c.command;
        EXPECT_EQ(got.path, c.path) << c.command;
    }
}

TEST(FrameRules, SkinMenuOpensAtTheFramesRightEdgeKeptOnTheScreen) {
    // x is the smaller of the frame's right edge and the screen width: 1028 on a 1024 screen gives
    // 1024. y is the frame's top plus the offset: -4 + 45 = 41.
    const struct {
        RECT frame;
        int screenWidth, offset, x, y;
    } cases[] = {
        {{100, 50, 900, 700}, 1024, 30, 900, 80},
        {{-4, -4, 1028, 772}, 1024, 45, 1024, 41},  // maximised: the edge lies beyond the screen
        {{0, 0, 1024, 768}, 1024, 0, 1024, 0},
    };
    for (const auto& c : cases) {
        const POINT at = SkinMenuPoint(c.frame, c.screenWidth, c.offset);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
    }
}

TEST(FrameRules, TheWaitDialogsSkinPathIsAtMost259Characters) {
    EXPECT_EQ(SkinPathCopy("C:\\g\\skins\\blue\\skin.ini"), "C:\\g\\skins\\blue\\skin.ini");
    // The path has 303 characters. Keeping 259 leaves room for the terminator within the 260 of
    // kSkinPathChars.
    const std::string longPath = "C:\\" + std::string(300, 'a');
    EXPECT_EQ(SkinPathCopy(longPath), longPath.substr(0, 259));
}

}  // namespace
