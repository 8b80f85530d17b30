// The default skin's pictures, drawn in code: one function gives the frames of a picture of
// the manifest by its name, at the manifest's size.
#pragma once

#include "tools/skin/SkinCanvas.h"

#include <string>
#include <vector>

// The two halves of each of the 21 tile kinds (pips 1 to 6), in kind order.
extern const int kTileHalves[21][2];
// Pips of a half that are printed red: every pip of a 1 or a 4, and three of each 6 of the
// double six.
int RedPipsOfHalf(int kind, int half);

// The frames of the named picture (a name of SkinManifest or SkinPackPictures), each
// width x height; empty for a name the art does not know.
std::vector<SkinCanvas> DrawSkinPicture(const SkinFont& font, const std::string& name, int width, int height,
                                        int frames);
// A 32 x 32 cursor picture by its name (标准, 抓牌, 出牌, 看牌) and its hot spot.
SkinCanvas DrawSkinCursor(const std::string& name, int* hotX, int* hotY);
