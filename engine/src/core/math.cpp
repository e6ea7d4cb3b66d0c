/*
 * Works out rectangles and 2D affine transforms, where x' = a*x + c*y + tx and y' = b*x + d*y +
 * ty.
 */
#include "engine/math.h"

#include <algorithm>

namespace engine {

// An empty rectangle still counts by its origin: (0,0,0,0) with (5,5,1,1) gives (0,0,6,6).
Rect Rect::unionWith(const Rect& o) const {
    const float x0 = std::min(minX(), o.minX());
    const float y0 = std::min(minY(), o.minY());
    const float x1 = std::max(maxX(), o.maxX());
    const float y1 = std::max(maxY(), o.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Affine Affine::rotationClockwise(float degrees) {
    // Clockwise on a y-up screen is a negative mathematical angle.
    const float r = -degreesToRadians(degrees);
    const float c = std::cos(r);
    const float s = std::sin(r);
    // For 90 degrees c is 0 and s is -1, so (1,0) turns to (0,-1), pointing down.
    return {c, s, -s, c, 0.0f, 0.0f};
}

Affine Affine::inverted() const {
    const float det = a * d - b * c;
    // A scale of zero cannot be undone; identity avoids the division by zero.
    if (det == 0.0f) return identity();
    const float inv = 1.0f / det;
    const float ia = d * inv, ib = -b * inv, ic = -c * inv, id = a * inv;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Rect Affine::applyToRect(const Rect& r) const {
    // After a turn any corner may be the outermost, so all four are mapped.
    const Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                       apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
