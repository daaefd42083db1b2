#pragma once
// Usage analytics without a remote service: each screen name and event becomes a debug line on the
// console and is kept, so the driver and tests can read what would have been reported.

#include "platform/device/push.h"

#include <string>
#include <vector>

namespace kv {

class RecordingAnalytics : public Analytics {
public:
    void init(const std::string& appName, const std::string& trackingId) override;
    void logScreen(const std::string& name) override;
    void logEvent(const AnalyticsEvent& e) override;

    // What came since the last call of each.
    [[nodiscard]] std::vector<std::string> takeScreens();
    [[nodiscard]] std::vector<AnalyticsEvent> takeEvents();

private:
    std::vector<std::string> m_screens;
    std::vector<AnalyticsEvent> m_events;
};

} // namespace kv
