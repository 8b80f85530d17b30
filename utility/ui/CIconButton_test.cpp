/*
 * Tests an owner-drawn button against live windows: its style and check messages, its painting,
 * its hovering and its handling of the focus. Three of the tests create a dialog and subclass
 * controls in it, so the buttons sit under a real dialog. The painting test instead fills a
 * DRAWITEMSTRUCT by hand, calls DrawItem on a canvas and reads single pixels back. The hover and
 * focus tests use the real cursor and keyboard focus, which makes them sensitive to other windows.
 */
#include <gtest/gtest.h>

#include "platform/mfc/CDialog.h"
#include "utility/ui/CIconButton.h"
#include "utility/ui/test_windows.h"

namespace {

// A square icon of one opaque colour.
HICON SolidIcon(int size, COLORREF color) {
    // The colour bitmap is matched to the screen DC, because a fresh memory DC holds a monochrome
    // bitmap and matching that would lose the colour.
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP image = ::CreateCompatibleBitmap(screen, size, size);
    // One bit per pixel; it is blackened below, and a 0 bit in an icon's mask means opaque.
    HBITMAP mask = ::CreateBitmap(size, size, 1, 1, nullptr);
    HGDIOBJ old = ::SelectObject(dc, image);
    HBRUSH brush = ::CreateSolidBrush(color);
    RECT r{0, 0, size, size};
    ::FillRect(dc, &r, brush);
    ::SelectObject(dc, mask);
    ::PatBlt(dc, 0, 0, size, size, BLACKNESS);
    ::SelectObject(dc, old);
    ICONINFO info{TRUE, 0, 0, mask, image};
    // CreateIconIndirect copies both bitmaps, so they can be deleted right after; the icon itself
    // is left to the caller.
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(brush);
    ::DeleteObject(image);
    ::DeleteObject(mask);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return icon;
}

DRAWITEMSTRUCT Item(HDC dc, HWND button, UINT state, int width, int height) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hwndItem = button;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, width, height};
    return item;
}

TEST(CIconButton, KeepsDefaultAndCheckBehaviourWhenOwnerDrawn) {
    CDialog dialog(201);
    ASSERT_TRUE(dialog.Create(201));
    CIconButton ok, check;
    ASSERT_TRUE(ok.SubclassDlgItem(2011, &dialog));
    ASSERT_TRUE(check.SubclassDlgItem(2012, &dialog));
    // The low five bits must equal owner draw exactly, so the default and check roles cannot live
    // in the style and have to be remembered by the button.
    EXPECT_EQ(ok.GetStyle() & 0x1F, static_cast<DWORD>(BS_OWNERDRAW));
    EXPECT_TRUE(ok.IsDefaultButton());
    EXPECT_TRUE(ok.SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON);
    ok.SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);  // the dialog manager moves the default away
    EXPECT_FALSE(ok.IsDefaultButton());
    EXPECT_TRUE(ok.SendMessage(WM_GETDLGCODE) & DLGC_UNDEFPUSHBUTTON);
    // Moving the default must not write the new type into the style, or the system would paint the
    // button itself.
    EXPECT_EQ(ok.GetStyle() & 0x1F, static_cast<DWORD>(BS_OWNERDRAW));
    ok.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_TRUE(ok.SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON);

    EXPECT_TRUE(check.IsCheckMode());
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), 0);
    // The state reads back as 0 or 1: 2 becomes 1, and 3 becomes 0 although the button was checked
    // just before.
    check.SendMessage(BM_SETCHECK, 2);
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), 1);
    check.SendMessage(BM_SETCHECK, 3);
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), 0);
    check.SendMessage(BM_CLICK);  // a click toggles it
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), 1);
    check.SendMessage(BM_CLICK);
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), 0);
    // Index 6 is answered with 3 by both calls; index 0 is accepted, so there it is the offset 256
    // that gives 5.
    EXPECT_EQ(check.SetColor(6, 0), 3);
    EXPECT_EQ(check.OffsetColor(6, 1), 3);
    EXPECT_EQ(check.OffsetColor(0, 256), 5);
    // The buttons were declared after the dialog and are destructed before it, so the windows are
    // destroyed here while the C++ objects still exist.
    dialog.DestroyWindow();
}

