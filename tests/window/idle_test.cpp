// An idle app costs nothing: on every screen a person may leave open, with its polls answered by the same
// figures, the window paints no frame and runs no frame timer.
#include "tests/support/idleTour.h"

#include "platform/access/keyboardFocus.h"
#include "platform/display/displayObject.h"
#include "platform/display/stage.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "platform/qt/qtWindow.h"

#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Longer than the 3000 ms between polls, so that every poll of the screen is answered at least once.
constexpr int kIdleMs = 3500;

class Idle : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Idle, NothingIsPaintedAndNoFrameTimerRunsBetweenUnchangedPolls)
{
    const IdleScreen& screen = idleScreens()[GetParam()];
    auto app = screen.open();
    ASSERT_EQ(app->platform().screens->currentName(), screen.name);
    ASSERT_TRUE(waitUntilAtRest(*app)) << "the screen never came to rest";
    const std::size_t polls = app->requests().size();
    const IdleFigures f = measureIdle(*app, kIdleMs);
    EXPECT_GT(app->requests().size(), polls) << "no poll was answered while idle";
    EXPECT_EQ(f.painted, 0u) << "frames painted";
    EXPECT_EQ(f.frameTicks, 0u) << "frame timer ticks";
    std::cout << "[ figure ] " << screen.label << ": " << f.painted << " frames, " << f.frameTicks << " ticks, "
              << f.cpuMs << " ms CPU, " << f.wakeups << " wakeups in " << f.ms << " ms\n";
}

// A poll that brings a new figure repaints the card that shows it, not the window.
TEST(IdleHome, ANewCreditFigureRepaintsItsCardOnly)
{
    const IdleScreen& home = *std::find_if(idleScreens().begin(), idleScreens().end(),
                                           [](const IdleScreen& s) { return s.name == "homePage"; });
    auto app = home.open();
    ASSERT_TRUE(waitUntilAtRest(*app));
    nlohmann::json meta = loggedInAs("3")["userInfo"]["meta"];
    meta["creditBalance"] = "42";
    app->service().answer("user/meta/check", meta);
    QtWindow& window = app->window();
    const auto painted = window.paintedFrames();
    const auto area = window.paintedPixels();
    ASSERT_TRUE(app->waitFor([&] { return window.paintedFrames() > painted; }, 8000))
        << "the new figure was not painted";
    ASSERT_TRUE(waitUntilAtRest(*app));
    const double dpr = window.devicePixelRatioF();
    const double whole = window.width() * dpr * window.height() * dpr;
    const double share = static_cast<double>(window.paintedPixels() - area) / whole;
    EXPECT_LT(share, 0.15) << "share of the window painted again";
    std::cout << "[ figure ] a new credit figure: " << window.paintedFrames() - painted << " frames, " << share * 100
              << "% of the window\n";
    app->screenshot("idle-home-new-credit");
}

// What the window shows after repaints of only the changed places is what a whole new frame shows: the
// backing store, as the screen has it, against the scene painted over the whole window.
void expectShownIsWholeScene(WindowHarness& app, const std::string& when)
{
    ASSERT_TRUE(waitUntilAtRest(app)) << when;
    QtWindow& window = app.window();
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), whole.size()) << when;
    int differing = 0;
    QRect where;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = whole.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24) {
                ++differing;
                where |= QRect(x, y, 1, 1);
            }
        }
    EXPECT_EQ(differing, 0) << when << ": stale pixels within " << where.x() << "," << where.y() << " " << where.width()
                            << "x" << where.height();
    if (differing)
        app.screenshot("stale-" + when);
}

TEST(PartialRepaint, WhatTheWindowShowsIsTheWholeSceneAfterChangesMovesAndRemovals)
{
    {
        auto app = idleScreens()[1].open(); // the student's home
        ASSERT_TRUE(waitUntilAtRest(*app));
        nlohmann::json meta = loggedInAs("3")["userInfo"]["meta"];
        meta["creditBalance"] = "42";
        meta["notificationUnreadCount"] = 3;
        app->service().answer("user/meta/check", meta);
        const auto painted = app->window().paintedFrames();
        ASSERT_TRUE(app->waitFor([&] { return app->window().paintedFrames() > painted; }, 8000));
        expectShownIsWholeScene(*app, "new-figures");
        app->click("yanMenuBtn");
        expectShownIsWholeScene(*app, "menu-open");
        QTest::keyClick(app->focusWidget(), Qt::Key_Escape);
        expectShownIsWholeScene(*app, "menu-closed");
        // The keyboard's ring stands out of its card; the card moves and takes it along.
        for (int i = 0; i < 10 && !KeyboardFocus::drawnFocus(*app->platform().stage); ++i) {
            QTest::keyClick(app->focusWidget(), Qt::Key_Tab);
            app->settle();
        }
        const auto focus = KeyboardFocus::drawnFocus(*app->platform().stage);
        ASSERT_TRUE(focus);
        expectShownIsWholeScene(*app, "ring-shown");
        DisplayObject* card = focus->object;
        card->setY(card->y() + 40);
        app->window().pump();
        expectShownIsWholeScene(*app, "ring-moved");
    }
    {
        auto app = idleScreens()[10].open(); // the teacher's pool: a question is answered, its row goes
        ASSERT_TRUE(waitUntilAtRest(*app));
        nlohmann::json statuses = nlohmann::json::array();
        for (const char* id : {"1", "2", "3"})
            statuses.push_back({{"questionID", id},
                                {"status", std::string(id) == "2" ? "answered" : "solving"},
                                {"statusText", std::string(id) == "2" ? "Cevaplandı" : "Cevaplanıyor"}});
        app->service().answer("question/list/check", nlohmann::json{{"status", 1}, {"data", statuses}});
        const auto painted = app->window().paintedFrames();
        ASSERT_TRUE(app->waitFor([&] { return app->window().paintedFrames() > painted + 5; }, 8000));
        expectShownIsWholeScene(*app, "row-removed");
        const QPoint over = app->centreOf(*app->find("soruListesi"));
        QWheelEvent down(QPointF(over), QPointF(app->window().mapToGlobal(over)), {}, {0, -120}, Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&app->window(), &down);
        expectShownIsWholeScene(*app, "scrolled");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, Idle, ::testing::Range<std::size_t>(0, idleScreens().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name = idleScreens()[info.param].label;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace kv::test
