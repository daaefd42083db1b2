#pragma once
// A desktop has no second finger, so the window turns its zoom inputs into the two-finger pinch the
// scene knows: a touchpad pinch (the native zoom gesture) and Ctrl + mouse wheel put two fingers down
// around the pointer and move them apart or together by the zoom factor. A wheel pinch ends when the
// wheel has rested for kWheelRestMs or Ctrl is let go; a touchpad pinch when the gesture ends.
//
// Only while the scene takes more than one finger (multi-touch on, as in the image viewer): elsewhere the
// made-up fingers would be one finger's press on whatever lies under the pointer.

#include "platform/display/touch.h"

#include <QPointF>
#include <QTimer>

#include <functional>

namespace kv {

class DesktopPinch {
public:
    static constexpr int kFingerA = 101; // apart from the mouse (1) and real touch points (id + 1)
    static constexpr int kFingerB = 102;
    static constexpr double kStartDistance = 200; // widget pixels between the fingers when it begins
    static constexpr int kWheelRestMs = 300;

    using Send = std::function<void(TouchPhase, QPointF widgetPos, int finger)>;
    explicit DesktopPinch(Send send);

    // Scales the distance between the fingers by factor around `at` (a pinch begins when none is on).
    void zoomBy(QPointF at, double factor);
    // One wheel step with Ctrl: 120 units of angle (one notch) zoom by kWheelStep.
    void wheel(QPointF at, int angleDelta);
    void end();
    [[nodiscard]] bool isActive() const { return m_active; }
    [[nodiscard]] double distance() const { return m_distance; }

    static constexpr double kWheelStep = 1.15;

private:
    void sendBoth(TouchPhase phase);
    Send m_send;
    QTimer m_rest;
    bool m_active = false;
    QPointF m_centre;
    double m_distance = kStartDistance;
};

} // namespace kv
