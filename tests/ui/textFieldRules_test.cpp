#include "ui/loadingSpinner.h"
#include "ui/textFieldRules.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(CutToBytes, LongestBeginningThatEndsOnACharacter)
{
    struct Case {
        const char* text;
        std::size_t limit;
        const char* cut;
    } cases[] = {
        {"abcdef", 4, "abcd"},
        {"abc", 10, "abc"},
        {"şşş", 4, "şş"},  // 2 bytes each
        {"şşş", 5, "şş"},  // the third would be split
        {"aş", 2, "a"},
        {"😀x", 3, ""},     // a 4-byte character does not fit
        {"😀x", 4, "😀"},
        {"€", 2, ""},       // 3 bytes
        {"", 0, ""},
        {"abc", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutToBytes(c.text, c.limit), c.cut) << c.text << " / " << c.limit;
    std::string fifteen;
    for (int i = 0; i < 16; ++i)
        fifteen += "ş";
    EXPECT_EQ(cutToBytes(fifteen, 30), fifteen.substr(0, 30)); // a 30-byte limit admits 15 letters
}

TEST(LoadingSpinner, ThirtyOneFramesFiveToARow)
{
    const auto frames = loadingSheetFrames();
    ASSERT_EQ(frames.size(), 31u);
    EXPECT_DOUBLE_EQ(frames[4].x, 404);
    EXPECT_DOUBLE_EQ(frames[5].x, 0);
    EXPECT_DOUBLE_EQ(frames[5].y, 99);
    EXPECT_DOUBLE_EQ(frames[30].x, 0);
    EXPECT_DOUBLE_EQ(frames[30].y, 594);
    EXPECT_LE(frames[30].y + frames[30].height, 1024);
}

} // namespace
} // namespace kv
