// Sprite drawing: the one entry point that draws a rectangle of a picture at a sprite's place,
// the nearest-neighbour scalers, a sprite's clip rectangle and the coloured point lists.
#pragma once

#include "engine/base/EngineRecords.h"
#include "engine/resources/ImageRes.h"
#include "engine/render/SpriteBlitters.h"

// Draws the rectangle (sourceX, sourceY, width, height) of the picture formed by the image's
// stacked frames at the geometry's screen position, scaled to the geometry's size, with the blitter
// that fits the image format, the angle and the draw flags. A geometry radius below 1 is computed.
void DrawSprite(const PixelBuffer& target, SpriteGeometry& geometry, ImageRes image, int sourceX, int sourceY,
                int width, int height, double opacity, COLORREF backColor);

// A new zero-filled block (delete[]) of newWidth x newHeight pixels holding the rectangle scaled by
// nearest neighbour; pixels outside the picture stay 0. Null when a new size is 0 or less, when
// the block would pass the pixel budget, or when the rectangle is empty.
DWORD* ScaleNearest(const DWORD* pixels, int rowLength, int pictureHeight, int sourceX, int sourceY, int width,
                    int height, int newWidth, int newHeight);
// The same for palettised pixels: 2 bytes a pixel (index and alpha) with image flag 8, else 1.
BYTE* ScaleIndexed(const BYTE* pixels, int rowLength, int pictureHeight, int sourceX, int sourceY, int width,
                   int height, int newWidth, int newHeight, DWORD imageFlags);
// Frees a block from the scalers held by a source record and forgets it.
void FreeScaledPixels(BlitSourceImage& source);

// The geometry's clip rectangle moved by (x - screen x, y - screen y), intersected with the target.
void SpriteClipRect(RECT* out, const PixelBuffer& target, const SpriteGeometry& geometry);

// Blends each point of the list inside the area (world coordinates) into the target, whose
// top-left pixel is the world point origin.
void DrawPixelPoints(const PixelBuffer& target, POINT origin, const RECT& area, const PoolPoint* first,
                     double opacity);
