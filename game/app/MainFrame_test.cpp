#include "game/app/MainFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "framework/skin/GameSkin.h"
#include "game/dialogs/GameDialogs.h"
#include "platform/skin/SkinLibrary.h"
#include "tests/fixtures/SkinWriter.h"

namespace {

// A skin object with the two skins; the frame is told a skin command directly.
class TwoSkins : public IFrameSkin {
public:
    int ShowSkinMenu(int, int, HWND) override { return 0; }
    const std::map<int, std::string>& GetSkinIndexMap() const override { return skins; }
    std::string GetSkinFile() const override { return current; }
    void SetPendingSkinFile(const std::string& path) override { pending = path; }
    std::string GetPendingSkinFile() const override { return pending; }
    std::map<int, std::string> skins;
    std::string current;
    std::string pending;
};

class SkinnedMainFrame : public CMainFrame {
public:
    IFrameSkin* GetFrameSkin() override { return &skin; }
    TwoSkins skin;
};

// A skin whose vertical and horizontal splitter bitmaps have the two colours.
std::string WriteSplitterSkin(const std::string& folder, COLORREF vertical, COLORREF horizontal) {
    if (!WriteSolidBitmap(folder + "\\ver.bmp", 8, 8, vertical) ||
        !WriteSolidBitmap(folder + "\\hor.bmp", 8, 6, horizontal)) {
        return std::string();
    }
    return WriteSkinFile(folder, "[BitmapResource]\nSplitterVerBK=ver.bmp\nSplitterHorBK=hor.bmp\n");
}

// The colour in the middle of a bar that the splitter draws into a white memory DC.
COLORREF BarColour(CSkinSplitterWnd& splitter, const RECT& bar) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 40, -40, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC memory = ::CreateCompatibleDC(nullptr);
    HBITMAP canvas = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, canvas);
    ::PatBlt(memory, 0, 0, 40, 40, WHITENESS);
    CDC dc;
    dc.Attach(memory);
    splitter.OnDrawSplitter(&dc, CSplitterWnd::splitBar, bar);
    dc.Detach();
    const COLORREF colour = ::GetPixel(memory, (bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2);
    ::SelectObject(memory, old);
    ::DeleteObject(canvas);
    ::DeleteDC(memory);
    return colour;
}

TEST(CMainFrame, AfterASkinSwitchTheSplittersTileTheNewSkinsBitmaps) {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "lc_mainframe_skins\\";
    const std::string red = WriteSplitterSkin(folder + "red", RGB(200, 0, 0), RGB(100, 0, 0));
    const std::string blue = WriteSplitterSkin(folder + "blue", RGB(0, 0, 200), RGB(0, 0, 100));
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(blue.empty());
    ASSERT_EQ(SkinLoad(red.c_str(), 1), 1);

    auto* frame = new SkinnedMainFrame;
    frame->skin.skins = {{0, red}, {1, blue}};
    frame->skin.current = red;
    ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
    const HWND window = frame->m_hWnd;
    ::KillTimer(window, FRAME_TIMER_HALL_WATCH);
    auto* outer = dynamic_cast<CSkinSplitterWnd*>(
        CWnd::FromHandlePermanent(::GetDlgItem(window, static_cast<int>(AFX_IDW_PANE_FIRST))));
    ASSERT_NE(outer, nullptr);
    auto* inner = dynamic_cast<CSkinSplitterWnd*>(outer->GetPane(0, 1));
    ASSERT_NE(inner, nullptr);
    const RECT vertical = {10, 0, 15, 40}, horizontal = {0, 10, 40, 15};
    EXPECT_EQ(BarColour(*outer, vertical), RGB(200, 0, 0));
    EXPECT_EQ(BarColour(*inner, horizontal), RGB(100, 0, 0));

    // The switch frees the red skin's bitmaps; the splitters must have taken the blue ones.
    frame->PostMessage(FRAME_MSG_SKIN_COMMAND, 20002);
    for (int i = 0; i < 400 && (SkinCurrentFile() != blue || ::IsIconic(window)); ++i) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
        ::Sleep(5);
    }
    ASSERT_EQ(SkinCurrentFile(), blue);
    EXPECT_EQ(BarColour(*outer, vertical), RGB(0, 0, 200));
    EXPECT_EQ(BarColour(*inner, horizontal), RGB(0, 0, 100));
    ::DestroyWindow(window);
    SkinRemove();
}

