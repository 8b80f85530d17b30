/*
 * Checks that a running frame's splitters follow a change of skin. Two skins are written to the
 * temporary folder, the frame is created under the red one and a posted command switches it to the
 * blue one. Before and after the switch, a bar of each splitter is drawn into memory and its
 * middle pixel compared with the skin's bitmap colour.
 */
#include "game/MainFrame.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/skin/SkinLibrary.h"
#include "tests/fixtures/SkinWriter.h"

namespace {

// A skin object with the two skins; the frame is told a skin command directly.
class TwoSkins : public IFrameSkin {
public:
    // The menu is never needed, as the test posts the skin command itself.
    int ShowSkinMenu(int, int, HWND) override { return 0; }
    const std::map<int, std::string>& GetSkinIndexMap() const override { return skins; }
    std::string GetSkinFile() const override { return current; }
    std::map<int, std::string> skins;
    std::string current;
};

class SkinnedMainFrame : public CMainFrame {
public:
    // Overriding this makes the frame take its skin list and current file from the test's object.
    IFrameSkin* GetFrameSkin() override { return &skin; }
    TwoSkins skin;
};

// A skin whose vertical and horizontal splitter bitmaps have the two colours.
std::string WriteSplitterSkin(const std::string& folder, COLORREF vertical, COLORREF horizontal) {
    // An empty string reports a failed bitmap, which the test's assertions on the returned paths
    // catch.
    if (!WriteSolidBitmap(folder + "\\ver.bmp", 8, 8, vertical) ||
        !WriteSolidBitmap(folder + "\\hor.bmp", 8, 6, horizontal)) {
        return std::string();
    }
    return WriteSkinFile(folder, "[BitmapResource]\nSplitterVerBK=ver.bmp\nSplitterHorBK=hor.bmp\n");
}

// The colour in the middle of a bar that the splitter draws into a white memory DC.
COLORREF BarColour(CSkinSplitterWnd& splitter, const RECT& bar) {
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down; it is 40 by 40 pixels with 24 bits each,
    // large enough for both test bars.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 40, -40, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC memory = ::CreateCompatibleDC(nullptr);
    HBITMAP canvas = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, canvas);
    ::PatBlt(memory, 0, 0, 40, 40, WHITENESS);
    CDC dc;
    dc.Attach(memory);
    splitter.OnDrawSplitter(&dc, CSplitterWnd::splitBar, bar);
    // The wrapper gives up the DC here, because this function still reads from it and deletes it
    // itself.
    dc.Detach();
    // For the vertical bar {10, 0, 15, 40} this reads (12, 20), for the horizontal one (20, 12).
    // White would mean that nothing was drawn there.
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
    // All four colours differ, so a wrong skin and a mix-up of the two directions both show.
    const std::string red = WriteSplitterSkin(folder + "red", RGB(200, 0, 0), RGB(100, 0, 0));
    const std::string blue = WriteSplitterSkin(folder + "blue", RGB(0, 0, 200), RGB(0, 0, 100));
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(blue.empty());
    // The red skin must be current before the frame is created, so that the splitters start with
    // its bitmaps.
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
    // The splitters are nested: the inner one sits in row 0, column 1 of the outer one.
    auto* inner = dynamic_cast<CSkinSplitterWnd*>(outer->GetPane(0, 1));
    ASSERT_NE(inner, nullptr);
    const RECT vertical = {10, 0, 15, 40}, horizontal = {0, 10, 40, 15};
    EXPECT_EQ(BarColour(*outer, vertical), RGB(200, 0, 0));
    EXPECT_EQ(BarColour(*inner, horizontal), RGB(100, 0, 0));

    // The switch frees the red skin's bitmaps; the splitters must have taken the blue ones.
    frame->PostMessage(FRAME_MSG_SKIN_COMMAND, 20002);
    // The command is only posted, so messages must be dispatched for it to run. The wait ends once
    // the blue skin is current and the window is not minimised, or after 400 rounds with 5 ms of
    // sleep each, about two seconds.
    for (int i = 0; i < 400 && (SkinCurrentFile() != blue || ::IsIconic(window)); ++i) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
        ::Sleep(5);
    }
    // Tells a wait that ran out from a splitter that kept the old colour.
    ASSERT_EQ(SkinCurrentFile(), blue);
    EXPECT_EQ(BarColour(*outer, vertical), RGB(0, 0, 200));
    EXPECT_EQ(BarColour(*inner, horizontal), RGB(0, 0, 100));
    ::DestroyWindow(window);
    SkinRemove();
}

}  // namespace
