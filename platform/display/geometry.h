#pragma once
// Points, sizes and rectangles in logical content units.

namespace kv {

struct Point {
    double x = 0, y = 0;
};

struct Size {
    double width = 0, height = 0;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    [[nodiscard]] bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    [[nodiscard]] bool isEmpty() const { return width <= 0 || height <= 0; }
    [[nodiscard]] Rect intersected(const Rect& o) const;
    // The smallest rectangle holding both; an empty one adds nothing.
    [[nodiscard]] Rect united(const Rect& o) const;
    [[nodiscard]] Point center() const { return {x + width / 2, y + height / 2}; }
};

struct Color {
    double r = 0, g = 0, b = 0, a = 1; // 0..1 each
    static constexpr Color rgb255(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
    friend bool operator==(const Color&, const Color&) = default;
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    [[nodiscard]] Point map(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    [[nodiscard]] Transform then(const Transform& outer) const; // this first, then outer
    [[nodiscard]] Transform inverted() const;
    [[nodiscard]] Rect mapBounds(const Rect& r) const;
};

} // namespace kv