// A frame whose skin object is a real one over a program folder of the test's.
class RealSkinMainFrame : public CMainFrame {
public:
    explicit RealSkinMainFrame(CGameSkin& skin) : menu(skin) {}
    IFrameSkin* GetFrameSkin() override { return &menu; }
    CGameSkinMenu menu;
};

UINT g_chosenCommand = 0;

// Chooses the item with g_chosenCommand from the skin menu on screen with the keyboard.
void CALLBACK ChooseFromSkinMenu(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    HWND popup = ::FindWindowA("#32768", nullptr);
    static int tries = 0;
    if ((!popup || !::IsWindowVisible(popup)) && ++tries < 50) {
        ::SetTimer(nullptr, 0, 100, &ChooseFromSkinMenu);  // not up yet: look again
        return;
    }
    tries = 0;
    if (!popup) {
        ::EndMenu();
        return;
    }
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(popup, MN_GETHMENU, 0, 0));
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        if (::GetMenuItemID(menu, i) == 0) continue;  // separators are stepped over
        ::PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
        if (::GetMenuItemID(menu, i) == g_chosenCommand) break;
    }
    ::PostMessageA(popup, WM_KEYDOWN, VK_RETURN, 0);
}

TEST(CMainFrame, TheSkinMenuSwitchesToTheChosenSkin) {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    const std::string app = std::string(temp) + "lc_mainframe_app\\";
    const std::string red = WriteSplitterSkin(app + "skins\\skin1", RGB(200, 0, 0), RGB(100, 0, 0));
    const std::string blue = WriteSplitterSkin(app + "skins\\blue", RGB(0, 0, 200), RGB(0, 0, 100));
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(blue.empty());
    const std::string settings = app + "mlkp.ini";
    ::DeleteFileA(settings.c_str());
    CGameSkin skin;
    skin.SetPaths(app.c_str(), settings.c_str());
    ASSERT_EQ(skin.LoadSkin(), 1);  // skin1, the default
    ASSERT_EQ(SkinCurrentFile(), red);
    for (const auto& entry : skin.GetSkinIndexMap()) {
        if (entry.second == blue) g_chosenCommand = static_cast<UINT>(kFirstSkinCommand + entry.first);
    }
    auto* frame = new RealSkinMainFrame(skin);
    ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
    const HWND window = frame->m_hWnd;
    ::KillTimer(window, FRAME_TIMER_HALL_WATCH);
    frame->ShowWindow(SW_SHOW);
    ::SetForegroundWindow(window);
    auto* outer = dynamic_cast<CSkinSplitterWnd*>(
        CWnd::FromHandlePermanent(::GetDlgItem(window, static_cast<int>(AFX_IDW_PANE_FIRST))));
    ASSERT_NE(outer, nullptr);
    const RECT vertical = {10, 0, 15, 40};
    EXPECT_EQ(BarColour(*outer, vertical), RGB(200, 0, 0));

    // Again when a window of another process closed the menu before a skin was chosen.
    for (int attempt = 0; attempt < 5 && SkinCurrentFile() != blue; ++attempt) {
        ::SetTimer(nullptr, 0, 300, &ChooseFromSkinMenu);
        ASSERT_TRUE(frame->RequestSkinMenu(0));
        for (int i = 0; i < 400 && (SkinCurrentFile() != blue || ::IsIconic(window)); ++i) {
            MSG msg;
            while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
            ::Sleep(5);
        }
    }
    ASSERT_EQ(SkinCurrentFile(), blue);
    EXPECT_TRUE(skin.IsCurrentSkin(blue.c_str()));
    EXPECT_EQ(std::string(skin.GetPendingSkinFile()), blue);  // the frame's switch went through the skin object
    char stored[MAX_PATH] = "";
    ::GetPrivateProfileStringA("SKIN", "Path", "", stored, MAX_PATH, settings.c_str());
    EXPECT_EQ(std::string(stored), blue);  // kept as the chosen skin
    EXPECT_EQ(BarColour(*outer, vertical), RGB(0, 0, 200));
    ::DestroyWindow(window);
    skin.UnloadSkin();
}

