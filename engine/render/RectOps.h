// Rectangle arithmetic with the Win32 meaning, portable: right and bottom are exclusive, an empty
// rectangle has no area, an empty intersection is all zeros, a union ignores empty rectangles.
#pragma once

#include <algorithm>

#include "platform/compat/compat.h"

namespace rect {

inline bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

inline RECT Intersect(const RECT& a, const RECT& b) {
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (IsEmpty(r)) r = {0, 0, 0, 0};
    return r;
}

inline bool Intersects(const RECT& a, const RECT& b) { return !IsEmpty(Intersect(a, b)); }

inline RECT Union(const RECT& a, const RECT& b) {
    if (IsEmpty(a)) return IsEmpty(b) ? RECT{0, 0, 0, 0} : b;
    if (IsEmpty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

inline bool Contains(const RECT& r, long x, long y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

inline bool Equal(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace rect
