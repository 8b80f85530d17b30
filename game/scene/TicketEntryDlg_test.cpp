// The entry window under Wine: a prize click opens it over the table with its picture and
// controls, a submit sends the exchange request and closes it, its close button destroys it.
#include "game/scene/TicketEntryDlg.h"

#include <gtest/gtest.h>

#include "game/scene/ExchangeTestScene.h"

namespace {

using namespace lc;
using namespace exchange_test;

// Drives the real prize window through its own messages and checks what is on screen and what
// reaches the exchange panel. ClickPrize raises the panel's events and returns its popup, Click
// sends a button command to the entry dialog, and ChildRect measures a control. Pump empties the
// thread's message queue and returns at once when nothing waits, so posted work is done before the
// next check. The popup object belongs to the panel and outlives its window, which lets a test
// read the handles after a close.
void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// Gives the control's rectangle in the parent's client coordinates, converting both corners from
// the screen. A missing control gives an all-zero rectangle, so the size checks fail with its id
// in place of a crash.
RECT ChildRect(HWND parent, int id) {
    RECT r{};
    HWND child = ::GetDlgItem(parent, id);
    if (!child) return r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class TicketEntryTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the pack exists by the time an Activity is
    // built.
    static void SetUpTestSuite() { WriteActivityPack(); }

    // Opens the panel and clicks the prize: the platform's entry window opens for it.
    static CLayeredPopupDlg* ClickPrize(Activity& a, int prize) {
        a.activity.OnGameEvent(EXCHANGE_EV_OPEN);
        // A page holds four prizes, so prize 9 is on page 2 and prize 17 on page 4. The page must
        // be turned before the prize event is raised.
        a.Panel()->SetPage(prize / 4);
        a.Panel()->Draw(0);
        a.activity.OnGameEvent(EXCHANGE_EV_PRIZE + prize);
        Pump();
        // The cast gives null if the panel has no entry popup or one of another kind, so callers
        // assert on the pointer before using it.
        return dynamic_cast<CLayeredPopupDlg*>(a.Panel()->EntryPopup());
    }

    // SendMessage returns after the handler has run, and Pump then delivers whatever that handler
    // posted. The dialog may be destroyed by then, so its handle must not be used again after a
    // submit or close that succeeds.
    static void Click(HWND dialog, int id) {
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
        Pump();
    }
};

TEST_F(TicketEntryTest, APrizeClickOpensThePictureWithTheEntryDialogOverIt) {
    Activity a(false);
    CLayeredPopupDlg* popup = ClickPrize(a, 9);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->m_hWnd, nullptr);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_FALSE(a.Panel()->IsVisible());
    EXPECT_EQ(popup->EntryDialog().GetPrize(), 9);
    EXPECT_EQ(popup->ImageWidth(), 578);
    EXPECT_EQ(popup->ImageHeight(), 399);
    RECT r;
    ::GetWindowRect(popup->m_hWnd, &r);
    // The window is centred on the point 400, 300: half of 578 is 289, and half of 399 rounds down
    // to 199.
    EXPECT_EQ(r.left, 400 - 289);
    EXPECT_EQ(r.top, 300 - 199);
    EXPECT_EQ(r.right - r.left, 578);
    EXPECT_EQ(r.bottom - r.top, 399);
    EXPECT_NE(::GetWindowLongA(popup->m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0);

    HWND entry = popup->EntryDialog().m_hWnd;
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(::IsWindowVisible(entry));
    // The entry dialog is an owned window with its own place on the screen, not a child clipped
    // inside the popup.
    EXPECT_EQ(::GetWindow(entry, GW_OWNER), popup->m_hWnd);
    EXPECT_NE(::GetWindowLongA(entry, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    struct Place {
        int id, x, y, width, height;
    } places[] = {{IDC_TICKET_SUBMIT, 578 / 2 - 41, 256, 81, 25}, {IDC_TICKET_CLOSE, 558, 6, 15, 16},
                  {IDC_TICKET_PHONE, 190, 128, 200, 20},          {IDC_TICKET_SECOND, 190, 157, 200, 20},
                  {IDC_TICKET_THIRD, 190, 186, 320, 20}};
    for (const Place& p : places) {
        // Places are relative to the dialog's client area. The submit button starts at 289 - 41 =
        // 248, which centres its 81 pixels to within one pixel.
        const RECT c = ChildRect(entry, p.id);
        EXPECT_EQ(c.left, p.x) << p.id;
        EXPECT_EQ(c.top, p.y) << p.id;
        EXPECT_EQ(c.right - c.left, p.width) << p.id;
        EXPECT_EQ(c.bottom - c.top, p.height) << p.id;
    }
    // The picture is dragged by its body; the dialog over it follows.
    LRESULT hit = ::SendMessageA(popup->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(r.left + 50, r.top + 50));
    // The hit-test point is in screen coordinates, hence the offset from the window's corner.
    // HTCAPTION lets Windows do the dragging.
    EXPECT_EQ(hit, HTCAPTION);
    ::SetWindowPos(popup->m_hWnd, nullptr, 130, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Pump();
    RECT moved;
    ::GetWindowRect(entry, &moved);
    // Windows does not move an owned window along with its owner, so the popup has to do it. Both
    // share one top left corner.
    EXPECT_EQ(moved.left, 130);
    EXPECT_EQ(moved.top, 90);
    // While it shows, the activity button leaves the panel alone.
    a.activity.OnGameEvent(EXCHANGE_EV_OPEN);
    EXPECT_FALSE(a.Panel()->IsVisible());
}

TEST_F(TicketEntryTest, ASubmitSendsTheExchangeRequestAndClosesTheWindow) {
    Activity a(false);
    CLayeredPopupDlg* popup = ClickPrize(a, 6);
    ASSERT_NE(popup, nullptr);
    HWND entry = popup->EntryDialog().m_hWnd;
    ASSERT_NE(entry, nullptr);

    ::SetDlgItemTextA(entry, IDC_TICKET_PHONE, "1381234567");  // 10 digits
    Click(entry, IDC_TICKET_SUBMIT);
    // Comparing the whole vector also proves that exactly one box appeared. The refused number
    // leaves the window open for another try.
    EXPECT_EQ(a.boxes, std::vector<std::string>{"你输入的手机号码有误，请重新输入！"});
    EXPECT_TRUE(a.submitted.empty());
    EXPECT_TRUE(popup->IsShown());

    ::SetDlgItemTextA(entry, IDC_TICKET_PHONE, "13812345678");
    ::SetDlgItemTextA(entry, IDC_TICKET_SECOND, "张三");
    ::SetDlgItemTextA(entry, IDC_TICKET_THIRD, "某地某路1号");
    Click(entry, IDC_TICKET_SUBMIT);
    ASSERT_EQ(a.submitted.size(), 1u);
    const auto& record = a.submitted[0];
    ASSERT_EQ(record.size(), kExchangeRecordSize);
    // The prize index is a little-endian 32-bit value at offset 16. The texts follow as
    // zero-terminated fields, and their order is not that of the dialog: the second edit goes to
    // 52, ahead of the phone at 72. The player name at 20 is not typed in the dialog.
    EXPECT_EQ(LoadLe32(record.data() + 16), 6u);
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 20), "玩家甲");
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 52), "张三");
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 72), "13812345678");
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 92), "某地某路1号");
    ASSERT_EQ(a.statusTexts.size(), 1u);
    EXPECT_EQ(a.statusTexts[0].second, 1);
    EXPECT_FALSE(popup->IsShown());
    // Null handles show that both windows were destroyed and not merely hidden.
    EXPECT_EQ(popup->m_hWnd, nullptr);
    EXPECT_EQ(popup->EntryDialog().m_hWnd, nullptr);
}

