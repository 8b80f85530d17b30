// CGradientFill: a gradient through colour stops, drawn as bands of solid colour along one of
// four directions. The bands are computed portably; Draw (Windows) fills them.
#pragma once

#include <climits>
#include <vector>

#include "platform/compat/compat.h"

struct GradientBand {
    COLORREF color;
    int length;  // pixels
};
using GradientBandList = std::vector<GradientBand>;

// A budget of bands per segment that never limits.
const unsigned kUnlimitedBands = UINT_MAX;

class CGradientFill {
public:
    enum Direction { LeftToRight = 0, RightToLeft = 1, TopToBottom = 2, BottomToTop = 3 };

    virtual ~CGradientFill() = default;
#ifdef _WIN32
    // Fills the rectangle from `start` to `end` (-1: the extent) along the direction.
    virtual void Draw(HDC dc, int left, int top, int right, int bottom, int start, int end, int offset) const;
#endif
    // The bands of the window from..to of an extent, the pattern shifted cyclically by `offset`.
    virtual void BuildBands(GradientBandList& bands, int offset, int extent, int from, int to, unsigned budget) const;
    virtual void BuildStopBands(GradientBandList& bands, int extent, int from, int to, unsigned budget) const;
    // Steps from c1 to c2 over `length` pixels, the part from..to (-1: length) appended.
    virtual void AddRamp(GradientBandList& bands, COLORREF c1, COLORREF c2, int length, int from, int to,
                         unsigned budget) const;

    // The stops; each of the count - 1 segments gets an equal share.
    void SetColors(const std::vector<COLORREF>& stops);
    void SetDirection(int direction) { m_direction = direction; }
    int GetDirection() const { return m_direction; }

    // The rectangle of the band from a to b along the direction inside (left, top, right, bottom).
    RECT GetBandRect(int left, int top, int right, int bottom, int a, int b) const;

private:
    std::vector<COLORREF> m_stops;
    std::vector<double> m_shares;  // percentages
    int m_direction = LeftToRight;
};
