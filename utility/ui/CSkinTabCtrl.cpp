/*
 * Runs a tab strip window on top of a ui::TabStripModel, which holds the items, their rectangles
 * and the button states. The strip is worked out as if it lay flat: for a vertical one, Layout
 * swaps width and height, Turn brings mouse points into strip coordinates, SetTool takes
 * rectangles back out, and Paint rotates the finished picture. Geometry follows a fixed order: the
 * client size goes to the model, the model lays out, and SyncTools then copies its rectangles to
 * the tooltip. Press, move, timer and release share m_nPressed, m_nDropIndex and m_dragging, which
 * tell a click from a held button or a drag. The parent hears of events through WM_NOTIFY, sent
 * synchronously, so its handlers run in the middle of these methods.
 */
#include "utility/ui/CSkinTabCtrl.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "platform/compat/WindowMessages.h"
#include "platform/compat/Gbk.h"

namespace {

const UINT kSizeParent = 0x0361;  // the frame's control-bar layout message
const COLORREF kGround = RGB(91, 144, 93);
const COLORREF kSelectedFill = RGB(67, 104, 72);
const COLORREF kTabFill = RGB(90, 104, 72);

// The frame layout's record of WM_SIZEPARENT: the rectangle still free.
struct SizeParentParams {
    // OnSizeParent casts the message's lParam to this struct, so the order and types of the fields
    // must match the sender's record, even for those not read here.
    HDWP hDWP;
    RECT rect;
    SIZE sizeTotal;
    BOOL bStretch;
};

// The button glyphs, 8 x 7 each, a row a byte (bit 7 is x 0): first, previous, next, last, extra.
const BYTE kGlyphs[5][7] = {
    {0x00, 0x44, 0x4C, 0x5C, 0x4C, 0x44, 0x00},
    {0x00, 0x08, 0x18, 0x38, 0x18, 0x08, 0x00},
    {0x00, 0x20, 0x30, 0x38, 0x30, 0x20, 0x00},
    {0x00, 0x44, 0x64, 0x74, 0x64, 0x44, 0x00},
    {0x00, 0x00, 0x7C, 0x38, 0x10, 0x00, 0x00},
};

// The codes do three jobs: hit-test results, the value of m_nPressed while a button is held, and
// the source of the button's tooltip id.
int ButtonCode(ui::TabButton b) {
    switch (b) {
    case ui::BUTTON_FIRST: return ui::TAB_HIT_FIRST;
    case ui::BUTTON_PREVIOUS: return ui::TAB_HIT_PREVIOUS;
    case ui::BUTTON_NEXT: return ui::TAB_HIT_NEXT;
    case ui::BUTTON_LAST: return ui::TAB_HIT_LAST;
    default: return ui::TAB_HIT_EXTRA;
    }
}

// Gives the RecalcLayout mode that scrolls for a button. OnPress uses it for the first step and
// OnTimer for the repeats, so both move the strip alike. The last button has no case of its own
// and takes the default, 5.
int ButtonMode(int hit) {
    switch (hit) {
    case ui::TAB_HIT_FIRST: return 4;
    case ui::TAB_HIT_PREVIOUS: return 0;
    case ui::TAB_HIT_NEXT: return 1;
    default: return 5;
    }
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
    ::MoveToEx(dc, x0, y0, nullptr);
    ::LineTo(dc, x1, y1);
}

// The high bit of the key state makes the value negative. The state is that of the last message
// taken from the queue, so it matches the input being handled.
bool CtrlDown() { return ::GetKeyState(VK_CONTROL) < 0; }

// A monochrome strip of 8 x 7 cells with the given glyphs (an index into kGlyphs, -1 blank): a
// glyph's pixels black, the rest white.
HBITMAP GlyphStrip(const int* glyphs, int cells) {
    // CreateBitmap expects rows padded to 16 bits. Five cells are 40 pixels: (40 + 15) / 16 = 3
    // words, so 6 bytes; six cells are 48 pixels and also come to 6 bytes.
    const int stride = ((cells * 8 + 15) / 16) * 2;  // rows of whole words
    // Starting from all ones leaves blank cells and the padding byte white.
    std::vector<BYTE> bits(static_cast<std::size_t>(stride) * 7, 0xFF);
    for (int cell = 0; cell < cells; ++cell) {
        if (glyphs[cell] < 0) continue;
        // The table marks glyph pixels with 1 while the strip needs them black, which is 0, so the
        // byte is inverted: 0x44 becomes 0xBB. A cell is 8 pixels wide, hence one byte per cell
        // and row.
        for (int row = 0; row < 7; ++row) bits[static_cast<std::size_t>(row * stride + cell)] = static_cast<BYTE>(~kGlyphs[glyphs[cell]][row]);
    }
    return ::CreateBitmap(cells * 8, 7, 1, 1, bits.data());
}

// Widening through INT_PTR keeps the sign, so a negative hit code turns into a very large id, well
// clear of the tab ids 1 to count.
UINT_PTR ButtonToolId(ui::TabButton b) { return static_cast<UINT_PTR>(static_cast<INT_PTR>(ButtonCode(b))); }

}  // namespace

