#include "platform/mfc/CSplitterWnd.h"

#include <gtest/gtest.h>

namespace {

struct SpanCase {
    int total;
    std::vector<CSplitterWnd::RowColInfo> spans;  // ideal, minimum
    std::vector<int> expected;
};

TEST(CSplitterWnd, SpansTakeIdealSizesAndTheLastTheRest) {
    const SpanCase cases[] = {
        {400, {{300, 0}, {50, 0}}, {300, 95}},         // 400 - 300 - gap 5
        {200, {{300, 0}, {50, 0}}, {200, 0}},          // the first is cut to what there is
        {400, {{100, 0}, {100, 0}, {100, 0}}, {100, 100, 190}},
        {400, {{350, 0}, {50, 60}}, {395, 0}},         // the last below its minimum gives its room back
        {400, {{100, 150}, {50, 0}}, {0, 400}},        // a first span below its minimum gives it to the next
        {-2, {{300, 0}, {50, 0}}, {0, 0}},             // a 0x0 splitter less its borders: nothing negative
    };
    for (const SpanCase& c : cases) {
        std::vector<CSplitterWnd::RowColInfo> spans = c.spans;
        CSplitterWnd::LayoutSpans(spans, c.total, 5);
        std::vector<int> got;
        for (const auto& s : spans) {
            got.push_back(s.current);
        }
        EXPECT_EQ(got, c.expected) << "total " << c.total;
    }
}

TEST(CSplitterWnd, StaticSplitterPlacesItsPanes) {
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "f", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
    CSplitterWnd splitter;
    splitter.m_cxBorder = splitter.m_cyBorder = 0;
    splitter.m_cxSplitterGap = 5;
    ASSERT_TRUE(splitter.CreateStatic(&frame, 1, 2));
    CWnd left, right;
    ASSERT_TRUE(left.Create(AfxRegisterWndClass(0), "", WS_VISIBLE, RECT{0, 0, 1, 1}, &frame, 1));
    ASSERT_TRUE(right.Create(AfxRegisterWndClass(0), "", WS_VISIBLE, RECT{0, 0, 1, 1}, &frame, 2));
    ASSERT_TRUE(splitter.SetPane(0, 0, &left));
    ASSERT_TRUE(splitter.SetPane(0, 1, &right));
    EXPECT_FALSE(splitter.SetPane(1, 0, &right));
    splitter.SetColumnInfo(0, 250, 10);
    splitter.RecalcLayout();
    EXPECT_EQ(splitter.GetPane(0, 1), &right);
    EXPECT_EQ(right.GetDlgCtrlID(), splitter.IdFromRowCol(0, 1));
    RECT r;
    ::GetWindowRect(right, &r);
    POINT origin{r.left, r.top};
    ::ScreenToClient(splitter, &origin);
    EXPECT_EQ(origin.x, 255);
    EXPECT_EQ(r.right - r.left, 145);
    EXPECT_EQ(r.bottom - r.top, 300);

    // Dragging the bar moves it; once the capture is taken away the mouse no longer does.
    splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(252, 100));
    ASSERT_EQ(::GetCapture(), splitter.m_hWnd);
    splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 100));
    int current = 0, minimum = 0;
    splitter.GetColumnInfo(0, current, minimum);
    EXPECT_EQ(current, 200);
    ::SetCapture(frame);
    splitter.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
    splitter.GetColumnInfo(0, current, minimum);
    EXPECT_EQ(current, 200);
    ::ReleaseCapture();
}

}  // namespace
