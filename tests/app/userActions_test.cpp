/*
 * Actions are added to a UserActions trail and read back as one joined text, first with a few
 * entries and then past its limit.
 */
#include "app/userActions.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(UserActions, KeepsTheLastFifteenJoinedOldestFirst)
{
    UserActions trail;
    EXPECT_EQ(trail.getActions(), "");
    trail.addAction("a");
    trail.addAction("b");
    trail.addAction("c");
    EXPECT_EQ(trail.getActions(), "a >> b >> c");

    UserActions full;
    std::string expected;
    // Sixteen actions go in and the expected text starts at n2, because the sixteenth pushes out
    // n1 and leaves fifteen.
    for (int i = 1; i <= 16; ++i) {
        full.addAction("n" + std::to_string(i));
        if (i >= 2)
            expected += (expected.empty() ? "" : " >> ") + ("n" + std::to_string(i));
    }
    EXPECT_EQ(full.size(), 15u);
    EXPECT_EQ(full.getActions(), expected);
}

} // namespace
} // namespace kv
