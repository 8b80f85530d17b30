// The dialogs in real windows: the count-down boxes count and answer, keys and styles decide the
// answer, the exit box closes the main window; the keypad types what its shuffled labels say;
// the money dialogs run their flows against a connection whose requests are scripted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/connection/GameConnection.h"
#include "framework/connection/GameConnectionCore.h"
#include "framework/connection/test_app.h"
#include "framework/dialogs/GameMsgDlg.h"
#include "framework/dialogs/ProtectPwdDlg.h"
#include "framework/dialogs/SafeBoxDlg.h"
#include "platform/mfc/CWinApp.h"
#include "platform/compat/LeReader.h"
#include "utility/base/Settings.h"
#include "utility/net/proxy/service_port.h"

namespace {

// The buffer starts empty and holds 255 characters, so longer texts come back cut.
std::string ItemText(HWND dialog, int id) {
    char text[256] = "";
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

RECT ItemRect(HWND dialog, int id) {
    // GetWindowRect gives screen coordinates. The rectangle is then mapped as two points, its
    // corners, into the dialog's client coordinates.
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog, id), &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A modal box that runs a check of its window once it is set up.
class ProbedMsgDlg : public CGameMsgDlg {
public:
    using CGameMsgDlg::CGameMsgDlg;
    // DoModal returns only once the box is closed, so a test looks at the open window through this
    // hook. It may stay empty.
    std::function<void(HWND)> probe;
    BOOL OnInitDialog() override {
        // The base class goes first, so the probe finds the controls with their text, icon and
        // enabled state already set.
        const BOOL focus = CGameMsgDlg::OnInitDialog();
        if (probe) probe(m_hWnd);
        return focus;
    }
};

TEST(CountdownBox, CountsDownAndAnswersByItsStyle) {
    struct Case {
        int style;
        INT_PTR answer;
    } cases[] = {{0x21, IDCANCEL}, {0, IDOK}, {0x41, IDCANCEL}, {0x10, IDOK}};
    // Nobody presses a button here, so the answer comes from the count-down: Cancel for the styles
    // that enable it (0x21, 0x41), OK for the others.
    for (const Case& c : cases) {
        ProbedMsgDlg box;
        box.SetText("count");
        box.SetStyle(c.style);
        box.SetSeconds(2);
        std::string shown;
        // The probe may capture locals by reference because it runs inside DoModal, while they are
        // still alive.
        box.probe = [&](HWND h) { shown = ItemText(h, IDC_COUNTDOWN_SECONDS); };
        EXPECT_EQ(box.DoModal(), c.answer) << c.style;
        EXPECT_EQ(shown, "2");
        EXPECT_EQ(box.GetSeconds(), 0);
    }
}

TEST(CountdownBox, StyleDecidesIconAndCancel) {
    for (int style : {0, 0x20}) {
        ProbedMsgDlg box;
        box.SetStyle(style);
        bool cancelEnabled = false, hasIcon = false;
        // OK is posted and not sent, so the box handles it only after its set-up has returned. The
        // checks above it therefore see an open box.
        box.probe = [&](HWND h) {
            cancelEnabled = ::IsWindowEnabled(::GetDlgItem(h, IDCANCEL)) != FALSE;
            hasIcon = ::SendDlgItemMessageA(h, IDC_COUNTDOWN_ICON, STM_GETICON, 0, 0) != 0;
            ::PostMessageA(h, WM_COMMAND, IDOK, 0);
        };
        EXPECT_EQ(box.DoModal(), IDOK);
        // The two styles are opposites: 0x20 enables Cancel and has no icon, 0 has an icon and a
        // disabled Cancel.
        EXPECT_EQ(cancelEnabled, style == 0x20) << style;
        EXPECT_EQ(hasIcon, style == 0) << style;
    }
}

TEST(CountdownBox, SpaceOnTheSecondButtonAnswersWithTheFirst) {
    ProbedMsgDlg box;
    box.SetStyle(0x21);
    box.SetSeconds(30);
    // The focus is put on the second button first, so the key press arrives where Space would
    // normally press that button and answer Cancel.
    box.probe = [](HWND h) {
        HWND second = ::GetDlgItem(h, IDCANCEL);
        ::SetFocus(second);
        ::PostMessageA(second, WM_KEYDOWN, VK_SPACE, 0);
    };
    EXPECT_EQ(box.DoModal(), IDOK);
    // A count-down that ran out would leave 0 seconds. More than 25 of the 30 left means that the
    // key ended the box.
    EXPECT_GT(box.GetSeconds(), 25);
}

TEST(CountdownBox, EscapeDoesNotCloseABoxWithoutCancel) {
    ProbedMsgDlg box;
    box.SetStyle(0);
    // Only the count-down can end this box, so one second keeps the wait short.
    box.SetSeconds(1);
    box.probe = [](HWND h) { ::PostMessageA(::GetDlgItem(h, IDOK), WM_KEYDOWN, VK_ESCAPE, 0); };
    EXPECT_EQ(box.DoModal(), IDOK);  // the count-down answered, not the Escape
    EXPECT_EQ(box.GetSeconds(), 0);
}

TEST(CountdownBox, SingleButtonIsCentred) {
    ProbedMsgDlg box;
    box.SetSingleButton(1);
    // Both variables start with values that fail the checks below, so a probe that never ran
    // cannot pass.
    bool secondVisible = true;
    int centreOffset = 100;
    box.probe = [&](HWND h) {
        secondVisible = ::IsWindowVisible(::GetDlgItem(h, IDCANCEL)) != FALSE;
        RECT window, button = ItemRect(h, IDOK);
        ::GetWindowRect(h, &window);
        // The button is in client coordinates and the window in screen coordinates, so only the
        // window's width is used, not its position.
        centreOffset = (button.left + button.right) / 2 - (window.right - window.left) / 2;
        ::PostMessageA(h, WM_COMMAND, IDOK, 0);
    };
    box.DoModal();
    EXPECT_FALSE(secondVisible);
    // Both centres are halved in integers, so one pixel of difference is allowed.
    EXPECT_LE(std::abs(centreOffset), 1);
}

TEST(CountdownBox, LongMessageGrowsTheBoxUnlessASizeIsGiven) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "这一行很长的提示文字需要更多的地方。";
    int plainHeight = 0, grownHeight = 0, widenedHeight = 0;
    // extraWidth also picks the case: negative means the short text, 0 the long text with no size
    // given, and a positive value the long text with that extra width.
    auto heightOf = [&](int extraWidth, int& height) {
        ProbedMsgDlg box;
        box.SetText(extraWidth < 0 ? "short" : text.c_str());
        if (extraWidth > 0) box.SetExtraWidth(extraWidth);
        box.probe = [&](HWND h) {
            RECT r;
            ::GetWindowRect(h, &r);
            height = r.bottom - r.top;
            ::PostMessageA(h, WM_COMMAND, IDOK, 0);
        };
        box.DoModal();
    };
    heightOf(-1, plainHeight);
    heightOf(0, grownHeight);
    heightOf(40, widenedHeight);
    EXPECT_GT(grownHeight, plainHeight);
    // The given width switches the growth off, so the long text leaves the height at that of the
    // short one.
    EXPECT_EQ(widenedHeight, plainHeight);
}

TEST(CountdownBox, ModelessBoxClosesTheMainWindowWhenItEnds) {
    CWinApp app("test");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    // The box has to find the window to close through the application object, so this is set
    // before the box is shown.
    app.m_pMainWnd = &main;
    auto* box = new CGameExitMsgDlg;
    box->SetText("bye");
    box->SetStyle(0x41);
    box->SetSeconds(1);
    box->SetLink("file:///C:/windows/notepad.exe", 1);  // not a web address: never opened
    ASSERT_TRUE(box->CreateAndShow());
    bool closed = false;
    // If the close message never comes, the loop ends after ten seconds and the test fails instead
    // of hanging.
    const DWORD deadline = ::GetTickCount() + 10000;
    MSG msg;
    while (!closed && ::GetTickCount() < deadline) {
        // A modeless box has no loop of its own, so the test pumps the messages. PeekMessage does
        // not block as GetMessage would, so the deadline is checked at least about every 50 ms
        // while the queue is empty.
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            continue;
        }
        // The message is taken out before it is dispatched, so the main window stays alive until
        // the test destroys it. Only a posted WM_CLOSE can be seen here; a sent one goes straight
        // to the window procedure.
        if (msg.hwnd == main.m_hWnd && msg.message == WM_CLOSE) {
            closed = true;
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    EXPECT_TRUE(closed);
    // main is destroyed before app at the end of the scope, so the pointer is cleared while it is
    // still valid.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

// The keypad, driven through its buttons once it is up.
class DrivenKeypad : public CProtectPwdDlg {
public:
    using CProtectPwdDlg::CProtectPwdDlg;
    std::function<void(CProtectPwdDlg&, HWND)> drive;
    BOOL OnInitDialog() override {
        const BOOL focus = CProtectPwdDlg::OnInitDialog();
        // Called after the base set-up, when the buttons carry their labels. The hook gets the
        // keypad as well as the window, because KeyValue tells which button types which digit.
        if (drive) drive(*this, m_hWnd);
        return focus;
    }
};

// The message is sent, so its effect is complete when Click returns and the stars can be read at
// once. The notification code goes into the high word of wParam, which lets a test imitate the
// second half of a double click.
void Click(HWND dialog, int id, WORD code = BN_CLICKED) {
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// Searches the ten keys for the one that holds the digit and returns its control id, or -1 if none
// does. Tests need it because a digit's place changes with the shuffle.
int KeyTyping(const CProtectPwdDlg& keypad, int digit) {
    for (int i = 0; i < 10; ++i) {
        if (keypad.KeyValue(i) == digit) return IDC_KEYPAD_FIRST_DIGIT + i;
    }
    return -1;
}

TEST(ProtectKeypadDialog, LabelsAreTheShuffledValuesAndTheAnswerUsesThem) {
    // The fixed seed gives the same shuffle on each run, which the check below that the labels are
    // not in plain order relies on.
    lc::CTableRandom random(12345);
    DrivenKeypad keypad(nullptr, &random);
    keypad.SetChallenge(12345678);
    std::string labels, starsAfterBackspace, starsAfterDoubleClick;
    keypad.drive = [&](CProtectPwdDlg& k, HWND h) {
        for (int i = 0; i < 10; ++i) labels += ItemText(h, IDC_KEYPAD_FIRST_DIGIT + i);
        // Four digits are typed and the 9 is taken back, which leaves 123 and three stars. The
        // double-click message on the backspace key counts as one more press.
        for (int d : {1, 2, 3, 9}) Click(h, KeyTyping(k, d));
        Click(h, IDC_KEYPAD_BACKSPACE, BN_DOUBLECLICKED);
        starsAfterBackspace = ItemText(h, IDC_KEYPAD_STARS);
        Click(h, KeyTyping(k, 4));
        Click(h, KeyTyping(k, 5));  // a double click: two messages, two digits
        Click(h, KeyTyping(k, 5), BN_DOUBLECLICKED);
        starsAfterDoubleClick = ItemText(h, IDC_KEYPAD_STARS);
        Click(h, IDC_KEYPAD_CONFIRM);
    };
    // The drive has already confirmed during set-up, so this returns without any input. A failure
    // here stops the test, as the collected texts would mean nothing.
    ASSERT_EQ(keypad.DoModal(), IDOK);
    std::string sorted = labels;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "0123456789");
    EXPECT_NE(labels, "0123456789");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(labels[i] - '0', keypad.KeyValue(i));
    EXPECT_EQ(starsAfterBackspace, "***");
    EXPECT_EQ(starsAfterDoubleClick, "******");
    // 123455 was typed, which splits into 1234 and 55. With the challenge halves the sum is 1234 +
    // 55 + 1234 + 5678 = 8201.
    EXPECT_EQ(keypad.GetAnswer(), 1234 + 55 + 1234 + 5678);
}

TEST(ProtectKeypadDialog, EscapeSendsNothing) {
    DrivenKeypad keypad;
    // Escape reaches a dialog as the IDCANCEL command, so that command is posted directly.
    keypad.drive = [](CProtectPwdDlg&, HWND h) { ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0); };
    EXPECT_EQ(keypad.DoModal(), IDCANCEL);
    EXPECT_EQ(keypad.GetAnswer(), 0);
}

// A connection whose safe-box requests answer from the test's script.
class ScriptedConnection : public CGameConnectionCore {
public:
    struct Call {
        std::string request;
        int amount;
        // The meaning depends on the request: the user id for "query", the protection answer for
        // "take", and 0 for "save".
        int answer;
    };
    std::vector<Call> calls;
    // A result of 0 makes the request fail. savedAmountBack is used only then, and 0 leaves the
    // caller's amount as it was.
    int saveResult = 1, saveCode = 10, savedAmountBack = 0;
    int queryResult = 1, queryCode = 10, challenge = 12345678;
    int takeResult = 1;
    std::string failureText = "失败了。";

    // The amount goes in and may come back changed: it is logged first as sent, and a failing save
    // can then overwrite it with the amount to offer instead.
    int SaveSilverToSafeBox(CString& text, int& amount, int& resultCode) override {
        calls.push_back({"save", amount, 0});
        resultCode = saveCode;
        if (!saveResult) {
            text = failureText.c_str();
            if (savedAmountBack) amount = savedAmountBack;
        }
        return saveResult;
    }
    int QueryProtectPassword(CString& text, BYTE* answer, int& resultCode) override {
        // The buffer carries the user id in and the challenge out, so it must be read before it is
        // cleared below.
        calls.push_back({"query", 0, static_cast<int>(LoadLe32(answer))});
        resultCode = queryCode;
        if (!queryResult) {
            text = failureText.c_str();
            return 0;
        }
        std::memset(answer, 0, kProtectAnswerSize);
        // The challenge goes into the second group of four bytes, while the first group stays
        // zero.
        StoreLe32(answer + 4, static_cast<std::uint32_t>(challenge));
        return 1;
    }
    bool IsServerConnected() override { return true; }
    // Refuses each raw exchange, so a request that is not scripted here fails instead of going out
    // over a network.
    bool ExchangeRequest(int, const BYTE*, int, bool, DWORD, int&, BYTE*&, int&, bool&) override { return false; }
    void GetMachineId(char* out) override { out[0] = '\0'; }
    DWORD GetTickCount32() override { return 0; }
    int TakeSilverFromSafeBox(CString& text, int amount, const BYTE* answer) override {
        calls.push_back({"take", amount, static_cast<int>(LoadLe32(answer))});
        // The query left the challenge from byte 4 on. Those bytes must be zero again in the take
        // request, so only the answer itself may be sent.
        for (std::size_t i = 4; i < kProtectAnswerSize; ++i) EXPECT_EQ(answer[i], 0);
        text = takeResult ? "银子已经成功划入您指定的游戏。" : "保护密码计算结果错误。";
        return takeResult;
    }
};

// Drives a modal dialog from a thread timer: message boxes are answered (their texts kept),
// otherwise the next step runs on the dialog.
class DialogDriver {
public:
    // At most one step runs per timer tick, and only while the dialog is enabled and no message
    // box is up.
    std::deque<std::function<void(HWND)>> steps;
    std::vector<std::string> boxTexts;
    // The same answer is given to every box of a run.
    int boxAnswer = IDOK;
    HWND dialog = nullptr;

    // Must be created before DoModal, which blocks the test. The timer has no window and fires
    // from whichever message loop the thread is running, including those of the dialog and its
    // message boxes.
    explicit DialogDriver(const char* dialogCaption) : m_caption(dialogCaption) {
        // A timer callback carries no user pointer, so the driver is reached through this static.
        // Only one driver may exist at a time.
        s_current = this;
        m_timer = ::SetTimer(nullptr, 0, 60, &Tick);
    }
    // The timer stops before the static is cleared, because Tick uses the pointer without checking
    // it.
    ~DialogDriver() {
        ::KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) { s_current->Step(); }
    static BOOL CALLBACK Visit(HWND window, LPARAM param) {
        auto* self = reinterpret_cast<DialogDriver*>(param);
        char cls[16] = "", caption[64] = "";
        ::GetClassNameA(window, cls, sizeof cls);
        // "#32770" is the system window class of dialogs and message boxes alike, so the caption
        // has to tell them apart.
        if (std::strcmp(cls, "#32770") != 0 || !::IsWindowVisible(window)) return TRUE;
        ::GetWindowTextA(window, caption, sizeof caption);
        // Any visible dialog with another caption is taken for a message box, so the caption given
        // to the driver must match exactly.
        if (self->m_caption == caption) {
            self->dialog = window;
        } else {
            self->m_box = window;
        }
        return TRUE;
    }
    void Step() {
        // The windows found at the last tick may be gone by now, so both are looked up afresh.
        dialog = m_box = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), &Visit, reinterpret_cast<LPARAM>(this));
        // Boxes come first, because the dialog below cannot go on until they are answered.
        if (m_box) {  // a message box over the dialog
            std::string text;
            for (HWND child = ::GetWindow(m_box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
                char cls[16] = "", t[256] = "";
                ::GetClassNameA(child, cls, sizeof cls);
                ::GetWindowTextA(child, t, sizeof t);
                // The icon of a message box is also a Static control, but has no text. The other
                // Static texts are joined in child order.
                if (lstrcmpiA(cls, "Static") == 0 && t[0]) text += t;
            }
            boxTexts.push_back(text);
            ::PostMessageA(m_box, WM_COMMAND, static_cast<WPARAM>(boxAnswer), 0);
            // The scripted step waits for a later tick, when the box is gone.
            return;
        }
        // The dialog is disabled while a message box is being made for it.
        if (!dialog || !::IsWindowEnabled(dialog) || steps.empty()) return;
        // The step is copied and removed before it runs. If it opens a message loop, the timer can
        // fire again inside it, and the same step must not start twice.
        auto step = steps.front();
        steps.pop_front();
        step(dialog);
    }
    static DialogDriver* s_current;
    std::string m_caption;
    HWND m_box = nullptr;
    UINT_PTR m_timer;
};
DialogDriver* DialogDriver::s_current = nullptr;

class MoneyDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[MAX_PATH];
        ::GetTempPathA(sizeof folder, folder);
        // The file is deleted before use, so amounts left by an aborted run cannot appear in the
        // history.
        m_settings = std::string(folder) + "lc_money_test.ini";
        ::DeleteFileA(m_settings.c_str());
        services.connection = &connection;
        // services keeps only a pointer into m_settings, so that string must not change while a
        // dialog can use it.
        services.settingsPath = m_settings.c_str();
        services.userId = 4321;
        // Only texts that are to be shown are recorded; calls with show equal to 0 are ignored.
        services.showStatusText = [this](const char* text, int show) {
            if (show) statusTexts.push_back(text);
        };
    }
    void TearDown() override { ::DeleteFileA(m_settings.c_str()); }
    // A missing key reads as an empty string, so a test cannot tell it from an empty value.
    std::string Stored(const char* key) const {
        char value[1024] = "";
        ::GetPrivateProfileStringA("DEPOSIT", key, "", value, sizeof value, m_settings.c_str());
        return value;
    }
    // A null value removes the key, which is how a test resets the history between its cases.
    void Store(const char* key, const char* value) const {
        ::WritePrivateProfileStringA("DEPOSIT", key, value, m_settings.c_str());
    }
    // Makes a step that fills in the field and presses OK. OK is posted, so the timer callback has
    // returned before the dialog starts a flow that opens message boxes. Only the text pointer is
    // captured, so the text must outlive the step.
    static std::function<void(HWND)> Type(int id, const char* text) {
        return [id, text](HWND h) {
            ::SetDlgItemTextA(h, id, text);
            ::PostMessageA(h, WM_COMMAND, IDOK, 0);
        };
    }

    ScriptedConnection connection;
    SafeBoxServices services;
    std::vector<std::string> statusTexts;

