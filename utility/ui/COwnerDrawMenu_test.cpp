/*
 * Drives COwnerDrawMenu against real Win32 menus and checks both its tree of item records and the
 * pixels it paints. The first tests load menu resource 300, then insert, rename, modify and remove
 * items, comparing the item data held by Windows with the records in Items(). The paint tests
 * first set the system colours, because whether the menu colour equals the face colour selects the
 * look, and then sample a small canvas. The last test tracks a popup on screen and depends on a
 * timer callback that samples it and ends the menu loop.
 */
#include <gtest/gtest.h>

#include <string>

#include "utility/ui/COwnerDrawMenu.h"
#include "utility/ui/test_windows.h"

namespace {

// Looks the item up by position, and fMask must name each group of fields the tests read. A failed
// call is reported without stopping the test.
MENUITEMINFOW Info(HMENU menu, int position) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_ID | MIIM_SUBMENU;
    EXPECT_TRUE(::GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info));
    return info;
}

// The item data of an owner-drawn item is the address of its record, so tests can compare it with
// the pointers in Items().
const MenuItemData* DataAt(HMENU menu, int position) {
    return reinterpret_cast<const MenuItemData*>(Info(menu, position).dwItemData);
}

TEST(COwnerDrawMenu, LoadsAResourceWithPlainTopAndOwnerDrawnPopups) {
    COwnerDrawMenu menu;
    // A failed load leaves the object without a handle, so the same object can load a real
    // resource next.
    EXPECT_FALSE(menu.LoadMenu(999u));
    EXPECT_EQ(menu.m_hMenu, nullptr);
    ASSERT_TRUE(menu.LoadMenu(300u));
    ASSERT_EQ(menu.GetMenuItemCount(), 1u);
    EXPECT_FALSE(Info(menu, 0).fType & MFT_OWNERDRAW);
    EXPECT_EQ(menu.Items().at(0)->menuFlags, 0x410u);
    COwnerDrawMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetMenuItemCount(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Info(*popup, i).fType & MFT_OWNERDRAW) << i;
        // Compares addresses, not contents: record i must be the very object that Windows hands
        // back for position i.
        EXPECT_EQ(DataAt(*popup, i), popup->Items()[static_cast<std::size_t>(i)].get()) << i;
    }
    EXPECT_TRUE(popup->Items()[2]->menuFlags & MF_SEPARATOR);
    // The accelerator's item is padded to the longer item's width.
    const std::wstring open = popup->Items()[0]->text;
    const std::size_t tab = open.find(L'\t');
    ASSERT_NE(tab, std::wstring::npos);
    // "Open" takes indexes 0 to 3, so a tab beyond index 4 proves that at least one padding space
    // was put in.
    EXPECT_GT(tab, 4u);
    EXPECT_EQ(open.substr(0, 5), L"Open ");
    EXPECT_EQ(open.substr(tab), L"\tCtrl+O");
    COwnerDrawMenu* more = popup->GetSubMenu(3);
    ASSERT_NE(more, nullptr);
    EXPECT_GT(more->Items()[0]->text.find(L'\t'), 2u);  // the inner level is aligned too
    EXPECT_EQ(popup->GetSubMenu(0), nullptr);
    // Saved now because destroying the tree also destroys the object behind more; only the raw
    // handle can be checked afterwards.
    const HMENU moreHandle = more->m_hMenu;
    EXPECT_TRUE(menu.DestroyOwnerDrawMenu());
    EXPECT_EQ(CMenu::FromHandlePermanent(moreHandle), nullptr);  // no submenu object survives
    EXPECT_FALSE(::IsMenu(moreHandle));
}

