/*
 * Checks frames, views and dialog bars through the document template that creates them, using real
 * hidden windows. The test classes count their deletions and can refuse creation, which shows who
 * deletes a frame in each case. The bar test compares window rectangles after a layout and reads
 * back painted pixels. The tests share the thread's message queue and the globals below, so they
 * reset what they use and remove leftover messages.
 */
#include "platform/mfc/CFrameWnd.h"

#include <gtest/gtest.h>

#include "platform/mfc/CDialogBar.h"
#include "platform/mfc/CSingleDocTemplate.h"
#include "platform/mfc/CWinApp.h"

namespace {

int g_framesDeleted = 0;
int g_viewsDeleted = 0;
// While true, TestFrame refuses its WM_CREATE; a test that sets it must clear it again for those
// that follow.
bool g_refuse = false;

class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)
};
IMPLEMENT_DYNCREATE(TestDoc)

class TestView : public CView {
    DECLARE_DYNCREATE(TestView)
public:
    ~TestView() override { ++g_viewsDeleted; }
    bool initialised = false;
    void OnInitialUpdate() override { initialised = true; }
};
IMPLEMENT_DYNCREATE(TestView)

class TestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(TestFrame)
public:
    ~TestFrame() override { ++g_framesDeleted; }
    int OnCreate(CREATESTRUCTA* cs) override { return g_refuse ? -1 : CFrameWnd::OnCreate(cs); }
};
IMPLEMENT_DYNCREATE(TestFrame)

TEST(CSingleDocTemplate, MakesTheFrameWithItsViewAsTheMainWindow) {
    CWinApp app("test");
    g_framesDeleted = g_viewsDeleted = 0;
    g_refuse = false;
    // Keeps the frame off the screen when OnFileNew shows it.
    app.m_nCmdShow = SW_HIDE;
    app.AddDocTemplate(
        new CSingleDocTemplate(1, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame), RUNTIME_CLASS(TestView)));
    app.OnFileNew();
    CDocument* doc = app.GetDocTemplate()->GetDocument();
    ASSERT_NE(doc, nullptr);
    auto* frame = dynamic_cast<TestFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<TestView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->initialised);
    EXPECT_EQ(view->GetDocument(), doc);
    // Resizing sends WM_SIZE, which makes the frame fit the view to its new client area.
    frame->MoveWindow(0, 0, 300, 200);
    RECT client, pane;
    frame->GetClientRect(&client);
    view->GetClientRect(&pane);
    EXPECT_EQ(pane.right, client.right);  // the view fills the client area
    EXPECT_EQ(pane.bottom, client.bottom);
    // Destroys the child view's window as well, so both objects delete themselves and each count
    // becomes 1.
    frame->DestroyWindow();
    EXPECT_EQ(g_framesDeleted, 1);
    EXPECT_EQ(g_viewsDeleted, 1);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    MSG msg;
    // PM_REMOVE also takes the quit message out of the queue, where it would end the next message
    // loop on this thread.
    EXPECT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // the main window ended the loop
}

TEST(CSingleDocTemplate, FrameRefusedAtCreationIsDeletedOnce) {
    CWinApp app("test");
    g_framesDeleted = g_viewsDeleted = 0;
    g_refuse = true;
    CSingleDocTemplate docTemplate(1, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame), RUNTIME_CLASS(TestView));
    EXPECT_EQ(docTemplate.OpenDocumentFile(SW_HIDE), nullptr);
    // The refused frame never switched on self-deletion, so the one deletion comes from its
    // creator; a count of 2 would mean both did it.
    EXPECT_EQ(g_framesDeleted, 1);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    g_refuse = false;
}

// A frame with a bar at the top (with its bottom border) and one at the bottom.
class BarFrame : public CFrameWnd {
    DECLARE_DYNCREATE(BarFrame)
public:
    int OnCreate(CREATESTRUCTA* cs) override {
        // The base class creates the view first; the bars are added to a frame that already has
        // its pane.
        if (CFrameWnd::OnCreate(cs) == -1) return -1;
        if (!top.Create(this, 101, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, 141)) return -1;
        // Both bars use template 101, so their heights can differ only by the border's pixel.
        return bottom.Create(this, 101, CBRS_ALIGN_BOTTOM, 142) ? 0 : -1;
    }
    CDialogBar top, bottom;
};
IMPLEMENT_DYNCREATE(BarFrame)

RECT ChildRect(HWND parent, HWND child) {
    // The window rectangle is in screen coordinates; mapping its two corners as points turns it
    // into the parent's client coordinates.
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST(CDialogBar, BarsTakeTheirEdgesOfTheFrameAndThePaneTheRest) {
    CWinApp app("test");
    CSingleDocTemplate docTemplate(1, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(BarFrame), RUNTIME_CLASS(TestView));
    ASSERT_NE(docTemplate.OpenDocumentFile(SW_HIDE), nullptr);
    auto* frame = dynamic_cast<BarFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    // Lays the frame out again now that both bars exist.
    frame->MoveWindow(0, 0, 400, 300);
    RECT client{};
    frame->GetClientRect(&client);
    const HWND top = ::GetDlgItem(frame->m_hWnd, 141), bottom = ::GetDlgItem(frame->m_hWnd, 142);
    ASSERT_EQ(top, frame->top.m_hWnd);
    ASSERT_EQ(bottom, frame->bottom.m_hWnd);
    // The template's height, and the border's pixel for the top bar.
    const int height = frame->bottom.GetHeight();
    EXPECT_GT(height, 10);
    EXPECT_EQ(frame->top.GetHeight(), height + 1);
    const RECT t = ChildRect(frame->m_hWnd, top), b = ChildRect(frame->m_hWnd, bottom);
    const RECT pane = ChildRect(frame->m_hWnd, frame->GetActiveView()->m_hWnd);
    EXPECT_EQ(t.top, 0);
    EXPECT_EQ(t.bottom, height + 1);
    EXPECT_EQ(t.right, client.right);
    EXPECT_EQ(b.bottom, client.bottom);
    EXPECT_EQ(b.top, client.bottom - height);
    EXPECT_EQ(pane.top, t.bottom);
    EXPECT_EQ(pane.bottom, b.top);
    EXPECT_EQ(pane.right, client.right);

    // The border is the bar's last row of pixels.
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    // Made from the screen's DC: a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would lose the colours. The bar must fit in the 40 rows for the pixels
    // to be readable.
    HBITMAP canvas = ::CreateCompatibleBitmap(screen, 400, 40);
    HGDIOBJ old = ::SelectObject(memory, canvas);
    ::SendMessageA(top, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
    // With a template height of 30 the top bar has rows 0 to 30: row 30 is the border and row 29
    // is still background.
    EXPECT_EQ(::GetPixel(memory, 10, height), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(::GetPixel(memory, 10, height - 1), ::GetSysColor(COLOR_BTNFACE));
    ::SelectObject(memory, old);
    ::DeleteObject(canvas);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    frame->DestroyWindow();

    // Without its template there is no bar.
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "bar", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    CDialogBar missing;
    EXPECT_FALSE(missing.Create(&parent, 4242, CBRS_ALIGN_TOP, 141));
    parent.DestroyWindow();
    MSG msg;
    // Empties the queue, including the quit message posted when the main frame was destroyed.
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace
