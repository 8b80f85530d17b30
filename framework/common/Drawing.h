// GDI drawing helpers of the framework's panes and dialogs.
#pragma once

#include "platform/mfc/CDC.h"
#include "platform/mfc/CGdiObject.h"

// A solid one-pixel line from (x1, y) to (x2, y) (x2 itself not drawn).
void DrawHorizontalLine(CDC* dc, COLORREF color, int x1, int x2, int y);
// The one-pixel line along the top of a dialog's separator item, from its left to its right edge.
void DrawSeparatorLine(HWND dialog, HDC dc, int separatorId, COLORREF color);
// Copies the source rectangle to (x, y), leaving out every pixel of the transparent colour.
void DrawTransparent(CDC* dc, int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                     COLORREF transparent);
// Covers the rectangle with copies of the bitmap aligned to the DC's origin; without a bitmap
// (width 0) fills it with the colour.
void TileBitmap(CDC* dc, const RECT& rect, CBitmap* bitmap, COLORREF color);
SIZE GetTextSizeWithFont(CDC* dc, CFont* font, const char* text);