// The model starts as a placeholder and is replaced at the end of the body, once the fonts its
// measuring function needs exist.
CSkinTabCtrl::CSkinTabCtrl()
    : m_model(0, nullptr),
      m_moveCursor(::LoadCursorA(nullptr, IDC_SIZEALL)),
      m_copyCursor(::LoadCursorA(nullptr, IDC_CROSS)) {
    LOGFONTA lf{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    m_tabFont.CreateFontIndirect(&lf);
    // The same font record serves twice, so the two fonts differ in weight alone.
    lf.lfWeight = FW_BOLD;
    m_currentFont.CreateFontIndirect(&lf);
    for (COLORREF& c : m_glyphColors) c = ::GetSysColor(COLOR_BTNTEXT);
    // Each number picks a glyph for a cell. The right-to-left strip has six cells: a blank one,
    // the extra glyph, then first to last. DrawGlyph chooses the strip and the cell from the same
    // direction flag, so the two orders must stay in step with ui::ButtonGlyphCell.
    const int own[5] = {0, 1, 2, 3, 4}, ownRtl[6] = {-1, 4, 0, 1, 2, 3};
    m_ownGlyphs.Attach(GlyphStrip(own, 5));
    m_ownRtlGlyphs.Attach(GlyphStrip(ownRtl, 6));
    // The function keeps a pointer to this control, so the object must stay at its address while
    // the model lives. Text is measured in the bold font, the wider case, so a tab need not grow
    // when it becomes current. With no window yet, GetDC(nullptr) yields the screen's context and
    // measuring still works.
    m_model = ui::TabStripModel(0, [this](const std::string& text) {
        HDC dc = ::GetDC(m_hWnd);
        HGDIOBJ old = ::SelectObject(dc, m_currentFont);
        RECT r{0, 0, 0, 0};
        // DT_CALCRECT measures without drawing. DT_NOPREFIX counts an ampersand as a plain
        // character, as PaintTab draws it.
        const int ok = ::DrawTextA(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        // A failed measurement counts as width 0.
        return ok ? static_cast<int>(r.right - r.left) : 0;
    });
}

CSkinTabCtrl::~CSkinTabCtrl() = default;

// The style word is split: the low 16 bits are the strip's own flags and go to the model, the high
// 16 bits are window styles. No low bit reaches CreateEx.
BOOL CSkinTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    m_model.SetStyle(style & 0xFFFF);
    // Without CS_DBLCLKS Windows would send no WM_LBUTTONDBLCLK, and labels could not be opened by
    // double-click.
    const char* cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
    if (!CreateEx(0, cls, "", (style & 0xFFFF0000u) | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)))) {
        return FALSE;
    }
    // The tooltip comes before the layout below, because SyncTools returns at once while there is
    // no tooltip window. If it cannot be made, the strip works without tips.
    if (m_tooltip.Create(this)) m_tooltip.Activate(TRUE);
    Layout();
    RecalcLayout(3, m_model.CurSel());
    return TRUE;
}

// Takes the bitmap over in either case: for a side other than the two known ones it is deleted
// here. The caller must not delete it afterwards.
void CSkinTabCtrl::SetButtonSkin(ui::TabSkinSide side, HBITMAP bitmap, bool sideBySide, int left, int right, int top,
                                 int bottom) {
    if (side != ui::SKIN_START && side != ui::SKIN_END) {
        if (bitmap) ::DeleteObject(bitmap);
        return;
    }
    ButtonSkin& skin = m_skins[side];
    skin.bitmap.Attach(bitmap);
    skin.sideBySide = sideBySide;
    // The order left, right, top, bottom is the one DrawSkin passes on to ui::NineGrid. Negative
    // margins become 0.
    const int margins[4] = {left, right, top, bottom};
    for (int i = 0; i < 4; ++i) skin.margins[i] = std::max(0, margins[i]);
    if (m_hWnd) Invalidate(FALSE);
}

void CSkinTabCtrl::SetGlyphBitmap(HBITMAP bitmap) {
    m_glyphs.Attach(bitmap);
    if (m_hWnd) Invalidate(FALSE);
}

// The colours stand for button states 1 to 4, in that order. Paint resets all four to the system's
// button text colour while there is no usable start skin, so they last only if such a skin is in
// place by the next paint.
void CSkinTabCtrl::SetGlyphColors(const COLORREF (&colors)[4]) {
    for (int i = 0; i < 4; ++i) m_glyphColors[i] = colors[i];
    if (m_hWnd) Invalidate(FALSE);
}

int CSkinTabCtrl::SetItemTip(int index, const char* text) {
    const int result = m_model.SetItemTip(index, text ? text : "");
    if (result == 0) SyncTools();
    return result;
}

void CSkinTabCtrl::SetButtonTip(ui::TabButton button, const char* text) {
    if (button < 0 || button >= ui::BUTTON_COUNT) return;
    m_buttonTips[button] = text ? text : "";
    SyncTools();
}

// Registers a tooltip area or updates the one with the same id, so SyncTools can call it again and
// again without piling up duplicates.
void CSkinTabCtrl::SetTool(UINT_PTR id, const RECT& stripRect, const std::string& text) {
    RECT r = stripRect;
    // The reverse of Turn, for a whole rectangle. In a client 200 high, a strip rectangle with x
    // 10 to 60 and y 0 to 20 becomes x 0 to 20 and y 140 to 190. Left and right swap roles, which
    // keeps top above bottom.
    if (Vertical()) {
        RECT client;
        GetClientRect(&client);
        r = RECT{stripRect.top, client.bottom - stripRect.right, stripRect.bottom, client.bottom - stripRect.left};
    }
    TOOLINFOA info{};
    // The size of the structure's first form, which older and newer common controls both accept.
    info.cbSize = TTTOOLINFOA_V1_SIZE;
    // The tooltip watches the window's mouse messages itself, so no code here relays them.
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = m_hWnd;
    info.uId = id;
    info.rect = r;
    info.lpszText = const_cast<char*>(text.c_str());
    TOOLINFOA found = info;
    // The query would otherwise have the control write the current tip through this pointer, into
    // the caller's string. Null asks for the rest of the record only.
    found.lpszText = nullptr;
    if (!m_tooltip.SendMessage(TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&found))) {
        m_tooltip.SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
        return;
    }
    // Two messages are needed: the first moves the area and leaves the text as it was, the second
    // replaces the text.
    m_tooltip.SendMessage(TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&info));
    m_tooltip.SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

