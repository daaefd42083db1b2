/*
 * Animates display object properties with one scheduler frame listener per tween. Tweens::to
 * registers a listener that holds only a weak reference, while the live() list keeps the state
 * alive even when the caller drops the handle. On each frame, step waits out the delay, takes the
 * start values once and applies the eased progress. Completion, TweenHandle::cancel and cancelAll
 * all end in stop, which removes the listener and the live() entry.
 */
#include "platform/display/tween.h"

#include "platform/core/errors.h"
#include "platform/display/displayObject.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv {

double ease(Easing e, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (e) {
    case Easing::Linear:
        return t;
    // The formula alone reaches only 1 - 2^-10, about 0.999, at t = 1, so the end is given as
    // exactly 1. Halfway, at t = 0.5, progress is already about 0.969.
    case Easing::OutExpo:
        return t >= 1 ? 1 : 1 - std::pow(2, -10 * t);
    }
    return t;
}

struct TweenState {
    DisplayObject* obj = nullptr;
    TweenSpec setup;
    double createdAt = 0;
    bool started = false;
    bool running = true;
    Scheduler::FrameListenerId listener = 0;
    // Start values, taken when the delay is over.
    double x = 0, y = 0, xScale = 1, yScale = 1, rotation = 0, alpha = 1;
};

struct TweenHandle::State : TweenState {};

namespace {

std::vector<std::shared_ptr<TweenState>>& live()
{
    static std::vector<std::shared_ptr<TweenState>> v;
    return v;
}

// Slack for floating-point rounding, used both as scheduler time against the delay and as a
// fraction of progress against 1.
constexpr double kTimeEpsilon = 1e-6;

void stop(const std::shared_ptr<TweenState>& s)
{
    // Makes a second stop harmless, for example a cancel from inside the end callback.
    if (!s->running)
        return;
    s->running = false;
    if (Platform* p = installedPlatform())
        p->scheduler.removeFrameListener(s->listener);
    std::erase(live(), s);
}

void captureStart(TweenState& s)
{
    s.started = true;
    s.x = s.obj->x();
    s.y = s.obj->y();
    s.xScale = s.obj->xScale();
    s.yScale = s.obj->yScale();
    s.rotation = s.obj->rotation();
    s.alpha = s.obj->alpha();
}

void apply(TweenState& s, double progress)
{
    // With from 10, to 30 and progress 0.25 this gives 15. Position and scale setters take both
    // axes, so an axis without a target is passed its current value, which leaves another tween on
    // that axis undisturbed.
    auto mix = [&](double from, double to) { return from + (to - from) * progress; };
    const TweenSpec& t = s.setup;
    DisplayObject& o = *s.obj;
    if (t.x || t.y)
        o.setPosition(t.x ? mix(s.x, *t.x) : o.x(), t.y ? mix(s.y, *t.y) : o.y());
    if (t.xScale || t.yScale)
        o.setScale(t.xScale ? mix(s.xScale, *t.xScale) : o.xScale(), t.yScale ? mix(s.yScale, *t.yScale) : o.yScale());
    if (t.rotation)
        o.setRotation(mix(s.rotation, *t.rotation));
    if (t.alpha)
        o.setAlpha(mix(s.alpha, *t.alpha));
}

void step(const std::shared_ptr<TweenState>& s, double now)
{
    if (!s->running)
        return;
    const double elapsed = now - s->createdAt - s->setup.delay;
    if (elapsed < -kTimeEpsilon)
        return;
    if (!s->started)
        captureStart(*s);
    // Created at 1000 with delay 100 and time 400, a frame at 1300 has elapsed 200 and t 0.5. A
    // time of zero or less finishes on the first frame after the delay.
    const double t = s->setup.time > 0 ? elapsed / s->setup.time : 1;
    const bool done = t >= 1 - kTimeEpsilon;
    apply(*s, done ? 1 : ease(s->setup.easing, t));
    if (!done)
        return;
    // The callback is moved out and the tween stopped first, so the callback sees it as no longer
    // running and can start another on the same object.
    auto onComplete = std::move(s->setup.onComplete);
    stop(s);
    guarded("tween end", onComplete);
}

} // namespace

void TweenHandle::cancel()
{
    if (m_state)
        stop(m_state);
}

bool TweenHandle::isRunning() const
{
    return m_state && m_state->running;
}

TweenHandle Tweens::to(DisplayObject* obj, TweenSpec setup)
{
    if (!obj)
        return {};
    Platform& p = platform();
    auto s = std::make_shared<TweenHandle::State>();
    s->obj = obj;
    s->setup = std::move(setup);
    s->createdAt = p.scheduler.now();
    // Without a delay the start values are taken now, so changes made before the first frame do
    // not shift the start.
    if (s->setup.delay <= 0)
        captureStart(*s);
    // One frame listener per tween: listeners run in the order they were added, so of two tweens on the
    // same property the later-started one sets the value last in every frame.
    std::weak_ptr<TweenState> weak = s;
    s->listener = p.scheduler.addFrameListener([weak](double now) {
        if (auto locked = weak.lock())
            step(locked, now);
    });
    live().push_back(s);
    return TweenHandle(s);
}

void Tweens::cancelAll(const DisplayObject* obj)
{
    // Collected first because stop erases from live(), which would invalidate a loop over it.
    std::vector<std::shared_ptr<TweenState>> mine;
    for (const auto& s : live())
        if (s->obj == obj)
            mine.push_back(s);
    for (const auto& s : mine)
        stop(s);
}

int Tweens::running()
{
    return static_cast<int>(live().size());
}

} // namespace kv