private:
    std::string m_settings;
};

TEST_F(MoneyDialogs, DepositAsksSavesAndRemembersTheAmount) {
    // Two of the four stored parts are valid amounts, so the list box must show two entries.
    Store("Save", "100|abc|0|200|");
    CSaveSilverDlg dlg(nullptr, services);
    dlg.SetCaptionText("长牌");
    dlg.SetInitialAmount(700);
    // The driver looks for the dialog's own title; the name set through SetCaptionText only turns
    // up in the question to the user.
    DialogDriver driver("存银子");
    std::string initial;
    LRESULT listed = 0;
    driver.steps.push_back([&](HWND h) {
        initial = ItemText(h, IDC_SAVE_AMOUNT);
        listed = ::SendDlgItemMessageA(h, IDC_SAVE_AMOUNT, CB_GETCOUNT, 0, 0);
        Type(IDC_SAVE_AMOUNT, "500")(h);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(initial, "700");
    EXPECT_EQ(listed, 2);
    ASSERT_EQ(connection.calls.size(), 1u);
    EXPECT_EQ(connection.calls[0].amount, 500);
    // The first box asks for confirmation and the second reports success, both answered with OK by
    // the driver.
    ASSERT_EQ(driver.boxTexts.size(), 2u);
    EXPECT_EQ(driver.boxTexts[0], "确定要从【长牌】划出【500两】银子到保险箱?");
    EXPECT_EQ(driver.boxTexts[1], "银子已经存入保险箱！");
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"正在存银子，请您稍候......"}));
    // Saving rewrites the whole list: the invalid parts are gone and the new amount stands last.
    EXPECT_EQ(Stored("Save"), "100|200|500|");
}

