// The colour maths of the busy strip: six bands that fade from a start colour at the anchor band
// towards an end colour on both sides. Portable; CColorBandStatic draws the result.
#pragma once

#include "platform/compat/compat.h"

namespace band {

constexpr int kBands = 6;
constexpr int kAnchor = 3;

struct Steps {
    int red, green, blue;
};

// (start channel - end channel) / anchor, truncated toward zero, per channel.
Steps ComputeSteps(COLORREF start, COLORREF end, int anchor = kAnchor);
// One step from `color` towards `end`: a channel that would reach or pass the end channel takes it.
COLORREF NextBandColor(COLORREF color, COLORREF end, const Steps& steps);
// The anchor takes the start colour; the bands left and right of it each step on from their
// neighbour towards the end colour.
void ComputeBands(COLORREF start, COLORREF end, COLORREF (&bands)[kBands]);
// Band 5 goes to band 0, every other one place to the right.
void RotateRight(COLORREF (&bands)[kBands]);
// Left and right edge of stripe i in a client area `width` wide.
void StripeSpan(int width, int i, int& left, int& right);

}  // namespace band
