// Geometry helpers shared by the entities, the render layers' hit tests and the blitters.
// Angles are degrees; pi is taken as 3.14159; screen y grows downward; rounding is half away
// from zero.
#pragma once

#include "engine/base/EngineRecords.h"

#include <cstdint>

struct PointD {
    double x;
    double y;
};

// Rounds half away from zero, then truncates toward zero.
int RoundHalfAway(double v);

// Turns (x, y) about (cx, cy); direction non-zero turns counter-clockwise on the screen for
// positive degrees. An angle of 0 returns the point unchanged.
PointD RotatePoint(double x, double y, double cx, double cy, double degrees, int direction);
// The same on integers: x in the low and y in the high 32 bits.
std::uint64_t RotatePointPacked(int x, int y, int cx, int cy, double degrees, int direction);

// 1 when the segments P1-P2 and P3-P4 cross (the point is written when asked), 2 when an end
// point lies on the other segment, 0 otherwise (tolerance 1e-7).
int IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                      double y4, PointD* crossing);

// 0 when w or h is not positive, else sqrt(a*a + b*b) + 0.5 with a = (w + 1) / 2, b = (h + 1) / 2.
double SpriteRadius(int width, int height);

// The sprite's box about its screen position; for a rotated sprite the square of its radius
// (stored into the geometry first when it is not positive).
RECT SpriteBounds(SpriteGeometry& geometry);