// Must run after the model has been laid out, since it copies the rectangles as they stand.
void CSkinTabCtrl::SyncTools() {
    if (!m_tooltip.m_hWnd) return;
    const int count = m_model.Count();
    for (int i = 0; i < count; ++i) {
        // Tab i has tool id i + 1. The ids go by position, so after a move or an insertion the
        // same id carries another tab's text and rectangle.
        SetTool(static_cast<UINT_PTR>(i + 1), m_model.TabToolRect(i), m_model.Items()[static_cast<std::size_t>(i)].tip);
    }
    // m_tabTools is the number of tab tools left by the previous run. Going from 5 tabs to 3
    // removes ids 4 and 5.
    for (int id = count + 1; id <= m_tabTools; ++id) {
        TOOLINFOA info{};
        info.cbSize = TTTOOLINFOA_V1_SIZE;
        info.hwnd = m_hWnd;
        info.uId = static_cast<UINT_PTR>(id);
        m_tooltip.SendMessage(TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    }
    m_tabTools = count;
    for (int b = 0; b < ui::BUTTON_COUNT; ++b) {
        const auto button = static_cast<ui::TabButton>(b);
        SetTool(ButtonToolId(button), m_model.ButtonToolRect(button), m_buttonTips[b]);
    }
}

// Gives the model the strip's length and thickness, in that order. A vertical client 20 wide and
// 200 high becomes length 200, thickness 20. Before the window exists both are 0.
void CSkinTabCtrl::Layout() {
    RECT client{0, 0, 0, 0};
    if (m_hWnd) GetClientRect(&client);
    if (Vertical()) {
        m_model.SetSize(client.bottom, client.right);
    } else {
        m_model.SetSize(client.right, client.bottom);
    }
}

// Turns a client point into a strip point. A vertical strip starts at the window's bottom, so with
// a client 200 high the point (5, 190) becomes (10, 5).
POINT CSkinTabCtrl::Turn(int x, int y) const {
    if (!Vertical()) return POINT{x, y};
    RECT client;
    GetClientRect(&client);
    return POINT{client.bottom - y, x};
}

// Takes client coordinates and turns them itself, whereas OnPress and OnMouseMove expect points
// already turned.
int CSkinTabCtrl::HitTest(int x, int y) const {
    const POINT p = Turn(x, y);
    return m_model.HitTest(p.x, p.y);
}

void CSkinTabCtrl::RecalcLayout(int mode, int index) {
    Layout();
    m_model.RecalcLayout(mode, index);
    SyncTools();
}

// Returns the parent's answer, or 0 without a parent; EditLabel reads a nonzero answer as a
// refusal to end the edit. The record lives on the stack, so the parent may use it only during the
// call.
LRESULT CSkinTabCtrl::Notify(int code, int index, int x, int y) {
    SkinTabNotify record{};
    record.hdr.hwndFrom = m_hWnd;
    record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    record.hdr.code = static_cast<UINT>(code);
    record.index = index;
    // For a button code or an empty spot the item fields stay zero, while the index still carries
    // the code.
    if (index >= 0 && index < m_model.Count()) {
        const ui::SkinTabItem& item = m_model.Items()[static_cast<std::size_t>(index)];
        gbk::CopyCut(record.text, sizeof record.text, item.text.c_str());
        record.param = item.param;
        record.textRect = item.textRect;
        record.selected = item.selected;
        record.multiSelected = item.multiSelected;
    }
    record.x = x;
    record.y = y;
    const HWND parent = ::GetParent(m_hWnd);
    return parent ? ::SendMessageA(parent, WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record)) : 0;
}

// Also works before the window exists: the item goes into the model, and Create does the layout
// and the tools later.
int CSkinTabCtrl::InsertItem(int index, const char* text, DWORD param) {
    Layout();
    const int result = m_model.InsertItem(index, text ? text : "", param);
    if (result >= 0 && m_hWnd) {
        SyncTools();
        Invalidate(FALSE);
    }
    return result;
}

int CSkinTabCtrl::MoveItem(int from, int to, BOOL notify) {
    Layout();
    // The target is a gap between tabs, counted before the move. Item 2 dropped at gap 2 or 3
    // stays where it is, so no TABN_MOVED is sent. This is worked out before the model changes.
    const bool moves = to != from && to != from + 1;
    const int result = m_model.MoveItem(from, to);
    SyncTools();
    if (result < 0) {
        if (result == ui::TAB_NO_MEMORY && notify) Notify(NM_OUTOFMEMORY, from);
        return result;
    }
    Invalidate(FALSE);
    if (moves && notify) Notify(TABN_MOVED, result);
    return result;
}

int CSkinTabCtrl::CopyItem(int from, int to, BOOL notify) {
    Layout();
    const int result = m_model.CopyItem(from, to);
    SyncTools();
    if (result == ui::TAB_NO_MEMORY && notify) Notify(NM_OUTOFMEMORY, from);
    if (result < 0) return result;
    Invalidate(FALSE);
    // Any target adds an item, so a successful copy is reported without the test MoveItem makes.
    if (notify) Notify(TABN_COPIED, result);
    return result;
}

int CSkinTabCtrl::SelectItem(int index, BOOL notify, BOOL ctrl) {
    Layout();
    const int result = m_model.SelectItem(index, notify != FALSE, ctrl != FALSE);
    SyncTools();
    if (m_hWnd) Invalidate(FALSE);
    return result;
}

int CSkinTabCtrl::MultiSelectItem(int index, BOOL notify, BOOL ctrl) {
    Layout();
    const int result = m_model.MultiSelectItem(index, notify != FALSE, ctrl != FALSE);
    if (m_hWnd) Invalidate(FALSE);
    return result;
}

