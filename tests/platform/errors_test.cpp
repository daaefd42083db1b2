/*
 * Throws from timers, a touch handler, and a guarded() call, then checks where the error ends up.
 * The listener is asked first; true from it means handled, while false, no listener or a listener
 * that throws sends the error to the console. In no case may the exception stop the scheduler or
 * leave the call that ran the callback.
 */
#include "testPlatform.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kv {

using test::TestPlatform;

TEST(UnhandledErrors, FromTimerAndTouchReachListenerAndLoopGoesOn)
{
    TestPlatform t;
    std::vector<std::pair<std::string, std::string>> reported;
    setUnhandledErrorListener([&](const std::string& message, const std::string& where) {
        reported.emplace_back(message, where);
        return true;
    });
    bool laterTimerRan = false;
    // Both timers fall due within the one advance of 250, so the second can run only if the first
    // one's exception is caught between them.
    t.scheduler().after(100, [] { throw std::runtime_error("timer boom"); });
    t.scheduler().after(200, [&] { laterTimerRan = true; });
    auto* box = test::addBox(t.stage(), 0, 0, 100, 100);
    box->setOnTouch([](const TouchEvent&) -> bool { throw std::runtime_error("touch boom"); });

    t.advance(250);
    t.touch(TouchPhase::Began, 50, 50);
    t.touch(TouchPhase::Ended, 50, 50);

    EXPECT_TRUE(laterTimerRan);
    // One report from the timer and two from the box, whose handler throws on Began and again on
    // Ended.
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0], (std::pair<std::string, std::string>{"timer boom", "timer"}));
    EXPECT_EQ(reported[1].first, "touch boom");
    EXPECT_EQ(reported[1].second, "touch");
    EXPECT_TRUE(t.console().takeLines().empty()); // handled errors stay off the console
}

TEST(UnhandledErrors, NotHandledOrNoListenerWritesOneConsoleLine)
{
    for (const bool withListener : {true, false}) {
        TestPlatform t;
        if (withListener)
            setUnhandledErrorListener([](const std::string&, const std::string&) { return false; });
        t.scheduler().after(10, [] { throw std::logic_error("kaboom"); });
        t.advance(20);
        const auto lines = t.console().takeLines();
        ASSERT_EQ(lines.size(), 1u) << withListener;
        EXPECT_NE(lines[0].find("kaboom"), std::string::npos);
    }
}

TEST(UnhandledErrors, AListenerThatThrowsStillLeavesTheErrorOnTheConsole)
{
    TestPlatform t;
    setUnhandledErrorListener([](const std::string&, const std::string&) -> bool { throw std::runtime_error("x"); });
    guarded("frame", [] { throw std::runtime_error("first"); });
    const auto lines = t.console().takeLines();
    // Exactly one line, about "first": the listener's own exception "x" adds no line of its own.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("first"), std::string::npos);
}

} // namespace kv
