// The blitter family's entry points with the positional arguments of the source's renderer, one per
// member; each fills a blit::Args and calls blit::Draw in the default form. The renderer itself
// calls blit::Draw (SpriteBlitters.h).
#pragma once

#include "engine/render/SpriteBlitters.h"

// Unrotated and nearest-rotated members. For unrotated members (dstX, dstY) receives the source
// rectangle's top-left corner; for rotated ones it is the top-left corner of the 2r square.
void BlitArgbAlpha(DWORD* dst, int dstX, int dstY, int dstRow, int dstHeight, int clipLeft, int clipTop,
                   int clipRight, int clipBottom, const DWORD* src, int srcX, int srcY, int srcRow,
                   int srcHeight, int width, int height, double opacity, COLORREF back);
// Draws only onto destination pixels whose alpha is 255 and leaves that alpha at 255. With a
// background colour the blend is against that colour, yet the destination alpha is still tested.
void BlitArgbAlphaOnOpaque(DWORD* dst, int dstX, int dstY, int dstRow, int dstHeight, int clipLeft,
                           int clipTop, int clipRight, int clipBottom, const DWORD* src, int srcX, int srcY,
                           int srcRow, int srcHeight, int width, int height, double opacity, COLORREF back);
// angle is in degrees, positive turning the picture counter-clockwise. A background colour
// replaces the destination in the blend, but its top byte is no threshold here: source pixels of
// any alpha above 0 are drawn.
void BlitArgbAlphaRotated(DWORD* dst, int dstX, int dstY, int dstRow, int dstHeight, int clipLeft,
                          int clipTop, int clipRight, int clipBottom, const DWORD* src, int srcX, int srcY,
                          int srcRow, int srcHeight, int width, int height, double angle, double opacity,
                          COLORREF back);
// Source alpha decides whether a pixel is drawn, not how strongly. At opacity 1 the pixel is
// copied whole, alpha included, and the background is ignored; below 1 the colour is mixed by
// opacity alone and the result gets alpha 255.
void BlitArgbKeyed(DWORD* dst, int dstX, int dstY, int dstRow, int dstHeight, int clipLeft, int clipTop,
                   int clipRight, int clipBottom, const DWORD* src, int srcX, int srcY, int srcRow,
                   int srcHeight, int width, int height, double opacity, COLORREF back);
// As BlitArgbKeyed, but turned: a source pixel of alpha 1 counts as much as one of alpha 255.
void BlitArgbKeyedRotated(DWORD* dst, int dstX, int dstY, int dstRow, int dstHeight, int clipLeft,
                          int clipTop, int clipRight, int clipBottom, const DWORD* src, int srcX, int srcY,
                          int srcRow, int srcHeight, int width, int height, double angle, double opacity,
                          COLORREF back);
// src holds two bytes per pixel, palette index then alpha, and srcRow counts pixels. With a
// background colour, an alpha equal to the threshold is enough, whereas BlitArgbAlpha needs a
// greater one: at threshold 128, alpha 128 passes here and fails there.
void BlitIndexAlpha(DWORD* dst, int dstX, int dstY, int dstRow, int dstHeight, int clipLeft, int clipTop,
                    int clipRight, int clipBottom, const BYTE* src, int srcX, int srcY, int srcRow,
                    int srcHeight, int width, int height, UINT transparent, const BYTE* palette,
                    double opacity, COLORREF back);
// A source pixel must pass both the index and the alpha test before the destination alpha is
// looked at.
void BlitIndexAlphaOnOpaque(DWORD* dst, int dstX, int dstY, int dstRow, int dstHeight, int clipLeft,
                            int clipTop, int clipRight, int clipBottom, const BYTE* src, int srcX, int srcY,
                            int srcRow, int srcHeight, int width, int height, UINT transparent,
                            const BYTE* palette, double opacity, COLORREF back);
// A null palette makes the call draw nothing, and so does an opacity of 0, even with a background
// colour.
void BlitIndexAlphaRotated(DWORD* dst, int dstX, int dstY, int dstRow, int dstHeight, int clipLeft,
                           int clipTop, int clipRight, int clipBottom, const BYTE* src, int srcX, int srcY,
                           int srcRow, int srcHeight, int width, int height, UINT transparent,
                           const BYTE* palette, double angle, double opacity, COLORREF back);
// The source has no alpha, so the transparent index alone can hide a pixel; a value above 255
// matches no index and hides none.
void BlitIndexed(DWORD* dst, int dstX, int dstY, int dstRow, int dstHeight, int clipLeft, int clipTop,
                 int clipRight, int clipBottom, const BYTE* src, int srcX, int srcY, int srcRow, int srcHeight,
                 int width, int height, UINT transparent, const BYTE* palette, double opacity, COLORREF back);
void BlitIndexedRotated(DWORD* dst, int dstX, int dstY, int dstRow, int dstHeight, int clipLeft, int clipTop,
                        int clipRight, int clipBottom, const BYTE* src, int srcX, int srcY, int srcRow,
                        int srcHeight, int width, int height, UINT transparent, const BYTE* palette,
                        double angle, double opacity, COLORREF back);
// The invert effect: nearest rotation at every angle; the destination's colour channels become
// 255 minus themselves and its alpha 255 where the source pixel belongs to the shape.
void InvertIndexedRotated(DWORD* dst, int dstX, int dstY, int dstRow, int dstHeight, int clipLeft,
                          int clipTop, int clipRight, int clipBottom, const BYTE* src, int srcX, int srcY,
                          int srcRow, int srcHeight, int width, int height, UINT transparent,
                          bool withAlpha, double angle);
// opacity acts as a switch: a value above 0 inverts fully, and 0 draws nothing. A second identical
// call restores the colours but leaves alpha at 255.
void InvertArgbRotated(DWORD* dst, int dstX, int dstY, int dstRow, int dstHeight, int clipLeft, int clipTop,
                       int clipRight, int clipBottom, const DWORD* src, int srcX, int srcY, int srcRow,
                       int srcHeight, int width, int height, double angle, double opacity);

// Bilinear members; the background colour is not used.
void BlitArgbSmooth(const PixelBuffer& dst, const BlitSourceImage& src, const RECT& clip, int dstX, int dstY,
                    int srcX, int srcY, int width, int height, double angle, double opacity, COLORREF back);
// Needs 2 bytes per source pixel, otherwise nothing is drawn. The palette lookup comes before the
// mixing, so colours are averaged and not index numbers.
void BlitIndexAlphaSmooth(const PixelBuffer& dst, const BlitSourceImage& src, const RECT& clip, int dstX,
                          int dstY, int srcX, int srcY, int width, int height, double angle, double opacity,
                          COLORREF back, const BYTE* palette);
// Needs 1 byte per source pixel, otherwise nothing is drawn. No index is treated as transparent.
void BlitIndexedSmooth(const PixelBuffer& dst, const BlitSourceImage& src, const RECT& clip, int dstX,
                       int dstY, int srcX, int srcY, int width, int height, double angle, double opacity,
                       COLORREF back, const BYTE* palette);
