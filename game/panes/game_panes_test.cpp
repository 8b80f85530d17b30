// The game's panes under Wine: the score list's rows and rounds, the tabs, the chat commands and
// links, the look permission and the quit answer, the operation pane's buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/app/GameApp.h"
#include "framework/common/PostedPointers.h"
#include "framework/connection/GameConnection.h"
#include "framework/hall/test_records.h"
#include "framework/panes/testing/PaneTestApp.h"
#include "framework/panes/testing/TestSeats.h"
#include "game/panes/AdvertBetView.h"
#include "game/panes/ChatView.h"
#include "game/panes/OperateView.h"
#include "game/panes/PlayerView.h"
#include "game/dialogs/GameDialogs.h"
#include "platform/compat/WindowMessages.h"
#include "utility/ui/CSlidePopupDlg.h"

namespace {

// Stands in for the scene. Each request is stored as text in one shared list, so a test can check
// the arguments and also the order across different requests.
class FakeServices : public IGamePaneServices {
public:
    std::vector<std::string> calls;
    // The answers the fake gives: commandTaken 0 leaves a command to the chat, and lookSent 1
    // reports the look request as sent.
    int commandTaken = 0, lookSent = 1;
    lc::TableBlock table{};
    int OnChatCommand(const std::string& text) override {
        calls.push_back("command " + text);
        return commandTaken;
    }
    void CheckOnline() override { calls.push_back("check online"); }
    void ToggleAutoPlay() override { calls.push_back("auto play"); }
    int SetLookPermission(std::int32_t userId, int allow) override {
        // Stored before the answer is given, so a request that is then reported as not sent still
        // appears in calls.
        calls.push_back("229560 " + std::to_string(userId) + " " + std::to_string(allow));
        return lookSent;
    }
    void SendQuitAnswer(std::int32_t userId, int agree) override {
        calls.push_back("400007 " + std::to_string(userId) + " " + std::to_string(agree));
    }
    int AdvertReturnSeconds() override { return 10; }
    int AdvertReturnCount() override { return 3; }
    const lc::TableBlock& TableBlock() override { return table; }
};

// Notes the folder instead of opening it, so the link test starts no file browser and can see
// which path passed the chat's check.
class FolderChat : public CChatView {
public:
    std::vector<std::string> opened;

protected:
    bool OpenFolder(const std::string& folder) override {
        opened.push_back(folder);
        return true;
    }
};

// The buffer starts zeroed, so a column that does not exist reads as an empty heading; the score
// test relies on this to see that a round's column is gone.
std::string Header(HWND list, int column) {
    char text[64] = {};
    LVCOLUMNA info{};
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = sizeof text;
    ::SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
    return text;
}

// Reads the window's own style bit. IsWindowVisible would also ask for visible parents, which says
// nothing about the pane's own choice.
bool Visible(HWND window) { return (::GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0; }

class GamePanesTest : public PaneWindowTest {
protected:
    void SetUp() override {
        PaneWindowTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is checked
        // here before the app's records are touched.
        if (HasFatalFailure()) return;
        // Players 10 (chair 0) and 30 (chair 2); chair 1 is empty.
        SeatAtTable4(app.Records(), {{10, 0, "甲"}, {30, 2, "丙"}});
    }
    template <class Pane>
    Pane* Served(Pane* pane) {
        // Runs as the argument of Create, so the pane already has its services while its window is
        // being made.
        pane->SetServices(&services);
        return pane;
    }
    // A new fixture object is made for each test, so calls, answers and the table block never
    // carry over from one test to the next.
    FakeServices services;
};

// Chair and row differ here: user 30 sits on chair 2 but stands in row 1, because the empty chair
// 1 gets no row. Values stored by chair must therefore be looked up through the row's player.
TEST_F(GamePanesTest, TheScoreListFollowsTheDealsOfEachRowsOwnPlayer) {
    // Entering during the third deal: two played, the totals and the last deal's silver by chair.
    services.table.dealNumber = 3;
    services.table.status = 0x10;
    services.table.totalSilver[0] = 50;
    services.table.totalSilver[2] = -50;
    services.table.lastSilver[0] = 20;
    services.table.lastSilver[2] = -20;
    CAdvertBetView* score = Create(Served(new CAdvertBetView), 140);
    score->StartPane("http://banner.example/");
    HWND list = score->List().m_hWnd;
    ASSERT_EQ(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(Header(list, 1), "总成绩");
    // Deal 3 is still running, so the newest finished deal is 3 - 1 = 2.
    EXPECT_EQ(Header(list, 2), "第2局");
    EXPECT_EQ(ListCell(list, 1, 0), "丙");
    EXPECT_EQ(ListCell(list, 1, 1), "-50");  // chair 2's total, though it stands in row 1
    EXPECT_EQ(ListCell(list, 1, 2), "-20");
    EXPECT_TRUE(Visible(list));
    EXPECT_FALSE(Visible(score->Banner().m_hWnd));
    // The third deal ends: its column goes first and the totals grow.
    lc::RoundResultBlock result{};
    result.end.silverResults[0] = 30;
    result.end.fees[0] = -2;
    result.end.silverResults[2] = -30;
    score->AddRoundScores(result);
    EXPECT_EQ(Header(list, 2), "第3局");
    EXPECT_EQ(Header(list, 3), "第2局");
    // The fee counts with the result: 30 - 2 = 28 for the deal, and 50 + 28 = 78 in total. Chair 2
    // has no fee, so its total is -50 - 30 = -80.
    EXPECT_EQ(ListCell(list, 0, 1), "78");
    EXPECT_EQ(ListCell(list, 0, 2), "28");
    EXPECT_EQ(ListCell(list, 1, 1), "-80");
    // A player leaves: the rounds and the shown totals go; the next round adds to the kept ones.
    score->RemoveScoreRow(*app.FindPlayerRecord(30));
    EXPECT_EQ(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(Header(list, 2), "");
    EXPECT_EQ(ListCell(list, 0, 1), "0");
    services.table.dealNumber = 4;
    score->AddRoundScores(result);
    // The shown total was reset to 0, yet the kept 78 went on counting: 78 + 28 = 106.
    EXPECT_EQ(ListCell(list, 0, 1), "106");
    // With deal number 0 a round adds nothing.
    services.table.dealNumber = 0;
    score->AddRoundScores(result);
    // Deal 4 left one round column, at index 2. A further round would have pushed it to index 3,
    // so an empty heading there shows that nothing was added.
    EXPECT_EQ(Header(list, 3), "");
}

TEST_F(GamePanesTest, HoveringTheTabsSwitchesBetweenBannerAndList) {
    CAdvertBetView* score = Create(Served(new CAdvertBetView), 140);
    score->StartPane("");
    const gamepanes::TabStrip& tabs = score->Tabs();
    // Two pixels past the tab's left edge lies inside the tab; no click is sent, so hovering alone
    // has to switch.
    score->OnHover(tabs.Left(0) + 2, 10);
    EXPECT_EQ(score->SelectedTab(), gamepanes::kBannerTab);
    EXPECT_FALSE(Visible(score->List().m_hWnd));
    EXPECT_TRUE(Visible(score->Banner().m_hWnd));
    score->OnHover(tabs.Left(1) + 2, 10);
    EXPECT_EQ(score->SelectedTab(), gamepanes::kScoreTab);
    EXPECT_TRUE(Visible(score->List().m_hWnd));
}

// Each slash line is offered to the services first and handled by the chat only if they answer 0.
// The steps share one output window, so their order matters.
TEST_F(GamePanesTest, ChatCommandsStayLocalAndPlainLinesGoToTheServer) {
    FolderChat* chat = Create(Served(new FolderChat), 300);
    HWND output = chat->Output().m_hWnd;
    const auto type = [&](const char* text) {
        chat->SetInputText(text);
        chat->HandleChatInput();
    };
    // Command names are case-sensitive: the capital form leaves text in the output, the small one
    // empties it.
    type("/CLEAR");
    EXPECT_NE(WindowText(output).find("CLEAR"), std::string::npos);
    type("/clear");
    EXPECT_EQ(WindowText(output), "");
    type("/check online");
    type("/Fcqfzu0951");
    EXPECT_NE(WindowText(output).find("Good Luck!"), std::string::npos);
    // A lone slash is offered as a command too and is then cleared from the input, without being
    // sent as chat.
    type("/");
    EXPECT_EQ(chat->InputText(), "");
    type("大家好");
    // One entry proves that none of the slash lines above reached the connection.
    EXPECT_EQ(app.connection.sent, (std::vector<std::string>{"201211 大家好"}));
    // The offer comes before the local action, hence "command /check online" ahead of "check
    // online".
    EXPECT_EQ(services.calls, (std::vector<std::string>{"command /CLEAR", "command /clear", "command /check online",
                                                        "check online", "command /Fcqfzu0951", "auto play", "command /"}));
    // A command the scene takes is not handled here.
    services.commandTaken = 1;
    type("/clear");
    // The services took the command, so the chat did not clear and the earlier line is still
    // there.
    EXPECT_NE(WindowText(output).find("Good Luck!"), std::string::npos);
    // Folder links: only the screenshot folder opens.
    ChatLinkRecord link;
    std::string shots = "file:///" + app.GetAppFolder().str() + "temp\\";
    // The link is written with forward slashes, while the folder expected below has backslashes,
    // so the chat has to convert it before opening.
    for (char& c : shots) c = c == '\\' ? '/' : c;
    link.text = shots;
    SendPaneRecord(chat->m_hWnd, WM_CHAT_LINK, &link);
    link.text = "file:///C:/Windows/";
    SendPaneRecord(chat->m_hWnd, WM_CHAT_LINK, &link);
    EXPECT_EQ(chat->opened, (std::vector<std::string>{app.GetAppFolder().str() + "temp\\"}));
}

TEST_F(GamePanesTest, TheChatsGameLinesNameThePlayersOfTheirRecords) {
    CChatView* chat = Create(Served(new CChatView), 300);
    HWND output = chat->Output().m_hWnd;
    const Bytes started = Bytes(16).Int(0, 30).Int(12, 2);
    chat->AppendStartedLine(NotifyBody{started.data(), started.size()});
    EXPECT_NE(WindowText(output).find("丙 已经开始"), std::string::npos) << WindowText(output);
    // In the look record the user who decides is at offset 0, the looker at 16 and the flag at 20.
    // Here 10 allows 30; the next record sets no flag and reads as a refusal.
    const Bytes allowed = Bytes(24).Int(0, 10).Int(16, 30).Int(20, 1);
    chat->AppendLookLine(allowed.data(), allowed.size());
    const Bytes forbidden = Bytes(24).Int(0, 30).Int(16, 10);
    chat->AppendLookLine(forbidden.data(), forbidden.size());
    const std::string text = WindowText(output);
    EXPECT_NE(text.find("甲允许丙看牌"), std::string::npos) << text;
    EXPECT_NE(text.find("丙禁止甲看牌"), std::string::npos) << text;
    // A record without its flag, or a body without its user, adds nothing.
    chat->AppendLookLine(allowed.data(), 20);
    chat->AppendStartedLine(NotifyBody{started.data(), 3});
    // Cut to 20 bytes, the look record ends just where its flag begins, and 3 bytes cannot hold
    // the four-byte user id.
    EXPECT_EQ(WindowText(output), text);
}

TEST_F(GamePanesTest, LookPermissionsAndQuitAnswersGoToTheServer) {
    CPlayerView* list = Create(Served(new CPlayerView), 200);
    ::SendMessageA(list->m_hWnd, FRAME_MSG_START, 0, 0);
    EXPECT_EQ(::SendMessageA(list->List().m_hWnd, LVM_GETITEMCOUNT, 0, 0), 2);
    // User 44 has no seat in this fixture, so the allowed set works for ids that are not in the
    // list.
    list->SetLookPermissionFor(44, 1);
    EXPECT_TRUE(list->IsKanPaiAllowed(44));
    // Forbidding one who is not allowed still sends the request.
    list->SetLookPermissionFor(55, 0);
    EXPECT_FALSE(list->IsKanPaiAllowed(55));
    // A request that was not sent changes nothing here.
    services.lookSent = 0;
    list->SetLookPermissionFor(44, 0);
    EXPECT_TRUE(list->IsKanPaiAllowed(44));
    // The look popup's answer and the quit vote's answers, each posted as a registered record.
    services.lookSent = 1;
    // Posting only queues the records, so nothing below is handled until PumpMessages runs. The
    // same quit answer is posted twice to show that repeats are passed on and not merged.
    ASSERT_TRUE(PostPaneRecord(list->m_hWnd, WM_LOOK_ANSWER, new PaneAnswer{44, 0}));
    ASSERT_TRUE(PostPaneRecord(list->m_hWnd, WM_QUIT_VOTE_ANSWER, new PaneAnswer{30, 1}));
    ASSERT_TRUE(PostPaneRecord(list->m_hWnd, WM_QUIT_VOTE_ANSWER, new PaneAnswer{30, 1}));
    PumpMessages();
    EXPECT_FALSE(list->IsKanPaiAllowed(44));
    // "229560 44 0" stands twice: once for the request reported as not sent, once for the popup's
    // answer.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"229560 44 1", "229560 55 0", "229560 44 0", "229560 44 0",
                                                        "400007 30 1", "400007 30 1"}));
    list->ShowSilver(30, 999);
    EXPECT_EQ(ListCell(list->List().m_hWnd, 1, list->List().FindColumn("银子")), "999");
}

// Recognises the popup by its agree control. Returning FALSE ends the enumeration at the first
// match; without a match the caller's handle stays null.
BOOL CALLBACK FindVote(HWND window, LPARAM out) {
    if (!::GetDlgItem(window, IDC_VOTE_AGREE)) return TRUE;
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
}

TEST_F(GamePanesTest, AQuitRequestIsPutToTheVoteAndTheAnswerSent) {
    CPlayerView* list = Create(Served(new CPlayerView), 200);
    const int before = CSlidePopupDlg::OpenCount();
    list->ShowQuitVote(30, "有事先走");
    // Compared with the earlier count, so popups left open elsewhere do not matter.
    EXPECT_EQ(CSlidePopupDlg::OpenCount(), before + 1);
    HWND vote = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindVote, reinterpret_cast<LPARAM>(&vote));
    ASSERT_NE(vote, nullptr);
    ::SendMessageA(vote, WM_COMMAND, MAKEWPARAM(IDC_VOTE_AGREE, STN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(vote, IDC_VOTE_AGREE)));
    // Lets an answer that is still in the message queue reach the list pane before the calls are
    // checked.
    PumpMessages();
    EXPECT_EQ(services.calls, (std::vector<std::string>{"400007 30 1"}));
}

TEST_F(GamePanesTest, TheOperationPaneShowsTwoButtonsOfTheSkinsSize) {
    COperateView2* operation = Create(new COperateView2, 50);
    EXPECT_FALSE(Visible(operation->Button(COperateView2::kRules)));
    EXPECT_FALSE(Visible(operation->Button(COperateView2::kPay)));
    EXPECT_TRUE(Visible(operation->Button(COperateView2::kSettings)));
    EXPECT_TRUE(Visible(operation->Button(COperateView2::kClose)));
}

}  // namespace