TEST(CMainFrame, TheDialogBarRunsAlongTheTopAboveThePanes) {
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
    const HWND window = frame->m_hWnd;
    ::KillTimer(window, FRAME_TIMER_HALL_WATCH);
    frame->MoveWindow(0, 0, 1000, 700);
    const HWND bar = ::GetDlgItem(window, 141);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame->GetDialogBar()->m_hWnd, bar);
    RECT client{}, placed{}, panes{};
    ::GetClientRect(window, &client);
    ::GetWindowRect(bar, &placed);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&placed), 2);
    ::GetWindowRect(::GetDlgItem(window, static_cast<int>(AFX_IDW_PANE_FIRST)), &panes);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&panes), 2);
    // The template holds nothing: the bar is its bottom border, and the splitters start below it.
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.right, client.right);
    EXPECT_EQ(placed.bottom, 1);
    EXPECT_EQ(panes.top, placed.bottom);
    EXPECT_EQ(panes.bottom, client.bottom);
    ::DestroyWindow(window);
}

// A frame that is handed the hall's records as the framework's hall dispatch hands them.
class RecordMainFrame : public CMainFrame {
public:
    void HandOn(const BYTE* data, std::size_t length) { OnGameRecord(data, length); }
};

std::string ItemText(HWND dialog, int id) {
    char text[128] = {};
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

TEST(CMainFrame, AHallRecordOfAPlayerShowsItsDetailBesideThePlayerList) {
    auto* frame = new RecordMainFrame;
    ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
    const HWND window = frame->m_hWnd;
    ::KillTimer(window, FRAME_TIMER_HALL_WATCH);
    frame->MoveWindow(0, 0, 1000, 700);
    PlayerRecord record;
    record.userId = 1002;
    std::strcpy(record.userName, "下家");
    record.silver = 4500;
    BYTE bytes[PlayerRecord::kSize + 8] = {};
    WritePlayerRecord(record, bytes);
    // Shorter than a player record: refused, no popup.
    frame->HandOn(bytes, PlayerRecord::kSize - 1);
    EXPECT_EQ(frame->PlayerDetail(), nullptr);

    frame->HandOn(bytes, PlayerRecord::kSize);
    CPlayerDetailDlg* detail = frame->PlayerDetail();
    ASSERT_NE(detail, nullptr);
    const HWND popup = detail->m_hWnd;
    EXPECT_TRUE(::IsWindowVisible(popup));
    EXPECT_EQ(::GetWindow(popup, GW_OWNER), window);
    EXPECT_EQ(ItemText(popup, 1040), "下家");
    EXPECT_EQ(ItemText(popup, 1044), "4500两");
    // Right edge 5 pixels left of the player list, top at the table pane's top.
    RECT placed{}, list{}, table{};
    ::GetWindowRect(popup, &placed);
    frame->GetPlayerView()->GetWindowRect(&list);
    frame->GetTableView()->GetWindowRect(&table);
    EXPECT_EQ(placed.right, list.left - 5);
    EXPECT_EQ(placed.top, table.top);

    // Closed, then the next record: the same popup shows again with that record (a longer
    // record carries the player's 320 bytes first).
    ::SendMessageA(popup, WM_COMMAND, MAKEWPARAM(IDC_DETAIL_CLOSE, STN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(popup, IDC_DETAIL_CLOSE)));
    EXPECT_FALSE(::IsWindowVisible(popup));
    std::strcpy(record.userName, "上家");
    WritePlayerRecord(record, bytes);
    frame->HandOn(bytes, sizeof bytes);
    EXPECT_EQ(frame->PlayerDetail(), detail);
    EXPECT_TRUE(::IsWindowVisible(popup));
    EXPECT_EQ(ItemText(popup, 1040), "上家");
    ::DestroyWindow(window);
    EXPECT_FALSE(::IsWindow(popup));
}

}  // namespace
