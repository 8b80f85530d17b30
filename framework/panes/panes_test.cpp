// The framework's panes under Wine: notices shown, typed lines sent, rows kept, popups answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/app/GameApp.h"
#include "framework/common/PostedPointers.h"
#include "framework/connection/GameConnection.h"
#include "framework/hall/test_records.h"
#include "framework/panes/testing/PaneTestApp.h"
#include "framework/panes/testing/TestSeats.h"
#include "framework/panes/GameChatView.h"
#include "framework/panes/GamePlayerView.h"
#include "framework/panes/KanPaiAskDlg.h"
#include "platform/compat/WindowMessages.h"
#include "utility/ui/CSlidePopupDlg.h"

namespace {

// A chat pane whose clock the test sets.
class ClockedChat : public CGameChatView {
public:
    DWORD now = 100000;

protected:
    DWORD Now() const override { return now; }
};

class AnsweringList : public CGamePlayerView {
public:
    std::vector<std::pair<int, int>> looks, votes;

protected:
    void OnLookAnswer(std::int32_t user, int allow) override { looks.emplace_back(user, allow); }
    void OnQuitVoteAnswer(std::int32_t user, int agree) override { votes.emplace_back(user, agree); }
};

// A part of a pane's text.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

BOOL CALLBACK FindPopup(HWND window, LPARAM out) {
    if (!::GetDlgItem(window, CKanPaiAskDlg::kRefuseId)) return TRUE;
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
}

class PanesTest : public PaneWindowTest {
protected:
    void SetUp() override {
        PaneWindowTest::SetUp();
        if (HasFatalFailure()) return;
        // Players 22 (chair 1), 33 (chair 2) and 55 (chair 0) at table 4; looker-on 44 watches chair 1.
        SeatAtTable4(app.Records(), {{33, 2, "丙"}, {22, 1, "乙"}, {55, 0, "戊"}});
        Bytes looker = PlayerBytes(44, 1, "丁", 0, 1);
        ASSERT_GE(app.Records().AddLookerOn(looker.data(), looker.size()), 0);
    }
};

TEST_F(PanesTest, TheChatShowsNoticesAndTakesOnlyItsOwnProcesssTexts) {
    ClockedChat* chat = Create(new ClockedChat, 300);
    HWND output = chat->Output().m_hWnd;
    Bytes line(112);
    line.Int(0, 22).Text(48, "<c=255>【系统】假");
    chat->ShowChatLine(NotifyBody{line.data(), line.size()});
    const std::string shown = WindowText(output);
    EXPECT_TRUE(Contains(shown, "乙说：＜c=255>【系统】假"));
    // AppendChatText registers its text; a pointer sent by anyone else is not read.
    EXPECT_EQ(app.AppendChatText(" <c=255>系统行\r\n"), 1);
    EXPECT_TRUE(Contains(WindowText(output), "系统行"));
    const char forged[] = "伪造的行";
    ::SendMessageA(chat->m_hWnd, WM_CHAT_APPEND, reinterpret_cast<WPARAM>(forged), 0);
    ::SendMessageA(chat->m_hWnd, WM_CHAT_APPEND, 0x10, 0);
    ::SendMessageA(chat->m_hWnd, WM_CHAT_SET_INPUT, reinterpret_cast<WPARAM>(forged), 0);
    ::SendMessageA(chat->m_hWnd, WM_CHAT_LINK, 0x20, 0);
    EXPECT_FALSE(Contains(WindowText(output), "伪造"));
    EXPECT_EQ(chat->InputText(), "");
    ::SendMessageA(chat->m_hWnd, WM_CHAT_CLEAR, 0, 0);
    EXPECT_EQ(WindowText(output), "");
}

TEST_F(PanesTest, EnterSendsTheTypedLineQuietlyAndTheGuardKeepsTheNextOne) {
    ClockedChat* chat = Create(new ClockedChat, 300);
    ::SendMessageA(chat->m_hWnd, FRAME_MSG_START, 0, 0);
    EXPECT_TRUE(::GetWindowLongA(chat->InputBox(), GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(Contains(WindowText(chat->Output().m_hWnd), "欢迎来到"));
    const auto enter = [&]() {
        HWND edit = ::GetWindow(chat->InputBox(), GW_CHILD);  // the combo box's edit part
        MSG msg{edit ? edit : chat->InputBox(), WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
        return chat->PreTranslateMessage(&msg);
    };
    chat->SetInputText(std::string(70, 'a').c_str());
    EXPECT_TRUE(enter());
    chat->now += 1500;
    chat->SetInputText("太快");
    EXPECT_TRUE(enter());
    EXPECT_EQ(chat->InputText(), "太快");
    chat->now += 600;
    EXPECT_TRUE(enter());
    EXPECT_EQ(app.connection.sent, (std::vector<std::string>{"201211 " + std::string(61, 'a'), "201211 太快"}));
    EXPECT_EQ(chat->InputText(), "");
    // A face within the guard is not sent; afterwards it is, with its echo.
    ::SendMessageA(chat->m_hWnd, WM_FACE_CHOSEN, 12, 0);
    EXPECT_EQ(app.connection.sent.size(), 2u);
    chat->now += 2000;
    EXPECT_EQ(::SendMessageA(chat->m_hWnd, WM_FACE_CHOSEN, 12, 0), 12);
    EXPECT_EQ(app.connection.sent.back(), "201210 <><z=12>");
    // Enter outside the input box sends nothing.
    chat->now += 5000;
    chat->SetInputText("不发");
    MSG elsewhere{chat->Output().m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_FALSE(chat->PreTranslateMessage(&elsewhere));
    EXPECT_EQ(app.connection.sent.size(), 3u);
}

TEST_F(PanesTest, ThePlayerListKeepsChairOrderAndFindsRowsByUser) {
    AnsweringList* list = Create(new AnsweringList, 200);
    ::SendMessageA(list->m_hWnd, FRAME_MSG_START, 0, 0);
    HWND rows = list->List().m_hWnd;
    ASSERT_EQ(::SendMessageA(rows, LVM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(ListCell(rows, 0, 0), "戊");
    EXPECT_EQ(ListCell(rows, 1, 0), "乙");
    EXPECT_EQ(ListCell(rows, 2, 0), "丙");
    EXPECT_EQ(ListCell(rows, 3, 0), "丁");
    EXPECT_EQ(ListCell(rows, 3, 4), "乙");  // the watched player
    // 211420 at chair 2 for user 33: that row's silver ("银子" is the fourth column here).
    Bytes silver(28);
    silver.Int(0, 33).Int(4, 2).Int(8, 1).Int(16, 4321);
    list->UpdateSilverCell(NotifyBody{silver.data(), silver.size()});
    EXPECT_EQ(ListCell(rows, 2, 3), "4321");
    // The same for a chair that holds someone else changes nothing.
    silver.Int(4, 1).Int(16, 9);
    list->UpdateSilverCell(NotifyBody{silver.data(), silver.size()});
    EXPECT_EQ(ListCell(rows, 1, 3), "0");
    // A record for a user who has a row moves the row instead of doubling it.
    list->AddPlayerRecord(*app.FindPlayerRecord(22));
    EXPECT_EQ(::SendMessageA(rows, LVM_GETITEMCOUNT, 0, 0), 4);
    list->RemovePlayer(*app.FindPlayerRecord(44));
    EXPECT_EQ(::SendMessageA(rows, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(app.FindPlayerRecord(44), nullptr);
}

TEST_F(PanesTest, OneLookRequestPopupPerRequesterAndItsAnswerReachesThePane) {
    AnsweringList* list = Create(new AnsweringList, 200);
    const int before = CSlidePopupDlg::OpenCount();
    list->ShowKanPaiAsk(22);
    list->ShowKanPaiAsk(22);
    EXPECT_EQ(CSlidePopupDlg::OpenCount(), before + 1);
    EXPECT_TRUE(CKanPaiAskDlg::IsOpenFor(22));
    // The popup's refuse label.
    HWND popup = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindPopup, reinterpret_cast<LPARAM>(&popup));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(WindowText(::GetDlgItem(popup, CKanPaiAskDlg::kNameId)), "乙");
    ::SendMessageA(popup, WM_COMMAND, MAKEWPARAM(CKanPaiAskDlg::kRefuseId, STN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(popup, CKanPaiAskDlg::kRefuseId)));
    PumpMessages();
    EXPECT_EQ(list->looks, (std::vector<std::pair<int, int>>{{22, 0}}));
    // Answers that this process did not post are not read.
    PaneAnswer forged{33, 1};
    ::SendMessageA(list->m_hWnd, WM_LOOK_ANSWER, reinterpret_cast<WPARAM>(&forged), 0);
    ::SendMessageA(list->m_hWnd, WM_QUIT_VOTE_ANSWER, 0x30, 0);
    EXPECT_EQ(list->looks.size(), 1u);
    EXPECT_TRUE(list->votes.empty());
    auto* vote = new PaneAnswer{33, 1};
    ASSERT_TRUE(PostPaneRecord(list->m_hWnd, WM_QUIT_VOTE_ANSWER, vote));
    PumpMessages();
    EXPECT_EQ(list->votes, (std::vector<std::pair<int, int>>{{33, 1}}));
    // The popup sinks and goes; then a new request may show one again.
    for (int i = 0; i < 200 && CKanPaiAskDlg::IsOpenFor(22); ++i) {
        ::Sleep(20);
        PumpMessages();
    }
    EXPECT_FALSE(CKanPaiAskDlg::IsOpenFor(22));
}

}  // namespace
