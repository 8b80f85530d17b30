#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mfc/CDialog.h"
#include "utility/net/AesCipher.h"
#include "utility/ui/HtmlControls.h"
#include "utility/ui/test_windows.h"

namespace {

const std::vector<BYTE> kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// An allow-list file holding the hosts, enciphered under kKey.
std::string WriteAllowList(const std::vector<std::string>& hosts) {
    const std::string path = "html_allow_test.dat";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    CAesCipher aes;
    aes.SetKey(kKey.data(), 128);
    for (const std::string& host : hosts) {
        BYTE plain[64] = {}, out[80];
        std::memcpy(plain, host.data(), host.size());
        std::size_t n = 0;
        aes.EncryptEcb(plain, 64, out, &n);
        std::fwrite(out, 1, 64, f);
    }
    std::fclose(f);
    return path;
}

std::vector<std::string> g_opened;
void RecordOpen(const char* address) { g_opened.push_back(address); }

class HtmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        CFixHtmlView::SetAllowListKey(kKey);
        CFixHtmlView::SetExternalOpener(&RecordOpen);
        g_opened.clear();
        list = WriteAllowList({"x.y"});
        ASSERT_TRUE(dialog.Create(202));
    }
    void TearDown() override {
        dialog.DestroyWindow();
        CFixHtmlView::SetExternalOpener(nullptr);
        std::remove(list.c_str());
    }
    CDialog dialog{202};
    std::string list;
};

BOOL Cancelled(CFixHtmlView& view, const char* url) {
    BOOL cancel = FALSE;
    std::vector<BYTE> none;
    view.OnBeforeNavigate2(url, 0, "", none, "", &cancel);
    return cancel;
}

TEST_F(HtmlTest, ReplacesTheStaticAndShowsAPlainStateWithoutABrowser) {
    CHtmlCtrl missing;
    EXPECT_FALSE(missing.CreateFromStatic(999, &dialog));
    EXPECT_EQ(missing.m_hWnd, nullptr);
    RECT before;
    ::GetWindowRect(::GetDlgItem(dialog, 2021), &before);
    CHtmlCtrl html;
    ASSERT_TRUE(html.CreateFromStatic(2021, &dialog));
    EXPECT_EQ(::GetDlgItem(dialog, 2021), html.m_hWnd);  // the same id, in the static's place
    RECT after;
    html.GetWindowRect(&after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_TRUE(html.GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(html.HasBrowser());  // the browser control is not installed here
    EXPECT_EQ(html.GetLocationURL(), "");
    html.Navigate("http://www.x.y/pay", 0, nullptr, nullptr, "a=1", 0);
    EXPECT_EQ(html.GetShownAddress(), "http://www.x.y/pay");
    // The pane: the notice and the address as a link.
    const int w = after.right - after.left, h = after.bottom - after.top;
    uitest::Canvas canvas(w, h);
    CDC dc;
    dc.Attach(canvas.dc);
    html.OnDraw(&dc);
    dc.Detach();
    int text = 0, link = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = canvas.At(x, y);
            text += c == ::GetSysColor(COLOR_WINDOWTEXT);
            link += c == 0xEE0000;
        }
    EXPECT_GT(text, 20);
    EXPECT_GT(link, 20);
    // A click on the link opens it outside the client (filter off: any web address).
    TEXTMETRICA tm{};
    HDC screen = ::GetDC(html);
    ::SelectObject(screen, ::GetStockObject(DEFAULT_GUI_FONT));
    ::GetTextMetricsA(screen, &tm);
    ::ReleaseDC(html, screen);
    const LPARAM onLink = MAKELPARAM(12, 8 + tm.tmHeight + 6 + tm.tmHeight / 2);
    html.SendMessage(WM_LBUTTONUP, 0, onLink);
    EXPECT_EQ(g_opened, std::vector<std::string>{"http://www.x.y/pay"});
    html.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(w - 2, h - 2));  // beside the link: nothing
    EXPECT_EQ(g_opened.size(), 1u);
    html.DestroyWindow();
}

