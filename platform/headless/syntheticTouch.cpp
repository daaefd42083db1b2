/*
 * Builds complete touch events from a phase, a point and a finger number, and hands them to the
 * stage.
 */
#include "platform/headless/syntheticTouch.h"

#include "platform/core/scheduler.h"
#include "platform/display/stage.h"

namespace kv {

bool SyntheticTouch::send(TouchPhase phase, Point at, int finger)
{
    // A move without a press before it becomes its own start point.
    if (phase == TouchPhase::Began || !isDown(finger))
        m_starts[finger] = at;
    // Copied before the erase, because the last event still carries it.
    const Point start = m_starts[finger];
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        m_starts.erase(finger);
    TouchEvent e;
    e.phase = phase;
    e.x = at.x;
    e.y = at.y;
    e.xStart = start.x;
    e.yStart = start.y;
    e.finger = finger;
    e.time = m_scheduler.now();
    return m_stage.dispatchTouch(e);
}

} // namespace kv