// Paints in strip coordinates with the pen Paint has selected.
void CSkinTabCtrl::PaintTab(HDC dc, const ui::SkinTabItem& item, bool current) {
    const bool marked = item.selected || item.multiSelected;
    const COLORREF fill = marked ? kSelectedFill : kTabFill;
    HRGN region = ::CreatePolygonRgn(item.region, 6, WINDING);
    HBRUSH brush = ::CreateSolidBrush(fill);
    ::FillRgn(dc, region, brush);
    ::DeleteObject(brush);
    ::DeleteObject(region);
    const bool up = (m_model.Style() & ui::TAB_UPWARD) != 0;
    const RECT& r = item.tabRect;
    // Half the tab's height is the width of its slanted side: a tab 20 high slopes over 10 pixels.
    // The same value insets the text below.
    const int h = (r.bottom - r.top) / 2;
    // These two shapes show just a slanted edge and no text; shape 2 draws it twice, one pixel
    // apart.
    if (item.shape == 1 || item.shape == 2) {
        for (int dx = 0; dx <= (item.shape == 2 ? 1 : 0); ++dx) {
            if (up) {
                Line(dc, r.left - dx, r.top, r.left + h - dx, r.bottom);
            } else {
                Line(dc, r.left - dx, r.bottom, r.left + h - dx, r.top);
            }
        }
        return;
    }
    // Three sides only: the side towards the content stays open. GDI leaves out a polyline's last
    // pixel, so the final point lies one pixel further on.
    const POINT outline[4] = {
        up ? POINT{r.left, r.bottom} : POINT{r.left, r.top},
        up ? POINT{r.left + h, r.top} : POINT{r.left + h, r.bottom},
        up ? POINT{r.right - h, r.top} : POINT{r.right - h, r.bottom},
        up ? POINT{r.right + 1, r.bottom + 1} : POINT{r.right + 1, r.top + 1},
    };
    ::Polyline(dc, outline, 4);
    // Bold is also the font the tabs were measured in, so both fonts fit the rectangle.
    HGDIOBJ oldFont = ::SelectObject(dc, current || item.multiSelected ? m_currentFont : m_tabFont);
    ::SetTextColor(dc, ::GetSysColor(marked ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    ::SetBkColor(dc, fill);
    RECT text{r.left + h, r.top + 2, r.right - h, r.bottom - 2};
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    if (GetExStyle() & WS_EX_LAYOUTRTL) format |= DT_RTLREADING;
    ::DrawTextA(dc, item.text.c_str(), -1, &text, format);
    ::SelectObject(dc, oldFont);
}

// A bitmap too small to give a cell with any area counts as no skin. Buttons then get the system
// frame, and DrawSkin never stretches from an empty source.
bool CSkinTabCtrl::HasSkin(ui::TabSkinSide side) const {
    if ((side != ui::SKIN_START && side != ui::SKIN_END) || !m_skins[side].bitmap.GetSafeHandle()) return false;
    BITMAP info{};
    if (!m_skins[side].bitmap.GetBitmap(&info)) return false;
    const RECT cell = ui::SkinCellRect(info.bmWidth, info.bmHeight, m_skins[side].sideBySide, 0);
    return cell.right > cell.left && cell.bottom > cell.top;
}

// Returns false when there is nothing to draw with, which tells PaintButton to fall back on the
// system's button frame.
bool CSkinTabCtrl::DrawSkin(HDC dc, ui::TabSkinSide side, int cell, const RECT& box) {
    if (!HasSkin(side)) return false;
    const ButtonSkin& skin = m_skins[side];
    BITMAP info{};
    skin.bitmap.GetBitmap(&info);
    const RECT source = ui::SkinCellRect(info.bmWidth, info.bmHeight, skin.sideBySide, cell);
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, skin.bitmap);
    // This mode drops surplus rows and columns. The default one combines them with AND, which
    // darkens a shrunken colour bitmap.
    const int oldMode = ::SetStretchBltMode(dc, COLORONCOLOR);
    for (const ui::NinePiece& piece : ui::NineGrid(source, box, skin.margins[0], skin.margins[1], skin.margins[2], skin.margins[3])) {
        ::StretchBlt(dc, piece.target.left, piece.target.top, piece.target.right - piece.target.left,
                     piece.target.bottom - piece.target.top, memory, piece.source.left, piece.source.top,
                     piece.source.right - piece.source.left, piece.source.bottom - piece.source.top, SRCCOPY);
    }
    ::SetStretchBltMode(dc, oldMode);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    return true;
}

void CSkinTabCtrl::DrawGlyph(HDC dc, ui::TabButton button, const RECT& box, COLORREF color) {
    const bool rtl = RightToLeft();
    // A bitmap set by the caller wins over the built-in strips and is read with the same cell
    // numbers, so for right-to-left it needs that strip's order.
    const CBitmap& glyphs = m_glyphs.GetSafeHandle() ? m_glyphs : rtl ? m_ownRtlGlyphs : m_ownGlyphs;
    BITMAP info{};
    const int cell = ui::ButtonGlyphCell(button, rtl);
    // The cell must lie wholly inside the bitmap: cell 4 needs a width of 40. If it does not, the
    // button is left without a glyph.
    if (!glyphs.GetSafeHandle() || !glyphs.GetBitmap(&info) || info.bmWidth < (cell + 1) * 8 || info.bmHeight < 7) return;
    const int w = box.right - box.left, h = box.bottom - box.top;
    // Centres the 8 x 7 glyph. An odd spare column goes to the left: a box 15 wide gives 3 + 1 = 4
    // pixels before the glyph and 3 after.
    const int x = box.left + (w - 8) / 2 + w % 2, y = box.top + (h - 7) / 2;
    // Colour, then the glyph's mask (black 0, white 1), then the colour again: the glyph's pixels
    // take the colour and the others keep what lies under them.
    HDC colour = ::CreateCompatibleDC(dc);
    // Made from the destination context, because a new memory context holds a monochrome bitmap
    // and would give one without colour.
    HBITMAP colourBitmap = ::CreateCompatibleBitmap(dc, 8, 7);
    HGDIOBJ oldColour = ::SelectObject(colour, colourBitmap);
    RECT all{0, 0, 8, 7};
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(colour, &all, brush);
    ::DeleteObject(brush);
    HDC mask = ::CreateCompatibleDC(dc);
    HGDIOBJ oldMask = ::SelectObject(mask, glyphs);
    // A monochrome source takes the destination's text colour for 0 bits and its background colour
    // for 1 bits, so these must be pure black and white for the mask to work. For colour C over
    // pixel D, the three steps give D^C, D^C, D outside the glyph and D^C, 0, C inside it.
    const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF oldBack = ::SetBkColor(dc, RGB(255, 255, 255));
    ::BitBlt(dc, x, y, 8, 7, colour, 0, 0, SRCINVERT);
    ::BitBlt(dc, x, y, 8, 7, mask, cell * 8, 0, SRCAND);
    ::BitBlt(dc, x, y, 8, 7, colour, 0, 0, SRCINVERT);
    ::SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBack);
    ::SelectObject(mask, oldMask);
    ::DeleteDC(mask);
    ::SelectObject(colour, oldColour);
    ::DeleteObject(colourBitmap);
    ::DeleteDC(colour);
}

