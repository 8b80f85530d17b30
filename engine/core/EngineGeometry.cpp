/*
 * Rotates points, tests segments for crossing and works out a sprite's screen box. The functions
 * share no state between calls. SpriteBounds stores the radius it gets from SpriteRadius in the
 * geometry it is given, so later calls can reuse it.
 */
#include "engine/core/EngineGeometry.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159;
constexpr double kTolerance = 1e-7;

int Sign(double v) {
    if (std::fabs(v) < kTolerance) return 0;
    return v > 0 ? 1 : -1;
}

// A dot product within the tolerance of 0 counts as not positive.
bool NotPositive(double v) { return v <= kTolerance; }

}  // namespace

// The cast truncates toward zero, so the half takes the sign of v: 2.5 gives 3, -2.5 gives -3.
int RoundHalfAway(double v) { return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5); }

PointD RotatePoint(double x, double y, double cx, double cy, double degrees, int direction) {
    if (degrees == 0.0) return {x, y};
    double rad = degrees * kPi / 180.0;
    double c = std::cos(rad);
    double s = std::sin(rad);
    double dx = x - cx;
    // Screen y grows downward, so it is flipped here and flipped back on return. A non-zero
    // direction then turns counter-clockwise: (10, 0) about (0, 0) by 90 degrees gives (0, -10).
    double dy = cy - y;
    double u, v;
    if (direction) {
        u = dx * c - dy * s;
        v = dy * c + dx * s;
    } else {
        u = dx * c + dy * s;
        v = dy * c - dx * s;
    }
    return {cx + RoundHalfAway(u), cy - RoundHalfAway(v)};
}

std::uint64_t RotatePointPacked(int x, int y, int cx, int cy, double degrees, int direction) {
    int rx = x, ry = y;
    if (degrees != 0.0) {
        double rad = degrees * 0.01745327777777778;
        double c = std::cos(rad);
        double s = std::sin(rad);
        double dx = static_cast<double>(x) - cx;
        double dy = static_cast<double>(cy) - y;
        double u = direction ? dx * c - dy * s : dx * c + dy * s;
        double v = direction ? dy * c + dx * s : dy * c - dx * s;
        rx = cx + RoundHalfAway(u);
        ry = cy - RoundHalfAway(v);
    }
    // The uint32_t cast keeps the sign bits of a negative x out of the upper half, which holds y:
    // (-1, 2) packs to 0x00000002FFFFFFFF.
    return static_cast<std::uint32_t>(rx) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ry)) << 32);
}

// Returns 1 for a true crossing, 2 when an end point lies on the other segment, 0 otherwise;
// crossing is written for 1 alone.
int IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                      double y4, PointD* crossing) {
    auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
    double d1 = cross(x2 - x1, y2 - y1, x3 - x1, y3 - y1);
    double d2 = cross(x2 - x1, y2 - y1, x4 - x1, y4 - y1);
    double d3 = cross(x4 - x3, y4 - y3, x1 - x3, y1 - y3);
    double d4 = cross(x4 - x3, y4 - y3, x2 - x3, y2 - y3);
    int s1 = Sign(d1), s2 = Sign(d2), s3 = Sign(d3), s4 = Sign(d4);
    if (s1 * s2 < 0 && s3 * s4 < 0) {
        if (crossing) {
            // d1 and d2 have opposite signs here, so the divisor is not 0. For (0,0)-(4,0) and
            // (2,-1)-(2,3) they are -4 and 12, giving (2, 0).
            crossing->x = (x3 * d2 - x4 * d1) / (d2 - d1);
            crossing->y = (y3 * d2 - y4 * d1) / (d2 - d1);
        }
        return 1;
    }
    auto dot = [](double ax, double ay, double bx, double by) { return ax * bx + ay * by; };
    if (s1 == 0 && NotPositive(dot(x1 - x3, y1 - y3, x2 - x3, y2 - y3))) return 2;
    if (s2 == 0 && NotPositive(dot(x1 - x4, y1 - y4, x2 - x4, y2 - y4))) return 2;
    if (s3 == 0 && NotPositive(dot(x3 - x1, y3 - y1, x4 - x1, y4 - y1))) return 2;
    if (s4 == 0 && NotPositive(dot(x3 - x2, y3 - y2, x4 - x2, y4 - y2))) return 2;
    return 0;
}

double SpriteRadius(int width, int height) {
    if (width <= 0 || height <= 0) return 0.0;
    int a = (width + 1) / 2;
    int b = (height + 1) / 2;
    return std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b) + 0.5;
}

RECT SpriteBounds(SpriteGeometry& g) {
    RECT r;
    if (g.angle != 0.0) {
        // A positive radius is reused as it is, so after a size change it must go back to 0 to be
        // computed again. A 30 x 40 sprite gives 25.5, stored as 25.
        if (g.radius <= 0) g.radius = static_cast<std::int32_t>(SpriteRadius(g.width, g.height));
        r.left = g.viewX - g.radius;
        r.top = g.viewY - g.radius;
        r.right = g.viewX + g.radius;
        r.bottom = g.viewY + g.radius;
    } else {
        r.left = g.viewX - (g.width + 1) / 2;
        r.top = g.viewY - (g.height + 1) / 2;
        r.right = r.left + g.width;
        r.bottom = r.top + g.height;
    }
    return r;
}
