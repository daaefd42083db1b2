// The mouse wheel and a touchpad's two-finger scroll move the scroll views, within their ends.
#include "tests/support/windowHarness.h"

#include "platform/platform.h"
#include "platform/qt/qtWindow.h"
#include "platform/widget/scrollView.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Sends one wheel event straight to the window and lets the app settle, so the caller can read the
// new offset at once. Angles are in eighths of a degree: 120 is one notch of 15 degrees, and a
// negative y scrolls down.
void wheel(WindowHarness& app, QPoint at, QPoint angle, QPoint pixels = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase)
{
    QWheelEvent e(QPointF(at), QPointF(app.window().mapToGlobal(at)), pixels, angle, Qt::NoButton, Qt::NoModifier,
                  phase, false);
    QApplication::sendEvent(&app.window(), &e);
    app.settle();
}

TEST(Wheel, ScrollsThePickerListWithinItsEnds)
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    WindowHarness app(options);
    // Thirty entries make the list taller than its view; a list that fitted would have nothing to
    // scroll.
    nlohmann::json classes = nlohmann::json::array();
    for (int i = 1; i <= 30; ++i)
        classes.push_back({{"className", std::to_string(i) + ". Sınıf"}, {"classID", i}});
    app.service().answer("class/list", classes);
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    app.click("kayitOlBtnEtkiAlan");
    ASSERT_TRUE(app.waitForStill());
    app.click("sinifSecText");
    ASSERT_TRUE(app.waitFor([&] { return app.find("pickerList") != nullptr; }));
    ASSERT_TRUE(app.waitForStill());
    auto* list = dynamic_cast<ScrollView*>(app.find("pickerList"));
    ASSERT_NE(list, nullptr);
    const QPoint over = app.centreOf(*list);

    wheel(app, over, {0, -120}); // one notch down
    // The offset is 0 at the top and grows more negative as the list moves down.
    const double afterOne = list->contentOffset();
    EXPECT_LT(afterOne, 0) << "the wheel did not scroll the list";
    for (int i = 0; i < 100; ++i)
        wheel(app, over, {0, -120});
    const double bottom = list->contentOffset();
    EXPECT_LT(bottom, afterOne);
    // The lowest offset is the view's height less the content's. With a view of 400 and content of
    // 1000 that is -600, and the 1 allows for rounding, down to -601.
    EXPECT_GE(bottom, list->contentSize().height - list->scrollHeight() - 1) << "scrolled past the end";
    wheel(app, over, {0, -120});
    EXPECT_DOUBLE_EQ(list->contentOffset(), bottom) << "the end is the end";

    // A touchpad reports pixels, in a gesture.
    wheel(app, over, {0, 40}, {0, 40}, Qt::ScrollBegin);
    // Positive deltas move back towards the top, so the offset must rise above the bottom. The
    // closing event carries no distance.
    wheel(app, over, {0, 40}, {0, 40}, Qt::ScrollUpdate);
    wheel(app, over, {}, {}, Qt::ScrollEnd);
    EXPECT_GT(list->contentOffset(), bottom);
    for (int i = 0; i < 100; ++i)
        wheel(app, over, {0, 120});
    // A hundred notches up would overshoot, so an exact 0 shows that the top end holds too.
    EXPECT_DOUBLE_EQ(list->contentOffset(), 0);
}

} // namespace
} // namespace kv::test
