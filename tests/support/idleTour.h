#pragma once
// Every screen a person may leave open, reached in the real window against a ScriptedService that answers
// its polls with the same figures every time, and what the app costs there while nobody touches it: the
// frames painted, the frame timer's ticks, the CPU time and the wakeups of the app's own threads (the
// scripted service's are left out). The window test holds the frames and ticks to none; the idle bench
// prints all four per minute.
//
//     for (const IdleScreen& screen : idleScreens()) {
//         auto app = screen.open();
//         ASSERT_TRUE(waitUntilAtRest(*app));
//         const IdleFigures f = measureIdle(*app, 3500);
//     }

#include "tests/support/windowHarness.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

struct IdleScreen {
    std::string name;  // the screen that open() goes to (the caller checks that it got there)
    std::string label; // the name, with what it lists where one screen shows several lists
    std::function<std::unique_ptr<WindowHarness>()> open;
};

[[nodiscard]] const std::vector<IdleScreen>& idleScreens();

struct IdleFigures {
    double ms = 0;                 // real time measured
    std::uint64_t painted = 0;     // frames painted
    std::uint64_t frameTicks = 0;  // frame timer ticks
    std::uint64_t paintedArea = 0; // device pixels painted
    double cpuMs = 0;              // user and system time of the app's threads
    long wakeups = 0;              // context switches of the app's threads
    [[nodiscard]] double perMinute(double value) const { return ms > 0 ? value * 60000 / ms : 0; }
};

// Waits until nothing moves any more: no transition, no frame timer running (tweens, fades of arriving
// pictures, a scroll coming to rest) and no paint for a while. False when that did not happen in limitMs.
[[nodiscard]] bool waitUntilAtRest(WindowHarness& app, int limitMs = 10000);

// Runs the event loop for ms of real time, as an idle app's loop runs, and counts what it cost.
[[nodiscard]] IdleFigures measureIdle(WindowHarness& app, int ms);

} // namespace kv::test
