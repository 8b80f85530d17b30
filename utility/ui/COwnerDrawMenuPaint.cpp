// Measuring and painting of COwnerDrawMenu's items: the classic and the flat look.
#include <algorithm>
#include <string>

#include "platform/mfc/CWinApp.h"
#include "utility/ui/COwnerDrawMenu.h"

COLORREF LightenColor(COLORREF color, double f) {
    // Written as a negation so that a NaN is refused too.
    if (!(f > 0) || f > 1) return color;
    // Moves a channel the given part of its way to 255 and cuts off the fraction: 100 at 0.85
    // gives 100 + 131.75, so 231, and 0 at 0.7 gives 178.
    auto lighten = [f](int c) { return static_cast<int>(c + (255 - c) * f); };
    return RGB(lighten(GetRValue(color)), lighten(GetGValue(color)), lighten(GetBValue(color)));
}

// The odd results, 1 and 3, are the ones IsNewShell accepts: 9x with major version 4 gives 1, NT
// with 3 gives 2 and NT with 10 gives 3.
int OsGeneration(bool win9xFamily, DWORD majorVersion) {
    if (win9xFamily) return majorVersion >= 4 ? 1 : 0;
    return majorVersion >= 4 ? 3 : 2;
}

int QueryOsGeneration() {
    const DWORD version = ::GetVersion();
    // GetVersion sets the top bit on the 9x family; the major version is in the lowest byte.
    if (version & 0x80000000u) return OsGeneration(true, LOBYTE(LOWORD(version)));
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    // When the version cannot be read the system counts as an old NT shell, which leads to the
    // classic look.
    if (!::GetVersionExA(&info)) return 2;
    return OsGeneration(false, info.dwMajorVersion);
}