TEST(COwnerDrawMenu, SeparatorsInsertionAndText) {
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.LoadMenu(300u));
    COwnerDrawMenu& popup = *menu.GetSubMenu(0);
    COwnerDrawMenu& more = *popup.GetSubMenu(3);
    // Empty text turns the new item into a separator, and the requested MF_GRAYED is dropped from
    // the stored flags.
    ASSERT_TRUE(popup.AppendItem("", MF_GRAYED, 0));
    EXPECT_EQ(popup.Items().back()->menuFlags, static_cast<UINT>(MF_SEPARATOR | MF_OWNERDRAW));
    ASSERT_TRUE(popup.AppendItem("", MF_GRAYED | MF_BYPOSITION, 0));
    // MF_BYPOSITION survives the conversion: 0x400 is added to the separator and owner-draw bits,
    // 0x900, which gives 0xD00.
    EXPECT_EQ(popup.Items().back()->menuFlags, 0xD00u);
    // Before a command that lives in the submenu: inserted there, at its place.
    ASSERT_TRUE(menu.InsertItem(304, "new", MF_STRING, 305));
    // The call went to the root menu, yet the submenu grew from two items to three. Command 305
    // takes position 1 and pushes 304 to position 2.
    ASSERT_EQ(more.GetMenuItemCount(), 3u);
    EXPECT_EQ(more.GetMenuItemID(1), 305u);
    EXPECT_EQ(DataAt(more, 1)->GetText(), "new");
    EXPECT_FALSE(menu.InsertItem(999, "none", MF_STRING, 306));
    // The search by command also starts at the root and descends; the result is 1 when a text was
    // changed and 0 when the command is not found.
    EXPECT_EQ(menu.SetItemText(305, "renamed", MF_BYCOMMAND), 1);
    EXPECT_EQ(DataAt(more, 1)->GetText(), "renamed");
    EXPECT_EQ(menu.SetItemText(999, "x", MF_BYCOMMAND), 0);
    COwnerDrawMenu empty;
    ASSERT_TRUE(empty.CreatePopupMenu());
    EXPECT_EQ(empty.SetItemText(0, "x", MF_BYPOSITION), 0);
}

TEST(COwnerDrawMenu, ModifyAndRemoveKeepEveryItemItsOwnRecord) {
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.LoadMenu(300u));
    COwnerDrawMenu& popup = *menu.GetSubMenu(0);
    COwnerDrawMenu& more = *popup.GetSubMenu(3);
    // The submenu already has two items, so the twin lands at position 2, where the checks below
    // look for it.
    ASSERT_TRUE(more.AppendItem("twin", MF_STRING, 302));  // the command twice in the tree
    CImageList pictures;
    ASSERT_TRUE(pictures.Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1));
    HICON icon = ::LoadIconA(nullptr, IDI_APPLICATION);
    pictures.Add(icon);
    // One call changes both items with command 302, the one in popup and the one in more, and each
    // keeps a separate record.
    EXPECT_TRUE(menu.ModifyItem("both", 302, &pictures, 0));
    const MenuItemData* first = DataAt(popup, 1);
    const MenuItemData* second = DataAt(more, 2);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->GetText(), "both");
    EXPECT_EQ(second->GetText(), "both");
    EXPECT_EQ(first->imageIndex, 0);
    EXPECT_EQ(second->imageList->GetImageCount(), 1);
    // Null text keeps the old text, while a null image list resets the index to -1. The pointer
    // first is still used, so the record has to be changed in place.
    EXPECT_TRUE(menu.ModifyItem(static_cast<const char*>(nullptr), 302, nullptr, 0));  // the text stays
    EXPECT_EQ(first->GetText(), "both");
    EXPECT_EQ(first->imageIndex, -1);
    EXPECT_TRUE(menu.ModifyItem("empty", 302, &pictures, -1));  // a framed, empty picture
    EXPECT_EQ(first->imageIndex, 0);
    // The list in pictures holds the icon added above, so a count of zero shows that the record
    // now points to a different, empty list.
    EXPECT_EQ(first->imageList->GetImageCount(), 0);
    EXPECT_FALSE(menu.ModifyItem("none", 999, nullptr, 0));
    // Removing the first occurrence leaves the other item with its own live record.
    ASSERT_TRUE(menu.RemoveItem(302, MF_BYCOMMAND));
    const MenuItemData* left = DataAt(more, 2);
    bool live = false;
    // Searches by address, so left is not dereferenced before it is known to belong to a record
    // that still exists.
    for (const auto& r : more.Items()) live = live || r.get() == left;
    EXPECT_TRUE(live);
    EXPECT_EQ(popup.Items().size(), popup.GetMenuItemCount());
    // A popup item takes its submenu tree with it.
    const HMENU moreHandle = more.m_hMenu;
    // Command 302 stood at position 1 and is gone, so the submenu item has moved up from 3 to 2.
    const int position = 2;  // Open, separator, More
    ASSERT_EQ(::GetSubMenu(popup, position), moreHandle);
    ASSERT_TRUE(popup.RemoveItem(position, MF_BYPOSITION));
    // The reference more is dangling from here on, which is why the check uses the saved handle.
    EXPECT_EQ(CMenu::FromHandlePermanent(moreHandle), nullptr);
    EXPECT_EQ(popup.Items().size(), 2u);
    ASSERT_TRUE(popup.RemoveItem(1, MF_BYPOSITION));  // the separator
    EXPECT_EQ(popup.Items().size(), 1u);
    EXPECT_EQ(DataAt(popup, 0), popup.Items()[0].get());
}

