/*
 * Shortens a topic name for display by bytes: 29 ASCII letters become 27 and three dots.
 */
#include "screens/home/topicBoxText.h"

#include "ui/textFieldRules.h"

namespace kv {

namespace {
constexpr std::size_t kTopicTextBytes = 28;
} // namespace

std::string topicBoxText(const std::string& topic)
{
    if (topic.size() <= kTopicTextBytes)
        return topic;
    return cutToBytes(topic, kTopicTextBytes - 1) + "...";
}

} // namespace kv
