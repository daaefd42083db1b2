#pragma once
// The push-notification client and the usage-analytics client.

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Push {
public:
    using Received = std::function<void(const std::string& message, const nlohmann::json& data, bool active)>;
    using IdsAvailable = std::function<void(const std::string& userId, const std::optional<std::string>& token)>;

    virtual ~Push() = default;
    virtual void init(const std::string& appId, const std::string& senderId, Received onReceived) = 0;
    virtual void setIdsAvailable(IdsAvailable cb) = 0;
    virtual void sendTag(const std::string& key, const std::string& value) = 0;
    // The development push channel (server-sent events at this URL); without one the client stays silent.
    virtual void setChannel(const std::string& /*url*/) {}
    // Headers sent with every connection to the channel (the consumer pair); set before setChannel.
    virtual void setChannelHeaders(std::map<std::string, std::string> /*headers*/) {}
};

struct AnalyticsEvent {
    std::string category, action, label;
};

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void init(const std::string& appName, const std::string& trackingId) = 0;
    virtual void logScreen(const std::string& name) = 0;
    virtual void logEvent(const AnalyticsEvent& e) = 0;
};

} // namespace kv
