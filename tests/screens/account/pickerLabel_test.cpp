/*
 * Checks that pickerDisplayLabel leaves up to 37 characters alone and cuts a longer label to its
 * first 36 plus three dots.
 */
#include "ui/pickerDialog.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(PickerLabel, CutsAfterThirtySevenCharactersCountingTurkishLettersAsOne)
{
    // The letter ş takes two bytes in UTF-8, so 37 of them are 74 bytes and still fit.
    struct Case {
        std::string label, shown;
    } cases[] = {
        {"", ""},
        {repeat("a", 37), repeat("a", 37)},
        {repeat("a", 38), repeat("a", 36) + "..."},
        {repeat("ş", 37), repeat("ş", 37)},
        {repeat("ş", 38), repeat("ş", 36) + "..."},
        {repeat("a", 35) + "ğüş", repeat("a", 35) + "ğ..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pickerDisplayLabel(c.label), c.shown) << c.label;
}

} // namespace
} // namespace kv
