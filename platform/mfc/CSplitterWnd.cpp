/*
 * Lays out a fixed grid of child windows with draggable bars between them. Sizes flow one way:
 * callers, CreateView and the mouse set ideal sizes, LayoutSpans turns them into current sizes,
 * and ComputeLayout turns those into cell and bar rectangles. RecalcLayout moves the panes to the
 * cells, Paint draws the bars and borders, and HitBar finds a bar from the same current sizes.
 * CreateStatic must come first, because it sizes the grid that the other methods check their
 * indexes against. Changing an ideal size or a pane shows only after RecalcLayout.
 */
#include "platform/mfc/CSplitterWnd.h"

CSplitterWnd::~CSplitterWnd() {
    // Holds only the panes CreateView made that are not views; views delete themselves, and panes
    // given to SetPane stay the caller's.
    for (CWnd* pane : m_owned) {
        delete pane;
    }
}

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id) {
    // IdFromRowCol counts 16 ids to a row, so more than 16 columns would make ids collide: row 1,
    // column 2 is the first id plus 18.
    if (!parent || rows < 1 || cols < 1 || rows > 16 || cols > 16) {
        return FALSE;
    }
    // The grid is filled before the window is created, since creation can already send WM_SIZE,
    // which runs the layout.
    m_rows.assign(static_cast<size_t>(rows), RowColInfo{});
    m_cols.assign(static_cast<size_t>(cols), RowColInfo{});
    m_panes.assign(static_cast<size_t>(rows * cols), nullptr);
    RECT r;
    parent->GetClientRect(&r);
    const char* cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
    return CreateEx(0, cls, nullptr, style | WS_CHILD | WS_CLIPCHILDREN, 0, 0, r.right, r.bottom,
                    parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* paneClass, SIZE size, CCreateContext* context) {
    CObject* object = paneClass ? paneClass->CreateObject() : nullptr;
    auto* pane = dynamic_cast<CWnd*>(object);
    if (!pane) {
        delete object;
        return FALSE;
    }
    HMENU id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdFromRowCol(row, col)));
    if (auto* view = dynamic_cast<CView*>(pane)) {
        // A view deletes itself with its window.
        view->m_pDocument = context ? context->m_pCurrentDoc : nullptr;
        // Without a window the view has nothing to trigger its self-deletion, so it is deleted
        // here.
        if (!view->CreateView(m_hWnd, static_cast<UINT>(IdFromRowCol(row, col)))) {
            delete view;
            return FALSE;
        }
        view->MoveWindow(0, 0, size.cx, size.cy);
    } else {
        // Recorded before the window is created, so the destructor frees the pane even if creation
        // fails.
        m_owned.push_back(pane);
        const char* cls = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        if (!pane->CreateEx(0, cls, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, size.cx, size.cy, m_hWnd, id)) {
            return FALSE;
        }
    }
    // The ideal height belongs to the whole row, so the last pane created in a row decides it;
    // columns work alike.
    if (row >= 0 && row < GetRowCount()) {
        m_rows[static_cast<size_t>(row)].ideal = size.cy;
    }
    if (col >= 0 && col < GetColumnCount()) {
        m_cols[static_cast<size_t>(col)].ideal = size.cx;
    }
    return SetPane(row, col, pane);
}

BOOL CSplitterWnd::SetPane(int row, int col, CWnd* pane) {
    // The pane must already have a window, since that window is re-parented and renumbered.
    if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount() || !pane || !pane->m_hWnd) {
        return FALSE;
    }
    ::SetParent(pane->m_hWnd, m_hWnd);
    ::SetWindowLongPtrA(pane->m_hWnd, GWLP_ID, IdFromRowCol(row, col));
    // Cells are stored row by row: in a grid of 3 columns, row 1, column 2 is index 5.
    m_panes[static_cast<size_t>(row * GetColumnCount() + col)] = pane;
    return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
    if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount()) {
        return nullptr;
    }
    return m_panes[static_cast<size_t>(row * GetColumnCount() + col)];
}

// Leaves the current size alone; GetRowInfo reports that size, not the ideal, and so shows no
// change until the next layout.
void CSplitterWnd::SetRowInfo(int row, int ideal, int minimum) {
    if (row >= 0 && row < GetRowCount()) {
        m_rows[static_cast<size_t>(row)].ideal = ideal;
        m_rows[static_cast<size_t>(row)].minimum = minimum;
    }
}