void CSkinTabCtrl::PaintButton(HDC dc, ui::TabButton button, const RECT& box) {
    // A state of 0 means hidden, and Paint skips such buttons. Other states start at 1, so state
    // 3, pressed, uses skin cell 2 and colour 2.
    const int state = m_model.ButtonState(button);
    const ui::TabSkinSide side = ui::ButtonSkinSide(button, RightToLeft(), (m_model.Style() & ui::TAB_BUTTONS_RIGHT) != 0,
                                                    HasSkin(ui::SKIN_START), HasSkin(ui::SKIN_END));
    if (!DrawSkin(dc, side, state - 1, box)) {
        RECT frame = box;
        ::DrawFrameControl(dc, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | (state == 3 ? DFCS_PUSHED : 0));
    }
    DrawGlyph(dc, button, box, m_glyphColors[std::max(0, std::min(3, state - 1))]);
}

// Draws the flat strip into an off-screen bitmap and copies it out in one go, which avoids
// flicker. Serves both WM_PAINT and WM_PRINTCLIENT, so it must draw to the given context and not
// to the window's own.
void CSkinTabCtrl::Paint(HDC target) {
    if (!HasSkin(ui::SKIN_START)) {
        for (COLORREF& c : m_glyphColors) c = ::GetSysColor(COLOR_BTNTEXT);
    }
    Layout();
    RECT client;
    GetClientRect(&client);
    const int length = Vertical() ? client.bottom : client.right;
    const int H = m_model.Thickness();
    HDC dc = ::CreateCompatibleDC(target);
    // At least one pixel each way: for a size of 0 GDI would hand back a monochrome bitmap. It is
    // made from the target because the new memory context is itself still monochrome.
    HBITMAP bitmap = ::CreateCompatibleBitmap(target, std::max(1, length), std::max(1, H));
    HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    RECT all{0, 0, length, H};
    HBRUSH ground = ::CreateSolidBrush(kGround);
    ::FillRect(dc, &all, ground);
    ::DeleteObject(ground);
    HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    const auto& items = m_model.Items();
    const int current = m_model.CurSel();
    // The current tab is left for last so that its slanted sides cover its neighbours. Shape 0 is
    // not drawn.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].shape && static_cast<int>(i) != current) PaintTab(dc, items[i], false);
    }
    if (current >= 0 && current < m_model.Count() && items[static_cast<std::size_t>(current)].shape) {
        PaintTab(dc, items[static_cast<std::size_t>(current)], true);
    }
    const bool up = (m_model.Style() & ui::TAB_UPWARD) != 0;
    const int area = m_model.ButtonAreaWidth();
    const int start = m_model.Style() & ui::TAB_BUTTONS_RIGHT ? length - area : 0;
    if (area) {
        // The hollow brush leaves the ground colour inside the frame.
        HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(dc, start, up ? 0 : 1, start + area, up ? H - 1 : H);
        ::SelectObject(dc, oldBrush);
        for (int b = 0; b < ui::BUTTON_COUNT; ++b) {
            const auto button = static_cast<ui::TabButton>(b);
            if (m_model.ButtonState(button)) PaintButton(dc, button, m_model.ButtonBox(button));
        }
    }
    // The baseline along the content side, open under the current tab.
    const int y = up ? H - 2 : 1;
    // The line starts beyond the buttons when they stand at the start. Without tabs both ends are
    // equal and nothing is drawn.
    const int from = m_model.Style() & ui::TAB_BUTTONS_RIGHT ? 0 : area;
    const int end = items.empty() ? from : static_cast<int>(items.back().tabRect.right);
    // Shapes below 3 are bare edges with no body to open the line for, so the line then runs
    // through.
    if (current >= 0 && current < m_model.Count() && items[static_cast<std::size_t>(current)].shape >= 3) {
        const RECT& r = items[static_cast<std::size_t>(current)].tabRect;
        Line(dc, from, y, r.left, y);
        Line(dc, r.right, y, end, y);
    } else {
        Line(dc, from, y, end, y);
    }
    if (m_dragging && m_nDropIndex >= 0 && !items.empty()) {
        // The drop index may equal the number of tabs, which means after the last one; the marker
        // then goes by the right edge of that tab's text.
        const int drop = std::min(m_nDropIndex, m_model.Count());
        int p = drop < m_model.Count() ? items[static_cast<std::size_t>(drop)].textRect.left - H / 4 - 3
                                       : items.back().textRect.right + H / 4 - 3;
        // The marker is 7 pixels wide and must stay inside the strip.
        p = std::min(p, length - 7);
        // Rows of 7, 5, 3 and 1 pixels form a triangle pointing down. With H = 20 and text
        // starting at 100, p is 100 - 5 - 3 = 92 and the tip falls on x 95.
        for (int i = 0; i < 4; ++i) Line(dc, p + i, 1 + i, p + 7 - i, 1 + i);
    }
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    if (Vertical()) {
        // Turned a quarter counter-clockwise: the strip's start at the window's bottom.
        const POINT corners[3] = {{0, length}, {0, 0}, {H, length}};
        ::PlgBlt(target, corners, dc, 0, 0, length, H, nullptr, 0, 0);
    } else {
        ::BitBlt(target, RightToLeft() ? -1 : 0, 0, length, H, dc, 0, 0, SRCCOPY);
    }
    ::SelectObject(dc, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
}

