/*
 * Rotates points, tests segments for contact and computes sprite boxes. Rotation works on offsets
 * from the centre with y turned upward, then rounds the offset and turns it back to screen
 * coordinates. Integer results go through 64-bit sums and Saturate, so extreme positions stop at
 * the int limits instead of wrapping.
 */
#include "engine/base/EngineGeometry.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159;

int Saturate(long long v) {
    if (v > 2147483647LL) return 2147483647;
    if (v < -2147483648LL) return -2147483647 - 1;
    return static_cast<int>(v);
}
constexpr double kTolerance = 1e-7;

int Sign(double v) {
    if (std::fabs(v) < kTolerance) return 0;
    return v > 0 ? 1 : -1;
}

// A dot product within the tolerance of 0 counts as not positive.
bool NotPositive(double v) { return v <= kTolerance; }

}  // namespace

int RoundHalfAway(double v) {
    double r = v > 0 ? v + 0.5 : v - 0.5;
    // The negated comparison is also true for NaN, which gives 0; the cast below would be
    // undefined for NaN or values out of range.
    if (!(r < 2147483647.0)) return r != r ? 0 : 2147483647;  // also NaN
    if (!(r > -2147483648.0)) return -2147483647 - 1;
    return static_cast<int>(r);
}

PointD RotatePoint(double x, double y, double cx, double cy, double degrees, int direction) {
    if (degrees == 0.0) return {x, y};
    double rad = degrees * kPi / 180.0;
    double c = std::cos(rad);
    double s = std::sin(rad);
    double dx = x - cx;
    // Screen y grows downward, so the difference is reversed here and subtracted again at the end.
    double dy = cy - y;
    double u, v;
    if (direction) {
        u = dx * c - dy * s;
        v = dy * c + dx * s;
    } else {
        u = dx * c + dy * s;
        v = dy * c - dx * s;
    }
    // Only the offset is rounded, so a fractional centre keeps its fraction in the result.
    return {cx + RoundHalfAway(u), cy - RoundHalfAway(v)};
}

std::uint64_t RotatePointPacked(int x, int y, int cx, int cy, double degrees, int direction) {
    int rx = x, ry = y;
    if (degrees != 0.0) {
        // The factor is kPi / 180 worked out in advance.
        double rad = degrees * 0.01745327777777778;
        double c = std::cos(rad);
        double s = std::sin(rad);
        double dx = static_cast<double>(x) - cx;
        double dy = static_cast<double>(cy) - y;
        double u = direction ? dx * c - dy * s : dx * c + dy * s;
        double v = direction ? dy * c + dx * s : dy * c - dx * s;
        rx = Saturate(static_cast<long long>(cx) + RoundHalfAway(u));
        ry = Saturate(static_cast<long long>(cy) - RoundHalfAway(v));
    }
    // Each half passes through an unsigned 32-bit type first; otherwise the sign bits of a
    // negative x would overwrite y.
    return static_cast<std::uint32_t>(rx) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ry)) << 32);
}

int IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                      double y4, PointD* crossing) {
    auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
    // d1 and d2 tell on which side of the first segment P3 and P4 lie; d3 and d4 do the same for
    // P1 and P2 against the second.
    double d1 = cross(x2 - x1, y2 - y1, x3 - x1, y3 - y1);
    double d2 = cross(x2 - x1, y2 - y1, x4 - x1, y4 - y1);
    double d3 = cross(x4 - x3, y4 - y3, x1 - x3, y1 - y3);
    double d4 = cross(x4 - x3, y4 - y3, x2 - x3, y2 - y3);
    int s1 = Sign(d1), s2 = Sign(d2), s3 = Sign(d3), s4 = Sign(d4);
    if (s1 * s2 < 0 && s3 * s4 < 0) {
        if (crossing) {
            // P3 and P4 are weighted by their distances from the first line. For (0,0)-(2,2) and
            // (0,2)-(2,0), d1 is 4 and d2 is -4, so x = (0 * -4 - 2 * 4) / -8 = 1. Opposite signs
            // keep the divisor from being 0.
            crossing->x = (x3 * d2 - x4 * d1) / (d2 - d1);
            crossing->y = (y3 * d2 - y4 * d1) / (d2 - d1);
        }
        return 1;
    }
    auto dot = [](double ax, double ay, double bx, double by) { return ax * bx + ay * by; };
    // A zero cross product only puts the point on the line. It lies between the ends when the
    // vectors to them do not point the same way, that is when their dot product is not positive.
    if (s1 == 0 && NotPositive(dot(x1 - x3, y1 - y3, x2 - x3, y2 - y3))) return 2;
    if (s2 == 0 && NotPositive(dot(x1 - x4, y1 - y4, x2 - x4, y2 - y4))) return 2;
    if (s3 == 0 && NotPositive(dot(x3 - x1, y3 - y1, x4 - x1, y4 - y1))) return 2;
    if (s4 == 0 && NotPositive(dot(x3 - x2, y3 - y2, x4 - x2, y4 - y2))) return 2;
    return 0;
}

double SpriteRadius(int width, int height) {
    if (width <= 0 || height <= 0) return 0.0;
    double a = static_cast<double>((static_cast<long long>(width) + 1) / 2);
    double b = static_cast<double>((static_cast<long long>(height) + 1) / 2);
    return std::sqrt(a * a + b * b) + 0.5;
}

RECT SpriteBounds(SpriteGeometry& g) {
    RECT r;
    if (g.angle != 0.0) {
        // A positive radius is used as given, whatever width and height say. The cast drops the
        // fraction, so 4.1 becomes 4.
        if (g.radius <= 0) g.radius = static_cast<std::int32_t>(SpriteRadius(g.width, g.height));
        r.left = Saturate(static_cast<long long>(g.viewX) - g.radius);
        r.top = Saturate(static_cast<long long>(g.viewY) - g.radius);
        r.right = Saturate(static_cast<long long>(g.viewX) + g.radius);
        r.bottom = Saturate(static_cast<long long>(g.viewY) + g.radius);
    } else {
        // An odd size puts the extra pixel on the left or top: width 5 at viewX 100 runs from 97
        // to 102.
        long long left = static_cast<long long>(g.viewX) - (static_cast<long long>(g.width) + 1) / 2;
        long long top = static_cast<long long>(g.viewY) - (static_cast<long long>(g.height) + 1) / 2;
        r.left = Saturate(left);
        r.top = Saturate(top);
        r.right = Saturate(left + g.width);
        r.bottom = Saturate(top + g.height);
    }
    return r;
}