void CSplitterWnd::SetColumnInfo(int col, int ideal, int minimum) {
    if (col >= 0 && col < GetColumnCount()) {
        m_cols[static_cast<size_t>(col)].ideal = ideal;
        m_cols[static_cast<size_t>(col)].minimum = minimum;
    }
}

void CSplitterWnd::GetRowInfo(int row, int& current, int& minimum) const {
    current = minimum = 0;
    if (row >= 0 && row < GetRowCount()) {
        current = m_rows[static_cast<size_t>(row)].current;
        minimum = m_rows[static_cast<size_t>(row)].minimum;
    }
}

void CSplitterWnd::GetColumnInfo(int col, int& current, int& minimum) const {
    current = minimum = 0;
    if (col >= 0 && col < GetColumnCount()) {
        current = m_cols[static_cast<size_t>(col)].current;
        minimum = m_cols[static_cast<size_t>(col)].minimum;
    }
}

void CSplitterWnd::LayoutSpans(std::vector<RowColInfo>& spans, int total, int gap) {
    // A splitter smaller than its borders has no room: every span is 0, none negative.
    int left = total > 0 ? total : 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        RowColInfo& s = spans[i];
        bool last = i + 1 == spans.size();
        // The last span ignores its ideal. With 396 pixels, a gap of 7 and a first ideal of 200,
        // the last one gets 189.
        int size = last ? left : (s.ideal < left ? s.ideal : left);
        if (size < s.minimum || size < 0) {
            // Too small to show: its room goes to the previous span (the first one's to the next).
            s.current = 0;
            // All the remaining room goes back, but not the gap already taken. With 396 pixels, a
            // first ideal of 350 and a last minimum of 60, 39 are left, so the first grows to 389.
            if (i > 0) {
                spans[i - 1].current += left;
                left = 0;
            }
            continue;
        }
        s.current = size;
        left -= size;
        if (!last) {
            left -= gap;
            if (left < 0) {
                left = 0;
            }
        }
    }
}

// Also rewrites the current sizes of rows and columns, so it cannot be const. With a client width
// of 400, default metrics and a first ideal of 200, the cells span 2 to 202 and 209 to 398, with
// the bar from 202 to 209.
void CSplitterWnd::ComputeLayout(std::vector<RECT>& cells, std::vector<RECT>& bars) {
    RECT client;
    GetClientRect(&client);
    int width = client.right - 2 * m_cxBorder;
    int height = client.bottom - 2 * m_cyBorder;
    LayoutSpans(m_cols, width, m_cxSplitterGap);
    LayoutSpans(m_rows, height, m_cySplitterGap);
    cells.clear();
    bars.clear();
    int y = m_cyBorder;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        int x = m_cxBorder;
        for (size_t c = 0; c < m_cols.size(); ++c) {
            cells.push_back(RECT{x, y, x + m_cols[c].current, y + m_rows[r].current});
            x += m_cols[c].current + m_cxSplitterGap;
            // Column bars run the full client height, so they are added once, during the first
            // row.
            if (r == 0 && c + 1 < m_cols.size()) {
                bars.push_back(RECT{x - m_cxSplitterGap, 0, x, client.bottom});
            }
        }
        y += m_rows[r].current + m_cySplitterGap;
        if (r + 1 < m_rows.size()) {
            bars.push_back(RECT{0, y - m_cySplitterGap, client.right, y});
        }
    }
}

void CSplitterWnd::RecalcLayout() {
    std::vector<RECT> cells, bars;
    ComputeLayout(cells, bars);
    // Cells come in the same row-by-row order as m_panes, so one index serves both.
    for (size_t i = 0; i < cells.size() && i < m_panes.size(); ++i) {
        if (CWnd* pane = m_panes[i]) {
            const RECT& r = cells[i];
            bool shown = r.right > r.left && r.bottom > r.top;
            pane->MoveWindow(r);
            // SW_SHOWNA shows the pane without activating it, so a layout does not move the
            // activation.
            pane->ShowWindow(shown ? SW_SHOWNA : SW_HIDE);
        }
    }
    // The bars may have moved, and moving the panes does not redraw them.
    Invalidate();
}

void CSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const RECT& rect) {
    if (!dc) {
        InvalidateRect(&rect);
        return;
    }
    switch (type) {
    case splitBorder:
        // Shadow on the top and left with highlight on the bottom and right makes the pane look
        // sunken.
        dc->Draw3dRect(rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        break;
    default:
        dc->FillSolidRect(rect, ::GetSysColor(COLOR_BTNFACE));
        break;
    }
}

void CSplitterWnd::Paint() {
    CPaintDC dc(m_hWnd);
    std::vector<RECT> cells, bars;
    ComputeLayout(cells, bars);
    for (const RECT& bar : bars) {
        OnDrawSplitter(&dc, splitBar, bar);
    }
    // Borders come after the bars because they overlap them: a cell starting at 209 has its border
    // from 207, inside a bar from 202 to 209.
    for (const RECT& cell : cells) {
        if (cell.right > cell.left && cell.bottom > cell.top) {
            RECT border{cell.left - m_cxBorder, cell.top - m_cyBorder, cell.right + m_cxBorder,
                        cell.bottom + m_cyBorder};
            OnDrawSplitter(&dc, splitBorder, border);
        }
    }
}

int CSplitterWnd::HitBar(POINT point, bool& vertical) const {
    // Column bars first, then row bars; the index is the span before the bar.
    int x = m_cxBorder;
    for (size_t c = 0; c + 1 < m_cols.size(); ++c) {
        x += m_cols[c].current;
        // The range is half-open: a bar from 202 to 209 is hit at 208 but not at 209. Where bars
        // cross, the column bar wins.
        if (point.x >= x && point.x < x + m_cxSplitterGap) {
            vertical = true;
            return static_cast<int>(c);
        }
        x += m_cxSplitterGap;
    }
    int y = m_cyBorder;
    for (size_t r = 0; r + 1 < m_rows.size(); ++r) {
        y += m_rows[r].current;
        if (point.y >= y && point.y < y + m_cySplitterGap) {
            vertical = false;
            return static_cast<int>(r);
        }
        y += m_cySplitterGap;
    }
    return -1;
}

BOOL CSplitterWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The signed casts matter during a drag, when the captured mouse can be left of or above the
    // window and give negative coordinates.
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
    case WM_SIZE:
        RecalcLayout();
        break;
    case WM_PAINT:
        Paint();
        *result = 0;
        return TRUE;
    // Claims the background is erased, which avoids flicker; Paint draws the bars and borders.
    case WM_ERASEBKGND:
        *result = 1;
        return TRUE;
    case WM_LBUTTONDOWN:
        m_tracking = HitBar(point, m_trackVertical);
        if (m_tracking >= 0) {
            // Capture keeps the mouse messages coming when the pointer runs over a pane or outside
            // the window.
            SetCapture();
        }
        break;
    case WM_MOUSEMOVE:
        if (m_tracking >= 0) {
            // The span before the bar ends at the mouse.
            std::vector<RowColInfo>& spans = m_trackVertical ? m_cols : m_rows;
            int start = m_trackVertical ? m_cxBorder : m_cyBorder;
            int gap = m_trackVertical ? m_cxSplitterGap : m_cySplitterGap;
            // Adds up the spans and gaps before the dragged one to find where it starts.
            for (int i = 0; i < m_tracking; ++i) {
                start += spans[static_cast<size_t>(i)].current + gap;
            }
            int size = (m_trackVertical ? point.x : point.y) - start;
            // Sets the ideal rather than the current size, which the layout would overwrite. With
            // a start of 2, a mouse at 150 asks for 148; a mouse before the start asks for 0.
            spans[static_cast<size_t>(m_tracking)].ideal = size > 0 ? size : 0;
            RecalcLayout();
        }
        break;
    case WM_LBUTTONUP:
        if (m_tracking >= 0) {
            // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED before it returns.
            m_tracking = -1;
            ::ReleaseCapture();
        }
        break;
    case WM_CAPTURECHANGED:
        m_tracking = -1;  // the drag ends with the capture, however it was lost
        break;
    case WM_SETCURSOR: {
        POINT at;
        ::GetCursorPos(&at);
        ScreenToClient(&at);
        bool vertical = false;
        // The message also arrives for child windows, with their handle in WPARAM; the test leaves
        // the panes their own cursors.
        if (reinterpret_cast<HWND>(wParam) == m_hWnd && HitBar(at, vertical) >= 0) {
            ::SetCursor(::LoadCursorA(nullptr, vertical ? IDC_SIZEWE : IDC_SIZENS));
            *result = TRUE;
            return TRUE;
        }
        break;
    }
    default:
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}
