// The bases of the panes in real windows: the kept size, the one-pixel overlap of the cell, the
// table view's background cache, its second timer and its cursors.
#include "framework/views/GameTableView.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// A pane on a parent window of its own; the view deletes itself with its window.
template <typename View>
struct Pane {
    // A visible popup without an owner, large enough to hold the panes that the tests move about
    // in it.
    HWND parent = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                    nullptr, nullptr);
    View* view;
    // The view must come from new, because the destruction of its window deletes it.
    explicit Pane(View* v) : view(v) { view->CreateView(parent, 1); }
    // Destroying the parent destroys the child window too, which also disposes of the view.
    ~Pane() { ::DestroyWindow(parent); }
    // GetWindowRect answers in screen coordinates; mapping the rectangle as two points turns it
    // into the parent's client coordinates, the ones MoveWindow uses for a child.
    RECT InParent() const {
        RECT r{};
        ::GetWindowRect(view->m_hWnd, &r);
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
};

// The bitmap is selected into a temporary DC, so it must not be selected into another one at the
// time.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return c;
}

SIZE SizeOf(HBITMAP bitmap) {
    BITMAP info{};
    ::GetObjectA(bitmap, sizeof info, &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

// The cases share one view and depend on their order: the fourth repeats the size kept by the
// third and so yields 0. No window is needed, as OnSize only compares and stores numbers.
TEST(GameFormView, KeepsOnlyNewSizesThatAreNotEmpty) {
    CGameFormView view(140);
    struct Case {
        int cx, cy, taken, width, height;
    } cases[] = {
        {0, 50, 0, 0, 0}, {100, 0, 0, 0, 0}, {100, 80, 1, 100, 80}, {100, 80, 0, 100, 80}, {120, 80, 1, 120, 80},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view.OnSize(0, c.cx, c.cy), c.taken) << c.cx << "x" << c.cy;
        EXPECT_EQ(view.GetViewWidth(), c.width);
        EXPECT_EQ(view.GetViewHeight(), c.height);
    }
}

TEST(GameFormView, OverlapsItsCellByOnePixelOnEverySide) {
    Pane<CGameFormView> pane(new CGameFormView(140));
    ::MoveWindow(pane.view->m_hWnd, 10, 20, 100, 80, TRUE);
    const RECT r = pane.InParent();
    // The edges follow from the request: left 10 - 1 = 9, top 20 - 1 = 19, right 10 + 100 + 1 =
    // 111, bottom 20 + 80 + 1 = 101.
    EXPECT_EQ(r.left, 9);
    EXPECT_EQ(r.top, 19);
    EXPECT_EQ(r.right, 111);
    EXPECT_EQ(r.bottom, 101);
    EXPECT_EQ(pane.view->GetViewWidth(), 102);  // the client size it was given
    EXPECT_EQ(pane.view->GetViewHeight(), 82);
}

TEST(GameTableView, TheBackgroundIsStretchedToTheViewAndFollowsItsSize) {
    Pane<CGameTableView> pane(new CGameTableView(140));
    ::MoveWindow(pane.view->m_hWnd, 1, 1, 100, 80, TRUE);
    EXPECT_EQ(pane.view->RebuildBackgroundCache(), 0);  // no source yet
    // A COLORREF has red in its lowest byte, so the corners are red, green, blue and white.
    const COLORREF corners[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};  // top left, top right, ...
    HDC screen = ::GetDC(nullptr);
    // Compatible with the screen to get a colour bitmap; the memory DC made below would give a
    // monochrome one.
    HBITMAP source = ::CreateCompatibleBitmap(screen, 2, 2);
    ::ReleaseDC(nullptr, screen);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, source);
    // The index runs row by row: i = 2 sets the pixel at (0, 1), the bottom left.
    for (int i = 0; i < 4; ++i) ::SetPixel(dc, i % 2, i / 2, corners[i]);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // From here on the view owns the source, so the test does not delete it.
    pane.view->SetBackgroundBitmap(source);

    for (const SIZE want : {SIZE{100, 80}, SIZE{60, 40}}) {
        ::MoveWindow(pane.view->m_hWnd, 1, 1, want.cx - 2, want.cy - 2, TRUE);  // the view takes 2 more
        // Fetched anew on each pass, because the resize has replaced the cache bitmap.
        HBITMAP cache = pane.view->GetBackgroundCache();
        ASSERT_NE(cache, nullptr);
        const SIZE size = SizeOf(cache);
        EXPECT_EQ(size.cx, want.cx);
        EXPECT_EQ(size.cy, want.cy);
        const POINT at[4] = {{0, 0}, {size.cx - 1, 0}, {0, size.cy - 1}, {size.cx - 1, size.cy - 1}};
        // Each source pixel fills a quarter of the cache, so the four corners show both that the
        // whole area is covered and that nothing is flipped.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(PixelOf(cache, at[i].x, at[i].y), corners[i]) << want.cx << " " << i;
    }
}

TEST(GameTableView, TheSecondTimerStartsOnceAndStops) {
    Pane<CGameTableView> pane(new CGameTableView(140));
    EXPECT_EQ(pane.view->StartSecondTimer(), kSecondTimerId);
    EXPECT_EQ(pane.view->StartSecondTimer(), kSecondTimerId);  // the running one is replaced
    pane.view->StopSecondTimer();
    EXPECT_EQ(pane.view->GetSecondTimerId(), 0u);
    EXPECT_FALSE(::KillTimer(pane.view->m_hWnd, kSecondTimerId));  // none left running
    pane.view->StopSecondTimer();                                   // stopping twice is harmless
}

TEST(GameTableView, TheCursorModeChoosesTheCursor) {
    Pane<CGameTableView> pane(new CGameTableView(140));
    struct Case {
        int mode;
        // Mode 3 comes right after mode 0, so the arrow is what an unknown mode must leave in
        // place.
        LPCSTR cursor;
    } cases[] = {{1, IDC_HAND}, {2, IDC_SIZEALL}, {0, IDC_ARROW}, {3, IDC_ARROW}};  // 3: left as it was
    for (const Case& c : cases) {
        pane.view->SetCursorMode(c.mode);
        EXPECT_TRUE(::SendMessageA(pane.view->m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(pane.view->m_hWnd),
                                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
        // System cursors are shared, so loading one again gives the same handle and the handles
        // can be compared.
        EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, c.cursor)) << c.mode;
    }
}

}  // namespace
