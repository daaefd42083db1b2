// A service that stops answering shows the connection banner over every screen, the splash screen too
// after its first 5 s; the banner goes when the service answers again. No alert, nobody signed out.
#include "tests/window/windowFixture.h"

#include "app/connectionBanner.h"
#include "platform/device/recordingConsole.h"
#include "platform/platform.h"
#include "platform/qt/qtWindow.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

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

// A link that goes silent refuses nothing: the polls just wait (Qt gives a request up only after 30 s).
// The banner comes once a poll has waited two poll periods, and goes with the answers when the link is back.
TEST(OfflineBanner, ComesWhenTheLinkGoesSilentAndGoesWithTheLateAnswers)
{
    auto app = openHomeWindow("3");
    ASSERT_EQ(shownBanner(*app), nullptr);
    const nlohmann::json meta = loggedInAs("3")["userInfo"]["meta"];
    auto silent = std::make_shared<std::atomic<bool>>(true);
    app->service().answer("user/meta/check", [silent, meta](const RecordedRequest&) {
        for (int waited = 0; *silent && waited < 20000; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return CannedAnswer{200, meta.dump()};
    });
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(app->waitFor([&] { return shownBanner(*app) != nullptr; }, 10000))
        << "no banner 10 s into a silent link";
    EXPECT_GE(clock.elapsed(), kSilentPollMs - 500) << "a poll that is only slow showed it";
    EXPECT_TRUE(app->platform().natives->openAlerts().empty());

    *silent = false;
    ASSERT_TRUE(app->waitFor([&] { return shownBanner(*app) == nullptr; }, 4000))
        << "the banner stayed 4 s after the link came back";
    EXPECT_EQ(app->platform().screens->currentName(), "homePage");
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

// What a person reads on standard error from this point on.
class ShownLines {
public:
    explicit ShownLines(WindowHarness& app)
        : m_console(dynamic_cast<RecordingConsole&>(*app.platform().console)), m_from(m_console.shownLines().size())
    {
    }
    [[nodiscard]] std::vector<std::string> lines() const
    {
        const auto all = m_console.shownLines();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(m_from, all.size())), all.end()};
    }

private:
    RecordingConsole& m_console;
    std::size_t m_from;
};

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const auto& l : lines)
        all += "\n  " + l;
    return all;
}

TEST(OfflineBanner, TheConsoleSaysOnceThatTheServiceWentAwayAndOnceThatItIsBack)
{
    auto app = openHomeWindow("3");
    ShownLines entry(*app);
    // The home is entered again (a question sent, the menu's Ana Sayfa): nothing routine to read.
    app->platform().screens->gotoScreen("homePage", {Effect::None, 0, nlohmann::json::object()});
    ASSERT_TRUE(app->waitFor([&] { return app->requests("user/setpushtoken").size() >= 2; }));
    ASSERT_TRUE(app->waitForStill()); // its answer
    EXPECT_TRUE(entry.lines().empty()) << joined(entry.lines());

    ShownLines outage(*app);
    app->service().setReachable(false);
    ASSERT_TRUE(app->waitFor([&] { return shownBanner(*app) != nullptr; }, 6000));
    // Two more rounds of polls, the home's and the application's: four more requests that found no service.
    auto& console = dynamic_cast<RecordingConsole&>(*app->platform().console);
    (void)console.takeLines();
    int unanswered = 0;
    ASSERT_TRUE(app->waitFor([&] {
        for (const auto& line : console.takeLines())
            unanswered += line.find("-> network error") != std::string::npos;
        return unanswered >= 4;
    }));
    app->service().setReachable(true);
    ASSERT_TRUE(app->waitFor([&] { return shownBanner(*app) == nullptr; }, 4000));
    app->settle();
    EXPECT_EQ(outage.lines(),
              (std::vector<std::string>{"Servis cevap vermiyor, yeniden deneniyor", "Servis yeniden cevap veriyor"}))
        << joined(outage.lines());
}

} // namespace
} // namespace kv::test
