#pragma once
// Touches made up by the driver, fed to the stage as a finger would: each finger remembers where it went
// down, so moves and releases carry their start point.

#include "platform/display/geometry.h"
#include "platform/display/touch.h"

#include <map>

namespace kv {

class Stage;
class Scheduler;

class SyntheticTouch {
public:
    SyntheticTouch(Stage& stage, const Scheduler& scheduler) : m_stage(stage), m_scheduler(scheduler) {}

    // Returns whether a listener consumed the event.
    bool send(TouchPhase phase, Point at, int finger = 1);
    [[nodiscard]] bool isDown(int finger) const { return m_starts.count(finger) != 0; }

private:
    Stage& m_stage;
    const Scheduler& m_scheduler;
    std::map<int, Point> m_starts;
};

} // namespace kv