TEST_F(HtmlTest, AddressesOpenedOutsideFollowTheSameRules) {
    CHtmlCtrl html;
    ASSERT_TRUE(html.CreateFromStatic(2021, &dialog));
    html.SetAllowListFile(list.c_str());
    const struct {
        const char* address;
        BOOL filter;
        bool opened;
    } cases[] = {
        {"http://w.x.y/", TRUE, true},
        {"http://evil.com/", TRUE, false},
        {"http://evil.com/", FALSE, true},
        {"javascript:alert(1)", FALSE, false},
        {"file:///c:/windows/", FALSE, false},
        {"\"http://x.y/\" -evil", FALSE, false},
    };
    for (const auto& c : cases) {
        g_opened.clear();
        html.EnableFilter(c.filter);
        html.Navigate(c.address);
        EXPECT_EQ(html.OpenShownAddress() != FALSE, c.opened) << c.address;
        EXPECT_EQ(g_opened.size(), c.opened ? 1u : 0u) << c.address;
    }
    html.DestroyWindow();
}

TEST_F(HtmlTest, TheFilterCancelsWhatTheListRefuses) {
    CHtmlCtrl html;
    ASSERT_TRUE(html.CreateFromStatic(2021, &dialog));
    EXPECT_FALSE(Cancelled(html, "http://evil.com/"));  // filter off
    html.EnableFilter(TRUE);
    EXPECT_TRUE(Cancelled(html, "http://w.x.y/"));  // no list file: everything refused
    html.SetAllowListFile(list.c_str());
    EXPECT_FALSE(Cancelled(html, "http://w.x.y/"));
    EXPECT_FALSE(Cancelled(html, "https://x.y/"));
    EXPECT_TRUE(Cancelled(html, "http://evil.com?.x.y/"));
    EXPECT_TRUE(Cancelled(html, "javascript:alert(1)"));
    std::vector<std::string> hosts;
    EXPECT_EQ(html.LoadAllowList(hosts), 1);
    CFixHtmlView::SetAllowListKey({});
    hosts.clear();
    EXPECT_EQ(html.LoadAllowList(hosts), 0);  // no key: no list
    html.DestroyWindow();
}

// A URL command that records what was asked of it; "zorold:" and "zornew:" addresses post
// themselves to their owner, as the framework's command does.
struct Journal {
    int made = 0, handled = 0, opened = 0, deleted = 0;
};
Journal g_journal;

class FakeCommand : public IUrlCommand {
public:
    FakeCommand(CCommandHtmlCtrl* owner, const char* address) : m_owner(owner), m_address(address) { ++g_journal.made; }
    ~FakeCommand() override { ++g_journal.deleted; }
    BOOL IsOldScheme() override { return m_address.compare(0, 7, "zorold:") == 0; }
    BOOL IsNewScheme() override { return m_address.compare(0, 7, "zornew:") == 0; }
    BOOL IsMemberClose() override { return m_address == "zorapp://memberclose/"; }
    BOOL HandleUrl() override {
        ++g_journal.handled;
        if (IsOldScheme() || IsNewScheme()) {
            m_owner->PostMessage(WM_URL_COMMAND, reinterpret_cast<WPARAM>(this));
            return TRUE;
        }
        return IsMemberClose();
    }
    BOOL OpenUrl() override {
        ++g_journal.opened;
        return TRUE;
    }

private:
    CCommandHtmlCtrl* m_owner;
    std::string m_address;
};

IUrlCommand* MakeFake(CCommandHtmlCtrl* owner, const char* address) { return new FakeCommand(owner, address); }

class PageCtrl : public CCommandHtmlCtrl {
public:
    std::string page = "http://www.x.y/";
    bool top = true;

protected:
    CString PageAddress() const override { return CString(page.c_str()); }
    bool FromTopFrame() const override { return top; }
};

class Parent : public CWnd {
public:
    int received = 0;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == WM_URL_COMMAND) {
            ++received;
            delete reinterpret_cast<IUrlCommand*>(wParam);
            *result = 0;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
};

