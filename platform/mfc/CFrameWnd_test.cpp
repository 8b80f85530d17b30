#include "platform/mfc/CFrameWnd.h"

#include <gtest/gtest.h>

#include "platform/mfc/CSingleDocTemplate.h"
#include "platform/mfc/CWinApp.h"

namespace {

int g_framesDeleted = 0;
int g_viewsDeleted = 0;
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
    frame->MoveWindow(0, 0, 300, 200);
    RECT client, pane;
    frame->GetClientRect(&client);
    view->GetClientRect(&pane);
    EXPECT_EQ(pane.right, client.right);  // the view fills the client area
    EXPECT_EQ(pane.bottom, client.bottom);
    frame->DestroyWindow();
    EXPECT_EQ(g_framesDeleted, 1);
    EXPECT_EQ(g_viewsDeleted, 1);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    MSG msg;
    EXPECT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // the main window ended the loop
}

TEST(CSingleDocTemplate, FrameRefusedAtCreationIsDeletedOnce) {
    CWinApp app("test");
    g_framesDeleted = g_viewsDeleted = 0;
    g_refuse = true;
    CSingleDocTemplate docTemplate(1, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame), RUNTIME_CLASS(TestView));
    EXPECT_EQ(docTemplate.OpenDocumentFile(SW_HIDE), nullptr);
    EXPECT_EQ(g_framesDeleted, 1);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    g_refuse = false;
}

}  // namespace
