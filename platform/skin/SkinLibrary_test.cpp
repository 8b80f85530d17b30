/*
 * Drives the library through its public calls, with a hidden window standing in for a dialog and a
 * memory bitmap as the surface it erases. The skin state is process-wide, so TearDown removes the
 * skin after each test to keep it from leaking into the next. Painting is judged by two pixels:
 * the corner belongs to the window's own handler, the middle to the skin.
 */
#include "platform/skin/SkinLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "tests/fixtures/ImageWriter.h"

namespace {

std::string WriteFile(const std::string& path, const void* bytes, std::size_t n) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(bytes, 1, n, f);
        std::fclose(f);
    }
    return path;
}

std::string WriteSkin(const std::string& name, const std::string& ini) {
    return WriteFile("skin_library_test\\" + name + "\\skin.ini", ini.data(), ini.size());
}

// A 24-bit bitmap file of one colour.
void WriteBitmap(const std::string& path, int width, int height) {
    // Three bytes per pixel, so the 4 by 2 picture used below passes 24 bytes.
    const std::vector<BYTE> bytes = WriteBmp24(width, height, std::vector<BYTE>(width * height * 3, 0x40));
    WriteFile(path, bytes.data(), bytes.size());
}

// A window whose own erase handler marks the top-left pixel, as the dialogs draw their lines.
LRESULT CALLBACK MarkingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ERASEBKGND) {
        SetPixel(reinterpret_cast<HDC>(wParam), 0, 0, RGB(255, 0, 0));
        // Claims the erase without filling anything, so the other pixels show what was painted
        // before this handler ran.
        return TRUE;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class SkinLibraryTest : public testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = MarkingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "SkinLibraryTestDialog";
        // The class outlives each test, so later registrations fail harmlessly and the result is
        // not checked; the window creation below is.
        RegisterClassA(&wc);
        window = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // Made from the screen DC, because a fresh memory DC holds a monochrome bitmap and would
        // lose the colours.
        canvas = CreateCompatibleBitmap(screen, 20, 20);
        old = SelectObject(dc, canvas);
    }
    void TearDown() override {
        SkinRemove();
        // The canvas must be selected out of the DC before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(canvas);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        // Destruction also takes the window out of the library's dialog set if a test left it
        // skinned.
        DestroyWindow(window);
    }
    // Erases the window into the canvas (first painted white) and reads two pixels.
    void Erase(COLORREF& corner, COLORREF& middle) {
        RECT all = {0, 0, 20, 20};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // The message is sent directly with the memory DC, so the window need not be visible.
        SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        corner = GetPixel(dc, 0, 0);
        middle = GetPixel(dc, 10, 10);
    }

    HWND window = nullptr;
    HDC screen = nullptr, dc = nullptr;
    HBITMAP canvas = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(SkinLibraryTest, DialogBackgroundIsPaintedBeforeTheDialogsOwnHandler) {
    ASSERT_EQ(SkinLoad(WriteSkin("dialog", "[SkinColors]\nDialog=0 128 0\n").c_str(), 1), 1);
    COLORREF corner, middle;
    Erase(corner, middle);
    EXPECT_EQ(middle, RGB(255, 255, 255));  // not skinned yet

    ASSERT_EQ(skinppSetDialogEraseBkgnd(window, TRUE), 1);
    Erase(corner, middle);
    EXPECT_EQ(middle, RGB(0, 128, 0));
    // The red mark survives only if the skin was filled first and the window's handler ran
    // afterwards.
    EXPECT_EQ(corner, RGB(255, 0, 0));

    // A switch takes the new skin's colour.
    ASSERT_EQ(SkinSwitch(WriteSkin("dialog2", "[SkinColors]\nDialog=0 0 128\n").c_str(), 1), 1);
    Erase(corner, middle);
    // The brush cached for the first skin was green; blue shows that the switch discarded it.
    EXPECT_EQ(middle, RGB(0, 0, 128));

    ASSERT_EQ(skinppSetDialogEraseBkgnd(window, FALSE), 1);
    Erase(corner, middle);
    EXPECT_EQ(middle, RGB(255, 255, 255));
    EXPECT_EQ(corner, RGB(255, 0, 0));
    EXPECT_EQ(skinppSetDialogEraseBkgnd(nullptr, TRUE), 0);
}

TEST_F(SkinLibraryTest, PicturesAreLoadedOnceAndFreedWithTheSkin) {
    WriteBitmap("skin_library_test\\pictures\\ver.bmp", 4, 2);
    // Broken names a file that does not exist, while Missing, asked for below, is not named at
    // all. Both must give null.
    ASSERT_EQ(SkinLoad(WriteSkin("pictures", "[BitmapResource]\nSplitterVerBK=ver.bmp\nBroken=none.bmp\n").c_str(), 1), 1);
    HBITMAP ver = skinppGetBitmapRes("SplitterVerBK");
    ASSERT_NE(ver, nullptr);
    BITMAP info = {};
    ASSERT_NE(GetObjectA(ver, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 2);
    // The same handle again means the cache answered and no second bitmap was created.
    EXPECT_EQ(skinppGetBitmapRes("SplitterVerBK"), ver);
    EXPECT_EQ(skinppGetBitmapRes("Broken"), nullptr);
    EXPECT_EQ(skinppGetBitmapRes("Missing"), nullptr);
    SkinRemove();
    // GetObjectA returns 0 for a deleted handle, which shows that the removal really freed the
    // picture.
    EXPECT_EQ(GetObjectA(ver, sizeof info, &info), 0);
    EXPECT_EQ(skinppGetBitmapRes("SplitterVerBK"), nullptr);
    EXPECT_EQ(SkinCurrentFile(), "");
}

TEST_F(SkinLibraryTest, ColoursFollowTheSkinAndAFailedSwitchKeepsIt) {
    const std::string first = WriteSkin("colours", "[SkinColors]\nColor2=1 2 3\n");
    ASSERT_EQ(SkinLoad(first.c_str(), 1), 1);
    EXPECT_EQ(SkinColor(2), RGB(1, 2, 3));
    EXPECT_EQ(SkinColor(5), RGB(128, 128, 128));
    EXPECT_EQ(SkinSwitch("skin_library_test\\nowhere\\skin.ini", 1), 0);
    EXPECT_EQ(SkinCurrentFile(), first);
    EXPECT_EQ(SkinColor(2), RGB(1, 2, 3));
    // The flags value plays no part in the result; only the window's validity does.
    EXPECT_EQ(SkinWindow(window, 128), 1);
    EXPECT_EQ(SkinWindow(nullptr, 128), 0);
    // Unlike the failed switch above, a failed load gives up the current skin, so colour 2 falls
    // back to grey.
    EXPECT_EQ(SkinLoad("skin_library_test\\nowhere\\skin.ini", 1), 0);
    EXPECT_EQ(SkinColor(2), RGB(128, 128, 128));
}

}  // namespace
