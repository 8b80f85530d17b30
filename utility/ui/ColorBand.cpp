/*
 * Computes the colours and stripe edges of a six-band strip. ComputeBands derives one step per
 * channel and applies it outwards from the anchor through NextBandColor; RotateRight then shifts
 * finished bands, and StripeSpan maps a band index to pixels.
 */
#include "utility/ui/ColorBand.h"

namespace band {

namespace {

int Channel(COLORREF c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// The step has the sign of start minus end, so subtracting it moves towards the end: 46 with step
// -23 gives 69. Step 0 arises when the difference is smaller than the anchor; then 59 jumps to an
// end of 60, but 61 stays at 61.
int NextChannel(int value, int end, int step) {
    int next = value - step;
    if (step > 0 ? next < end : step < 0 ? next > end : next < end) {
        return end;
    }
    return next;
}

COLORREF Rgb(int r, int g, int b) {
    return static_cast<COLORREF>(r & 0xFF) | (static_cast<COLORREF>(g & 0xFF) << 8) |
           (static_cast<COLORREF>(b & 0xFF) << 16);
}

}  // namespace

Steps ComputeSteps(COLORREF start, COLORREF end, int anchor) {
    if (anchor == 0) {
        return {0, 0, 0};
    }
    return {(Channel(start, 0) - Channel(end, 0)) / anchor, (Channel(start, 8) - Channel(end, 8)) / anchor,
            (Channel(start, 16) - Channel(end, 16)) / anchor};
}

COLORREF NextBandColor(COLORREF color, COLORREF end, const Steps& steps) {
    return Rgb(NextChannel(Channel(color, 0), Channel(end, 0), steps.red),
               NextChannel(Channel(color, 8), Channel(end, 8), steps.green),
               NextChannel(Channel(color, 16), Channel(end, 16), steps.blue));
}

void ComputeBands(COLORREF start, COLORREF end, COLORREF (&bands)[kBands]) {
    Steps steps = ComputeSteps(start, end);
    bands[kAnchor] = start;
    // Both loops must run away from the anchor, since each band is built from the neighbour just
    // computed.
    for (int i = kAnchor - 1; i >= 0; --i) {
        bands[i] = NextBandColor(bands[i + 1], end, steps);
    }
    for (int i = kAnchor + 1; i < kBands; ++i) {
        bands[i] = NextBandColor(bands[i - 1], end, steps);
    }
}

void RotateRight(COLORREF (&bands)[kBands]) {
    COLORREF last = bands[kBands - 1];
    // Runs downwards so that each band is read before it is overwritten.
    for (int i = kBands - 1; i > 0; --i) {
        bands[i] = bands[i - 1];
    }
    bands[0] = last;
}

void StripeSpan(int width, int i, int& left, int& right) {
    int stripe = width / kBands;
    left = i * stripe;
    right = i == kBands - 1 ? width : left + stripe;
}

}  // namespace band
