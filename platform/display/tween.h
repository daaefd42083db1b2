#pragma once
// Tweens of x, y, scale, rotation and alpha, run on the scheduler's frames. A tween moves each given
// property from its value when the tween starts (after the delay) to the target over `time` ms; the end
// callback runs once, after the last value is set. Cancelling stops it where it is, without the callback.
// Destroying the object cancels its tweens.

#include <functional>
#include <memory>
#include <optional>

namespace kv {

class DisplayObject;

enum class Easing { Linear, OutExpo };

[[nodiscard]] double ease(Easing e, double t); // t in 0..1 -> progress 0..1

struct TweenSpec {
    std::optional<double> x{}, y{}, xScale{}, yScale{}, rotation{}, alpha{};
    double time = 500;
    double delay = 0;
    Easing easing = Easing::Linear;
    std::function<void()> onComplete{};
};

class TweenHandle {
public:
    TweenHandle() = default;
    void cancel();
    [[nodiscard]] bool isRunning() const;

private:
    friend class Tweens;
    struct State;
    explicit TweenHandle(std::shared_ptr<State> s) : m_state(std::move(s)) {}
    std::shared_ptr<State> m_state;
};

class Tweens {
public:
    static TweenHandle to(DisplayObject* obj, TweenSpec setup);
    static void cancelAll(const DisplayObject* obj);
    [[nodiscard]] static int running();
};

} // namespace kv