// Takes a point in strip coordinates. The mouse is captured for any hit, so that the release
// reaches OnRelease even outside the window.
void CSkinTabCtrl::OnPress(int hit, int x, int y) {
    ::SetCapture(m_hWnd);
    if (hit == ui::TAB_HIT_NONE) {
        m_nPressed = ui::TAB_HIT_NONE;
        return;
    }
    if (hit == ui::TAB_HIT_EXTRA) {
        m_nPressed = hit;
        m_model.SetButtonState(ui::BUTTON_EXTRA, 3);
        RecalcLayout(7, m_model.CurSel());
        Invalidate(FALSE);
        return;
    }
    // The codes for no hit and for the extra button are dealt with above, so a negative hit here
    // is one of the four scroll buttons.
    if (hit < 0) {
        m_nPressed = hit;
        const ui::TabButton button = hit == ui::TAB_HIT_FIRST ? ui::BUTTON_FIRST
                                     : hit == ui::TAB_HIT_PREVIOUS ? ui::BUTTON_PREVIOUS
                                     : hit == ui::TAB_HIT_NEXT ? ui::BUTTON_NEXT : ui::BUTTON_LAST;
        m_model.SetButtonState(button, 3);
        RecalcLayout(ButtonMode(hit), 0);
        Invalidate(FALSE);
        // The first step has just been made, so the repeat interval counts from now.
        m_lastRepeat = ::GetTickCount();
        SetTimer(TAB_TIMER_REPEAT, 100);
        return;
    }
    const bool ctrl = CtrlDown();
    const DWORD style = m_model.Style();
    // A drag is only armed here. The press must last until the 300 ms timer fires before it
    // becomes one, so a quick click merely selects. If the style forbids the drag or its cursor
    // did not load, m_nPressed stays empty and later moves are ignored.
    if (((style & ui::TAB_DRAG_MOVE) && !ctrl && m_moveCursor) || ((style & ui::TAB_DRAG_COPY) && ctrl && m_copyCursor)) {
        m_nPressed = hit;
        m_nDropIndex = ui::TAB_HIT_NONE;
        SetTimer(TAB_TIMER_DRAG, 300);
    } else {
        m_nPressed = ui::TAB_HIT_NONE;
    }
    if ((style & ui::TAB_MULTI_SELECT) && ctrl) {
        MultiSelectItem(hit, TRUE, TRUE);
    } else {
        // The parent is told only if the selection really changed, so clicking the current tab
        // sends no TABN_SELECTED.
        const int before = m_model.CurSel();
        SelectItem(hit, TRUE, FALSE);
        if (m_model.CurSel() != before) Notify(TABN_SELECTED, hit, x, y);
    }
    // The count is read afresh on each pass, because the parent may add or remove tabs while it
    // handles a notice.
    for (int i = 0; i < m_model.Count(); ++i) {
        if (m_model.Items()[static_cast<std::size_t>(i)].changed) Notify(TABN_MULTI_CHANGED, i, x, y);
    }
}

void CSkinTabCtrl::OnRelease() {
    for (int b = 0; b < ui::BUTTON_COUNT; ++b) {
        const auto button = static_cast<ui::TabButton>(b);
        if (m_model.ButtonState(button) == 3) m_model.SetButtonState(button, 1);
    }
    Invalidate(FALSE);
    KillTimer(TAB_TIMER_REPEAT);
    // A drop index is set only once the drag timer has fired, so an ordinary click does not get
    // here.
    if (m_nPressed >= 0 && m_dragging && m_nDropIndex >= 0) {
        const bool ctrl = CtrlDown();
        // The cursor shows which action the last timer tick announced. It must agree with the Ctrl
        // key at this moment; if the key changed in between, nothing is moved or copied.
        const HCURSOR cursor = ::GetCursor();
        if (cursor == m_copyCursor && ctrl) {
            CopyItem(m_nPressed, m_nDropIndex, TRUE);
        } else if (cursor == m_moveCursor && !ctrl) {
            MoveItem(m_nPressed, m_nDropIndex, TRUE);
        }
    }
    KillTimer(TAB_TIMER_DRAG);
    // Cleared after the drop, which still needs both indices.
    m_nPressed = m_nDropIndex = ui::TAB_HIT_NONE;
    m_dragging = false;
    ::ReleaseCapture();
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
}

void CSkinTabCtrl::OnMouseMove(int x, int y) {
    // Windows cancels leave tracking once it has reported, so it is asked for again on each move.
    // Without it a highlighted button would stay lit after the pointer left.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
    const bool buttonUp = ::GetKeyState(VK_LBUTTON) >= 0;
    for (int b = 0; b < ui::BUTTON_COUNT; ++b) {
        const auto button = static_cast<ui::TabButton>(b);
        if (!m_model.ButtonState(button)) continue;
        const RECT r = m_model.ButtonRect(button);
        const bool under = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        const int code = ButtonCode(button);
        // State 3 is pressed, 2 is under the pointer, 1 is at rest. A held button drops to 1 when
        // the pointer slides off, which also pauses its repeat, and returns to 3 when the pointer
        // comes back. Highlighting needs the mouse button up and nothing held.
        const int state = under && m_nPressed == code ? 3 : under && m_nPressed == ui::TAB_HIT_NONE && buttonUp ? 2 : 1;
        m_model.SetButtonState(button, state);
    }
    if (m_nPressed >= 0 && m_nDropIndex >= 0 && m_model.Count() > 0) {
        const int count = m_model.Count();
        // The index may stand one past the last tab from the previous move, so it is pulled back
        // before it is used to read an item.
        m_nDropIndex = std::min(m_nDropIndex, count - 1);
        const ui::SkinTabItem& d = m_model.Items()[static_cast<std::size_t>(m_nDropIndex)];
        // A quarter of the thickness serves as slack, so the target does not flip back and forth
        // at the edge of a text. A single move shifts it by one tab at most.
        const int a = m_model.Thickness() / 4;
        RECT client;
        GetClientRect(&client);
        const int length = Vertical() ? client.bottom : client.right;
        // The capture lets the pointer go past the strip's end; the strip is then scrolled in mode
        // 1, as the next button does.
        if (x > length) {
            ++m_nDropIndex;
            RecalcLayout(1, std::min(m_nDropIndex, count - 1));
        } else if (x >= d.textRect.right + a) {
            ++m_nDropIndex;
            RecalcLayout(2, std::min(m_nDropIndex, count - 1));
        } else if (x < d.textRect.left - a) {
            m_nDropIndex = std::max(0, m_nDropIndex - 1);
            RecalcLayout(2, m_nDropIndex);
        }
    }
    Invalidate(FALSE);
}

