#include "platform/core/scheduler.h"

#include "platform/core/errors.h"

#include <algorithm>

namespace kv {

struct TimerHandle::State {
    std::function<void()> fn;
    double interval = 0;
    int repeat = 1;
    int fired = 0;
    bool active = true;
};

void TimerHandle::cancel()
{
    if (m_state)
        m_state->active = false;
}

bool TimerHandle::isActive() const
{
    return m_state && m_state->active;
}

int TimerHandle::firedCount() const
{
    return m_state ? m_state->fired : 0;
}

namespace {
// Frame steps of 1000/60 ms add up with rounding error; a timer due "at" t must not slip a whole frame.
constexpr double kTimeEpsilon = 1e-6;
} // namespace

TimerHandle Scheduler::after(double ms, std::function<void()> fn, int repeat)
{
    auto state = std::make_shared<TimerHandle::State>();
    state->fn = std::move(fn);
    state->interval = std::max(0.0, ms);
    state->repeat = std::max(0, repeat);
    m_timers.emplace(std::make_pair(m_now + state->interval, m_seq++), state);
    return TimerHandle(state);
}

void Scheduler::post(std::function<void()> fn)
{
    m_posted.push_back(std::move(fn));
}

Scheduler::FrameListenerId Scheduler::addFrameListener(std::function<void(double)> fn)
{
    const FrameListenerId id = m_nextFrameId++;
    m_frameListeners.emplace(id, std::move(fn));
    return id;
}

void Scheduler::removeFrameListener(FrameListenerId id)
{
    m_frameListeners.erase(id);
}

void Scheduler::runPosted()
{
    // Posted calls may post again; those run in the same pass, after the ones already waiting.
    while (!m_posted.empty()) {
        std::vector<std::function<void()>> batch;
        batch.swap(m_posted);
        for (auto& fn : batch)
            guarded("post", fn);
    }
}

void Scheduler::advanceTo(double t)
{
    runPosted();
    while (!m_timers.empty()) {
        auto it = m_timers.begin();
        const double due = it->first.first;
        if (due > t + kTimeEpsilon)
            break;
        auto state = it->second;
        m_timers.erase(it);
        if (!state->active)
            continue;
        m_now = std::max(m_now, due);
        ++state->fired;
        if (state->repeat == 0 || state->fired < state->repeat) {
            // A repeating timer of 0 ms would never let time move on; it runs once per millisecond instead.
            const double next = due + std::max(state->interval, 1.0);
            m_timers.emplace(std::make_pair(next, m_seq++), state);
        } else {
            state->active = false;
        }
        // Re-armed before the call, so cancelling from inside the callback stops the next run.
        auto fn = state->fn;
        guarded("timer", fn);
        runPosted();
    }
    m_now = std::max(m_now, t);
}

void Scheduler::runFrame()
{
    runPosted();
    std::vector<FrameListenerId> ids;
    ids.reserve(m_frameListeners.size());
    for (const auto& [id, fn] : m_frameListeners)
        ids.push_back(id);
    for (FrameListenerId id : ids) {
        auto it = m_frameListeners.find(id);
        if (it == m_frameListeners.end())
            continue;         // removed by an earlier listener of this frame
        auto fn = it->second; // the listener may remove itself while it runs
        const double now = m_now;
        guarded("frame", [&] { fn(now); });
    }
    runPosted();
}

double Scheduler::nextDue() const
{
    return nextDueWithin(0);
}

double Scheduler::nextDueWithin(double slack) const
{
    double first = -1, last = -1;
    for (const auto& [key, state] : m_timers) {
        if (!state->active)
            continue;
        if (first < 0)
            first = key.first;
        if (key.first > first + slack)
            break;
        last = key.first;
    }
    return last;
}

} // namespace kv
