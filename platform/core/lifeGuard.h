#pragma once
// How a callback knows that the object it was written for is gone. Service answers, alert buttons,
// timers and tween ends all run later on the event thread, often after their screen or panel was
// destroyed or cleaned up. The owner keeps one LifeGuard as a member; callbacks carry a LifeGuard::Watch
// (a weak reference, cheap to copy) or are wrapped with whileAlive():
//
//     LifeGuard m_life;                                        // member of the panel
//     showAlert(..., m_life.whileAlive([this](int) { ... }));  // does nothing once the panel is gone
//
// The guard ends in its destructor, or earlier with end() (a screen's cleanup, before its members go).

#include <memory>
#include <utility>

namespace kv {

class LifeGuard {
public:
    // A copyable view of the guard for a callback to ask whether its owner is still there.
    class Watch {
    public:
        Watch() = default; // a watch of nothing: never alive
        [[nodiscard]] bool alive() const
        {
            const auto token = m_token.lock();
            return token && *token;
        }
        explicit operator bool() const { return alive(); }

    private:
        friend class LifeGuard;
        explicit Watch(std::weak_ptr<bool> token) : m_token(std::move(token)) {}
        std::weak_ptr<bool> m_token;
    };

    LifeGuard() = default;
    ~LifeGuard() { end(); }
    LifeGuard(const LifeGuard&) = delete;
    LifeGuard& operator=(const LifeGuard&) = delete;

    // From now on every watch of this guard says "gone".
    void end() { *m_token = false; }
    [[nodiscard]] bool alive() const { return *m_token; }
    [[nodiscard]] Watch watch() const { return Watch(m_token); }

    // fn, called with whatever the caller passes, only while the guard has not ended.
    template <class F>
    [[nodiscard]] auto whileAlive(F fn) const
    {
        return [watch = watch(), fn = std::move(fn)](auto&&... args) {
            if (watch.alive())
                fn(std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<bool> m_token = std::make_shared<bool>(true);
};

} // namespace kv