// The system colours of the two looks, put back afterwards.
class Colours {
public:
    Colours() {
        for (int i = 0; i < 4; ++i) m_saved[i] = ::GetSysColor(kIndexes[i]);
    }
    // System colours apply to the whole desktop, not just this process. Restoring them in the
    // destructor also covers a test that leaves early through a failed ASSERT.
    ~Colours() { ::SetSysColors(4, kIndexes, m_saved); }
    void Set(COLORREF menu, COLORREF face, COLORREF highlight, COLORREF text) const {
        // The order must match kIndexes, since SetSysColors pairs the two arrays element by
        // element.
        const COLORREF values[4] = {menu, face, highlight, text};
        ::SetSysColors(4, kIndexes, values);
    }

private:
    static constexpr INT kIndexes[4] = {COLOR_MENU, COLOR_3DFACE, COLOR_HIGHLIGHT, COLOR_MENUTEXT};
    COLORREF m_saved[4];
};
// Passing the array to a function needs its address, so before C++17 the static member requires
// this definition outside the class.
constexpr INT Colours::kIndexes[4];

// Paints one item during construction, so a test only has to create the object and then sample it.
// The magenta fill makes pixels that DrawItem leaves untouched stand out.
struct Painted {
    uitest::Canvas canvas{200, 20};
    DRAWITEMSTRUCT item{};
    Painted(COwnerDrawMenu& menu, int position, UINT state) {
        RECT all{0, 0, 200, 20};
        HBRUSH magenta = ::CreateSolidBrush(RGB(255, 0, 255));
        ::FillRect(canvas.dc, &all, magenta);
        ::DeleteObject(magenta);
        item.CtlType = ODT_MENU;
        item.itemID = menu.GetMenuItemID(position);
        item.itemState = state;
        // For menus, Windows passes the menu handle in hwndItem, so the imitation does the same.
        item.hwndItem = reinterpret_cast<HWND>(menu.m_hMenu);
        item.hDC = canvas.dc;
        item.rcItem = all;
        item.itemData = reinterpret_cast<ULONG_PTR>(menu.RecordAt(position));
        menu.DrawItem(&item);
    }
    int Count(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 200; ++x) n += canvas.At(x, y) == c;
        return n;
    }
};

const COLORREF kMenu = RGB(250, 250, 250), kFace = RGB(200, 200, 200), kHigh = RGB(0, 0, 160),
               kText = RGB(10, 10, 10);

