#pragma once
// The inspector: over the window, what lies under the pointer, so that a newcomer finds the id a test or
// the driver names an object by (`kayitOlBtnEtkiAlan`) by pointing at it instead of reading the screen's
// code. It outlines the topmost object there that has an id (a label without one gives its button's) and
// writes beside it the id, the kind (the object's class) and the bounds in content units. The window
// turns it on and off with F12 in a development build, and `--inspect` starts it on in any build.

#include "platform/display/geometry.h"

#include <QPointF>

#include <optional>
#include <string>

class QPainter;
class QRectF;
class QTransform;

namespace kv {

class Stage;

struct InspectedObject {
    std::string id;
    std::string kind; // the class: Pressable, ImageButton, TextObject, RectShape, NativeField...
    Rect bounds;      // in content units
};

// The topmost object at p (content units) that has an id, or nothing.
[[nodiscard]] std::optional<InspectedObject> inspectAt(const Stage& stage, Point p);
// What the inspector writes: "kayitOlBtnEtkiAlan · RectShape · 360, 1180 · 360 × 100".
[[nodiscard]] std::string describe(const InspectedObject& object);

class Inspector {
public:
    // Where the pointer is in the window's own pixels; nothing once it has left the window.
    void pointAt(std::optional<QPointF> widgetPos) { m_pointer = widgetPos; }
    // What is under the pointer now (the scene may have changed under a pointer that stayed put).
    [[nodiscard]] std::optional<InspectedObject> shown(const Stage& stage, const QTransform& contentToWidget) const;
    // Over everything else the window paints: the outline and the line about it, or a hint.
    void paint(QPainter& painter, const Stage& stage, const QTransform& contentToWidget, const QRectF& window) const;

private:
    std::optional<QPointF> m_pointer;
};

} // namespace kv
