/*
 * Stores the app's push registrations and calls them with what the driver delivers. Once
 * setChannel has created a channel client, later registrations and tags are forwarded to it as
 * well. The driver's deliveries call the stored callbacks directly and work without a channel.
 */
#include "platform/headless/drivenPush.h"

#include "platform/core/errors.h"

namespace kv {

void DrivenPush::init(const std::string& appId, const std::string& senderId, Received onReceived)
{
    m_appId = appId;
    m_senderId = senderId;
    m_received = std::move(onReceived);
    if (m_channel)
        m_channel->init(appId, senderId, m_received);
}

void DrivenPush::setIdsAvailable(IdsAvailable cb)
{
    m_ids = std::move(cb);
    if (m_channel)
        m_channel->setIdsAvailable(m_ids);
}

void DrivenPush::sendTag(const std::string& key, const std::string& value)
{
    m_tags[key] = value;
    if (m_channel)
        m_channel->sendTag(key, value);
}

void DrivenPush::setChannel(const std::string& url)
{
    // The client is created once and reused for later URLs. Without a factory, or if it returns
    // null, the call does nothing.
    if (!m_channel && m_makeChannel)
        m_channel = m_makeChannel();
    if (!m_channel)
        return;
    // Replays what was registered before the channel existed, ahead of naming its URL.
    m_channel->init(m_appId, m_senderId, m_received);
    m_channel->setIdsAvailable(m_ids);
    m_channel->setChannelHeaders(m_channelHeaders);
    m_channel->setChannel(url);
}

void DrivenPush::setChannelHeaders(std::map<std::string, std::string> headers)
{
    // Only stored here; the next setChannel passes them on, so set them before it.
    m_channelHeaders = std::move(headers);
}

bool DrivenPush::deliver(const std::string& message, const nlohmann::json& data, bool active)
{
    if (!m_received)
        return false;
    guarded("push", [&] { m_received(message, data, active); });
    return true;
}

bool DrivenPush::deliverIds(const std::string& userId, const std::optional<std::string>& token)
{
    if (!m_ids)
        return false;
    guarded("push", [&] { m_ids(userId, token); });
    return true;
}

} // namespace kv
