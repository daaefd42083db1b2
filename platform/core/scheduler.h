#pragma once
// The one event thread's clock: delayed calls with repeat counts and per-frame listeners.
// The backend owns the passage of time: the Qt backend moves it in real time, the headless backend on
// virtual time (advanceTo in frame steps). Everything that happens later goes through here, so the order
// of timers, frames and network completions is the same in both.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kv {

class Scheduler;

// A pending delayed call. Copyable; all copies refer to the same timer. A default handle refers to none.
class TimerHandle {
public:
    TimerHandle() = default;
    void cancel();
    [[nodiscard]] bool isActive() const;
    [[nodiscard]] int firedCount() const;

private:
    friend class Scheduler;
    struct State;
    explicit TimerHandle(std::shared_ptr<State> s) : m_state(std::move(s)) {}
    std::shared_ptr<State> m_state;
};

class Scheduler {
public:
    using FrameListenerId = std::uint64_t;
    static constexpr double kFrameMs = 1000.0 / 60.0;

    // Current time in milliseconds since the process started (virtual in headless mode).
    [[nodiscard]] double now() const { return m_now; }

    // Calls fn after ms, then again every ms until it has run `repeat` times; repeat 0 means forever.
    TimerHandle after(double ms, std::function<void()> fn, int repeat = 1);

    // Runs fn on the event thread as soon as the current event has been handled (before due timers).
    void post(std::function<void()> fn);

    // Called once per frame with the current time; tweens are such listeners.
    FrameListenerId addFrameListener(std::function<void(double now)> fn);
    void removeFrameListener(FrameListenerId id);
    [[nodiscard]] bool hasFrameListeners() const { return !m_frameListeners.empty(); }

    // --- driven by the backend ---
    // Runs posted calls, then every timer due at or before t in time order, advancing now() to each
    // timer's due time, and finally sets now() to t.
    void advanceTo(double t);
    // Runs posted calls, then one frame: every frame listener with now().
    void runFrame();
    // Runs the posted calls only.
    void runPosted();
    // Due time of the earliest pending timer, or a negative value when none is pending.
    [[nodiscard]] double nextDue() const;
    // The due time of the last pending timer that falls within slack ms of the earliest one (negative when
    // none is pending): a backend that waits until then runs them all on one wakeup.
    [[nodiscard]] double nextDueWithin(double slack) const;
    [[nodiscard]] bool hasPosted() const { return !m_posted.empty(); }

private:
    struct Entry {
        double due;
        std::uint64_t seq;
        std::shared_ptr<TimerHandle::State> state;
    };
    double m_now = 0;
    std::uint64_t m_seq = 0;
    std::multimap<std::pair<double, std::uint64_t>, std::shared_ptr<TimerHandle::State>> m_timers;
    std::vector<std::function<void()>> m_posted;
    std::map<FrameListenerId, std::function<void(double)>> m_frameListeners;
    FrameListenerId m_nextFrameId = 1;
};

} // namespace kv