void CSkinTabCtrl::OnTimer(UINT_PTR id) {
    if (id == TAB_TIMER_REPEAT) {
        const DWORD now = ::GetTickCount();
        for (ui::TabButton b : {ui::BUTTON_FIRST, ui::BUTTON_PREVIOUS, ui::BUTTON_NEXT, ui::BUTTON_LAST}) {
            if (m_model.ButtonState(b) != 3) continue;
            // The timer ticks every 100 ms, but a step needs 250 ms since the last one. With ticks
            // at 100, 200 and 300 the step comes at 300. The unsigned difference stays right when
            // the tick count wraps.
            if (now - m_lastRepeat >= 250) {
                RecalcLayout(ButtonMode(ButtonCode(b)), 0);
                Invalidate(FALSE);
                m_lastRepeat = now;
            }
            break;
        }
        return;
    }
    if (id != TAB_TIMER_DRAG) return;
    KillTimer(TAB_TIMER_DRAG);
    if (m_nPressed >= 0) {
        // The first tick of a press turns it into a drag whose target is the pressed tab itself.
        if (m_nDropIndex == ui::TAB_HIT_NONE) m_nDropIndex = m_nPressed;
        // From now on short ticks keep the cursor in line with the Ctrl key, even when the mouse
        // rests.
        SetTimer(TAB_TIMER_DRAG, 10);
        const bool ctrl = CtrlDown();
        const DWORD style = m_model.Style();
        if ((style & ui::TAB_DRAG_COPY) && ctrl) {
            ::SetCursor(m_copyCursor);
            m_dragging = true;
        } else if ((style & ui::TAB_DRAG_MOVE) && !ctrl) {
            ::SetCursor(m_moveCursor);
            m_dragging = true;
        } else {
            // The key combination allows neither action, so the drag is given up; it does not
            // resume if Ctrl changes again before the next press.
            m_nPressed = ui::TAB_HIT_NONE;
            m_dragging = false;
            KillTimer(TAB_TIMER_DRAG);
            ::ReleaseCapture();
        }
    }
    Invalidate(FALSE);
}

// Takes the strip's share from the free rectangle and leaves the rest for whoever gets the record
// next. With free y 0 to 600 and a strip 24 high at the top, the strip gets 0 to 24 and the free
// part starts at 24. The window keeps its thickness and fills the whole length.
void CSkinTabCtrl::OnSizeParent(LPARAM lParam) {
    auto* layout = reinterpret_cast<SizeParentParams*>(lParam);
    if (!layout) return;
    RECT own;
    GetWindowRect(&own);
    RECT& free = layout->rect;
    RECT placed = free;
    const bool top = (m_model.Style() & ui::TAB_UPWARD) != 0;
    if (Vertical()) {
        const int w = own.right - own.left;
        if (top) {
            placed.right = placed.left + w;
            free.left += w;
        } else {
            placed.left = placed.right - w;
            free.right -= w;
        }
    } else {
        const int h = own.bottom - own.top;
        if (top) {
            placed.bottom = placed.top + h;
            free.top += h;
        } else {
            placed.top = placed.bottom - h;
            free.bottom -= h;
        }
    }
    MoveWindow(placed);
}

// The editor's place over the current tab's text, in strip coordinates. Those equal client
// coordinates here, since EditLabel refuses vertical strips.
RECT CSkinTabCtrl::EditorRect() const {
    const int current = m_model.CurSel();
    RECT r = current >= 0 && current < m_model.Count() ? m_model.Items()[static_cast<std::size_t>(current)].textRect
                                                         : RECT{0, 0, 0, 0};
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, m_currentFont);
    TEXTMETRICA tm{};
    ::GetTextMetricsA(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    const int th = tm.tmHeight;
    // The second line measures again after the top has moved. A box of 20 with a font of 13 loses
    // 3 above, then (17 - 13) / 2 = 2 below, which leaves 15; the result is never lower than the
    // font.
    if (r.bottom - r.top > th) {
        r.top += (r.bottom - r.top - th) / 2;
        r.bottom -= (r.bottom - r.top - th) / 2;
    }
    r.left += 2;
    r.right = std::min(r.right, static_cast<LONG>(m_model.UsableWidth()));
    return r;
}

// Copies the text into the current tab and returns false if there is none. It reads the editor's
// window, so it must run before EndEdit destroys it.
bool CSkinTabCtrl::TakeEditorText() {
    char text[64] = "";
    ::GetWindowTextA(m_editor, text, sizeof text);
    const int current = m_model.CurSel();
    if (current < 0 || current >= m_model.Count()) return false;
    char cut[31];
    gbk::CopyCut(cut, sizeof cut, text);  // at most 30 bytes, whole characters
    m_model.Items()[static_cast<std::size_t>(current)].text = cut;
    return true;
}

// Removes the editor, then lays the strip out for the text the tab holds now. Callers must
// therefore store or restore the text first.
void CSkinTabCtrl::EndEdit() {
    if (m_editor.m_hWnd) m_editor.DestroyWindow();
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        RecalcLayout(3, m_model.CurSel());
        Invalidate(FALSE);
    }
}

// Writes each change into the tab at once, so that the tab and the editor grow with the typing.
// The editor moves after the layout, because its place comes from the new text rectangle.
void CSkinTabCtrl::OnEditorUpdate() {
    if (!TakeEditorText()) return;
    RecalcLayout(6, m_model.CurSel());
    m_editor.MoveWindow(EditorRect());
    Invalidate(FALSE);
}

