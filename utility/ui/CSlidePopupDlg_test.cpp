/*
 * Runs real popups through rise, stay and sinking by pumping messages, and checks the gradient on
 * a canvas. A popup deletes itself, so the tests follow it through a Record that outlives it and
 * never use its pointer after the deletion.
 */
#include <gtest/gtest.h>

#include <vector>

#include "utility/ui/CSlidePopupDlg.h"
#include "utility/ui/test_windows.h"

namespace {

struct Record {
    int fullyShown = 0;
    int shownHeight = 0;
    bool deleted = false;
};

class Popup : public CSlidePopupDlg {
public:
    explicit Popup(Record& record) : m_record(record) {}

protected:
    ~Popup() override { m_record.deleted = true; }
    void OnFullyShown() override {
        ++m_record.fullyShown;
        RECT r;
        GetWindowRect(&r);
        m_record.shownHeight = r.bottom - r.top;
    }

private:
    // A reference, written to even by the destructor, so the record must live longer than the
    // popup.
    Record& m_record;
};

RECT WorkArea() {
    RECT r;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

TEST(CSlidePopupDlg, RisesStaysSinksAndDeletesItself) {
    Record record;
    auto* popup = new Popup(record);
    // With no stay the popup starts to sink almost at once, which keeps the test short.
    popup->SetStayTime(0);
    popup->SetStartColor(0x804020);
    ASSERT_TRUE(popup->Show(200, nullptr));
    EXPECT_EQ(CSlidePopupDlg::OpenCount(), 1);
    // Copied while the popup exists, for the IsWindow check after it has been deleted.
    const HWND window = popup->m_hWnd;
    ASSERT_TRUE(uitest::PumpUntil([&] { return record.fullyShown > 0; }, 5000));
    RECT r;
    ::GetWindowRect(window, &r);
    const RECT work = WorkArea();
    EXPECT_EQ(r.left, work.right - 250);  // 10 pixels from the right edge
    EXPECT_EQ(r.right - r.left, 240);
    EXPECT_EQ(record.shownHeight, 115);   // the last drawn height of a 120-pixel popup
    EXPECT_EQ(r.bottom, work.bottom);
    ASSERT_TRUE(uitest::PumpUntil([&] { return record.deleted; }, 5000));
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(record.fullyShown, 1);
    EXPECT_EQ(CSlidePopupDlg::OpenCount(), 0);
}

TEST(CSlidePopupDlg, OpenPopupsMoveTheNextLeftAndHideNowTurnsBack) {
    Record first, second;
    auto* a = new Popup(first);
    ASSERT_TRUE(a->Show(200, nullptr));
    // The offset is taken in the constructor, so b must be made after a is shown: a lies 250
    // pixels from the right edge and b 260.
    auto* b = new Popup(second);  // constructed while one is open
    ASSERT_TRUE(b->Show(200, nullptr));
    // Time for a few 20 ms ticks, enough to place both windows but not to finish the rise.
    uitest::Pump(100);
    RECT ra, rb;
    ::GetWindowRect(a->m_hWnd, &ra);
    ::GetWindowRect(b->m_hWnd, &rb);
    EXPECT_EQ(ra.left - rb.left, 10);
    b->HideNow();
    a->HideNow();
    ASSERT_TRUE(uitest::PumpUntil([&] { return first.deleted && second.deleted; }, 3000));
    EXPECT_EQ(first.fullyShown + second.fullyShown, 0);  // turned back during the rise
    EXPECT_EQ(CSlidePopupDlg::OpenCount(), 0);
}

TEST(CSlidePopupDlg, AMissingTemplateLeavesNothingOpen) {
    Record record;
    auto* popup = new Popup(record);
    EXPECT_FALSE(popup->Show(999, nullptr));
    EXPECT_EQ(CSlidePopupDlg::OpenCount(), 0);
    EXPECT_FALSE(record.deleted);
    // The popup class's own destructor is protected, so the deletion goes through the base class
    // and its virtual destructor.
    delete static_cast<CWnd*>(popup);  // still the caller's
    EXPECT_TRUE(record.deleted);
}

TEST(CGradientFill, DrawsTheStopsTopToBottom) {
    uitest::Canvas canvas(20, 60);
    CGradientFill fill;
    fill.SetDirection(CGradientFill::TopToBottom);
    const COLORREF start = 0x000080, end = 0xFFFFFF;
    // Three stops lie at the top, the middle and the bottom: rows 0 to 29 keep the start colour
    // and the rest blends. Green shows the blend best, running from 0 to 255.
    fill.SetColors({start, start, end});
    fill.Draw(canvas.dc, 0, 0, 20, 60, 0, -1, 0);
    EXPECT_EQ(canvas.At(5, 0), start);
    EXPECT_EQ(canvas.At(5, 29), start);
    const COLORREF mid = canvas.At(5, 45);
    EXPECT_GT(GetGValue(mid), 0);
    EXPECT_LT(GetGValue(mid), 255);
    EXPECT_GT(GetGValue(canvas.At(5, 59)), GetGValue(mid));
    EXPECT_EQ(canvas.At(19, 45), mid);  // bands run across the width
}

}  // namespace
