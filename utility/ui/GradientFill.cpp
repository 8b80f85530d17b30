/*
 * Turns colour stops into a list of solid bands. BuildBands resolves the cyclic offset into one or
 * two plain windows, BuildStopBands walks the segments that touch a window, and AddRamp appends
 * the bands of one segment. The list is only appended to, so its order is the order of positions,
 * and the caller supplies it empty for a fresh result. GetBandRect places a band on the surface.
 */
#include "utility/ui/GradientFill.h"

#include <algorithm>
#include <cstdlib>

namespace {

int Channel(COLORREF c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

}  // namespace

void CGradientFill::SetColors(const std::vector<COLORREF>& stops) {
    m_stops = stops;
    m_shares.clear();
    // Fewer than two stops form no segment, so the shares stay empty and the division by zero is
    // avoided.
    if (stops.size() > 1) m_shares.assign(stops.size() - 1, 100.0 / static_cast<double>(stops.size() - 1));
}

void CGradientFill::AddRamp(GradientBandList& bands, COLORREF c1, COLORREF c2, int length, int from, int to,
                            unsigned budget) const {
    if (to < 0) to = length;
    const int dr = Channel(c2, 0) - Channel(c1, 0);
    const int dg = Channel(c2, 8) - Channel(c1, 8);
    const int db = Channel(c2, 16) - Channel(c1, 16);
    long long m = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
    m = std::min<long long>(m, budget);
    m = std::min<long long>(m, length);
    // Equal colours or a zero length would otherwise divide by zero below; equal colours thus
    // become a single band.
    if (m < 1) m = 1;
    for (long long u = 0; u < m; ++u) {
        // Each band starts where the previous one ended, so rounding leaves no gaps: 600 pixels in
        // 255 steps begin 0..2, 2..4, 4..7. The long long u keeps the product from overflowing.
        const int a = static_cast<int>(u * length / m);
        const int b = u == m - 1 ? length : static_cast<int>((u + 1) * length / m);
        if (b <= from) continue;
        const int lo = std::max(a, from), hi = std::min(b, to);
        if (hi > lo) {
            const COLORREF color = static_cast<COLORREF>((Channel(c1, 0) + u * dr / m) |
                                                         (Channel(c1, 8) + u * dg / m) << 8 |
                                                         (Channel(c1, 16) + u * db / m) << 16);
            bands.push_back({color, hi - lo});
        }
        if (b >= to) break;
    }
}

void CGradientFill::BuildStopBands(GradientBandList& bands, int extent, int from, int to, unsigned budget) const {
    const std::size_t n = m_stops.size();
    if (n == 0) return;
    if (n == 1) {
        bands.push_back({m_stops[0], to - from});
        return;
    }
    const unsigned steps = budget / static_cast<unsigned>(n - 1);
    double sum = 0;
    int p = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        sum += m_shares[i];
        // The last segment ends exactly at the extent, whatever the rounded sum of shares says.
        // Four stops over 100 pixels give the ends 33, 66 and 100.
        const int q = i + 2 == n ? extent : static_cast<int>(extent * sum * 0.01);
        if (q >= from) {
            AddRamp(bands, m_stops[i], m_stops[i + 1], q - p, std::max(p, from) - p, std::min(q, to) - p, steps);
        }
        if (q >= to) break;
        p = q;
    }
}

void CGradientFill::BuildBands(GradientBandList& bands, int offset, int extent, int from, int to,
                               unsigned budget) const {
    if (extent <= 0) return;
    const int shift = offset % extent;
    if (shift == 0) {
        BuildStopBands(bands, extent, from, to, budget);
        return;
    }
    // Output position x shows the pattern at (x - shift) mod extent.
    const int a = ((from - shift) % extent + extent) % extent;
    const int width = to - from;
    if (a + width <= extent) {
        BuildStopBands(bands, extent, a, a + width, budget);
    } else {
        // The window wraps: the tail of the pattern must be appended before its beginning. In the
        // example above, 200..255 comes first and then 0..200.
        BuildStopBands(bands, extent, a, extent, budget);
        BuildStopBands(bands, extent, 0, a + width - extent, budget);
    }
}

RECT CGradientFill::GetBandRect(int left, int top, int right, int bottom, int a, int b) const {
    // The reversed directions measure from the far edge, so a and b swap places to keep left below
    // right and top below bottom.
    switch (m_direction) {
    case RightToLeft:
        return RECT{right - b, top, right - a, bottom};
    case TopToBottom:
        return RECT{left, top + a, right, top + b};
    case BottomToTop:
        return RECT{left, bottom - b, right, bottom - a};
    default:
        return RECT{left + a, top, left + b, bottom};
    }
}
