#include "platform/core/lifeGuard.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kv {

TEST(LifeGuard, CallbacksRunOnlyWhileTheOwnerLives)
{
    std::function<void(int)> later;
    LifeGuard::Watch watch;
    EXPECT_FALSE(watch.alive()); // a watch of nothing
    int seen = 0;
    {
        auto owner = std::make_unique<LifeGuard>();
        watch = owner->watch();
        later = owner->whileAlive([&](int v) { seen += v; });
        later(2);
        EXPECT_EQ(seen, 2);
        EXPECT_TRUE(watch);
        owner->end(); // a clean-up ends it before the owner goes
        later(5);
        EXPECT_EQ(seen, 2);
        EXPECT_FALSE(owner->alive());
    }
    later(7); // the owner is destroyed: still nothing, and nothing dangles
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(watch);
}

} // namespace kv
