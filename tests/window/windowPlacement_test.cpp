// The window opens where and as large as the person left it, start after start.
#include "tests/support/temporaryFolder.h"
#include "tests/support/windowHarness.h"

#include "platform/qt/qtWindow.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

TEST(WindowPlacement, TheSizeAndPlaceOfTheWindowAreKeptAcrossStarts)
{
    // Declared before both windows, so the folder outlives them. It is what carries the placement
    // from one to the other.
    TemporaryFolder state("kovalen-window-state");
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    options.stateDir = state.path();
    const QRect left(140, 90, 400, 700);
    {
        // The inner scope destroys the first window before the second is made, as when the app is
        // quit and started again.
        WindowHarness first(options);
        first.start();
        ASSERT_TRUE(first.waitForScene("welcomePage"));
        first.window().setGeometry(left);
        // A window system may apply a new geometry late, so the test waits for it before closing.
        ASSERT_TRUE(first.waitFor([&] { return first.window().geometry() == left; }));
        first.settle();
    }
    WindowHarness second(options);
    second.start();
    ASSERT_TRUE(second.waitForScene("welcomePage"));
    EXPECT_EQ(second.window().geometry(), left);
}

} // namespace
} // namespace kv::test
