/*
 * Draws lines, colour-keyed copies and tiled bitmaps on a device context that the caller owns, and
 * measures text on it. Pens and fonts are selected only for the length of a call, and the previous
 * object is put back before the call returns. The two bitmap functions go through memory DCs of
 * their own, so the caller's DC only receives the finished blits. If a helper object can't be
 * created, they return with nothing drawn.
 */
#include "framework/common/Drawing.h"

#include <algorithm>
#include <cstring>

namespace {

// v modulo m in 0..m-1, also for negative v.
int PositiveModulo(int v, int m) {
    const int r = v % m;
    // The % operator keeps the sign of v: -2 % 3 is -2, and adding 3 gives 1.
    return r < 0 ? r + m : r;
}

}  // namespace

void DrawHorizontalLine(CDC* dc, COLORREF color, int x1, int x2, int y) {
    CPen pen;
    if (!pen.CreatePen(PS_SOLID, 1, color)) return;
    // The old pen must go back before this function ends, because pen is destroyed there and GDI
    // won't delete a pen that is still selected.
    HGDIOBJ old = ::SelectObject(dc->m_hDC, pen);
    MoveToEx(dc->m_hDC, x1, y, nullptr);
    LineTo(dc->m_hDC, x2, y);
    ::SelectObject(dc->m_hDC, old);
}

void DrawSeparatorLine(HWND dialog, HDC dc, int separatorId, COLORREF color) {
    HWND line = ::GetDlgItem(dialog, separatorId);
    if (!line) return;
    RECT r;
    ::GetWindowRect(line, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    CDC target;
    // The wrapper only borrows the caller's handle, so Detach must run before target goes out of
    // scope.
    target.Attach(dc);
    DrawHorizontalLine(&target, color, r.left, r.right, r.top);
    target.Detach();
}

void DrawTransparent(CDC* dc, int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                     COLORREF transparent) {
    // The bitmaps outlive the DCs they are selected into.
    CBitmap colorBitmap, maskBitmap;
    CDC colorDC, maskDC;
    if (!colorBitmap.CreateCompatibleBitmap(dc->m_hDC, width, height) ||
        !maskBitmap.Attach(CreateBitmap(width, height, 1, 1, nullptr)) || !colorDC.CreateCompatibleDC(dc->m_hDC) ||
        !maskDC.CreateCompatibleDC(dc->m_hDC)) {
        return;
    }
    colorDC.SelectObject(colorBitmap);
    maskDC.SelectObject(maskBitmap);
    colorDC.BitBlt(0, 0, width, height, source->m_hDC, sourceX, sourceY, SRCCOPY);
    // The mask is white where the colour copy holds the transparent colour.
    colorDC.SetBkColor(transparent);
    // A colour to monochrome blit sets a pixel to 1 where it equals the source DC's background
    // colour, else to 0. That is why the key colour is set on colorDC, not on maskDC.
    maskDC.BitBlt(0, 0, width, height, colorDC.m_hDC, 0, 0, SRCCOPY);
    // Transparent pixels of the colour copy become black.
    colorDC.SetBkColor(RGB(0, 0, 0));
    colorDC.SetTextColor(RGB(255, 255, 255));
    // From monochrome to colour, 1 bits take the target's background colour and 0 bits its text
    // colour. Key pixels are thus ANDed with black and the rest with white, which leaves them as
    // they are.
    colorDC.BitBlt(0, 0, width, height, maskDC.m_hDC, 0, 0, SRCAND);
    // Keep the destination under the mask, then add the colour copy.
    const COLORREF oldBack = dc->SetBkColor(RGB(255, 255, 255));
    const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
    // The colours are now the other way round. Over green, a red source pixel gives green AND
    // black = black, then black OR red = red; a key pixel gives green AND white = green, then
    // green OR black = green.
    dc->BitBlt(x, y, width, height, maskDC.m_hDC, 0, 0, SRCAND);
    dc->BitBlt(x, y, width, height, colorDC.m_hDC, 0, 0, SRCPAINT);
    dc->SetBkColor(oldBack);
    dc->SetTextColor(oldText);
}

void TileBitmap(CDC* dc, const RECT& rect, CBitmap* bitmap, COLORREF color) {
    BITMAP info = {};
    if (!bitmap || !bitmap->m_hObject || !bitmap->GetBitmap(&info) || info.bmWidth <= 0 || info.bmHeight <= 0) {
        dc->FillSolidRect(rect, color);
        return;
    }
    CDC source;
    if (!source.CreateCompatibleDC(dc->m_hDC)) return;
    source.SelectObject(*bitmap);
    const int w = info.bmWidth, h = info.bmHeight;
    // Only the first row and column of tiles may start inside the bitmap; after them sy and sx are
    // 0. With w = 3 and a rectangle from 1 to 8, the blits cover x 1-2 (sx 1), 3-5 and 6-7, the
    // last one cut by min.
    for (int top = rect.top, sy = PositiveModulo(rect.top, h); top < rect.bottom; top += h - sy, sy = 0) {
        const int rows = std::min(h - sy, static_cast<int>(rect.bottom - top));
        for (int left = rect.left, sx = PositiveModulo(rect.left, w); left < rect.right; left += w - sx, sx = 0) {
            const int columns = std::min(w - sx, static_cast<int>(rect.right - left));
            dc->BitBlt(left, top, columns, rows, source.m_hDC, sx, sy, SRCCOPY);
        }
    }
}

SIZE GetTextSizeWithFont(CDC* dc, CFont* font, const char* text) {
    SIZE size = {};
    HGDIOBJ old = ::SelectObject(dc->m_hDC, *font);
    // The length is in bytes, not characters. If the call fails, size stays 0 by 0.
    GetTextExtentPoint32A(dc->m_hDC, text, static_cast<int>(std::strlen(text)), &size);
    ::SelectObject(dc->m_hDC, old);
    return size;
}
