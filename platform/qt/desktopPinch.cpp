/*
 * Turns wheel steps and zoom factors into a two-finger pinch. The first zoomBy() puts both fingers
 * down, each factor scales the distance between them, and end() lifts them; a timer restarted by
 * every wheel step calls end() once the wheel rests.
 */
#include "platform/qt/desktopPinch.h"

#include <cmath>

namespace kv {

namespace {
// Fingers never meet: the scene needs a distance above 0 to measure the next one by.
constexpr double kMinDistance = 2;
} // namespace

DesktopPinch::DesktopPinch(Send send) : m_send(std::move(send))
{
    m_rest.setSingleShot(true);
    m_rest.setInterval(kWheelRestMs);
    QObject::connect(&m_rest, &QTimer::timeout, [this] { end(); });
}

void DesktopPinch::sendBoth(TouchPhase phase)
{
    const QPointF half(m_distance / 2, 0);
    m_send(phase, m_centre - half, kFingerA);
    m_send(phase, m_centre + half, kFingerB);
}

void DesktopPinch::zoomBy(QPointF at, double factor)
{
    // Negating the comparison also rejects NaN.
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    if (!m_active) {
        m_centre = at;
        m_distance = kStartDistance;
        m_active = true;
        sendBoth(TouchPhase::Began);
    }
    m_distance = std::max(kMinDistance, m_distance * factor);
    sendBoth(TouchPhase::Moved);
}

void DesktopPinch::wheel(QPointF at, int angleDelta)
{
    if (angleDelta == 0)
        return;
    // An angle of 240 applies kWheelStep twice; -120 divides by it.
    zoomBy(at, std::pow(kWheelStep, angleDelta / 120.0));
    m_rest.start();
}

void DesktopPinch::end()
{
    m_rest.stop();
    if (!m_active)
        return;
    // Cleared before sending, so a nested end() sends nothing.
    m_active = false;
    sendBoth(TouchPhase::Ended);
}

} // namespace kv
