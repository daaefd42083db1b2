#pragma once
// The home screens' own metadata refresh: one user/meta/check at start, then one every 3000 ms while the
// home screen is still the current screen (the first tick that finds another screen current stops the
// loop). Answers that are network errors, or that arrive once the home is no longer current, are
// dropped; the rest go to the home's handler.

#include "app/serviceAnswer.h"
#include "platform/core/lifeGuard.h"
#include "platform/core/scheduler.h"

#include <functional>
#include <memory>
#include <string>

namespace kv {

class MetaRefresh {
public:
    static constexpr double kIntervalMs = 3000;

    MetaRefresh(std::string screenName, std::function<void(const ServiceAnswer&)> onAnswer);
    ~MetaRefresh();
    MetaRefresh(const MetaRefresh&) = delete;
    MetaRefresh& operator=(const MetaRefresh&) = delete;

    void start();
    void stop();
    [[nodiscard]] bool isRunning() const { return m_timer.isActive(); }

private:
    void send();
    [[nodiscard]] bool homeIsCurrent() const;
    std::string m_screenName;
    std::function<void(const ServiceAnswer&)> m_onAnswer;
    TimerHandle m_timer;
    LifeGuard m_life;
};

} // namespace kv