// Runs its own message loop and returns only when the edit is over. The checks above the loop
// return a code for each refusal; 0 means the edit ended in some way, or the editor could not be
// made.
int CSkinTabCtrl::EditLabel(int index, BOOL fromMouse) {
    if (index < 0 || index >= m_model.Count()) return ui::TAB_BAD_INDEX;
    if (!(m_model.Style() & ui::TAB_EDIT)) return ui::TAB_NO_EDIT_STYLE;
    if (index != m_model.CurSel()) return ui::TAB_NOT_CURRENT;
    if (m_editor.m_hWnd) return ui::TAB_EDITING;
    if (Vertical()) return ui::TAB_VERTICAL_EDIT;
    if (!m_editor.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, EditorRect(), this, 1)) return 0;
    // Kept for Escape, since OnEditorUpdate overwrites the tab's text while the user types. It is
    // taken before the editor is filled, as that too can report an update.
    const std::string original = m_model.Items()[static_cast<std::size_t>(index)].text;
    m_editor.SetFont(m_currentFont);
    m_editor.LimitText(30);
    m_editor.SetWindowText(original.c_str());
    m_editor.SetFocus();
    m_editor.SetSel(0, -1);
    // The double-click's press captured the mouse; the editor would get no clicks while that
    // lasts.
    if (fromMouse) ::ReleaseCapture();
    auto restore = [&] { m_model.Items()[static_cast<std::size_t>(index)].text = original; };
    // Kept apart because the window may be destroyed by a message handled in the loop, and the
    // handle can still be tested then.
    const HWND self = m_hWnd;
    MSG msg;
    while (m_editor.m_hWnd && ::IsWindow(self)) {
        const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        // 0 is WM_QUIT and a negative value an error. The quit is posted again, because this loop
        // has consumed it.
        if (got <= 0) {
            if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the outer loop
            break;
        }
        const bool inEditor = msg.hwnd == m_editor.m_hWnd;
        switch (msg.message) {
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE) {
                restore();
                EndEdit();
                return 0;
            }
            if (msg.wParam == VK_RETURN) {
                // A nonzero answer from the parent keeps the editor open and drops the key.
                if (Notify(TABN_END_EDIT, index)) continue;
                TakeEditorText();
                EndEdit();
                return 0;
            }
            break;
        case WM_SYSKEYDOWN:
            if (msg.wParam == VK_F4 && (msg.lParam & 0x1D)) continue;
            break;
        case WM_LBUTTONDOWN:
            if (inEditor) break;
            if (msg.hwnd == self) {
                const int hit = HitTest(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
                // A click on the tab being edited, beside the editor, is ignored.
                if (hit == index) continue;
                // The click is passed on after the edit has ended, so the same click also selects
                // the other tab or works the button.
                if (Notify(TABN_END_EDIT, index)) continue;
                TakeEditorText();
                EndEdit();
                ::DispatchMessageA(&msg);
                return 0;
            }
            if (Notify(TABN_END_EDIT, index)) continue;  // the click is dropped
            TakeEditorText();
            EndEdit();
            return 0;
        // The click goes on to the frame here, so that moving or closing the window takes effect
        // at once.
        case WM_NCLBUTTONDOWN:
            if (Notify(TABN_END_EDIT, index)) continue;
            TakeEditorText();
            EndEdit();
            ::DispatchMessageA(&msg);
            return 0;
        case WM_LBUTTONUP:
            // A release outside the editor is dropped, so OnRelease does not run from this loop.
            if (!inEditor) continue;
            break;
        // Dropped even inside the editor, so a right click opens no context menu there.
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            continue;
        default:
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    // Reached when the editor has gone or the loop broke off. The tab keeps the text of the last
    // update.
    if (::IsWindow(self)) EndEdit();
    return 0;
}

BOOL CSkinTabCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The casts keep the sign: with the mouse captured, x can be -5, which would otherwise read as
    // 65531.
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    switch (message) {
    // Reported as done, because Paint covers the whole strip; erasing first would flicker.
    case WM_ERASEBKGND:
        *result = TRUE;
        return TRUE;
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam));
        *result = 0;
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        Paint(dc);
        ::EndPaint(m_hWnd, &ps);
        *result = 0;
        return TRUE;
    }
    case WM_SIZE:
        *result = Default();
        // A size of 0 either way, as when minimised, would lay the tabs out in no space, so the
        // old layout stays.
        if (LOWORD(lParam) && HIWORD(lParam)) RecalcLayout(3, m_model.CurSel());
        return TRUE;
    case kSizeParent:
        OnSizeParent(lParam);
        *result = 0;
        return TRUE;
    case WM_LBUTTONDOWN: {
        const int hit = HitTest(x, y);
        Notify(NM_CLICK, hit, x, y);
        const POINT p = Turn(x, y);
        OnPress(hit, p.x, p.y);
        *result = Default();
        return TRUE;
    }
    // Windows sends this in place of the second press, so the press is carried out here first; it
    // selects the tab that EditLabel requires to be current.
    case WM_LBUTTONDBLCLK: {
        const int hit = HitTest(x, y);
        const POINT p = Turn(x, y);
        OnPress(hit, p.x, p.y);
        if (hit >= 0) {
            // Calls off the drag that OnPress may have armed. Its timer, still running, stops
            // itself at the next tick.
            m_nPressed = ui::TAB_HIT_NONE;
            // Selecting may have scrolled the strip, so the label is opened only if the same tab
            // is still under the pointer.
            if (HitTest(x, y) == hit) EditLabel(hit, TRUE);
        }
        // The edit's message loop may have seen the window destroyed, and then nothing more may be
        // sent.
        if (!::IsWindow(m_hWnd)) return TRUE;
        Notify(NM_DBLCLK, HitTest(x, y), x, y);
        *result = Default();
        return TRUE;
    }
    case WM_LBUTTONUP:
        OnRelease();
        *result = 0;
        return TRUE;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        Notify(message == WM_RBUTTONDOWN ? NM_RCLICK : NM_RDBLCLK, HitTest(x, y), x, y);
        *result = Default();
        return TRUE;
    case WM_MOUSEMOVE: {
        const POINT p = Turn(x, y);
        OnMouseMove(p.x, p.y);
        *result = 0;
        return TRUE;
    }
    // Hidden buttons keep state 0. A held button goes back to rest as well, so its repeat timer is
    // stopped too.
    case WM_MOUSELEAVE:
        if (m_model.ButtonState(ui::BUTTON_FIRST) || m_model.ButtonState(ui::BUTTON_PREVIOUS) ||
            m_model.ButtonState(ui::BUTTON_EXTRA)) {
            for (int b = 0; b < ui::BUTTON_COUNT; ++b) {
                const auto button = static_cast<ui::TabButton>(b);
                if (m_model.ButtonState(button)) m_model.SetButtonState(button, 1);
            }
            Invalidate(FALSE);
            KillTimer(TAB_TIMER_REPEAT);
        }
        *result = 0;
        return TRUE;
    case WM_TIMER:
        *result = Default();
        OnTimer(wParam);
        return TRUE;
    case WM_COMMAND:
        // 1 is the control id EditLabel gives the editor. EN_UPDATE comes before the new text is
        // drawn, so the editor is resized in time to show it.
        if (LOWORD(wParam) == 1 && HIWORD(wParam) == EN_UPDATE && m_editor.m_hWnd) {
            OnEditorUpdate();
            *result = 0;
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}
