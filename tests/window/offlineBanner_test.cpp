// A service that stops answering shows the connection banner over every screen, the splash screen too
// after its first 5 s; the banner goes when the service answers again. No alert, nobody signed out.
#include "tests/window/windowFixture.h"

#include "app/connectionBanner.h"
#include "platform/platform.h"
#include "platform/qt/qtWindow.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <fstream>

namespace kv::test {
namespace {

// The tests switch the fake service between reachable and unreachable and poll the window for the
// banner label, which is found by its object name. Null stands both for a label that does not
// exist and for one that is hidden, so callers need not know how the banner is taken away. One
// test cuts the service under a running home screen and restores it; the other starts the app with
// the service already down.
QLabel* shownBanner(WindowHarness& app)
{
    auto* label = app.window().findChild<QLabel*>("connectionBanner");
    return label && label->isVisible() ? label : nullptr;
}

TEST(OfflineBanner, ComesWithinSixSecondsOfAStopAndGoesWithinFourOfTheReturn)
{
    auto app = openHomeWindow("3");
    ASSERT_EQ(shownBanner(*app), nullptr);
    // Taken before the outage and compared at the end, so a sign-out that touched only the stored
    // file would be noticed as well.
    const auto signInBefore = app->platform().files->readText("userData.json", BaseDir::Documents);

    app->service().setReachable(false);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(app->waitFor([&] { return shownBanner(*app) != nullptr; }, 6000)) << "no banner 6 s after the stop";
    EXPECT_EQ(shownBanner(*app)->text().toStdString(), kOfflineBannerText);
    EXPECT_GE(shownBanner(*app)->geometry().top(), 0);
    EXPECT_LE(shownBanner(*app)->height(), app->window().height() / 10) << "a thin banner, not a wall";
    EXPECT_TRUE(app->platform().natives->openAlerts().empty());
    app->screenshot("offline-banner");

    app->service().setReachable(true);
    ASSERT_TRUE(app->waitFor([&] { return shownBanner(*app) == nullptr; }, 4000))
        << "the banner stayed 4 s after the return";
    EXPECT_TRUE(app->platform().natives->openAlerts().empty());
    EXPECT_EQ(app->platform().screens->currentName(), "homePage") << "nobody is signed out";
    EXPECT_EQ(app->platform().files->readText("userData.json", BaseDir::Documents), signInBefore);
}

TEST(OfflineBanner, TheSplashScreenShowsItOnlyAfterItsFirstFiveSeconds)
{
    WindowHarnessOptions options;
    WindowHarness app(options);
    // Set before start(), so that the app finds no service from its very first request.
    app.service().setReachable(false);
    QElapsedTimer clock;
    clock.start();
    app.start();
    ASSERT_TRUE(app.waitFor([&] { return shownBanner(app) != nullptr; }, 12000)) << "the splash never told";
    // The wait returns as soon as the banner shows, so one that came after 3 s would leave about
    // 3000 on the clock and fail here. The 12 s above is only the upper limit.
    EXPECT_GE(clock.elapsed(), kSplashBannerDelayMs);
    EXPECT_EQ(app.platform().screens->currentName(), "splashPage");
    EXPECT_TRUE(app.platform().natives->openAlerts().empty());
}

} // namespace
} // namespace kv::test
