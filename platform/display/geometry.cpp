/*
 * Intersects, joins and maps rectangles, and chains and inverts affine transforms. Each function
 * leaves its operands alone and returns a new value.
 */
#include "platform/display/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv {

Rect Rect::intersected(const Rect& o) const
{
    const double left = std::max(x, o.x);
    const double top = std::max(y, o.y);
    const double right = std::min(x + width, o.x + o.width);
    const double bottom = std::min(y + height, o.y + o.height);
    // Rectangles that only touch do not overlap: spans 0..10 and 10..20 give left = right = 10.
    // Width and height never come out negative.
    if (right <= left || bottom <= top)
        return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

Rect Rect::united(const Rect& o) const
{
    // Without these checks an empty rectangle at 0,0 would stretch the result to the origin.
    if (o.isEmpty())
        return *this;
    if (isEmpty())
        return o;
    const double left = std::min(x, o.x);
    const double top = std::min(y, o.y);
    return {left, top, std::max(x + width, o.x + o.width) - left, std::max(y + height, o.y + o.height) - top};
}

Transform Transform::then(const Transform& o) const
{
    // Order matters: scaling by 2, then moving by 10 takes x = 3 to 16; the other way round gives
    // 26.
    return {o.a * a + o.c * b, o.b * a + o.d * b,          o.a * c + o.c * d,
            o.b * c + o.d * d, o.a * tx + o.c * ty + o.tx, o.b * tx + o.d * ty + o.ty};
}

Transform Transform::inverted() const
{
    const double det = a * d - b * c;
    if (std::abs(det) < 1e-12) {
        // A collapsed object (scale 0) covers no point: every mapped point is NaN and contains() fails.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan, nan, nan, nan};
    }
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The offset is undone through the inverted matrix: scale 2 with tx 10 gives scale 0.5 with tx
    // -5, so 16 returns to 3.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Rect Transform::mapBounds(const Rect& r) const
{
    // Rotation can make any corner the outermost, so all four are mapped: a 10 by 20 box at the
    // origin turned by 90 degrees becomes {-20, 0, 20, 10}.
    const Point corners[4] = {map({r.x, r.y}), map({r.x + r.width, r.y}), map({r.x, r.y + r.height}),
                              map({r.x + r.width, r.y + r.height})};
    double left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const Point& p : corners) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

} // namespace kv
