/*
 * Drives real strip windows with mouse messages and checks three results: the notifications their
 * parent receives, the state of the tab model, and the pixels painted into an off-screen canvas.
 * Each test declares the recording parent before the strip, so the strip is destroyed first and
 * its parent outlives it. Mouse positions come from the model's own rectangles, so the tests do
 * not depend on font widths. Timed behaviour, such as a held button, a starting drag or the
 * caption editor's loop, needs messages to be pumped, because timers fire only while a loop
 * dispatches them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utility/ui/CSkinTabCtrl.h"
#include "utility/ui/test_windows.h"

#include <commctrl.h>

namespace {

// The sum is 12 (NMHDR) + 4 + 32 + 4 + 16 + 4 * 4 = 84. NMHDR has 12 bytes only with 32-bit
// handles, so the check holds for a 32-bit build alone.
static_assert(sizeof(SkinTabNotify) == 84, "the notification record is 84 bytes");

// A copy of the fields the tests look at. The record behind lParam is good only while WM_NOTIFY is
// being handled, so the text is copied into a string of its own.
struct Note {
    int code;
    int index;
    std::string text;
    DWORD param;
};

// The strip's parent: it keeps every notification, and may keep the editor open once.
class NoteParent : public uitest::Parent {
public:
    NoteParent() : uitest::Parent(400, 100) {}
    std::vector<Note> notes;
    // How many more times TABN_END_EDIT is answered with non-zero, which keeps the editor open.
    int keepEditing = 0;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == WM_NOTIFY) {
            const auto* n = reinterpret_cast<const SkinTabNotify*>(lParam);
            // NMHDR holds the code unsigned, while the NM_ codes are negative values wrapped
            // around; the cast stores both those and the TABN_ codes as plain int.
            notes.push_back({static_cast<int>(n->hdr.code), n->index, n->text, n->param});
            *result = n->hdr.code == TABN_END_EDIT && keepEditing > 0 ? keepEditing-- : 0;
            return TRUE;
        }
        return uitest::Parent::OnWndMsg(message, wParam, lParam, result);
    }
    // Each comparison adds 0 or 1, so the sum is the number of notes with this code.
    int Count(int code) const {
        int n = 0;
        for (const Note& note : notes) n += note.code == code;
        return n;
    }
};

// The centre of a rectangle packed as a mouse message's lParam: {10, 0, 50, 20} gives x 30, y 10.
// It suits horizontal strips only, where the model's coordinates are also client coordinates.
LPARAM At(const RECT& r) { return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

TEST(CSkinTabCtrl, ClicksSelectAndNotify) {
    NoteParent parent;
    CSkinTabCtrl strip;
    ASSERT_TRUE(strip.Create(WS_VISIBLE | ui::TAB_UPWARD, RECT{0, 0, 400, 22}, &parent, 9));
    // The params start at 70 so that a tab's param differs from its index: tab 1 must report 71.
    for (int i = 0; i < 3; ++i) strip.InsertItem(i, ("page" + std::to_string(i)).c_str(), static_cast<DWORD>(70 + i));
    const RECT second = strip.Model().Items()[1].textRect;
    strip.SendMessage(WM_LBUTTONDOWN, 0, At(second));
    strip.SendMessage(WM_LBUTTONUP, 0, At(second));
    EXPECT_EQ(strip.GetCurSel(), 1);
    // Stops the test here when notes are lacking, since the next lines index the vector directly.
    // The order matters too: the click is reported before the selection it causes.
    ASSERT_GE(parent.notes.size(), 2u);
    EXPECT_EQ(parent.notes[0].code, NM_CLICK);
    EXPECT_EQ(parent.notes[0].index, 1);
    EXPECT_EQ(parent.notes[1].code, TABN_SELECTED);
    EXPECT_EQ(parent.notes[1].text, "page1");
    EXPECT_EQ(parent.notes[1].param, 71u);
    parent.notes.clear();
    strip.SendMessage(WM_LBUTTONDOWN, 0, At(second));  // the current tab again: no change
    strip.SendMessage(WM_LBUTTONUP, 0, At(second));
    EXPECT_EQ(parent.Count(TABN_SELECTED), 0);
    // Near the right end of the strip, beyond the three short tabs, there is only ground. The
    // right click is still reported, with the no-hit code in place of a tab index.
    strip.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(395, 10));
    EXPECT_EQ(parent.notes.back().code, NM_RCLICK);
    EXPECT_EQ(parent.notes.back().index, ui::TAB_HIT_NONE);
}

TEST(CSkinTabCtrl, PaintsTheGroundTabsAndButtons) {
    NoteParent parent;
    CSkinTabCtrl strip;
    ASSERT_TRUE(strip.Create(WS_VISIBLE | ui::TAB_UPWARD, RECT{0, 0, 400, 22}, &parent, 9));
    for (int i = 0; i < 3; ++i) strip.InsertItem(i, "tab", 0);
    strip.SetCurSel(0);
    // The canvas has the strip's size, so client coordinates from the model are canvas coordinates
    // as well.
    uitest::Canvas canvas(400, 22);
    // The strip's painting, into the canvas (a window on top of the shared desktop would cover
    // other tests' screens).
    strip.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc), PRF_CLIENT);
    // The samples must miss the letters of the captions, so they lie high up, near the ends of the
    // text rectangles. The two tab colours differ in red alone, 67 for the current tab and 90 for
    // another.
    const auto& items = strip.Model().Items();
    EXPECT_EQ(canvas.At(395, 5), RGB(91, 144, 93));  // the ground
    EXPECT_EQ(canvas.At(items[0].textRect.left + 1, 4), RGB(67, 104, 72));  // the current tab
    EXPECT_EQ(canvas.At(items[1].textRect.right - 3, 4), RGB(90, 104, 72));  // another one
    const RECT next = strip.Model().ButtonRect(ui::BUTTON_NEXT);
    EXPECT_EQ(canvas.At(next.left + 3, 3), ::GetSysColor(COLOR_BTNFACE));  // a push button
}

// Twelve long captions cannot fit into 200 pixels, so there is something to scroll to. The waits
// are chosen around the 250 ms period: 180 ms must bring no second step, and the two further steps
// need about 500 ms, well within the 1500 ms limit.
TEST(CSkinTabCtrl, HeldNextButtonStepsAtOnceThenEvery250Ms) {
    NoteParent parent;
    CSkinTabCtrl strip;
    ASSERT_TRUE(strip.Create(WS_VISIBLE, RECT{0, 0, 200, 22}, &parent, 9));
    for (int i = 0; i < 12; ++i) strip.InsertItem(i, "long caption", 0);
    const RECT next = strip.Model().ButtonRect(ui::BUTTON_NEXT);
    strip.SendMessage(WM_LBUTTONDOWN, 0, At(next));
    EXPECT_EQ(strip.Model().FirstVisible(), 1);  // at once
    // State 3 is the pressed look; it lasts until the release, after which the button is back in
    // state 1.
    EXPECT_EQ(strip.Model().ButtonState(ui::BUTTON_NEXT), 3);
    uitest::Pump(180);
    EXPECT_EQ(strip.Model().FirstVisible(), 1);  // not before 250 ms
    uitest::PumpUntil([&] { return strip.Model().FirstVisible() >= 3; }, 1500);
    EXPECT_GE(strip.Model().FirstVisible(), 3);
    strip.SendMessage(WM_LBUTTONUP, 0, At(next));
    const int stopped = strip.Model().FirstVisible();
    // Longer than one period, so a repeat timer that was still running would step again and be
    // noticed.
    uitest::Pump(400);
    EXPECT_EQ(strip.Model().FirstVisible(), stopped);
    EXPECT_EQ(strip.Model().ButtonState(ui::BUTTON_NEXT), 1);
}

// Keys for the caption editor, sent from a timer while its loop runs.
std::vector<WPARAM> g_keys;
// A timer callback has no parameter for the caller's data, so the strip and the keys reach it
// through globals, which a test must set before it starts the timer.
HWND g_editorOf = nullptr;
// Runs inside EditLabel's local message loop, which dispatches the timer. A timer repeats until
// killed, so it is removed first and types just once.
void CALLBACK TypeKeys(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    // The editor is the strip's child with control id 1. Without one there is nothing to type
    // into.
    HWND editor = ::GetDlgItem(g_editorOf, 1);
    if (!editor) return;
    ::SetWindowTextA(editor, "renamed");
    // The text was set at once by a direct call, but the keys are posted, so the edit loop takes
    // them from the queue after the new text is in place, in the order of g_keys.
    for (WPARAM key : g_keys) ::PostMessageA(editor, WM_KEYDOWN, key, 0);
}

TEST(CSkinTabCtrl, DoubleClickEditsTheCurrentCaption) {
    NoteParent parent;
    CSkinTabCtrl strip;
    ASSERT_TRUE(strip.Create(WS_VISIBLE | ui::TAB_EDIT, RECT{0, 0, 400, 22}, &parent, 9));
    strip.InsertItem(0, "first", 0);
    strip.InsertItem(1, "second", 0);
    strip.SetCurSel(0);
    // Only the current tab can be edited, and tab 0 is current. The refusal comes back at once,
    // without entering the loop, so no timer is needed yet.
    EXPECT_EQ(strip.EditLabel(1, FALSE), ui::TAB_NOT_CURRENT);
    g_editorOf = strip;
    g_keys = {VK_ESCAPE};
    ::SetTimer(nullptr, 0, 100, &TypeKeys);
    const RECT first = strip.Model().Items()[0].textRect;
    // Does not return until the edit is over, because the editor's loop runs inside the handler.
    // That is why the timer with the keys had to be started before it.
    strip.SendMessage(WM_LBUTTONDBLCLK, 0, At(first));
    EXPECT_EQ(strip.Model().Items()[0].text, "first");  // Escape brings the caption back
    EXPECT_EQ(strip.GetEditor(), nullptr);
    // As the last note it also shows that Escape ended the edit without asking the parent through
    // TABN_END_EDIT.
    EXPECT_EQ(parent.notes.back().code, NM_DBLCLK);
    parent.keepEditing = 1;  // the parent refuses the first Enter
    // The first Enter is answered with 1 and the loop goes on; the second is answered with 0 and
    // the caption is accepted. Hence two TABN_END_EDIT notes below.
    g_keys = {VK_RETURN, VK_RETURN};
    ::SetTimer(nullptr, 0, 100, &TypeKeys);
    EXPECT_EQ(strip.EditLabel(0, FALSE), 0);
    EXPECT_EQ(parent.Count(TABN_END_EDIT), 2);
    EXPECT_EQ(strip.Model().Items()[0].text, "renamed");
    CSkinTabCtrl plain;
    ASSERT_TRUE(plain.Create(WS_VISIBLE, RECT{0, 30, 400, 52}, &parent, 10));
    plain.InsertItem(0, "x", 0);
    // Makes the tab current, so that the refusal can come only from the lacking TAB_EDIT style.
    plain.SetCurSel(0);
    EXPECT_EQ(plain.EditLabel(0, FALSE), ui::TAB_NO_EDIT_STYLE);
}

TEST(CSkinTabCtrl, AVerticalStripTurnsItsCoordinates) {
    NoteParent parent;
    CSkinTabCtrl strip;
    // TAB_EDIT is set as well, so the refused edit below is due to the vertical style and not to a
    // missing edit style.
    ASSERT_TRUE(strip.Create(WS_VISIBLE | ui::TAB_VERTICAL | ui::TAB_EDIT, RECT{0, 0, 22, 300}, &parent, 9));
    strip.InsertItem(0, "up", 0);
    strip.SetCurSel(0);
    EXPECT_EQ(strip.EditLabel(0, FALSE), ui::TAB_VERTICAL_EDIT);
    const RECT text = strip.Model().Items()[0].textRect;  // in turned coordinates
    // For a text rectangle {10, 2, 40, 20}, along is 25 and across is 11. The client point is then
    // (11, 275), which HitTest turns back into x' = 300 - 275 = 25 and y' = 11.
    const int along = (text.left + text.right) / 2, across = (text.top + text.bottom) / 2;
    EXPECT_EQ(strip.HitTest(across, 300 - along), 0);  // x' = length - y, y' = x
    EXPECT_EQ(strip.HitTest(along, across), ui::TAB_HIT_NONE);
}

// Walks through a whole drag: press, wait until the held button becomes a drag, move step by step
// behind the last tab, and release.
TEST(CSkinTabCtrl, DraggingMovesATab) {
    NoteParent parent;
    CSkinTabCtrl strip;
    ASSERT_TRUE(strip.Create(WS_VISIBLE | ui::TAB_DRAG_MOVE, RECT{0, 0, 400, 22}, &parent, 9));
    for (int i = 0; i < 3; ++i) strip.InsertItem(i, ("t" + std::to_string(i)).c_str(), 0);
    const RECT first = strip.Model().Items()[0].textRect;
    strip.SendMessage(WM_LBUTTONDOWN, 0, At(first));
    EXPECT_EQ(strip.GetPressed(), 0);
    EXPECT_EQ(strip.GetDropIndex(), ui::TAB_HIT_NONE);  // no drag before 300 ms
    // The drag starts from a timer while the button is held, without a mouse move. The first drop
    // place is the pressed tab itself.
    ASSERT_TRUE(uitest::PumpUntil([&] { return strip.GetDropIndex() == 0; }, 2000));
    for (int step = 0; step < 3; ++step) {
        // The drop index can reach 3, one past the last tab, so it is capped at 2 before it is
        // used as an index. Each move goes 20 pixels beyond the text of the present drop tab,
        // which pushes the drop place onwards.
        const RECT drop = strip.Model().Items()[static_cast<std::size_t>(std::min(strip.GetDropIndex(), 2))].textRect;
        strip.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(drop.right + 20, 10));
    }
    EXPECT_EQ(strip.GetDropIndex(), 3);  // behind the last tab
    strip.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(390, 10));
    // Drop place 3 counts the tabs as they stood before the move. Once t0 is taken out, the others
    // move down by one and it lands at 3 - 1 = 2, the index that TABN_MOVED reports.
    EXPECT_EQ(strip.Model().Items()[2].text, "t0");
    EXPECT_EQ(parent.Count(TABN_MOVED), 1);
    EXPECT_EQ(parent.notes.back().index, 2);
}

// A tool of the strip's tooltip: its rectangle and text; false when there is none.
bool Tool(const CSkinTabCtrl& strip, UINT_PTR id, RECT& rect, std::string& text) {
    char buffer[256] = "";
    TOOLINFOA info{};
    // The V1 size leaves out the structure's later field, so older versions of the common controls
    // accept it too.
    info.cbSize = TTTOOLINFOA_V1_SIZE;
    info.hwnd = strip.m_hWnd;
    info.uId = id;
    // A tool is found by its window and id together. lpszText is still null, so this call fetches
    // the rectangle only; when it fails, rect and text stay as they were.
    if (!::SendMessageA(strip.GetToolTip(), TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info))) return false;
    rect = info.rect;
    // Set only now, for the second call, which copies the text into the buffer.
    info.lpszText = buffer;
    ::SendMessageA(strip.GetToolTip(), TTM_GETTEXTA, sizeof buffer, reinterpret_cast<LPARAM>(&info));
    text = buffer;
    return true;
}

TEST(CSkinTabCtrl, TooltipToolsFollowTheTabsAndButtons) {
    NoteParent parent;
    CSkinTabCtrl strip;
    ASSERT_TRUE(strip.Create(WS_VISIBLE | ui::TAB_FIRST_LAST, RECT{0, 0, 400, 22}, &parent, 9));
    ASSERT_NE(strip.GetToolTip(), nullptr);
    for (int i = 0; i < 3; ++i) strip.InsertItem(i, ("page" + std::to_string(i)).c_str(), 0);
    ASSERT_EQ(strip.SetItemTip(1, "the second page"), 0);
    // With three tabs the last index is 2, so 3 is just out of range.
    EXPECT_EQ(strip.SetItemTip(3, "none"), ui::TAB_BAD_INDEX);
    strip.SetButtonTip(ui::BUTTON_NEXT, "on");
    // The five buttons have tools whether or not they have a text.
    EXPECT_EQ(::SendMessageA(strip.GetToolTip(), TTM_GETTOOLCOUNT, 0, 0), 3 + 5);
    RECT rect;
    std::string text;
    // Tab ids are index + 1, so id 2 is tab 1.
    ASSERT_TRUE(Tool(strip, 2, rect, text));
    EXPECT_EQ(text, "the second page");
    EXPECT_TRUE(::EqualRect(&rect, &strip.Model().Items()[1].textRect));
    // The hit code is negative. Going through INT_PTR widens it with its sign to the pointer's
    // width before it becomes the unsigned id.
    ASSERT_TRUE(Tool(strip, static_cast<UINT_PTR>(static_cast<INT_PTR>(ui::TAB_HIT_NEXT)), rect, text));
    EXPECT_EQ(text, "on");
    const RECT next = strip.Model().ButtonRect(ui::BUTTON_NEXT);
    EXPECT_TRUE(::EqualRect(&rect, &next));
    // A tab put in front: the tips move up with their tabs, the new one has none.
    strip.InsertItem(0, "new", 0);
    EXPECT_EQ(::SendMessageA(strip.GetToolTip(), TTM_GETTOOLCOUNT, 0, 0), 4 + 5);
    ASSERT_TRUE(Tool(strip, 3, rect, text));
    EXPECT_EQ(text, "the second page");
    // Id 1 belonged to the former first tab and now stands for the new one; its text must be empty
    // and its rectangle that of the new tab.
    ASSERT_TRUE(Tool(strip, 1, rect, text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(::EqualRect(&rect, &strip.Model().Items()[0].textRect));
}

TEST(CSkinTabCtrl, AVerticalStripsToolsAreTurned) {
    NoteParent parent;
    CSkinTabCtrl strip;
    ASSERT_TRUE(strip.Create(WS_VISIBLE | ui::TAB_VERTICAL, RECT{0, 0, 22, 300}, &parent, 9));
    strip.InsertItem(0, "up", 0);
    const RECT text = strip.Model().Items()[0].textRect;
    RECT rect;
    std::string tip;
    ASSERT_TRUE(Tool(strip, 1, rect, tip));
    // The inverse of the turn in HitTest: x = y' and y = 300 - x'. The subtraction reverses the
    // order, so the right edge becomes the top: {10, 2, 40, 20} turns into {2, 260, 20, 290}.
    const RECT turned{text.top, 300 - text.right, text.bottom, 300 - text.left};
    EXPECT_TRUE(::EqualRect(&rect, &turned));
}

// A skin bitmap of four cells side by side, each of one colour.
HBITMAP FourCellSkin(const COLORREF (&colors)[4]) {
    HDC screen = ::GetDC(nullptr);
    // Made compatible with the screen and not with the memory DC: a new memory DC holds a
    // monochrome bitmap, and a bitmap compatible with it would lose the colours.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 40, 10);
    HDC dc = ::CreateCompatibleDC(screen);
    // The old bitmap is selected back before the DC goes, since a bitmap can be selected into only
    // one DC at a time and the strip has to select this one itself.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    for (int i = 0; i < 4; ++i) {
        RECT cell{i * 10, 0, i * 10 + 10, 10};
        HBRUSH brush = ::CreateSolidBrush(colors[i]);
        ::FillRect(dc, &cell, brush);
        ::DeleteObject(brush);
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    // Passes to the caller, which hands it to SetButtonSkin; from then on the strip frees it.
    return bitmap;
}

// The pixel of the previous glyph's middle row (0x38: columns 2 to 4) and one beside it.
POINT GlyphPixel(const RECT& box) {
    // The glyph cell is 8 x 7, centred in the box with an odd width rounded up. In a box 17 wide
    // and 22 high, x is 4 + 1 + 3 = 8 and y is 7 + 3 = 10 from its corner, the middle of the three
    // set columns.
    const int w = box.right - box.left, h = box.bottom - box.top;
    return POINT{box.left + (w - 8) / 2 + w % 2 + 3, box.top + (h - 7) / 2 + 3};
}

TEST(CSkinTabCtrl, ButtonsTakeTheirSkinCellsAndGlyphColours) {
    NoteParent parent;
    CSkinTabCtrl strip;
    ASSERT_TRUE(strip.Create(WS_VISIBLE | ui::TAB_UPWARD, RECT{0, 0, 200, 22}, &parent, 9));
    for (int i = 0; i < 12; ++i) strip.InsertItem(i, "long caption", 0);
    const COLORREF red = RGB(200, 0, 0), green = RGB(0, 200, 0), blue = RGB(0, 0, 200), glyph = RGB(250, 250, 0);
    strip.SetButtonSkin(ui::SKIN_START, FourCellSkin({red, green, blue, RGB(9, 9, 9)}), true, 2, 2, 2, 2);
    // The same colour for all four states, so the glyph checks do not depend on the state a button
    // is in.
    strip.SetGlyphColors({glyph, glyph, glyph, glyph});
    // Painting is checked against ButtonBox, while the click further down aims at ButtonRect.
    const RECT previous = strip.Model().ButtonBox(ui::BUTTON_PREVIOUS), next = strip.Model().ButtonBox(ui::BUTTON_NEXT);
    const POINT mark = GlyphPixel(previous);
    auto paint = [&](uitest::Canvas& canvas) { strip.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc), PRF_CLIENT); };
    {
        uitest::Canvas canvas(200, 22);
        paint(canvas);
        EXPECT_EQ(canvas.At(previous.left + 1, previous.top + 1), red);  // state 1: the first cell
        EXPECT_EQ(canvas.At(mark.x, mark.y), glyph);
        // Three rows above the mark is the top row of the glyph cell, where this column is not
        // set.
        EXPECT_EQ(canvas.At(mark.x, mark.y - 3), red);  // beside the glyph the skin shows
        // Next takes the end-side skin only: without one it is the system's push button.
        EXPECT_EQ(canvas.At(next.left + 3, next.top + 2), ::GetSysColor(COLOR_BTNFACE));
    }
    strip.SendMessage(WM_LBUTTONDOWN, 0, At(strip.Model().ButtonRect(ui::BUTTON_PREVIOUS)));
    {
        uitest::Canvas canvas(200, 22);
        paint(canvas);
        EXPECT_EQ(canvas.At(previous.left + 1, previous.top + 1), blue);  // state 3: the third cell
    }
    strip.SendMessage(WM_LBUTTONUP, 0, 0);
    // Right to left, next falls back to the start-side skin; the picture starts a pixel to the left.
    ::SetWindowLongA(strip.m_hWnd, GWL_EXSTYLE, ::GetWindowLongA(strip.m_hWnd, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    {
        uitest::Canvas canvas(200, 22);
        paint(canvas);
        // Red one pixel outside the left edge and none at the right edge together show that the
        // picture is shifted, not widened.
        EXPECT_EQ(canvas.At(next.left + 1, next.top + 1), red);
        EXPECT_EQ(canvas.At(next.left - 1, next.top + 1), red);
        EXPECT_NE(canvas.At(next.right - 1, next.top + 1), red);
    }
    // Without the start-side skin the glyphs take the button text colour again.
    strip.SetButtonSkin(ui::SKIN_START, nullptr, true, 0, 0, 0, 0);
    ::SetWindowLongA(strip.m_hWnd, GWL_EXSTYLE, ::GetWindowLongA(strip.m_hWnd, GWL_EXSTYLE) & ~WS_EX_LAYOUTRTL);
    {
        uitest::Canvas canvas(200, 22);
        paint(canvas);
        // The colours given to SetGlyphColors are no longer used once the start-side skin is gone.
        EXPECT_EQ(canvas.At(mark.x, mark.y), ::GetSysColor(COLOR_BTNTEXT));
        EXPECT_EQ(canvas.At(previous.left + 3, previous.top + 2), ::GetSysColor(COLOR_BTNFACE));
    }
}

TEST(CSkinTabCtrl, ASkinsGlyphBitmapReplacesTheOwnGlyphs) {
    NoteParent parent;
    CSkinTabCtrl strip;
    ASSERT_TRUE(strip.Create(WS_VISIBLE | ui::TAB_UPWARD, RECT{0, 0, 200, 22}, &parent, 9));
    for (int i = 0; i < 12; ++i) strip.InsertItem(i, "long caption", 0);
    // Five cells of 8 x 7, all black but cell 1 (previous), all white: previous shows no glyph.
    BYTE bits[7 * 6];
    // A row of 40 one-bit pixels takes 5 bytes, but CreateBitmap wants rows padded to whole words,
    // hence 6. Each of the first five bytes is one row of one cell, and a set bit is white.
    for (int row = 0; row < 7; ++row) {
        for (int cell = 0; cell < 6; ++cell) bits[row * 6 + cell] = cell == 1 ? 0xFF : 0x00;
    }
    strip.SetGlyphBitmap(::CreateBitmap(40, 7, 1, 1, bits));
    uitest::Canvas canvas(200, 22);
    strip.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc), PRF_CLIENT);
    const RECT previous = strip.Model().ButtonBox(ui::BUTTON_PREVIOUS), next = strip.Model().ButtonBox(ui::BUTTON_NEXT);
    const POINT inPrevious = GlyphPixel(previous), inNext = GlyphPixel(next);
    EXPECT_EQ(canvas.At(inPrevious.x, inPrevious.y), ::GetSysColor(COLOR_BTNFACE));
    // The offsets of -3 lead from the mark to the top left corner of the glyph cell.
    EXPECT_EQ(canvas.At(inNext.x - 3, inNext.y - 3), ::GetSysColor(COLOR_BTNTEXT));  // a black cell: all glyph
}

}  // namespace
