// The game dialogs, welfare and the charge window in real windows: each opens, answers and
// closes; settings written by them keep the keys they do not own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/common/PostedPointers.h"
#include "game/dialogs/GameDialogRules.h"
#include "game/dialogs/GameDialogs.h"
#include "game/dialogs/WebChargeDlg.h"
#include "game/dialogs/WelfareDlg.h"
#include "platform/compat/WindowMessages.h"
#include "utility/ui/test_windows.h"

namespace {

// Private message number in the WM_APP range. Posted messages are handled in order, so one posted
// last arrives after the input queued before it.
const UINT kLater = WM_APP + 7;

// Text beyond 511 bytes is cut, and a missing control gives an empty string because the buffer
// starts empty.
std::string ItemText(HWND dialog, int id) {
    char text[512] = "";
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// A dialog that runs atInit once it is set up, and later when kLater arrives (post it last).
template <class Dialog>
class Probed : public Dialog {
public:
    using Dialog::Dialog;
    // Both are optional and must be set before DoModal. They run inside the dialog's own message
    // handling, so they may read controls that are gone once DoModal returns.
    std::function<void(HWND)> atInit, later;
    BOOL OnInitDialog() override {
        // The dialog's own set-up runs first, so atInit sees the controls filled. The focus result
        // is passed on unchanged.
        const BOOL focus = Dialog::OnInitDialog();
        if (atInit) atInit(this->m_hWnd);
        return focus;
    }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        // Without a later function the message goes on to the dialog like any other.
        if (message == kLater && later) {
            later(this->m_hWnd);
            *result = 0;
            return TRUE;
        }
        return Dialog::OnWndMsg(message, wParam, lParam, result);
    }
};

std::string TempPath(const char* name) {
    char folder[MAX_PATH];
    ::GetTempPathA(sizeof folder, folder);
    // GetTempPathA ends its result with a backslash, so the name is joined on directly.
    return std::string(folder) + name;
}

// A missing key and an empty one both give an empty string, because the default is empty.
std::string Profile(const std::string& path, const char* section, const char* key) {
    char text[256] = "";
    ::GetPrivateProfileStringA(section, key, "", text, sizeof text, path.c_str());
    return text;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps the \r\n pairs and the bitmap bytes exactly as given.
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A 24-bit BMP of the size, one colour.
std::string Bmp(int w, int h) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 30 needs 90 bytes and takes 92, a
    // width of 120 takes exactly 360.
    const int stride = (w * 3 + 3) & ~3;
    std::string out(54 + stride * h, '\0');
    // Writes the low n bytes of v from position at, lowest byte first, as the BMP headers need.
    auto put = [&](int at, unsigned v, int n) {
        for (int i = 0; i < n; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    // File size, then the pixel offset 54 (14 bytes of file header plus 40 of info header), the
    // info header size, width, height, one plane and 24 bits. Fields not written stay 0, which
    // means no compression.
    put(2, static_cast<unsigned>(out.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<unsigned>(w), 4);
    put(22, static_cast<unsigned>(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (std::size_t i = 54; i < out.size(); ++i) out[i] = '\x60';
    return out;
}

// No button is pressed in either call, so both boxes end by running out of time. The first then
// answers IDCANCEL, the second, with singleButton and focusOk set, IDOK.
TEST(GameMsgBox, CountsDownAndAnswersWithTheSecondsWrittenBack) {
    int seconds = 2;
    EXPECT_EQ(ShowGameMsgBox("余额不足", "确定", "取消", seconds, 0x21, 0, 0, 0, 0), IDCANCEL);
    EXPECT_EQ(seconds, 0);
    seconds = 1;
    EXPECT_EQ(ShowGameMsgBox("好", "确定", "取消", seconds, 0, 0, 0, 1, 1), IDOK);
}

// The request count outlives the dialog objects, so it is reset at the start and again at the end
// for the tests that follow. Two dialogs on chair 0 use up the requests, and the third finds the
// button disabled.
TEST(QuitRequestDlg, RequestsCountDownAndTheReasonIsSent) {
    gamedlg::ResetQuitRequests();
    for (const char* label : {"请求退出(2)", "请求退出(1)"}) {
        std::string sent, shown;
        Probed<CQuitRequestDlg> dialog(0, 0, [&](const char* reason) { sent = reason; });
        dialog.atInit = [&](HWND h) {
            // Read before the click, so the label still shows the count without this request: 2 in
            // the first round, 1 in the second. The click is posted rather than sent, so that it
            // is handled after the set-up has finished.
            shown = ItemText(h, IDC_QUIT_REQUEST);
            ::SetDlgItemTextA(h, IDC_QUIT_REASON, "家里有事");
            ::PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_QUIT_REQUEST, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(h, IDC_QUIT_REQUEST)));
        };
        // Sending a request closes with IDCANCEL, since the player has not left the game yet.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(shown, label);
        EXPECT_EQ(sent, "家里有事");
    }
    bool enabled = true;
    // The empty sender is enough here, because this dialog is only asked to force the quit.
    Probed<CQuitRequestDlg> third(0, 0, nullptr);
    third.atInit = [&](HWND h) {
        enabled = ::IsWindowEnabled(::GetDlgItem(h, IDC_QUIT_REQUEST)) != FALSE;
        ::PostMessageA(h, WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(third.DoModal(), IDOK);  // force quit
    EXPECT_FALSE(enabled);
    gamedlg::ResetQuitRequests();
}

TEST(QuitRequestDlg, TheLockHidesForceQuitAndTurnsItOff) {
    bool forceVisible = true;
    // The second argument is the lock. With it at 1 the posted IDOK must leave the dialog open.
    Probed<CQuitRequestDlg> dialog(1, 1, nullptr);
    dialog.atInit = [&](HWND h) {
        forceVisible = ::IsWindowVisible(::GetDlgItem(h, IDOK)) != FALSE;
        ::PostMessageA(h, WM_COMMAND, IDOK, 0);  // nothing while locked
        ::PostMessageA(h, kLater, 0, 0);
    };
    // Cancel is posted only once the IDOK before it has been handled. Had IDOK closed the dialog,
    // DoModal would return IDOK and the check below would fail.
    dialog.later = [](HWND h) { ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0); };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(forceVisible);
}

TEST(QuitRequestDlg, EnterInTheReasonAddsALineAndDoesNotSubmit) {
    std::string reason;
    Probed<CQuitRequestDlg> dialog(1, 0, nullptr);
    // The keys are posted to the edit control so that they pass through the modal loop and
    // PreTranslateMessage, where Enter could otherwise become the default button. WM_NEXTDLGCTL
    // with TRUE takes a window handle and moves the focus there first.
    dialog.atInit = [&](HWND h) {
        HWND edit = ::GetDlgItem(h, IDC_QUIT_REASON);
        ::SetWindowTextA(edit, "ab");
        ::PostMessageA(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
        ::PostMessageA(edit, EM_SETSEL, 2, 2);  // after the dialog has taken the focus
        ::PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
        ::PostMessageA(edit, WM_CHAR, VK_RETURN, 0);
        ::PostMessageA(h, kLater, 0, 0);
    };
    // Runs after the queued keys, while the edit control still exists; its text could not be read
    // after DoModal.
    dialog.later = [&](HWND h) {
        reason = ItemText(h, IDC_QUIT_REASON);
        ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // rfind from position 0 tests only the start of the text, so further line breaks after the
    // first do no harm.
    EXPECT_EQ(reason.rfind("ab\r\n", 0), 0u) << reason;
}

// A window procedure cannot capture locals, so the answers are gathered in a global that the test
// clears before use.
std::vector<std::pair<WPARAM, LPARAM>> g_answers;

LRESULT CALLBACK OwnerProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer in wParam is used only after TakePaneRecord has accepted it. From then on this
    // procedure owns the record and deletes it once its values are copied.
    if (message == WM_QUIT_VOTE_ANSWER && TakePaneRecord(wParam)) {
        const auto* answer = reinterpret_cast<const PaneAnswer*>(wParam);
        g_answers.push_back({static_cast<WPARAM>(answer->userId), answer->answer});
        delete answer;
        return 0;
    }
    return ::DefWindowProcA(h, message, wParam, lParam);
}

TEST(QuitVoteDlg, AnAnswerReachesTheOwnerOnceAndThePopupGoes) {
    WNDCLASSA type{};
    type.lpfnWndProc = &OwnerProc;
    type.lpszClassName = "lc_vote_owner";
    ::RegisterClassA(&type);
    // A message-only window: it is never shown but still receives posted messages.
    HWND owner = ::CreateWindowExA(0, "lc_vote_owner", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    g_answers.clear();
    // Longer than the popup shows: of these 70 characters the reason field keeps the first 63.
    std::string longReason(70, 'r');
    // Allocated with new and not deleted here, since the popup deletes itself after sliding away.
    // The pointer must not be used once the popup is gone.
    auto* vote = new CQuitVoteDlg(owner, 77, longReason.c_str(), longReason.size());
    vote->SetStayTime(0);
    ASSERT_TRUE(vote->Show(IDD_QUIT_VOTE, nullptr));
    EXPECT_EQ(ItemText(vote->m_hWnd, IDC_VOTE_REASON), std::string(63, 'r'));
    EXPECT_NE(::SendDlgItemMessageA(vote->m_hWnd, IDC_VOTE_PORTRAIT, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    // Both answers are queued, agree first. Only the first may reach the owner; the refusal must
    // be dropped.
    for (int id : {IDC_VOTE_AGREE, IDC_VOTE_REFUSE}) {
        ::PostMessageA(vote->m_hWnd, WM_COMMAND, MAKEWPARAM(id, STN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(vote->m_hWnd, id)));
    }
    uitest::PumpUntil([&] { return CSlidePopupDlg::OpenCount() == 0; }, 5000);
    // A little more pumping lets a second answer, if one was posted, arrive and be counted.
    uitest::Pump(20);
    const auto answers = g_answers;
    EXPECT_EQ(CSlidePopupDlg::OpenCount(), 0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, 77u);
    // The value 1 is the agreement, so the first click won.
    EXPECT_EQ(answers[0].second, 1);
    ::DestroyWindow(owner);
}

// Keeps what the dialog hands over. The -1 start values tell a call that never came from one that
// passed 0, and the silver of 100 lies between the typed amounts 50 and 5000.
class FakeScene : public IAutoFillScene {
public:
    int threshold = -1, enabled = -1, silver = 100, taken = 0;
    bool may = true;
    void SetAutoFill(int t, int e) override {
        threshold = t;
        enabled = e;
    }
    bool MayFillNow() override { return may; }
    int GetOwnSilver() override { return silver; }
    void TakeSilverUpTo(int t) override { taken = t; }
};

TEST(AutoFillSilverDlg, ReadsAndWritesItsKeysAndFillsBelowTheThreshold) {
    const std::string path = TempPath("lc_autofill_test.dat");
    WriteFile(path, "[FIXDEPOSIT]\r\nAutoFix=300\r\nbAutoFix=1\r\nOther=kept\r\n[PLAYER]\r\nName=x\r\n");
    // With 100 silver, 5000 is above it and is taken; 50 is below, so taken stays 0; "abc" reads
    // as threshold 0. In the last case the threshold is still set, but MayFillNow is false and
    // nothing is taken.
    struct Case {
        const char* typed;
        bool may;
        int threshold, taken;
    } cases[] = {{"5000", true, 5000, 5000}, {"50", true, 50, 0}, {"abc", true, 0, 0}, {"5000", false, 5000, 0}};
    for (const Case& c : cases) {
        // The scene is new for each case, while the file carries over from one to the next.
        FakeScene scene;
        scene.may = c.may;
        std::string shown;
        Probed<CAutoFillSilverDlg> dialog(path.c_str(), scene);
        dialog.atInit = [&](HWND h) {
            shown = ItemText(h, IDC_AUTO_FILL_AMOUNT);
            ::SetDlgItemTextA(h, IDC_AUTO_FILL_AMOUNT, c.typed);
            ::CheckDlgButton(h, IDC_AUTO_FILL_SWITCH, BST_CHECKED);
            ::PostMessageA(h, WM_COMMAND, IDOK, 0);
        };
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(scene.threshold, c.threshold) << c.typed;
        EXPECT_EQ(scene.enabled, 1);
        EXPECT_EQ(scene.taken, c.taken) << c.typed;
        // The file keeps the text as typed, so "abc" stays "abc" although the scene got 0.
        EXPECT_EQ(Profile(path, "FIXDEPOSIT", "AutoFix"), c.typed);
        (void)shown;
    }
    FakeScene scene;
    std::string shown;
    bool checked = false;
    Probed<CAutoFillSilverDlg> cancelled(path.c_str(), scene);
    cancelled.atInit = [&](HWND h) {
        shown = ItemText(h, IDC_AUTO_FILL_AMOUNT);
        checked = ::IsDlgButtonChecked(h, IDC_AUTO_FILL_SWITCH) == BST_CHECKED;
        ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // The fourth case left 5000 and the switch on in the file, and a new dialog must load both.
    EXPECT_EQ(shown, "5000");
    EXPECT_TRUE(checked);
    // One foreign key sits in the dialog's own section and one in another; both must survive the
    // writes.
    EXPECT_EQ(Profile(path, "FIXDEPOSIT", "Other"), "kept");
    EXPECT_EQ(Profile(path, "PLAYER", "Name"), "x");
    ::DeleteFileA(path.c_str());
}

TEST(PlayerDetailDlg, FillsItsFieldsAndHidesWhenClosed) {
    // Must come from new, because destroying the window deletes the object. The handle is copied
    // below, so the checks after closing need no access to the object.
    auto* detail = new CPlayerDetailDlg;
    ASSERT_TRUE(detail->Create(nullptr));
    const HWND h = detail->m_hWnd;
    PlayerRecord r;
    r.userId = 42;
    std::strcpy(r.userName, "张三");
    r.portrait = 98765;  // no such file: the built-in icon
    r.silver = 1234;
    detail->SetPlayer(r);
    // Only the id, name, portrait and silver were set; the two percentages checked here come from
    // a record otherwise at its defaults.
    EXPECT_EQ(ItemText(h, 1040), "张三");
    EXPECT_EQ(ItemText(h, 1044), "1234两");
    EXPECT_EQ(ItemText(h, 1048), "0.00%");
    EXPECT_EQ(ItemText(h, 1053), "100%");
    EXPECT_FALSE(detail->HasOwnPortrait());
    ::ShowWindow(h, SW_SHOW);
    ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_DETAIL_CLOSE, STN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(h, IDC_DETAIL_CLOSE)));
    // Closing hides the window without destroying it, so the same popup can be filled and shown
    // again.
    EXPECT_TRUE(::IsWindow(h));
    EXPECT_FALSE(::IsWindowVisible(h));
    ::DestroyWindow(h);  // deletes the object
}

TEST(WelfareDialogs, ShowTheTermsAndAnswer) {
    // The refusal below uses this same record with a text of its own.
    welfare::WelfareRecord record;
    record.values[4] = 6;
    record.values[6] = 1000;
    record.values[7] = 2000;
    std::string offer;
    Probed<CWelfareDlg> dialog(record, nullptr);
    dialog.atInit = [&](HWND h) {
        offer = ItemText(h, IDC_WELFARE_TEXT);
        ::PostMessageA(h, WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The expected text comes from the same rule function the dialog uses, so this checks that the
    // text reaches the control, not its wording.
    EXPECT_EQ(offer, welfare::OfferText(record));
    std::string denied;
    Probed<CWelfareDeniedDlg> refusal("您该游戏中有1200两", record);
    refusal.atInit = [&](HWND h) {
        denied = ItemText(h, IDC_WELFARE_DENIED_TEXT);
        ::PostMessageA(h, WM_COMMAND, IDOK, 0);  // Enter: nothing
        ::PostMessageA(h, kLater, 0, 0);
    };
    // Cancel follows the ignored IDOK, so a result of IDCANCEL proves that Enter did not close the
    // refusal.
    refusal.later = [](HWND h) { ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0); };
    EXPECT_EQ(refusal.DoModal(), IDCANCEL);
    EXPECT_EQ(denied, welfare::DeniedText(record, "您该游戏中有1200两"));
}

TEST(WelfareCache, RoundTripsAndKeepsOtherKeys) {
    const std::string path = TempPath("lc_welfare_test.ini");
    WriteFile(path, "[GAMESET]\r\nMusic=1\r\n[WelfareConfig]\r\nUnknown=7\r\n");
    welfare::WelfareCache none;
    ::DeleteFileA(TempPath("lc_welfare_missing.ini").c_str());
    // The file was deleted just before, so this is the path where no cache exists.
    EXPECT_FALSE(ReadWelfareCache(TempPath("lc_welfare_missing.ini").c_str(), none));
    welfare::WelfareConfig config;
    config.activityId = 6;
    config.beginTime = 1000;
    // Still below 2147483647, the largest signed 32-bit value.
    config.endTime = 2000000000;
    config.status = 1;
    config.line = 1000;
    config.recordTime = 1700000000;
    WriteWelfareCache(path.c_str(), welfare::CacheOfConfig(config, 42));
    // A fresh record, so the values compared below can only have come from the file.
    welfare::WelfareCache read;
    ASSERT_TRUE(ReadWelfareCache(path.c_str(), read));
    EXPECT_EQ(read.userId, 42);
    EXPECT_EQ(read.recordTime, 1700000000);
    EXPECT_EQ(read.config.endTime, 2000000000);
    EXPECT_EQ(read.config.line, 1000);
    EXPECT_EQ(Profile(path, "WelfareConfig", "RecordTime"), "1700000000");
    // The foreign key in the cache's own section and the one in GAMESET must outlast the write.
    EXPECT_EQ(Profile(path, "WelfareConfig", "Unknown"), "7");
    EXPECT_EQ(Profile(path, "GAMESET", "Music"), "1");
    ::DeleteFileA(path.c_str());
}

TEST(WebChargeDlg, OpensSignedClosesAndOpensAgain) {
    CWebChargeDlg dialog;
    // An empty base address is turned down before any window is made.
    EXPECT_EQ(dialog.Open("", 10), 0);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    char folder[MAX_PATH];
    ::GetTempPathA(sizeof folder, folder);
    // The trailing backslash is needed, since the dialog appends its picture folder without adding
    // one.
    const std::string skin = std::string(folder) + "lc_charge_skin\\";
    ::CreateDirectoryA(skin.c_str(), nullptr);
    ::CreateDirectoryA((skin + "skins").c_str(), nullptr);
    ::CreateDirectoryA((skin + "skins\\reswebcharge").c_str(), nullptr);
    ::DeleteFileA((skin + "skins\\reswebcharge\\btnChargeClose.bmp").c_str());
    // Must precede Open, because the pictures are loaded while the window is being created.
    dialog.SetSkinFolder(skin);
    // A result of 1 says only that the address was not empty, so the window itself is checked
    // next.
    ASSERT_EQ(dialog.Open("https://pay.example.com/charge.php", 10), 1);
    ASSERT_TRUE(::IsWindow(dialog.m_hWnd));
    RECT r{};
    ::GetWindowRect(dialog.m_hWnd, &r);
    EXPECT_EQ(r.right - r.left, 462);
    EXPECT_EQ(r.bottom - r.top, 416);
    ::GetWindowRect(dialog.CloseButton().m_hWnd, &r);
    EXPECT_EQ(r.right - r.left, 34);  // no pictures: the default size
    EXPECT_EQ(r.bottom - r.top, 23);
    // Only the start and one parameter are compared. The current time is also handed to the
    // address builder, so the rest may differ between runs.
    EXPECT_EQ(dialog.Address().rfind("https://pay.example.com/charge.php?hall_id=0&game_id=231&game_code=mlkp&uid=0", 0), 0u);
    EXPECT_NE(dialog.Address().find("&init_money=10"), std::string::npos);
    // Row 5 lies within the 18 rows that act as a title bar and row 100 lies below them. The hit
    // test takes screen coordinates, hence the conversion.
    POINT top{20, 5}, below{20, 100};
    ::ClientToScreen(dialog.m_hWnd, &top);
    ::ClientToScreen(dialog.m_hWnd, &below);
    EXPECT_EQ(::SendMessageA(dialog.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(top.x, top.y)), HTCAPTION);
    EXPECT_NE(::SendMessageA(dialog.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(below.x, below.y)), HTCAPTION);
    std::vector<BYTE> posted;
    BOOL cancel = FALSE;
    // The handlers are called directly, so these checks need no real navigation.
    dialog.Page().OnBeforeNavigate2("zorapp://memberclose/", 0, nullptr, posted, nullptr, &cancel);
    EXPECT_TRUE(cancel);
    cancel = FALSE;
    // The browser's cancelled page counts as a failure; the upper-case name also shows that case
    // is ignored.
    dialog.Page().OnBeforeNavigate2("res://ieframe.dll/NAVCANCL.htm", 0, nullptr, posted, nullptr, &cancel);
    EXPECT_TRUE(dialog.Page().NavigationFailed());
    dialog.Page().OnDocumentComplete("https://pay.example.com/charge.php");
    EXPECT_FALSE(dialog.Page().PageLoaded());  // an error was seen
    ::SendMessageA(dialog.m_hWnd, WM_COMMAND, kChargeCloseId, 0);
    // Only the window is gone. The dialog object remains and is opened again below.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    // A strip of 120 by 20 is cut into four pictures of 30 by 20, and the button takes that size
    // in place of 34 by 23.
    WriteFile(skin + "skins\\reswebcharge\\btnChargeClose.bmp", Bmp(120, 20));
    ASSERT_EQ(dialog.Open("https://pay.example.com/charge.php", 50), 1);
    ::GetWindowRect(dialog.CloseButton().m_hWnd, &r);
    EXPECT_EQ(r.right - r.left, 30);
    EXPECT_EQ(r.bottom - r.top, 20);
    EXPECT_TRUE(dialog.CloseButton().HasBitmaps());
    // The second Open replaced the amount 10 kept from the first.
    EXPECT_NE(dialog.Address().find("&init_money=50"), std::string::npos);
    ::SendMessageA(dialog.m_hWnd, WM_COMMAND, kChargeCloseId, 0);
}

TEST(WebChargeDlg, LoadButtonBitmapsRefusesMissingFiles) {
    CChargeCloseButton button;
    // The load fails before the button is touched, so it has no pictures afterwards.
    EXPECT_EQ(LoadButtonBitmaps(button, "Z:\\no\\such\\file.bmp"), 0);
    EXPECT_FALSE(button.HasBitmaps());
}

}  // namespace
