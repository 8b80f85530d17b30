// CSkinSplitterWnd: the main frame's splitter, with five looks for its bars (two of them tile skin
// bitmaps). The bitmaps belong to the caller.
#pragma once

#include "platform/mfc/CSplitterWnd.h"

class CSkinSplitterWnd : public CSplitterWnd {
public:
    CSkinSplitterWnd();

    void SetBarStyle(int style) { m_barStyle = style; }
    void SetBarBitmaps(HBITMAP vertical, HBITMAP horizontal) {
        m_verticalBar = vertical;
        m_horizontalBar = horizontal;
    }
    void SetOverlayBitmap(HBITMAP overlay) { m_overlay = overlay; }
    void SetBarColor(COLORREF color) { m_barColor = color; }

    void RecalcLayout() override;
    void OnDrawSplitter(CDC* dc, ESplitType type, const RECT& rect) override;

    // Covers the rectangle with the bitmap, tiles aligned to the window's origin. A bitmap of zero
    // width or height draws nothing.
    static void TileBitmap(CDC* dc, HBITMAP bitmap, const RECT& rect);
    // The source offset of the tile that covers the pixel at `pos` of a bitmap `size` long.
    static int TileOffset(int pos, int size) { return size > 0 ? ((pos % size) + size) % size : 0; }

private:
    int m_barStyle = 0;
    COLORREF m_barColor;
    HBITMAP m_verticalBar = nullptr;
    HBITMAP m_horizontalBar = nullptr;
    HBITMAP m_overlay = nullptr;
};
