// The topic box's rule, which the student's and the teacher's question lists share.
#include "screens/home/topicBoxText.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::test {
namespace {

std::string repeated(const std::string& letter, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += letter;
    return text;
}

TEST(TopicBox, LongTopicsAreCutTo27BytesAtACharacterBoundaryAndMarked)
{
    struct Case {
        std::string topic, shown;
    } cases[] = {
        {"Sayılar", "Sayılar"},
        {"Üslü Sayılar", "Üslü Sayılar"},
        {std::string(28, 'b'), std::string(28, 'b')},
        {std::string(29, 'a'), std::string(27, 'a') + "..."},
        {std::string(30, 'a'), std::string(27, 'a') + "..."},
        // "ş" is two bytes: fifteen of them are 30, and the 27-byte cut keeps thirteen.
        {repeated("ş", 15), repeated("ş", 13) + "..."},
        // The 27-byte cut would split the first "ş", so it stops one byte earlier.
        {std::string(26, 'a') + "şşş", std::string(26, 'a') + "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(topicBoxText(c.topic), c.shown) << c.topic;
}

} // namespace
} // namespace kv::test
