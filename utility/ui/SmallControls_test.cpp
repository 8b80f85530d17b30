/*
 * Exercises four small window controls through real windows and messages rather than through their
 * internals alone. Each test creates its own parent, drives the control with sent messages or
 * paints it into a memory canvas, and then checks return values, pixels, window rectangles or the
 * mouse capture. The clipboard and the capture are shared by the whole desktop or thread, so the
 * tests put them into a known state before they check them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "utility/ui/CColorBandStatic.h"
#include "utility/ui/CLinkLabel.h"
#include "utility/ui/CNoReadEdit.h"
#include "utility/ui/CSkinSplitterWnd.h"
#include "utility/ui/test_windows.h"

namespace {

// A popup window without WS_VISIBLE, so the controls have a real parent while nothing appears on
// the screen.
class Parent : public CWnd {
public:
    Parent() { CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr); }
};

using uitest::Canvas;

TEST(CNoReadEdit, TextCannotBeReadByMessageUnlessAllowed) {
    Parent parent;
    CNoReadEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, RECT{0, 0, 100, 20}, &parent, 5));
    edit.SetWindowText("pass123");
    // The known content shows whether a refused read still wrote to the buffer.
    char buffer[16] = "untouched";
    EXPECT_EQ(::SendMessageA(edit, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_STREQ(buffer, "untouched");
    *reinterpret_cast<WORD*>(buffer) = sizeof buffer;
    // EM_GETLINE takes the buffer's capacity from its first word. Storing it overwrites the start
    // of the old content, so only the returned count is checked here.
    EXPECT_EQ(::SendMessageA(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_EQ(::SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0), 7);  // not blocked
    edit.AllowRead(TRUE);
    // Within one process this call goes through WM_GETTEXT, the same message that was refused
    // above.
    EXPECT_EQ(::GetWindowTextA(edit, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "pass123");
}

// The clipboard's text, empty when it holds none.
std::string ClipboardText() {
    std::string text;
    if (::OpenClipboard(nullptr)) {
        if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
            if (const char* p = static_cast<const char*>(::GlobalLock(data))) {
                // Copied while the block is locked, because the pointer must not be used after
                // GlobalUnlock.
                text = p;
                ::GlobalUnlock(data);
            }
        }
        ::CloseClipboard();
    }
    return text;
}

void SetClipboardText(const char* text) {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    // The clipboard needs movable memory, and after a successful SetClipboardData the system owns
    // the block, so it is not freed here. The extra byte holds the terminating zero.
    HGLOBAL data = ::GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
    lstrcpyA(static_cast<char*>(::GlobalLock(data)), text);
    ::GlobalUnlock(data);
    ::SetClipboardData(CF_TEXT, data);
    ::CloseClipboard();
}

TEST(CNoReadEdit, TextCannotBeCopiedOrCutUnlessAllowed) {
    Parent parent;
    CNoReadEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, RECT{0, 0, 100, 20}, &parent, 5));
    edit.SetWindowText("pass123");
    // A known text on the clipboard tells a refused copy from one that put something else there.
    SetClipboardText("marker");
    for (UINT message : {WM_COPY, WM_CUT}) {
        // Both messages act on the selection. Without one, the clipboard would keep its marker
        // even if copying were allowed.
        edit.SetSel(0, -1);
        edit.SendMessage(message, 0, 0);
        EXPECT_EQ(ClipboardText(), "marker") << message;
    }
    EXPECT_EQ(edit.SendMessage(WM_GETTEXTLENGTH, 0, 0), 7);  // not cut
    edit.AllowRead(TRUE);
    edit.SetSel(0, -1);
    edit.SendMessage(WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardText(), "pass123");
}

TEST(CColorBandStatic, DrawsSixStripesAndRotatesOnItsTimer) {
    Parent parent;
    CColorBandStatic strip;
    ASSERT_TRUE(strip.Create("", WS_VISIBLE, RECT{0, 0, 100, 10}, &parent, 1008));
    strip.SetColors(0x1A462E, 0x429473);
    Canvas canvas(100, 10);
    strip.Paint(canvas.dc);
    const COLORREF(&bands)[band::kBands] = strip.Bands();
    // Each stripe is probed at its first pixel and 15 further on. 100 pixels do not divide evenly
    // by six, so the last stripe starts at 80 and is 20 wide, not 16.
    const int starts[] = {0, 16, 32, 48, 64, 80};
    for (int i = 0; i < band::kBands; ++i) {
        EXPECT_EQ(::GetPixel(canvas.dc, starts[i], 5), bands[i]) << "stripe " << i;
        EXPECT_EQ(::GetPixel(canvas.dc, starts[i] + 15, 5), bands[i]) << "stripe " << i;
    }
    EXPECT_EQ(::GetPixel(canvas.dc, 99, 5), bands[5]);  // the last stripe runs to the edge
    // Copied by value, since bands is a reference and may show the rotated colours after the timer
    // message.
    COLORREF last = bands[5];
    // Sending the message directly makes one rotation happen at once, without waiting for a real
    // timer.
    strip.SendMessage(WM_TIMER, 1, 0);
    EXPECT_EQ(strip.Bands()[0], last);
}

TEST(CSkinSplitterWnd, TilesAlignToTheWindowOrigin) {
    // A 4x16 bitmap whose row r has the colour RGB(r * 10, 0, 0).
    Canvas tile(4, 16);
    // One colour per row lets a single pixel tell which source row was drawn there.
    for (int r = 0; r < 16; ++r) {
        RECT row{0, r, 4, r + 1};
        HBRUSH brush = ::CreateSolidBrush(RGB(r * 10, 0, 0));
        ::FillRect(tile.dc, &row, brush);
        ::DeleteObject(brush);
    }
    ::SelectObject(tile.dc, tile.old);  // the bitmap is drawn from another DC
    Canvas target(20, 80);
    ::PatBlt(target.dc, 0, 0, 20, 80, WHITENESS);
    CDC dc;
    dc.Attach(target.dc);
    CSkinSplitterWnd::TileBitmap(&dc, tile.bitmap, RECT{0, 30, 5, 70});  // a bar 40 high at y = 30
    // Tiles count from y = 0 and not from the bar's top: 30 % 16 = 14, so the bar begins with row
    // 14, whose red is 14 * 10 = 140.
    EXPECT_EQ(::GetPixel(target.dc, 2, 30), RGB(140, 0, 0));  // source row 14
    EXPECT_EQ(::GetPixel(target.dc, 2, 32), RGB(0, 0, 0));    // the next tile starts at row 0
    EXPECT_EQ(::GetPixel(target.dc, 2, 29), RGB(255, 255, 255));  // nothing above the bar
    EXPECT_EQ(::GetPixel(target.dc, 6, 40), RGB(255, 255, 255));  // nor right of it
    // CDC's destructor deletes a DC it still holds, and this one was made by the canvas.
    dc.Detach();
    // Selects the bitmap back into its own canvas and keeps the handle it replaces, which restores
    // the state from before the drawing.
    tile.old = ::SelectObject(tile.dc, tile.bitmap);
    // A negative position wraps upwards, -3 + 16 = 13, and a size of 0 gives 0 instead of a
    // division by zero.
    const int offsets[][3] = {{30, 16, 14}, {-3, 16, 13}, {32, 16, 0}, {7, 0, 0}};  // pos, size, offset
    for (const auto& o : offsets) {
        EXPECT_EQ(CSkinSplitterWnd::TileOffset(o[0], o[1]), o[2]) << o[0] << " " << o[1];
    }
}

// Where a child window stands in its parent's client area.
RECT PlaceOf(HWND child) {
    // The window rectangle is in screen coordinates; mapping its two corners turns it into the
    // parent's client coordinates.
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void ExpectRect(HWND child, RECT expected) {
    RECT r = PlaceOf(child);
    EXPECT_TRUE(::EqualRect(&r, &expected)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

TEST(CSkinSplitterWnd, ClientEdgePanesAndNestedSplittersCoverTheirCellsBorder) {
    Parent frame;
    CSkinSplitterWnd outer, inner;
    ASSERT_TRUE(outer.CreateStatic(&frame, 1, 2));
    CWnd table;
    ASSERT_TRUE(table.CreateEx(WS_EX_CLIENTEDGE, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1,
                               frame, nullptr));
    ASSERT_TRUE(outer.SetPane(0, 0, &table));
    // The nested splitter is created with the id of the outer cell that it fills.
    ASSERT_TRUE(inner.CreateStatic(&outer, 4, 1, WS_CHILD | WS_VISIBLE, static_cast<UINT>(outer.IdFromRowCol(0, 1))));
    ASSERT_TRUE(outer.SetPane(0, 1, &inner));
    // Only the last row gets a client edge, so one splitter shows both kinds of pane.
    CWnd rows[4];
    for (int r = 0; r < 4; ++r) {
        ASSERT_TRUE(rows[r].CreateEx(r == 3 ? WS_EX_CLIENTEDGE : 0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE,
                                     0, 0, 1, 1, inner, nullptr));
        ASSERT_TRUE(inner.SetPane(r, 0, &rows[r]));
    }
    outer.SetColumnInfo(0, 250, 10);
    inner.SetRowInfo(0, 50, 0);
    inner.SetRowInfo(1, 60, 0);
    inner.SetRowInfo(2, 70, 0);
    outer.MoveWindow(0, 0, 500, 360);
    // Borders 1, gaps 5: the table's cell is 1,1-251,359 and the inner splitter's 256,1-499,359.
    ExpectRect(table, RECT{0, 0, 252, 360});
    ExpectRect(inner, RECT{255, 0, 500, 360});
    // Inside the 245 x 360 inner splitter: rows 50, 60, 70 and the rest, 163.
    ExpectRect(rows[0], RECT{1, 1, 244, 51});  // no client edge: its cell exactly
    // Row 0 ends at 51, row 1 takes 56 to 116, and row 2 starts after another gap of 5 at 121 and
    // ends at 191.
    ExpectRect(rows[2], RECT{1, 121, 244, 191});
    // The last cell is 1,196-244,359; the client edge grows it by one pixel on each side.
    ExpectRect(rows[3], RECT{0, 195, 245, 360});

    outer.MoveWindow(0, 0, 200, 200);  // narrower than the table's ideal: it takes all, the rest vanishes
    ExpectRect(table, RECT{0, 0, 200, 200});
    EXPECT_FALSE(inner.GetStyle() & WS_VISIBLE);
    outer.MoveWindow(0, 0, 0, 0);
    // Starting at -1 shows that the 0 below was really written by GetColumnInfo.
    int current = -1, minimum = -1;
    outer.GetColumnInfo(0, current, minimum);
    EXPECT_EQ(current, 0);
    EXPECT_FALSE(table.GetStyle() & WS_VISIBLE);
}

TEST(CLinkLabel, TakesItsTextAsTooltipAndCapturesWhileHovered) {
    Parent parent;
    // A plain static control without SS_NOTIFY, so finding that style after subclassing shows that
    // the label added it.
    HWND label = ::CreateWindowExA(0, "STATIC", "link text", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, parent,
                                   reinterpret_cast<HMENU>(7), nullptr, nullptr);
    CLinkLabel link;
    ASSERT_TRUE(link.SubclassWindow(label));
    EXPECT_TRUE(link.GetStyle() & SS_NOTIFY);
    EXPECT_EQ(link.TextColor(), 0xEE0000u);
    link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(link.IsHovering());
    EXPECT_EQ(::GetCapture(), label);
    EXPECT_EQ(link.TextColor(), ::GetSysColor(COLOR_HIGHLIGHT));
    // x = 200 lies outside the 80 pixel wide label. A real mouse move there reaches the label only
    // because it holds the capture.
    link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(200, 5));
    EXPECT_FALSE(link.IsHovering());
    EXPECT_NE(::GetCapture(), label);
    // Losing the capture to someone else ends the hover; the next move over the label starts it again.
    link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ASSERT_EQ(::GetCapture(), label);
    ::SetCapture(parent);
    // Taking the capture makes Windows send WM_CAPTURECHANGED to the label, without any mouse
    // move.
    EXPECT_FALSE(link.IsHovering());
    EXPECT_EQ(link.TextColor(), 0xEE0000u);
    ::ReleaseCapture();
    link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(::GetCapture(), label);
    link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(200, 5));
    // The tooltip's tool 1 carries the window text.
    HWND tip = ::FindWindowExA(nullptr, nullptr, TOOLTIPS_CLASSA, nullptr);
    ASSERT_NE(tip, nullptr);
    char text[32] = "";
    TOOLINFOA info{};
    info.cbSize = TTTOOLINFOA_V1_SIZE;
    info.hwnd = label;
    info.uId = 1;
    // TTM_GETTEXT writes the text into the buffer that this field points to.
    info.lpszText = text;
    ::SendMessageA(tip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(text, "link text");
}

}  // namespace