TEST_F(MoneyDialogs, DepositRefusesWhatIsNotAnAmountAndShowsTheCorrection) {
    connection.saveResult = 0;
    connection.saveCode = 60092;
    connection.savedAmountBack = 3000;
    CSaveSilverDlg dlg(nullptr, services);
    DialogDriver driver("存银子");
    std::string corrected;
    // The first step is refused with a box and sends nothing. The second asks, sends 5000 and
    // fails. The third runs once the boxes are answered and reads what the dialog put into the
    // field.
    driver.steps.push_back(Type(IDC_SAVE_AMOUNT, "500abc"));
    driver.steps.push_back(Type(IDC_SAVE_AMOUNT, "5000"));
    driver.steps.push_back([&](HWND h) {
        corrected = ItemText(h, IDC_SAVE_AMOUNT);
        ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(driver.boxTexts.size(), 3u);
    EXPECT_EQ(driver.boxTexts[0], "请输入银子数额。");
    // Index 1, not checked here, is the confirmation question for the 5000.
    EXPECT_EQ(driver.boxTexts[2], "失败了。");
    ASSERT_EQ(connection.calls.size(), 1u);  // nothing was sent for "500abc"
    // The amount that the failed request handed back replaces the typed 5000.
    EXPECT_EQ(corrected, "3000");
    // A failed deposit is not remembered.
    EXPECT_EQ(Stored("Save"), "");
}

TEST_F(MoneyDialogs, TakeFlows) {
    struct Case {
        const char* name;
        int queryResult, queryCode, takeResult;
        bool keypadAnswers;
        // -2 is a marker of this test and no dialog result: the dialog is expected to stay open
        // after the failure.
        INT_PTR dialogResult;
        std::vector<std::string> requests;
        // -1 means that no take request may be sent at all, while 0 is a real answer, sent when
        // there is no protection password.
        int sentAnswer;
        std::string storedTake;
    } cases[] = {
        {"with a protection password", 1, 10, 1, true, IDOK, {"query", "take"}, 1234 + 1234 + 5678, "800|"},
        {"without one (60000)", 0, 60000, 1, true, IDOK, {"query", "take"}, 0, "800|"},
        {"a failed query", 0, 60019, 1, true, -2, {"query"}, -1, ""},
        {"a cancelled keypad", 1, 10, 1, false, -2, {"query"}, -1, ""},
        {"a wrong answer (1011)", 1, 10, 0, true, IDCANCEL, {"query", "take"}, 1234 + 1234 + 5678, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connection.calls.clear();
        connection.queryResult = c.queryResult;
        connection.queryCode = c.queryCode;
        connection.takeResult = c.takeResult;
        // Removes the amount stored by the previous case, so each case starts with an empty
        // history.
        Store("Take", nullptr);
        // Keeps -1 if the keypad was never asked for.
        int askedChallenge = -1;
        services.askProtectAnswer = [&](CWnd*, int challenge, int& answer) {
            askedChallenge = challenge;
            // Plays a user who typed 1234: with challenge 12345678 the answer is 1234 + 1234 +
            // 5678 = 8146.
            answer = 1234 + challenge / 10000 + challenge % 10000;
            return c.keypadAnswers;
        };
        CTakeSilverDlg dlg(nullptr, services);
        dlg.SetCaptionText("长牌");
        DialogDriver driver("取银子");
        driver.steps.push_back(Type(IDC_TAKE_AMOUNT, "800"));
        // A refused take ends the dialog by itself, but after a failed query or a cancelled keypad
        // it has to be closed by a second step.
        if (c.dialogResult == -2) {  // the dialog stays: end it
            driver.steps.push_back([](HWND h) { ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0); });
        }
        const INT_PTR result = dlg.DoModal();
        EXPECT_EQ(result, c.dialogResult == -2 ? IDCANCEL : c.dialogResult);
        std::vector<std::string> requests;
        for (const auto& call : connection.calls) requests.push_back(call.request);
        EXPECT_EQ(requests, c.requests);
        ASSERT_FALSE(connection.calls.empty());
        EXPECT_EQ(connection.calls[0].answer, 4321);  // the query carries the user id
        if (c.sentAnswer >= 0) {
            ASSERT_EQ(connection.calls.size(), 2u);
            EXPECT_EQ(connection.calls[1].amount, 800);
            EXPECT_EQ(connection.calls[1].answer, c.sentAnswer);
        }
        // The keypad appears only after a successful query. The result 60000 goes on to the take
        // request without it.
        EXPECT_EQ(askedChallenge, c.queryResult ? 12345678 : -1);
        EXPECT_EQ(Stored("Take"), c.storedTake);
        if (c.takeResult && c.sentAnswer >= 0) {
            ASSERT_FALSE(driver.boxTexts.empty());
            // The final message names the caption set above and not the text that the connection
            // returned.
            EXPECT_EQ(driver.boxTexts.back(), "银子已经成功划入 长牌");
        }
    }
}

TEST_F(MoneyDialogs, ChallengeOutsideEightDigitsSendsNoTake) {
    connection.challenge = 100000000;
    // The keypad would report success, so it is the challenge itself that must stop the request.
    // 100000000 is the first value with nine digits.
    services.askProtectAnswer = [](CWnd*, int, int&) { return true; };
    CTakeSilverDlg dlg(nullptr, services);
    DialogDriver driver("取银子");
    driver.steps.push_back(Type(IDC_TAKE_AMOUNT, "800"));
    driver.steps.push_back([](HWND h) { ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(connection.calls.size(), 1u);
    EXPECT_EQ(connection.calls[0].request, "query");
}

// What the safe box's loopback server logged (its log sits beside its port file).
std::string SafeBoxServerLog() {
    const char* portFile = std::getenv("LC_SERVER_SAFEBOX_PORT_FILE");
    std::string path = portFile ? portFile : "";
    // The last five characters are replaced by ".log", as in "box.port" to "box.log". An unset
    // variable or a shorter path gives an empty log.
    if (path.size() < 5) return std::string();
    std::ifstream in(path.substr(0, path.size() - 5) + ".log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The money dialogs over the real connection to the loopback server's safe box (5000 in the box,
// protection password 1234, challenge 12345678), which checks the keypad's answer itself.
class SafeBoxAgainstTheServer : public MoneyDialogs {
protected:
    void SetUp() override {
        // The base fixture goes first and sets the scripted connection, which is replaced below
        // once the real one is connected.
        MoneyDialogs::SetUp();
        ASSERT_TRUE(AfxSocketInit());
        // Sockets must be started and their window class registered before the connection is
        // opened.
        CQepClientSock::RegisterSocketWindowClass();
        KeySettings keys;
        std::string error;
        ASSERT_TRUE(LoadKeySettings(LC_SETTINGS_FILE, keys, error)) << error;
        const int port = ReadServicePort("LC_SERVER_SAFEBOX_PORT_FILE");
        ASSERT_GT(port, 0);
        conn.LoadProxySettings("");  // no proxy
        // The key has to be in place before connecting, as the connection uses it with the server.
        ASSERT_EQ(conn.SetCipherKey(keys.serverKey.data(), static_cast<int>(keys.serverKey.size())), 1);
        int proxyFailed = 0;
        ASSERT_EQ(conn.ConnectServer("", "127.0.0.1", port, &proxyFailed), 1);
        services.connection = &conn;
        services.userId = app.userId;
    }
    void TearDown() override {
        // Undoes the set-up in reverse: the connection closes while its window class and the
        // socket library are still there.
        conn.Disconnect();
        CQepClientSock::UnregisterSocketWindowClass();
        WSACleanup();
        MoneyDialogs::TearDown();
    }
    // The real keypad: the keys are found by the digits their labels show, then confirmed.
    void TypeOnTheKeypad(const std::string& password) {
        // The password is captured by value, because this function is called later, when the
        // argument may be gone.
        services.askProtectAnswer = [password](CWnd* parent, int challenge, int& answer) {
            DrivenKeypad keypad(parent);
            keypad.SetChallenge(challenge);
            keypad.drive = [&](CProtectPwdDlg&, HWND h) {
                for (char digit : password) {
                    for (int key = IDC_KEYPAD_FIRST_DIGIT; key < int(IDC_KEYPAD_FIRST_DIGIT) + 10; ++key) {
                        // Keys are found by what the user would see, not through KeyValue, so this
                        // also checks that the labels match what the keys type.
                        if (ItemText(h, key) == std::string(1, digit)) Click(h, key);
                    }
                }
                Click(h, IDC_KEYPAD_CONFIRM);
            };
            // On a cancel the answer is left unset and the caller is told not to use it.
            if (keypad.DoModal() != IDOK) return false;
            answer = keypad.GetAnswer();
            return true;
        };
    }

    TestApp app;
    CGameConnection conn{nullptr, 0, 0, 0};
};

TEST_F(SafeBoxAgainstTheServer, TakesWithTheKeypadsAnswerAndDepositsBack) {
    struct Case {
        const char* what;
        const char* typed;
        bool take;
        INT_PTR result;
        const char* lastBox;
        const char* serverLine;
    } cases[] = {
        {"the protection password", "1234", true, IDOK, "银子已经成功划入 长牌", "safe box: take 800 with the right answer: taken"},
        {"a wrong one", "1235", true, IDCANCEL, "保护密码计算结果错误。", "safe box: take 800 with a wrong protection answer 8147"},
        {"a deposit", "", false, IDOK, "银子已经存入保险箱！", "safe box: save 300 of 5000 carried: saved"},
    };
    // The cases share one connection and run in order. The wrong password gives 1235 + 1234 + 5678
    // = 8147, the number expected in the server's line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For the deposit this only installs a keypad with nothing to type, since saving asks for
        // no protection answer.
        TypeOnTheKeypad(c.typed);
        DialogDriver driver(c.take ? "取银子" : "存银子");
        driver.steps.push_back(Type(c.take ? IDC_TAKE_AMOUNT : IDC_SAVE_AMOUNT, c.take ? "800" : "300"));
        INT_PTR result = 0;
        if (c.take) {
            CTakeSilverDlg dlg(nullptr, services);
            dlg.SetCaptionText("长牌");
            result = dlg.DoModal();
        } else {
            CSaveSilverDlg dlg(nullptr, services);
            dlg.SetCaptionText("长牌");
            result = dlg.DoModal();
        }
        EXPECT_EQ(result, c.result);
        ASSERT_FALSE(driver.boxTexts.empty());
        EXPECT_EQ(driver.boxTexts.back(), c.lastBox);
        // The whole log is searched, as it also holds lines from the earlier cases.
        EXPECT_NE(SafeBoxServerLog().find(c.serverLine), std::string::npos) << c.serverLine;
    }
}

}  // namespace