TEST(COwnerDrawMenuPaint, FlatLookWhenTheMenuColourDiffersFromTheFace) {
    Colours colours;
    colours.Set(kMenu, kFace, kHigh, kText);
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendItem("Item\tF9", MF_STRING, 1);
    Painted normal(menu, 0, 0);
    EXPECT_EQ(normal.canvas.At(3, 10), kFace);   // the picture column
    EXPECT_EQ(normal.canvas.At(150, 2), kMenu);  // the text area
    EXPECT_GT(normal.Count(kText), 10);          // the text
    // The accelerator is right-aligned and ends the icon width before the right edge.
    int rightmost = 0;
    // Columns are scanned from left to right, so the last match is the rightmost text pixel. The
    // two limits accept 175 to 183.
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 20; ++y)
            if (normal.canvas.At(x, y) == kText) rightmost = x;
    EXPECT_LT(rightmost, 200 - 16);
    EXPECT_GT(rightmost, 200 - 16 - 10);
    Painted selected(menu, 0, ODS_SELECTED);
    EXPECT_EQ(selected.canvas.At(100, 10), LightenColor(kHigh, 0.7));
    EXPECT_EQ(selected.canvas.At(0, 0), kHigh);  // framed in the highlight colour
    // Disabled items are drawn unselected, through the off-screen DC.
    Painted disabled(menu, 0, ODS_SELECTED | ODS_GRAYED);
    // The grey state wins over the selection in this look: the background keeps the menu colour
    // and the text is drawn in mid grey.
    EXPECT_EQ(disabled.canvas.At(150, 2), kMenu);
    EXPECT_GT(disabled.Count(RGB(128, 128, 128)), 10);
    // A marked item without a picture shows a tick on a tinted, framed box.
    Painted marked(menu, 0, ODS_CHECKED);
    EXPECT_EQ(marked.canvas.At(2, 2), kHigh);
    EXPECT_EQ(marked.canvas.At(3, 3), LightenColor(kHigh, 0.85));
    EXPECT_EQ(marked.canvas.At(7, 8), kText);  // the tick's first stroke: (2 + 5, 2 + 4 + 2)
}

TEST(COwnerDrawMenuPaint, ClassicLookWhenTheyAreEqual) {
    Colours colours;
    colours.Set(kFace, kFace, kHigh, kText);
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendItem("Item", MF_STRING, 1);
    menu.AppendItem("", 0, 0);
    Painted marked(menu, 0, ODS_CHECKED | ODS_SELECTED);
    // Both points lie in the mark's area; equal colours there show that the selection did not
    // paint across it.
    EXPECT_EQ(marked.canvas.At(10, 1), marked.canvas.At(2, 18));  // no highlight over the mark
    EXPECT_EQ(marked.canvas.At(150, 10), kHigh);                  // highlight from 16 + 5 on
    EXPECT_EQ(marked.canvas.At(21, 10), kHigh);
    EXPECT_NE(marked.canvas.At(20, 10), kHigh);
    EXPECT_EQ(marked.canvas.At(5, 8), kText);  // the classic tick's first stroke at (1 + 4, 2 + 4 + 2)
    // Selected and disabled: highlighted, the text in the face colour.
    Painted disabled(menu, 0, ODS_SELECTED | ODS_GRAYED);
    EXPECT_EQ(disabled.canvas.At(100, 1), kHigh);
    EXPECT_GT(disabled.Count(kFace), 0);
    // The canvas has 4000 pixels, so at least 11 of them must differ from the highlight.
    EXPECT_LT(disabled.Count(kHigh), 200 * 20 - 10);  // the text stands on the highlight
    EXPECT_EQ(disabled.Count(kText), 0);
    // The separator's etched line lies at the middle.
    Painted separator(menu, 1, 0);
    EXPECT_EQ(separator.canvas.At(100, 2), kFace);
    EXPECT_NE(separator.canvas.At(100, 10), kFace);
    EXPECT_EQ(LightenColor(0x123456, 0), 0x123456u);
    EXPECT_EQ(LightenColor(0x123456, 1.5), 0x123456u);
    EXPECT_EQ(LightenColor(0x123456, 1), 0xFFFFFFu);
    // Each channel moves towards 255 by the given fraction and is truncated: 100 + 155 * 0.5 =
    // 177.5 becomes 177, 0 becomes 127, and 255 stays. Factors of 0 or above 1 leave the colour
    // unchanged.
    EXPECT_EQ(LightenColor(RGB(100, 0, 255), 0.5), RGB(177, 127, 255));
}