namespace {

// Filled by static initialisation; painting code run from another file's static initialiser could
// still find 0 here.
const int g_osGeneration = QueryOsGeneration();

COLORREF Sys(int index) { return ::GetSysColor(index); }

// The face colour of the classic look.
COLORREF ClassicBack() { return Sys(IsNewShell() ? COLOR_3DFACE : COLOR_MENU); }

void Fill(HDC dc, const RECT& r, COLORREF color) {
    // ExtTextOut with ETO_OPAQUE and no characters fills the rectangle in the background colour,
    // so there is no brush to create and delete; the old colour is put back.
    const COLORREF old = ::SetBkColor(dc, color);
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    ::SetBkColor(dc, old);
}

// A one-pixel 3D frame: a on the top and left edges, b on the bottom and right ones.
void Frame(HDC dc, const RECT& r, COLORREF a, COLORREF b) {
    CDC target;
    target.Attach(dc);
    target.Draw3dRect(r, a, b);
    // The DC belongs to the caller; without the detach, the CDC destructor would delete it.
    target.Detach();
}

void DrawCheckMark(HDC dc, int x, int y, COLORREF color) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = ::SelectObject(dc, pen);
    // The top of the stroke in each of seven columns. LineTo leaves out its end point, so a stroke
    // is 3 pixels high: column 2, the lowest, covers y + 4 to y + 6, and column 6 covers y to y +
    // 2.
    const int starts[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i) {
        ::MoveToEx(dc, x + i, y + starts[i], nullptr);
        ::LineTo(dc, x + i, y + starts[i] + 3);
    }
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

void DrawRadioDot(HDC dc, int x, int y, COLORREF color) {
    // Pen and brush share one colour, so outline and inside make a solid dot.
    HPEN pen = ::CreatePen(PS_SOLID, 1, color);
    HBRUSH brush = ::CreateSolidBrush(color);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    ::Ellipse(dc, x, y, x + 6, y + 6);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
}

// tickX shifts the tick alone; the radio dot has a fixed place in both looks.
void DrawMark(HDC dc, const RECT& r, bool radio, int tickX) {
    if (radio) {
        DrawRadioDot(dc, r.left + 5, r.top + 4, Sys(COLOR_MENUTEXT));
    } else {
        DrawCheckMark(dc, r.left + tickX, r.top + 4, Sys(COLOR_MENUTEXT));
    }
}

void DrawClassicCheck(HDC dc, RECT r, bool selected, bool radio) {
    // The lighter face marks a checked item at rest in the new shell; a selected item or an old
    // shell gets the plain menu colour.
    Fill(dc, r, Sys(selected || !IsNewShell() ? COLOR_MENU : COLOR_3DLIGHT));
    if (IsNewShell()) ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    DrawMark(dc, r, radio, 4);
}

void DrawFlatCheck(HDC dc, const RECT& r, bool radio, COLORREF frame) {
    Fill(dc, r, LightenColor(frame, 0.85));
    Frame(dc, r, frame, frame);
    DrawMark(dc, r, radio, 5);
}

// The item's picture as a bitmap of the icon size over the menu colour.
HBITMAP GetItemBitmap(HDC dc, const CImageList& list, int index, int width, int height) {
    // May be null, in which case the result is a plain bitmap in the menu colour.
    HICON icon = list.ExtractIcon(index);
    // Matched to the target DC, because a new memory DC would give a monochrome bitmap.
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    HBRUSH back = ::CreateSolidBrush(Sys(COLOR_MENU));
    RECT all{0, 0, width, height};
    ::FillRect(mem, &all, back);
    if (icon) ::DrawIconEx(mem, 0, 0, icon, width, height, 0, back, DI_NORMAL);
    ::SelectObject(mem, old);
    ::DeleteObject(back);
    ::DeleteDC(mem);
    if (icon) ::DestroyIcon(icon);
    // Already deselected, because DrawDisabledImage has to select it into a DC of its own; the
    // caller deletes it.
    return bitmap;
}

// The picture embossed and colourless: its ink in the highlight colour one pixel down and right,
// then in the shadow colour in place.
void DrawDisabledImage(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, COLORREF background) {
    // A blit from colour to monochrome turns pixels of the source's background colour white and
    // the others black. The first blit marks the button face this way and the second adds the
    // highlight colour with SRCPAINT, so what stays black is the picture's ink.
    HDC monoDc = ::CreateCompatibleDC(dc);
    HBITMAP mono = ::CreateBitmap(width, height, 1, 1, nullptr);
    HGDIOBJ oldMono = ::SelectObject(monoDc, mono);
    ::PatBlt(monoDc, 0, 0, width, height, WHITENESS);
    HDC pictureDc = ::CreateCompatibleDC(dc);
    HGDIOBJ oldPicture = ::SelectObject(pictureDc, bitmap);
    ::SetBkColor(pictureDc, Sys(COLOR_BTNFACE));
    ::BitBlt(monoDc, 0, 0, width, height, pictureDc, 0, 0, SRCCOPY);
    ::SetBkColor(pictureDc, Sys(COLOR_BTNHIGHLIGHT));
    ::BitBlt(monoDc, 0, 0, width, height, pictureDc, 0, 0, SRCPAINT);
    RECT all{0, 0, width, height};
    // The mask now holds the shape, so the picture's own bitmap is reused as the work surface; the
    // caller's bitmap is overwritten.
    Fill(pictureDc, all, background);
    ::SetBkColor(pictureDc, RGB(0, 0, 0));
    ::SetTextColor(pictureDc, RGB(255, 255, 255));
    // Takes the brush where the source is white and keeps the destination where it is black. With
    // the text colour white and the background black, the mask's black ink turns white in the
    // blit, so just the ink is painted.
    const DWORD dspdxax = 0x00E20746;
    HBRUSH highlight = ::CreateSolidBrush(Sys(COLOR_BTNHIGHLIGHT));
    HGDIOBJ oldBrush = ::SelectObject(pictureDc, highlight);
    ::BitBlt(pictureDc, 0, 0, width, height, monoDc, 0, 0, dspdxax);
    ::BitBlt(dc, x + 1, y + 1, width, height, pictureDc, 0, 0, SRCCOPY);
    ::BitBlt(pictureDc, 1, 1, width, height, monoDc, 0, 0, dspdxax);
    // The shadow goes on last and covers the highlight where they overlap. The final copy at (x,
    // y) hides the first one except for its last column and row, so the result is one pixel wider
    // and higher than the picture.
    HBRUSH shadow = ::CreateSolidBrush(Sys(COLOR_BTNSHADOW));
    ::SelectObject(pictureDc, shadow);
    ::BitBlt(pictureDc, 0, 0, width, height, monoDc, 0, 0, dspdxax);
    ::BitBlt(dc, x, y, width, height, pictureDc, 0, 0, SRCCOPY);
    ::SelectObject(pictureDc, oldBrush);
    ::SelectObject(pictureDc, oldPicture);
    ::SelectObject(monoDc, oldMono);
    ::DeleteObject(highlight);
    ::DeleteObject(shadow);
    ::DeleteObject(mono);
    ::DeleteDC(pictureDc);
    ::DeleteDC(monoDc);
}

// The boxes of an item: the picture box and the outer box around it, centred vertically.
struct ItemBoxes {
    // Distance from the top of the item to the outer box.
    int dy;
    RECT picture;
    RECT outer;
};

ItemBoxes Boxes(const RECT& r, int iconWidth, int iconHeight) {
    // The 4 is the margin of the outer box, two pixels on each side of the icon. A 24-pixel row
    // with a 15-pixel icon gives (24 - 15 - 4) / 2 = 2; a row too low for the box gives 0, so the
    // box starts at the top.
    const int dy = std::max(0, static_cast<int>((r.bottom - r.top) - iconHeight - 4) / 2);
    return {dy,
            {r.left + 1, r.top + dy + 1, r.left + iconWidth + 3, r.top + dy + iconHeight + 3},
            {r.left, r.top + dy, r.left + iconWidth + 4, r.top + dy + iconHeight + 4}};
}

// The caller owns the font and must delete it after selecting it out of the DC.
HFONT MakeItemFont(bool bold) {
    LOGFONTA lf{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    if (bold) lf.lfWeight = FW_BOLD;
    return ::CreateFontIndirectA(&lf);
}

}  // namespace

bool IsNewShell() { return g_osGeneration == 1 || g_osGeneration == 3; }

void COwnerDrawMenu::MeasureItem(MEASUREITEMSTRUCT* item) {
    const auto* record = reinterpret_cast<const MenuItemData*>(item->itemData);
    if (!record) return;
    if (record->menuFlags & MF_SEPARATOR) {
        item->itemWidth = 0;
        // Half the height of a menu bar: 20 gives 10.
        item->itemHeight = static_cast<UINT>(::GetSystemMetrics(SM_CYMENU) >> 1);
        return;
    }
    HFONT font = MakeItemFont(false);  // the default item is measured in the normal font too
    CWnd* main = AfxGetMainWnd();
    const HWND wnd = main ? main->m_hWnd : nullptr;
    HDC dc = ::GetDC(wnd);
    // An old shell is measured in the font the DC already has; null then means there is nothing to
    // put back.
    HGDIOBJ old = IsNewShell() ? ::SelectObject(dc, font) : nullptr;
    SIZE size{0, 0};
    if (g_osGeneration == 0) {
        RECT r{0, 0, 0, 0};
        size.cy = ::DrawTextW(dc, record->text.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
        size.cx = r.right - r.left + 3;
        // Adds about three average characters: a width of 60 for 10 characters grows by 18. The
        // check for an empty text also prevents a division by zero.
        if (!record->text.empty()) size.cx += 3 * size.cx / static_cast<LONG>(record->text.size());
    } else {
        ::GetTextExtentPoint32W(dc, record->text.c_str(), static_cast<int>(record->text.size()), &size);
    }
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(wnd, dc);
    ::DeleteObject(font);
    // Room for an icon width on both sides of the text: a text of 80 with 16-pixel icons gives
    // 113.
    item->itemWidth = static_cast<UINT>(size.cx + 2 * m_iconWidth + 1);
    // The 4 matches the margins in Boxes, so the picture box fits even where the system's menu row
    // is lower.
    item->itemHeight = static_cast<UINT>(std::max(::GetSystemMetrics(SM_CYMENU), m_iconHeight + 4));
}

void COwnerDrawMenu::DrawItem(const DRAWITEMSTRUCT* item) {
    // Any other item data is taken to be a MenuItemData pointer without a check.
    if (!item || !item->itemData) return;
    const bool palette = (::GetDeviceCaps(item->hDC, RASTERCAPS) & RC_PALETTE) != 0;
    // The flat look needs a face colour that differs from the menu colour to set off its picture
    // column. In an old shell ClassicBack is the menu colour itself, so the classic look is chosen
    // there.
    if (palette || ClassicBack() == Sys(COLOR_MENU)) {
        DrawClassicItem(item);
    } else {
        DrawFlatItem(item);
    }
}

bool COwnerDrawMenu::HasRadioMark(const DRAWITEMSTRUCT* item) const {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    // A checked bitmap set on the item serves as the sign for a radio mark; the bitmap itself is
    // not drawn here. For a menu item, hwndItem holds the menu handle.
    info.fMask = MIIM_CHECKMARKS;
    return ::GetMenuItemInfoW(reinterpret_cast<HMENU>(item->hwndItem), item->itemID, FALSE, &info) &&
           info.hbmpChecked != nullptr;
}

void COwnerDrawMenu::DrawItemText(HDC dc, const DRAWITEMSTRUCT* item, const MenuItemData& record,
                                  bool disabledHighlight, COLORREF color) {
    if (record.text.empty()) return;
    const std::wstring& text = record.text;
    const std::size_t firstTab = text.find(L'\t');
    const bool hasTab = firstTab != std::wstring::npos;
    // The part before the first tab is drawn on the left and the part after the last tab on the
    // right, as in "Open", tab, "Ctrl+O". Without a tab, the whole text is the left part.
    const std::wstring left = text.substr(0, firstTab);
    const std::wstring right = hasTab ? text.substr(text.rfind(L'\t') + 1) : std::wstring();
    const RECT& r = item->rcItem;
    // With 16-pixel icons the text starts 25 pixels in, clear of the picture column.
    RECT box{r.left + m_iconWidth + 9, r.top + 1, r.right, r.bottom - 1};
    if (hasTab) box.right -= m_iconWidth;
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    HFONT font = MakeItemFont(item->itemID == m_defaultCommand);
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    const COLORREF oldColor = ::GetTextColor(dc);
    auto draw = [&](const RECT& at) {
        // DrawTextW takes a rectangle it may change, so it works on a copy, which is renewed for
        // the right part.
        RECT a = at;
        ::DrawTextW(dc, left.c_str(), -1, &a, DT_VCENTER | DT_SINGLELINE);
        if (hasTab) {
            a = at;
            ::DrawTextW(dc, right.c_str(), -1, &a, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        }
    };
    if (disabledHighlight) {
        // The light copy goes one pixel down and right and is drawn first, so the real text lies
        // on top and looks engraved.
        RECT shifted = box;
        ::OffsetRect(&shifted, 1, 1);
        ::SetTextColor(dc, Sys(COLOR_BTNHIGHLIGHT));
        draw(shifted);
    }
    ::SetTextColor(dc, color);
    draw(box);
    ::SetTextColor(dc, oldColor);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
    ::SetBkMode(dc, oldMode);
}

void COwnerDrawMenu::DrawClassicItem(const DRAWITEMSTRUCT* item) {
    const HDC dc = item->hDC;
    const auto& record = *reinterpret_cast<const MenuItemData*>(item->itemData);
    const RECT& r = item->rcItem;
    const COLORREF back = ClassicBack();
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const bool disabled = (item->itemState & ODS_GRAYED) != 0;
    const bool marked = (item->itemState & ODS_CHECKED) != 0;
    // Both are needed: ModifyItem can leave a list in place with the index at -1.
    const bool picture = record.imageIndex != -1 && record.imageList;
    const ItemBoxes boxes = Boxes(r, m_iconWidth, m_iconHeight);
    if (record.menuFlags & MF_SEPARATOR) {
        Fill(dc, r, back);
        RECT edge = r;
        // The etched line is the top edge of the lower half, so it runs through the middle of the
        // row.
        edge.top = r.top + (r.bottom - r.top) / 2;
        ::DrawEdge(dc, &edge, EDGE_ETCHED, BF_TOP);
        return;
    }
    COLORREF textColor;
    if (selected) {
        RECT fill = r;
        // The highlight starts just past the outer box, at 21 for 16-pixel icons, so that the
        // picture or mark keeps its own background.
        if (picture || marked) fill.left = r.left + m_iconWidth + 5;
        Fill(dc, fill, Sys(COLOR_HIGHLIGHT));
        textColor = Sys(COLOR_HIGHLIGHTTEXT);
    } else {
        Fill(dc, r, back);
        Frame(dc, r, back, back);
        textColor = Sys(COLOR_MENUTEXT);
    }
    if (picture) {
        Frame(dc, boxes.picture, back, back);
        const int x = r.left + 2, y = r.top + boxes.dy + 2;
        if (disabled) {
            Frame(dc, boxes.outer, back, back);
            HBITMAP bitmap = GetItemBitmap(dc, *record.imageList, record.imageIndex, m_iconWidth, m_iconHeight);
            DrawDisabledImage(dc, x, y, m_iconWidth, m_iconHeight, bitmap, back);
            ::DeleteObject(bitmap);
        } else {
            if (selected) {
                Fill(dc, boxes.picture, back);
                if (IsNewShell()) {
                    // Light above and shadow below look raised for a selected item; swapping the
                    // two makes a checked one look pressed in.
                    Frame(dc, boxes.outer, Sys(marked ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
                          Sys(marked ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
                }
            } else if (marked) {
                Fill(dc, boxes.picture, Sys(COLOR_3DLIGHT));
                if (IsNewShell()) Frame(dc, boxes.outer, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
            } else {
                Fill(dc, boxes.picture, back);
                Frame(dc, boxes.outer, back, back);
            }
            record.imageList->Draw(dc, record.imageIndex, POINT{x, y}, ILD_TRANSPARENT);
        }
    } else if (marked) {
        // A tick or dot appears just for items without a picture; a picture shows its checked
        // state by its frame and background.
        DrawClassicCheck(dc,
                         RECT{r.left + 1, r.top + boxes.dy + 2, r.left + m_iconWidth + 1,
                              r.top + boxes.dy + m_iconHeight + 2},
                         selected, HasRadioMark(item));
    }
    if (disabled && !selected) {
        DrawItemText(dc, item, record, true, m_disabledTextColor);
    } else {
        // A disabled item under the highlight gets its text in the face colour, without the
        // engraved copy.
        DrawItemText(dc, item, record, false, disabled ? back : textColor);
    }
}

void COwnerDrawMenu::DrawFlatItem(const DRAWITEMSTRUCT* item) {
    const auto& record = *reinterpret_cast<const MenuItemData*>(item->itemData);
    const bool disabled = (item->itemState & ODS_GRAYED) != 0;
    // A copy, as the system's structure is const; a disabled item must not look selected.
    DRAWITEMSTRUCT state = *item;
    if (disabled) state.itemState &= ~static_cast<UINT>(ODS_SELECTED);
    // Its destructor copies the finished item to the screen, so it has to outlive the drawing
    // below. That also covers the early return for separators.
    std::unique_ptr<CMenuMemDC> off;
    if (disabled) {
        off = std::make_unique<CMenuMemDC>(item->hDC, item->rcItem);
        state.hDC = off->m_hDC;
    }
    const HDC dc = state.hDC;
    const RECT& r = item->rcItem;
    const COLORREF face = Sys(COLOR_3DFACE), menu = Sys(COLOR_MENU), highlight = Sys(COLOR_HIGHLIGHT);
    // Light enough that the normal menu text colour is kept on a selected item, unlike in the
    // classic look.
    const COLORREF select = LightenColor(highlight, 0.7);
    const bool selected = (state.itemState & ODS_SELECTED) != 0;
    const bool marked = (state.itemState & ODS_CHECKED) != 0;
    const bool picture = record.imageIndex != -1 && record.imageList;
    const RECT column{r.left, r.top, r.left + m_iconWidth + 5, r.bottom};
    const ItemBoxes boxes = Boxes(r, m_iconWidth, m_iconHeight);
    if (record.menuFlags & MF_SEPARATOR) {
        Fill(dc, r, menu);
        // Starts 4 pixels past the column, which is icon width + 9 from the left and thus in line
        // with the texts of DrawItemText.
        RECT edge{column.right + 4, r.top + (r.bottom - r.top) / 2, r.right, r.bottom};
        ::DrawEdge(dc, &edge, EDGE_ETCHED, BF_TOP);
        Fill(dc, column, face);
        Frame(dc, column, face, face);
        return;
    }
    if (selected) {
        // Here the selection covers the full width, picture column included.
        Fill(dc, r, select);
        Frame(dc, r, highlight, highlight);
    } else {
        Fill(dc, r, menu);
        Fill(dc, column, face);
        Frame(dc, r, menu, menu);
        Frame(dc, column, face, face);
    }
    if (picture) {
        Frame(dc, boxes.picture, face, face);
        const int y = r.top + boxes.dy + 2;
        if (disabled) {
            Frame(dc, boxes.outer, face, face);
            HBITMAP bitmap = GetItemBitmap(dc, *record.imageList, record.imageIndex, m_iconWidth, m_iconHeight);
            DrawDisabledImage(dc, r.left + 2, y, m_iconWidth, m_iconHeight, bitmap, face);
            ::DeleteObject(bitmap);
        } else {
            if (selected) {
                Fill(dc, boxes.picture, select);
                if (IsNewShell() && marked) {
                    Frame(dc, RECT{r.left, r.top, r.left + m_iconWidth + 4, r.bottom}, highlight, highlight);
                }
            } else if (marked) {
                // A checked picture gets a tinted box nearly as high as the row, in a lighter tint
                // than the selection.
                const RECT tint{r.left + 1, r.top, r.left + m_iconWidth + 4, r.bottom - 1};
                Fill(dc, tint, LightenColor(highlight, 0.85));
                Frame(dc, tint, highlight, highlight);
            } else {
                Fill(dc, boxes.picture, face);
                Frame(dc, boxes.outer, face, face);
            }
            record.imageList->Draw(dc, record.imageIndex, POINT{r.left + 3, y}, ILD_TRANSPARENT);
        }
    } else if (marked) {
        DrawFlatCheck(dc,
                      RECT{r.left + 2, r.top + boxes.dy + 2, r.left + m_iconWidth + 2,
                           r.top + boxes.dy + m_iconHeight + 3},
                      HasRadioMark(item), highlight);
    }
    // The copied state keeps the item's rectangle and command, which are the fields DrawItemText
    // reads; the DC is passed separately.
    DrawItemText(dc, &state, record, false, disabled ? m_disabledTextColor : Sys(COLOR_MENUTEXT));
}

CMenuMemDC::CMenuMemDC(HDC target, const RECT& rect) : m_target(target), m_rect(rect) {
    if (CreateCompatibleDC(target)) {
        // Matched to the target and not to the new memory DC, whose initial bitmap is monochrome.
        m_bitmap = ::CreateCompatibleBitmap(target, rect.right - rect.left, rect.bottom - rect.top);
        // The origin set next lets callers draw in target coordinates: for a rectangle starting at
        // (3, 40), the point (3, 40) lands on pixel (0, 0) of the bitmap.
        m_oldBitmap = ::SelectObject(m_hDC, m_bitmap);
        ::SetWindowOrgEx(m_hDC, rect.left, rect.top, nullptr);
        m_offScreen = true;
    }
}

CMenuMemDC::~CMenuMemDC() {
    // Without a memory DC there is nothing to copy or free. Otherwise the target DC must still be
    // valid here, and the bitmap is deselected before it is deleted.
    if (!m_offScreen) return;
    ::BitBlt(m_target, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_hDC,
             m_rect.left, m_rect.top, SRCCOPY);
    ::SelectObject(m_hDC, m_oldBitmap);
    ::DeleteObject(m_bitmap);
}
