/*
 * Lays out the panes of a splitter window and paints its bars and borders in one of several
 * styles. RecalcLayout turns the computed cells into pane positions and then invalidates the
 * window, so that the bars are redrawn. OnDrawSplitter picks the painting by m_barStyle, and the
 * bitmap styles go through TileBitmap.
 */
#include "utility/ui/CSkinSplitterWnd.h"

#include <vector>

CSkinSplitterWnd::CSkinSplitterWnd() : m_barColor(::GetSysColor(COLOR_BTNSHADOW)) {
    m_cxSplitter = m_cySplitter = 5;
    m_cxSplitterGap = m_cySplitterGap = 5;
    m_cxBorder = m_cyBorder = 1;
    // With no border share, the gap between panes equals the bar width of 5.
    m_cxBorderShare = m_cyBorderShare = 0;
}

void CSkinSplitterWnd::RecalcLayout() {
    std::vector<RECT> cells, bars;
    ComputeLayout(cells, bars);
    for (int r = 0; r < GetRowCount(); ++r) {
        for (int c = 0; c < GetColumnCount(); ++c) {
            CWnd* pane = GetPane(r, c);
            if (!pane || !pane->m_hWnd) {
                continue;
            }
            // Cells are stored row by row: with three columns, row 1 and column 2 give index 5.
            RECT cell = cells[static_cast<size_t>(r * GetColumnCount() + c)];
            bool shown = cell.right > cell.left && cell.bottom > cell.top;
            // A pane with a client edge, or a nested splitter, covers the cell's border too.
            bool grow = (pane->GetExStyle() & WS_EX_CLIENTEDGE) || dynamic_cast<CSplitterWnd*>(pane);
            if (grow && shown) {
                ::InflateRect(&cell, 1, 1);
            }
            pane->MoveWindow(cell);
            // SW_SHOWNA shows the pane without activating it, so a new layout does not take the
            // activation from another window.
            pane->ShowWindow(shown ? SW_SHOWNA : SW_HIDE);
        }
    }
    Invalidate();
}

void CSkinSplitterWnd::TileBitmap(CDC* dc, HBITMAP bitmap, const RECT& rect) {
    BITMAP info{};
    // The size check also protects the loops below, which would never advance with a step of zero.
    if (!bitmap || !::GetObjectA(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) {
        return;
    }
    CDC source;
    if (!source.CreateCompatibleDC(*dc)) {
        return;
    }
    source.SelectObject(bitmap);
    // Saves the clip region, which is narrowed to rect so that tiles reaching past its edges are
    // cut off; RestoreDC brings it back.
    int saved = dc->SaveDC();
    dc->IntersectClipRect(rect);
    int startX = rect.left - TileOffset(rect.left, info.bmWidth);
    int startY = rect.top - TileOffset(rect.top, info.bmHeight);
    for (int y = startY; y < rect.bottom; y += info.bmHeight) {
        for (int x = startX; x < rect.right; x += info.bmWidth) {
            dc->BitBlt(x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
        }
    }
    dc->RestoreDC(saved);
}

void CSkinSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const RECT& rect) {
    // The branches below draw through dc, so a null one is left to the base class.
    if (!dc) {
        CSplitterWnd::OnDrawSplitter(dc, type, rect);
        return;
    }
    if (type == splitBorder) {
        switch (m_barStyle) {
        case 0:
            dc->Draw3dRect(rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
            break;
        case 1:
            dc->Draw3dRect(rect, ::GetSysColor(COLOR_GRAYTEXT), ::GetSysColor(COLOR_BTNHIGHLIGHT));
            break;
        case 4:
            dc->Draw3dRect(rect, m_barColor, m_barColor);
            break;
        default:
            break;  // styles 2 and 3 draw no border
        }
        return;
    }
    // The base class paints first and the style paints over it, so style 0 keeps the base look.
    CSplitterWnd::OnDrawSplitter(dc, type, rect);
    if (type != splitBar) {
        return;
    }
    switch (m_barStyle) {
    case 1:
    case 4:
        dc->FillSolidRect(rect, m_barColor);
        break;
    case 2:
    case 3: {
        // The longer side decides: a 300 by 5 bar takes the horizontal bitmap, while a square one
        // takes the vertical.
        bool wide = rect.right - rect.left > rect.bottom - rect.top;
        TileBitmap(dc, wide ? m_horizontalBar : m_verticalBar, rect);
        // The overlay is drawn once at the top left corner, after the tiles so that they do not
        // cover it.
        if (m_barStyle == 3 && m_overlay) {
            BITMAP info{};
            ::GetObjectA(m_overlay, sizeof info, &info);
            CDC source;
            if (source.CreateCompatibleDC(*dc)) {
                source.SelectObject(m_overlay);
                dc->BitBlt(rect.left, rect.top, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
            }
        }
        break;
    }
    default:
        break;
    }
}