TEST_F(HtmlTest, CommandsRunOnlyFromTheTopFrameOfAnAllowedPage) {
    Parent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
    PageCtrl html;
    ASSERT_TRUE(html.Create(nullptr, nullptr, WS_CHILD, RECT{0, 0, 100, 100}, &parent, 5));
    html.SetAllowListFile(list.c_str());
    html.SetCommandFactory(&MakeFake);
    g_journal = Journal{};
    EXPECT_TRUE(Cancelled(html, "zornew://pay.x.y/charge"));
    uitest::Pump(50);
    EXPECT_EQ(g_journal.handled, 1);
    EXPECT_EQ(g_journal.opened, 1);  // run when its message arrived
    EXPECT_EQ(g_journal.deleted, 1);
    html.top = false;  // from a frame of the page
    EXPECT_TRUE(Cancelled(html, "zornew://pay.x.y/charge"));
    html.top = true;
    html.page = "http://evil.com/";  // from a page outside the list
    EXPECT_TRUE(Cancelled(html, "ZOROLD://pay.x.y/"));
    EXPECT_EQ(g_journal.made, 1);
    // A command word the command object does not take: deleted, then the filter decides.
    html.page = "http://x.y/";
    EXPECT_FALSE(Cancelled(html, "zorapp://other/"));
    html.EnableFilter(TRUE);
    EXPECT_TRUE(Cancelled(html, "zorapp://other/"));
    EXPECT_EQ(g_journal.made, g_journal.deleted);
    // The member-close command goes to the parent while the switch is on.
    html.SetPostMemberClose(1);
    EXPECT_TRUE(Cancelled(html, "zorapp://memberclose/"));
    uitest::Pump(50);
    EXPECT_EQ(parent.received, 1);
    EXPECT_EQ(g_journal.made, g_journal.deleted);
    // A command message the control did not post is ignored.
    FakeCommand stray(&html, "zornew://x.y/");
    html.SendMessage(WM_URL_COMMAND, reinterpret_cast<WPARAM>(&stray));
    EXPECT_EQ(g_journal.opened, 1);
    html.ClickLinkByText("anything");  // no document: nothing happens
    html.DestroyWindow();
}

// A control that hosts the browser control even without its HTML engine: the browser then
// fires its navigation events for real, though it shows no page.
template <typename Base>
class WithBrowser : public Base {
public:
    BOOL CanHostBrowser() override { return TRUE; }
    void OnNavigateError(const char* url, const char*, DWORD, BOOL*) override { errors.push_back(url); }
    std::vector<std::string> errors;
};

// Navigates and pumps until the browser has reported an error for the address (it cannot load
// a page here) or the time is up.
bool Reached(WithBrowser<CCommandHtmlCtrl>& html, const char* address) {
    html.errors.clear();
    html.Navigate(address);
    return uitest::PumpUntil([&] { return !html.errors.empty(); }, 3000);
}

TEST_F(HtmlTest, TheBrowsersOwnEventsAreFilteredAndRouted) {
    const std::string local = WriteAllowList({"x.y", "127.0.0.1"});
    WithBrowser<CCommandHtmlCtrl> html;
    ASSERT_TRUE(html.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, &dialog, 9));
    ASSERT_TRUE(html.HasBrowser());
    html.SetAllowListFile(local.c_str());
    html.EnableFilter(TRUE);
    html.SetCommandFactory(&MakeFake);
    EXPECT_FALSE(Reached(html, "http://evil.com/"));  // cancelled before it left
    EXPECT_EQ(html.GetLocationURL(), "");
    EXPECT_TRUE(Reached(html, "http://127.0.0.1:1/page"));  // allowed: it went (and failed to load)
    EXPECT_EQ(html.GetLocationURL(), "http://127.0.0.1:1/page");
    g_journal = Journal{};
    html.Navigate("zornew://pay.x.y/charge");  // from the top frame of an allowed page
    uitest::PumpUntil([&] { return g_journal.opened > 0; }, 2000);
    EXPECT_EQ(g_journal.handled, 1);
    EXPECT_EQ(g_journal.opened, 1);
    EXPECT_EQ(html.GetLocationURL(), "http://127.0.0.1:1/page");  // the command did not navigate
    html.DestroyWindow();
}

}  // namespace
