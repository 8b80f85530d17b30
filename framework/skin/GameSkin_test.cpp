/*
 * Runs CGameSkin against real skin folders and a real settings file under the temp folder, and
 * checks the choice of skin, the values read from it and the menu. The SkinFolder fixture gives
 * each test its own program folder; tests write skins there first and call LoadSkin afterwards,
 * since the listing is made during that call. The menu test needs more, because ShowSkinMenu
 * blocks until the menu closes: ShowMenu starts a timer beforehand, and ReadSkinMenu, run from the
 * menu's own message loop, copies the entries into g_seen and then closes the menu or chooses from
 * it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/skin/GameSkin.h"
#include "platform/skin/SkinLibrary.h"
#include "tests/fixtures/SkinWriter.h"

namespace {

// A program folder of its own under the temp folder, removed afterwards.
class SkinFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = "";
        ::GetTempPathA(MAX_PATH, temp);
        // The closing backslash is needed: CGameSkin appends "skins\" to this folder without
        // adding a separator.
        app = std::string(temp) + "skin_test_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        std::error_code ignored;
        // Clears what an interrupted earlier run may have left, as a stale skin would change the
        // counts. The error_code overloads keep a missing folder from throwing.
        std::filesystem::remove_all(app, ignored);
        std::filesystem::create_directories(app, ignored);
        settings = app + "mlkp.ini";
        skin.SetPaths(app.c_str(), settings.c_str());
    }
    void TearDown() override {
        // The library's current skin is kept outside the fixture's object, so it is taken out here
        // before the next test starts and before the files go.
        skin.UnloadSkin();
        std::error_code ignored;
        std::filesystem::remove_all(app, ignored);
    }
    std::string Skin(const std::string& name, const std::string& ini) {
        return WriteSkinFile(app + "skins\\" + name, ini);
    }
    std::string StoredPath() const {
        char value[260] = "";
        ::GetPrivateProfileStringA("SKIN", "Path", "", value, sizeof value, settings.c_str());
        return value;
    }

    std::string app, settings;
    CGameSkin skin;
};

TEST_F(SkinFolder, WithoutSkinsEveryGetterGivesItsDefault) {
    EXPECT_EQ(skin.LoadSkin(), 0);
    EXPECT_FALSE(skin.HasSkin());
    EXPECT_TRUE(skin.GetSkinIndexMap().empty());
    EXPECT_EQ(skin.GetCurrentSkinIndex(), -1);
    EXPECT_EQ(skin.GetSplitterVerWidth(), 8);
    EXPECT_EQ(skin.GetSplitterHorHeight(), 6);
    EXPECT_EQ(skin.GetAdvertLeft(), 3);
    EXPECT_EQ(skin.GetDlgBarButtonWidth(), 0);
    EXPECT_EQ(skin.GetSkinFolder(), "");
    EXPECT_EQ(skin.GetBitmapResourcePath("CommDlgBK"), "");
    FrameColors colors{};
    skin.GetFrameColors(colors);
    EXPECT_EQ(colors.leftOut, 0x808080u);
    EXPECT_EQ(colors.rightIn, 0xC8D0D4u);
    EXPECT_EQ(skin.GetSkinColor("CommColors", "WaitBarfg", 0x123456), 0x123456u);
    // With skin1 missing the fallback is not taken, so no path is written either.
    EXPECT_EQ(StoredPath(), "");
}

// The stored path names the folder "gone", which does not exist, so LoadSkin falls back to skin1
// and rewrites the setting. Four folders exist but only three hold a skin.ini, hence the map size
// of 3.
TEST_F(SkinFolder, TheDefaultSkinIsChosenAndWrittenWhenTheStoredOneIsGone) {
    const std::string a = Skin("skinA", "[SKIN]\nName=甲\n");
    const std::string one = Skin("skin1", "[SKIN]\nName=默认\n");
    const std::string b = Skin("skinB", "[SKIN]\n");
    std::filesystem::create_directories(app + "skins\\empty");  // no skin.ini: skipped
    ::WritePrivateProfileStringA("SKIN", "Path", (app + "skins\\gone\\skin.ini").c_str(), settings.c_str());
    EXPECT_EQ(skin.LoadSkin(), 1);
    EXPECT_TRUE(skin.IsCurrentSkin(one.c_str()));
    EXPECT_EQ(StoredPath(), one);
    EXPECT_EQ(SkinCurrentFile(), one);
    ASSERT_EQ(skin.GetSkinIndexMap().size(), 3u);
    // The listing follows the order the file system gives, so the test looks for the paths and
    // does not rely on their indexes.
    std::vector<std::string> found;
    for (const auto& entry : skin.GetSkinIndexMap()) found.push_back(entry.second);
    EXPECT_NE(std::find(found.begin(), found.end(), a), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), b), found.end());
    EXPECT_EQ(skin.GetSkinIndexMap().at(skin.GetCurrentSkinIndex()), one);
    EXPECT_EQ(skin.GetSkinName(a.c_str()), "甲");
    EXPECT_EQ(skin.GetSkinName(b.c_str()), "方案");
    EXPECT_EQ(skin.LoadSkinIcon(a.c_str()), nullptr);
    skin.UnloadSkin();
    EXPECT_FALSE(skin.HasSkin());
    EXPECT_EQ(SkinCurrentFile(), "");
    EXPECT_EQ(StoredPath(), one);  // the choice stays
}

// skin1 is present too, which shows that an existing stored path wins over the fallback.
TEST_F(SkinFolder, AStoredSkinIsTakenAsItIs) {
    Skin("skin1", "[SKIN]\n");
    const std::string other = Skin("other", "[SKIN]\n");
    std::string upper = other;
    // toupper is undefined for negative values, which a plain char above 127 can be, hence the
    // unsigned char.
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    ::WritePrivateProfileStringA("SKIN", "Path", other.c_str(), settings.c_str());
    skin.LoadSkin();
    EXPECT_EQ(skin.GetSkinFile().str(), other);
    EXPECT_TRUE(skin.IsCurrentSkin(upper.c_str()));  // case does not matter
    EXPECT_EQ(skin.GetSkinFolder().str(), app + "skins\\other\\");
}

TEST_F(SkinFolder, ValuesOfTheSkinFile) {
    const std::string file = Skin("skin1",
                                  "[FRAMECOLOR]\nLeftIn=255\nLeftOut=255 0\nRightIn=\nRightOut=1 2 3\n"
                                  "[SPLITTER]\nHorHeight=9\n[DLGBAR]\nAdvertTop=-4\nBTNWidth=abc\n"
                                  "[BitmapResource]\nCommDlgBK =  comm.bmp  \nDlgBarBKLeftWidth=12\n"
                                  "[JPGResource]\nBack=back.jpg\n");
    skin.LoadSkin();
    FrameColors colors{};
    skin.GetFrameColors(colors);
    EXPECT_EQ(colors.leftIn, 0xFFFFFFu);   // green and blue repeat red
    EXPECT_EQ(colors.leftOut, 0x0000FFu);  // blue repeats green
    EXPECT_EQ(colors.rightIn, 0xC8D0D4u);  // empty: the default
    EXPECT_EQ(colors.rightOut, RGB(1, 2, 3));
    EXPECT_EQ(skin.GetSplitterVerWidth(), 8);
    EXPECT_EQ(skin.GetSplitterHorHeight(), 9);
    // Shows that the sign survives the unsigned API.
    EXPECT_EQ(skin.GetAdvertTop(), -4);
    EXPECT_EQ(skin.GetDlgBarButtonWidth(), 0);
    EXPECT_EQ(skin.GetDlgBarBkLeftWidth(), 12);
    // The blanks around the name in the ini text are gone, otherwise the joined path would contain
    // them.
    EXPECT_EQ(skin.GetBitmapResourcePath("CommDlgBK").str(), app + "skins\\skin1\\comm.bmp");
    EXPECT_EQ(skin.GetJpgResourcePath("Back").str(), app + "skins\\skin1\\back.jpg");
    EXPECT_EQ(skin.GetJpgResourcePath("Missing").str(), app + "skins\\skin1\\");
}

TEST_F(SkinFolder, AtMostSixtyFourSkinsAreListed) {
    for (int i = 0; i < 70; ++i) Skin("s" + std::to_string(i), "[SKIN]\n");
    skin.LoadSkin();
    EXPECT_EQ(skin.GetSkinIndexMap().size(), 64u);
    // Indexes start at 0, so 64 skins end at 63; the other 6 of the 70 folders are left out.
    EXPECT_EQ(skin.GetSkinIndexMap().rbegin()->first, 63);
}

// What the tracked skin menu held, and the keys that choose from it.
struct MenuSeen {
    // Command ids in menu order; the entry between the skins and the download item shows up as 0.
    std::vector<UINT> ids;
    std::vector<UINT> checked;
    // True picks the second entry by keyboard, false closes the menu without a choice.
    bool choose = false;
};
// Global because a timer callback gets no pointer of the caller's through which to hand results
// back.
MenuSeen g_seen;

// A timer repeats until killed, so each call first ends the one that fired and starts a new one
// only if it has to look again.
void CALLBACK ReadSkinMenu(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    // "#32768" is the system's window class for popup menus.
    HWND popup = ::FindWindowA("#32768", nullptr);
    static int tries = 0;
    // The count rises only while no visible menu is found. After 49 further looks, 100 ms apart,
    // the function goes on regardless, so a menu that never appears cannot keep the timer going.
    if ((!popup || !::IsWindowVisible(popup)) && ++tries < 50) {
        ::SetTimer(nullptr, 0, 100, &ReadSkinMenu);  // not up yet: look again
        return;
    }
    // The counter is static, so it is reset for the next menu shown.
    tries = 0;
    if (!popup) {
        ::EndMenu();
        return;
    }
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(popup, MN_GETHMENU, 0, 0));
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        const UINT itemId = ::GetMenuItemID(menu, i);
        g_seen.ids.push_back(itemId);
        if (::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) g_seen.checked.push_back(itemId);
    }
    // The keys are posted, not sent, so the menu's loop takes them after this callback returns.
    // The first Down selects the first entry, the second Down the second, and Return chooses it.
    if (g_seen.choose) {
        ::PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
        ::PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
        ::PostMessageA(popup, WM_KEYDOWN, VK_RETURN, 0);
    } else {
        ::EndMenu();
    }
}

// The old results are cleared and the timer is set before ShowSkinMenu, which returns only once
// the menu has closed. The owner is brought to the foreground because a popup menu needs that to
// take keys and close properly.
int ShowMenu(CGameSkin& skin, bool choose) {
    g_seen = MenuSeen{};
    g_seen.choose = choose;
    HWND owner = ::CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                   nullptr, nullptr, nullptr);
    ::SetForegroundWindow(owner);
    ::SetTimer(nullptr, 0, 300, &ReadSkinMenu);
    const int command = skin.ShowSkinMenu(400, 300, owner);
    ::DestroyWindow(owner);
    return command;
}

TEST_F(SkinFolder, TheMenuListsTheSkinsThenTheDownloadItem) {
    EXPECT_EQ(ShowMenu(skin, false), 0);  // no skin: only the download item
    EXPECT_EQ(g_seen.ids, std::vector<UINT>{20000});
    Skin("skinA", "[SKIN]\nName=A\n");
    Skin("skin1", "[SKIN]\nName=One\n");
    skin.LoadSkin();
    const int current = skin.GetCurrentSkinIndex();
    ASSERT_GE(current, 0);
    EXPECT_EQ(ShowMenu(skin, false), 0);  // dismissed
    EXPECT_EQ(g_seen.ids, (std::vector<UINT>{20001, 20002, 0, 20000}));
    // Which of the two skins comes first depends on the listing, so the expected id is worked out
    // from the current index: 20001 for index 0, 20002 for index 1.
    EXPECT_EQ(g_seen.checked, std::vector<UINT>{static_cast<UINT>(20001 + current)});
    EXPECT_EQ(ShowMenu(skin, true), 20002);  // the second item, chosen by the keyboard
}

}  // namespace