TEST(CIconButton, PaintsItsStateColourAndPlacesTheIcon) {
    uitest::Parent parent;
    CIconButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 40, 24}, &parent, 7));
    ASSERT_EQ(button.SetIcons(SolidIcon(16, 0x0000FF), nullptr), 0);
    button.SetColor(2, 0x00FF00);  // normal background
    button.SetColor(0, 0x000000);  // pressed or hovered
    button.SetColor(4, 0xFF0000);  // focused
    uitest::Canvas canvas(40, 24);
    DRAWITEMSTRUCT item = Item(canvas.dc, button, 0, 40, 24);
    button.DrawItem(&item);
    EXPECT_EQ(canvas.At(1, 1), 0x00FF00u);
    EXPECT_EQ(canvas.At(12, 4), 0x0000FFu);  // centred: 12..27 x 4..19
    // One pixel outside the icon on either side: (40 - 16) / 2 = 12 and (24 - 16) / 2 = 4 give its
    // first pixel, so 11 and 28 are background.
    EXPECT_EQ(canvas.At(11, 4), 0x00FF00u);
    EXPECT_EQ(canvas.At(28, 19), 0x00FF00u);
    item.itemState = ODS_SELECTED;
    button.DrawItem(&item);
    EXPECT_EQ(canvas.At(1, 1), 0x000000u);
    EXPECT_EQ(canvas.At(12, 4), 0x000000u);  // moved by (1, 1) while pressed
    // The icon now covers 13..28 x 5..20, which leaves (12, 4) to the pressed background.
    EXPECT_EQ(canvas.At(13, 5), 0x0000FFu);
    item.itemState = ODS_FOCUS;
    button.DrawItem(&item);
    EXPECT_EQ(canvas.At(1, 1), 0xFF0000u);
    // With a caption the icon stands 3 pixels from the left.
    button.SetWindowText("Go");
    item.itemState = 0;
    button.DrawItem(&item);
    EXPECT_EQ(canvas.At(3, 4), 0x0000FFu);
    EXPECT_EQ(canvas.At(2, 4), 0x00FF00u);
}

TEST(CIconButton, HoverMovesFromOneFlatButtonToItsNeighbour) {
    CDialog dialog(201);
    ASSERT_TRUE(dialog.Create(201));
    CIconButton left, right;
    ASSERT_TRUE(left.SubclassDlgItem(2013, &dialog));
    ASSERT_TRUE(right.SubclassDlgItem(2014, &dialog));
    // Away from the top left corner, where the other tests' windows open; the desktop and its
    // cursor are shared, so the pointer is put on the button until the button sees it there.
    ::SetWindowPos(dialog, HWND_TOPMOST, 640, 520, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    uitest::Pump(50);
    auto hover = [&](CIconButton& button) {
        return uitest::PumpUntil(
            [&] {
                ::SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
                RECT r;
                button.GetWindowRect(&r);
                ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                // Sent directly as well, since setting the cursor to where it already stands need
                // not produce a move message.
                button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
                return button.IsHovered();
            },
            2000);
    };
    // The pointer on one button leaves the other (mouse leave), whichever it came from.
    EXPECT_TRUE(hover(left));
    EXPECT_TRUE(uitest::PumpUntil([&] { return !right.IsHovered(); }, 2000));
    EXPECT_TRUE(hover(right));
    EXPECT_TRUE(uitest::PumpUntil([&] { return !left.IsHovered(); }, 2000));
    // Sent, not posted, so the hover must be gone by the time the call returns and no waiting is
    // needed.
    right.SendMessage(WM_CANCELMODE);
    EXPECT_FALSE(right.IsHovered());
    dialog.DestroyWindow();
}

TEST(CIconButton, DisablingHandsTheFocusOnOnlyWhenItHadIt) {
    CDialog dialog(201);
    ASSERT_TRUE(dialog.Create(201));
    CIconButton button;
    ASSERT_TRUE(button.SubclassDlgItem(2013, &dialog));
    const HWND other = ::GetDlgItem(dialog, 2012);
    ::SetFocus(other);
    button.EnableWindow(FALSE);
    EXPECT_EQ(::GetFocus(), other);  // not taken away from the other control
    button.EnableWindow(TRUE);
    button.SetFocus();
    ASSERT_EQ(::GetFocus(), button.m_hWnd);
    button.EnableWindow(FALSE);
    EXPECT_NE(::GetFocus(), button.m_hWnd);
    // The focus must land on some window of this thread, or keyboard input would go nowhere.
    EXPECT_NE(::GetFocus(), nullptr);
    dialog.DestroyWindow();
}

}  // namespace