TEST(COwnerDrawMenuPaint, DefaultItemIsBoldButMeasuredNormally) {
    Colours colours;
    colours.Set(kMenu, kFace, kHigh, kText);
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendItem("Default item", MF_STRING, 7);
    menu.AppendItem("", 0, 0);
    MEASUREITEMSTRUCT measure{ODT_MENU, 0, 7, 0, 0, reinterpret_cast<ULONG_PTR>(menu.RecordAt(0))};
    menu.MeasureItem(&measure);
    const UINT normalWidth = measure.itemWidth;
    Painted normal(menu, 0, 0);
    menu.SetDefaultItem(7);
    // Cleared so that the width from the first measurement cannot satisfy the comparison below.
    measure.itemWidth = 0;
    menu.MeasureItem(&measure);
    EXPECT_EQ(measure.itemWidth, normalWidth);
    EXPECT_GE(measure.itemHeight, 19u);  // the icon height + 4 at least
    Painted bold(menu, 0, 0);
    EXPECT_GT(bold.Count(kText), normal.Count(kText));
    MEASUREITEMSTRUCT separator{ODT_MENU, 0, 0, 0, 0, reinterpret_cast<ULONG_PTR>(menu.RecordAt(1))};
    menu.MeasureItem(&separator);
    EXPECT_EQ(separator.itemWidth, 0u);
    EXPECT_EQ(separator.itemHeight, static_cast<UINT>(::GetSystemMetrics(SM_CYMENU) / 2));
    EXPECT_EQ(OsGeneration(true, 3), 0);
    EXPECT_EQ(OsGeneration(true, 4), 1);
    EXPECT_EQ(OsGeneration(false, 3), 2);
    EXPECT_EQ(OsGeneration(false, 6), 3);
}

// A timer callback has no parameter for user data, so the samples travel back to the test through
// these globals.
COLORREF g_column, g_text;

// Samples the popup menu on screen, then closes it.
void CALLBACK SampleMenu(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    HWND popup = ::FindWindowA("#32768", nullptr);
    // The count lives across callbacks. With 100 ms between tries, the 50th failed look stops
    // rearming the timer, after about five seconds.
    static int tries = 0;
    if ((!popup || !::IsWindowVisible(popup)) && ++tries < 50) {
        ::SetTimer(nullptr, 0, 100, &SampleMenu);  // not up yet: look again
        return;
    }
    tries = 0;
    // Without a popup the menu loop must still be ended, or the tracking call might not return;
    // the samples keep the values set by the test.
    if (!popup) {
        ::EndMenu();
        return;
    }
    {
        HDC dc = ::GetDC(popup);
        g_column = ::GetPixel(dc, 6, 6);
        g_text = ::GetPixel(dc, 120, 6);
        ::ReleaseDC(popup, dc);
    }
    ::EndMenu();
}

// The popup shown by TrackPopupMenu is painted by the menu object (the flat look's column).
TEST(COwnerDrawMenuPaint, ATrackedPopupIsPaintedByItsObject) {
    Colours colours;
    colours.Set(kMenu, kFace, kHigh, kText);
    uitest::Parent owner(100, 100, true);
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.LoadMenu(300u));
    // CLR_INVALID matches neither expected colour, so a run in which nothing was sampled fails.
    g_column = g_text = CLR_INVALID;
    ::SetTimer(nullptr, 0, 300, &SampleMenu);
    // This call blocks in its own message loop, which also dispatches the timer. The timer
    // therefore has to be started first, and the call returns once SampleMenu ends the menu.
    menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 20, 20, owner);
    EXPECT_EQ(g_column, kFace);
    EXPECT_EQ(g_text, kMenu);
}

}  // namespace
