#pragma once
// The push client of the headless backend: notifications and ids come from the driver. When the app
// names a development push channel, the real channel client runs beside it, so a local service can push
// too; its events reach the app through the scheduler, at step boundaries.

#include "platform/device/push.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kv {

class DrivenPush : public Push {
public:
    using ChannelFactory = std::function<std::unique_ptr<Push>()>;
    explicit DrivenPush(ChannelFactory makeChannel) : m_makeChannel(std::move(makeChannel)) {}

    void init(const std::string& appId, const std::string& senderId, Received onReceived) override;
    void setIdsAvailable(IdsAvailable cb) override;
    void sendTag(const std::string& key, const std::string& value) override;
    void setChannel(const std::string& url) override;
    void setChannelHeaders(std::map<std::string, std::string> headers) override;

    // What the driver delivers; false when the app has registered no callback for it.
    bool deliver(const std::string& message, const nlohmann::json& data, bool active);
    bool deliverIds(const std::string& userId, const std::optional<std::string>& token);

    [[nodiscard]] bool hasChannel() const { return m_channel != nullptr; }
    [[nodiscard]] const std::map<std::string, std::string>& tags() const { return m_tags; }

private:
    ChannelFactory m_makeChannel;
    std::unique_ptr<Push> m_channel;
    std::string m_appId, m_senderId;
    Received m_received;
    IdsAvailable m_ids;
    std::map<std::string, std::string> m_tags;
    std::map<std::string, std::string> m_channelHeaders; // the consumer pair, for the channel
};

} // namespace kv