TEST_F(TicketEntryTest, TheCloseButtonDestroysTheWindowAndTheNextClickMakesItAgain) {
    Activity a(false);
    CLayeredPopupDlg* popup = ClickPrize(a, 0);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->EntryDialog().m_hWnd, nullptr);
    Click(popup->EntryDialog().m_hWnd, IDC_TICKET_CLOSE);
    EXPECT_EQ(popup->m_hWnd, nullptr);
    EXPECT_TRUE(a.submitted.empty());

    // The same object comes back, so a close must leave it fit to create its windows again, now
    // with the new prize.
    EXPECT_EQ(ClickPrize(a, 17), popup);
    ASSERT_NE(popup->m_hWnd, nullptr);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(popup->EntryDialog().GetPrize(), 17);
    // The edit limits follow the record's fields.
    EXPECT_EQ(::SendDlgItemMessageA(popup->EntryDialog().m_hWnd, IDC_TICKET_PHONE, EM_GETLIMITTEXT, 0, 0), 16);
    EXPECT_EQ(::SendDlgItemMessageA(popup->EntryDialog().m_hWnd, IDC_TICKET_THIRD, EM_GETLIMITTEXT, 0, 0), 46);
    popup->Close();
    EXPECT_FALSE(popup->IsShown());
}

}  // namespace
