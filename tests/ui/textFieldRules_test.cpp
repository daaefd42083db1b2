/*
 * Checks two small helpers by their results alone: cutting UTF-8 text to a byte limit without
 * splitting a character, and giving the frame rectangles of the loading sheet.
 */
#include "assets/frames.h"
#include "ui/loadingSpinner.h"
#include "ui/textFieldRules.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(CutToBytes, LongestBeginningThatEndsOnACharacter)
{
    // Limits count bytes, not letters: "aş" takes 1 + 2 bytes, so a limit of 2 leaves only "a".
    // The cut stops at the first character that does not fit; "😀x" with 3 gives nothing, not "x".
    struct Case {
        const char* text;
        std::size_t limit;
        const char* cut;
    } cases[] = {
        {"abcdef", 4, "abcd"}, {"abc", 10, "abc"}, {"şşş", 4, "şş"}, // 2 bytes each
        {"şşş", 5, "şş"},                                            // the third would be split
        {"aş", 2, "a"},        {"😀x", 3, ""},                        // a 4-byte character does not fit
        {"😀x", 4, "😀"},        {"€", 2, ""},                         // 3 bytes
        {"", 0, ""},           {"abc", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutToBytes(c.text, c.limit), c.cut) << c.text << " / " << c.limit;
    std::string fifteen;
    // Sixteen letters make 32 bytes, one letter more than fits, so the cut has something to
    // remove.
    for (int i = 0; i < 16; ++i)
        fifteen += "ş";
    EXPECT_EQ(cutToBytes(fifteen, 30), fifteen.substr(0, 30)); // a 30-byte limit admits 15 letters
}

TEST(LoadingSpinner, CutsTheFramesTheSheetWasDrawnWith)
{
    const auto frames = loadingSheetFrames();
    const auto& drawn = kv::frames::kLoadingSheet;
    // Stops the test if the counts differ, as the loop indexes both lists with one counter.
    ASSERT_EQ(frames.size(), drawn.frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Rect expected{double(drawn.frames[i].x), double(drawn.frames[i].y), double(drawn.frames[i].w),
                            double(drawn.frames[i].h)};
        EXPECT_EQ(frames[i].x, expected.x) << i;
        EXPECT_EQ(frames[i].y, expected.y) << i;
        EXPECT_EQ(frames[i].width, expected.width) << i;
        EXPECT_EQ(frames[i].height, expected.height) << i;
    }
    // The string_view makes this a comparison of the text, not of two addresses.
    EXPECT_EQ(std::string_view(kLoadingSheet), drawn.path);
}

} // namespace
} // namespace kv
