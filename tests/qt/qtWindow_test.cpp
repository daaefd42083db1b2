/*
 * Runs a whole backend in a real 360 x 640 window and checks what comes out of it: pixels, the
 * native field, painted frames, timers and wheel events. The fixture fills temporary folders,
 * starts the backend and builds one demo scene, whose mover and field the tests then act on.
 * Content is 720 x 1280, so window coordinates are half the content ones throughout. Tests that
 * change the scene or the scheduler directly call pump() around the change, since no event handler
 * does it for them.
 */
#include "platform/qt/qtBackend.h"

#include "platform/display/shapes.h"
#include "platform/display/tween.h"
#include "platform/native/nativeField.h"
#include "platform/qt/qtFonts.h"
#include "platform/qt/qtNatives.h"
#include "platform/qt/qtWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <optional>

namespace kv {
namespace {

// Spends the full time even when nothing happens, which the checks for "no frame was painted"
// depend on. Tests that wait for something use a loop with a condition instead.
void runEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

class QtWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir root(dir.path());
        root.mkpath("res/images");
        root.mkpath("res/fonts");
        root.mkpath("docs");
        root.mkpath("tmp");
        // The scene names its font relative to the resource folder, so the file has to be there
        // before the backend starts.
        QFile::copy(KV_TEST_FONT_DIR "/Roboto-Regular.ttf", root.filePath("res/fonts/Roboto-Regular.ttf"));
        QImage logo(120, 60, QImage::Format_ARGB32);
        logo.fill(QColor(40, 183, 175));
        logo.save(root.filePath("res/images/logo.png"));
        QImage photo(300, 200, QImage::Format_RGB32);
        photo.fill(QColor(240, 160, 20));
        photo.save(root.filePath("tmp/photo.jpg"));

        BackendOptions options;
        options.resourceDir = root.filePath("res").toStdString();
        options.documentsDir = root.filePath("docs").toStdString();
        options.temporaryDir = root.filePath("tmp").toStdString();
        options.screenWidth = 360;
        options.screenHeight = 640;
        backend = std::make_unique<QtBackend>(options);
        backend->start([this] { buildDemoScene(); });
        // Time for the window to show and paint before a test grabs it or counts frames.
        runEventsFor(100);
    }

    // Called from the backend's start callback. Only the background is anchored at its top left;
    // the other objects are placed by their centre, so the 80 x 80 mover at (100, 1100) covers x
    // 60 to 140 and y 1060 to 1140.
    void buildDemoScene()
    {
        Stage& stage = *backend->platform().stage;
        auto* bg = stage.add<RectShape>(720, 1280);
        bg->setAnchor(0, 0);
        bg->setFill(Color::rgb255(220, 221, 223));
        auto* card = stage.add<RectShape>(640, 400);
        card->setPosition(360, 400);
        card->setCornerRadius(20);
        card->setStroke(Color::rgb255(1, 170, 173), 4);
        stage.add<ImageObject>("images/logo.png")->setPosition(360, 80);
        stage.add<ImageObject>("photo.jpg", 300, 200, BaseDir::Temporary)->setPosition(360, 400);
        stage.add<TextObject>("Merhaba, Ayşe", TextStyle{"fonts/Roboto-Regular.ttf", 40, Color{0, 0, 0, 1}})
            ->setPosition(360, 700);
        mover = stage.add<RectShape>(80, 80);
        mover->setPosition(100, 1100);
        mover->setFill(Color::rgb255(200, 30, 30));
        field = stage.add<TextField>(500, 70);
        field->setPosition(360, 900);
        field->setPlaceholder("TELEFON NUMARASI");
    }

    QTemporaryDir dir;
    std::unique_ptr<QtBackend> backend;
    // Both point to objects created by stage.add and are null until buildDemoScene has run. The
    // tests use them but do not delete them.
    RectShape* mover = nullptr;
    TextField* field = nullptr;
};

TEST_F(QtWindowTest, ShowsTheSceneAndTheNativeFieldOverIt)
{
    QtWindow& window = backend->window();
    const QImage shot = window.grab().toImage();
    // grab() returns device pixels, so the logical window size is multiplied by the pixel ratio
    // before comparing, as are the probe coordinates below.
    EXPECT_EQ(shot.size(), window.size() * window.devicePixelRatio());
    QSet<QRgb> colours;
    // Every fourth pixel in both directions is enough to tell a drawn scene from a blank one.
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 5) << "the screenshot is blank";
    // Content (100, 1100) of 720 x 1280 lands at half scale in a 360 x 640 window.
    EXPECT_EQ(QColor(shot.pixel(50 * window.devicePixelRatio(), 550 * window.devicePixelRatio())).rgb(),
              QColor(200, 30, 30).rgb());

    // The cast gives null if the field has no widget or the widget is not a line edit; the
    // assertion stops the test before it is used.
    auto* line = qobject_cast<QLineEdit*>(static_cast<QtNatives&>(*backend->platform().natives).widgetFor(field));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->placeholderText(), "TELEFON NUMARASI");
    // Content (110, 865, 500 x 70) at half scale, to the pixel.
    const QRect g = line->geometry();
    // The field is centred at (360, 900): 180 - 125 = 55 across and 450 - 17.5 = 432.5 down. The
    // half pixel may round either way, hence the tolerance of 1.
    EXPECT_NEAR(g.x(), 55, 1);
    EXPECT_NEAR(g.y(), 432, 1);
    EXPECT_NEAR(g.width(), 250, 1);
    EXPECT_NEAR(g.height(), 35, 1);
    EXPECT_FALSE(field->isFocused()) << "a field gets the keyboard only when asked";

    // Typing into the widget reaches the field as a user edit.
    line->setFocus();
    // Focus and text changes may need a turn of the event loop before the field knows of them.
    runEventsFor(20);
    line->insert("555");
    runEventsFor(20);
    EXPECT_EQ(field->text(), "555");
}

TEST_F(QtWindowTest, PaintsNothingWhileNothingMovesAndRepaintsWhenSomethingDoes)
{
    QtWindow& window = backend->window();
    // Lets frames left over from start-up finish, so that the count taken next is a resting one.
    runEventsFor(200);
    // KV_IDLE_MS can lengthen the idle stretch. Unset, zero, negative or not a number all fall
    // back to 1000 ms.
    const int idleMs =
        qEnvironmentVariableIntValue("KV_IDLE_MS") > 0 ? qEnvironmentVariableIntValue("KV_IDLE_MS") : 1000;
    const auto before = window.paintedFrames();
    runEventsFor(idleMs);
    EXPECT_EQ(window.paintedFrames(), before) << "frames painted while idle over " << idleMs << " ms";

    // The test acts as an event handler here: the window pumps before and after each handler.
    window.pump();
    Tweens::to(mover, TweenSpec{.x = 600, .time = 300});
    // The pump after the change lets the window see the new tween and start its frames.
    window.pump();
    QElapsedTimer clock;
    clock.start();
    while (mover->x() != 600 && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    // The last step sets x before its frame is painted; a short wait lets that frame be counted.
    runEventsFor(50);
    // Counted from before the idle stretch, which added nothing, so these frames belong to the
    // animation.
    const auto moved = window.paintedFrames() - before;
    EXPECT_GE(moved, 5u) << "an animation must be painted";
    EXPECT_DOUBLE_EQ(mover->x(), 600);

    const auto afterTween = window.paintedFrames();
    runEventsFor(300);
    EXPECT_EQ(window.paintedFrames(), afterTween) << "the frame timer must stop with the last tween";
}

TEST_F(QtWindowTest, WorkForAfterTheFirstFrameWaitsForItButNotForEver)
{
    auto fonts = std::make_shared<QtFonts>(QDir(dir.path()).filePath("res").toStdString(), nullptr);
    auto waitFor = [](const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    };

    // Asked before the window shows: it runs once the first frame is painted, not before.
    QtWindow shown(backend->platform(), fonts, nullptr);
    shown.resize(180, 320);
    // Empty means the work has not run, which a plain 0 could not tell apart from work that ran
    // before any frame.
    std::optional<std::uint64_t> framesWhenRun;
    shown.afterFirstFrame([&] { framesWhenRun = shown.paintedFrames(); });
    shown.show();
    waitFor([&] { return framesWhenRun.has_value(); });
    ASSERT_TRUE(framesWhenRun);
    EXPECT_GE(*framesWhenRun, 1u);

    // Asked after: on the next turn of the event loop, never inside the call.
    bool later = false;
    shown.afterFirstFrame([&] { later = true; });
    // Checked before any event is processed: a callback made inside afterFirstFrame would already
    // have set the flag.
    EXPECT_FALSE(later);
    waitFor([&] { return later; });
    EXPECT_TRUE(later);

    // A window that is never exposed paints nothing; the work runs anyway, at the fallback.
    QtWindow hidden(backend->platform(), fonts, nullptr);
    QElapsedTimer clock;
    clock.start();
    bool ran = false;
    hidden.afterFirstFrame([&] { ran = true; });
    waitFor([&] { return ran; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(hidden.paintedFrames(), 0u);
    // The clock starts just before the request, so it covers the whole wait. The 50 ms of slack
    // allow for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), QtWindow::kFirstFrameFallbackMs - 50);
}

TEST_F(QtWindowTest, TimersRunInRealTime)
{
    Scheduler& s = backend->platform().scheduler;
    backend->window().pump();
    const double start = s.now();
    // Negative stands for "not fired yet"; the loop below and the assertion after it both test for
    // that.
    double firedAt = -1;
    s.after(150, [&] { firedAt = s.now(); });
    // Scheduled outside an event handler, the timer needs this pump so that the window can plan
    // its wake-up for it.
    backend->window().pump();
    QElapsedTimer clock;
    clock.start();
    while (firedAt < 0 && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    ASSERT_GE(firedAt, 0);
    EXPECT_GE(firedAt - start, 150 - 1e-6); // the due time itself, up to rounding
    // Not early, and not held back to some later event: a loaded machine may add some scheduling delay.
    EXPECT_LT(firedAt - start, 1000);
}

} // namespace
} // namespace kv

namespace kv {
namespace {

TEST_F(QtWindowTest, WheelReachesTheObjectUnderThePointerInContentUnits)
{
    std::vector<WheelEvent> seen;
    mover->setOnWheel([&](const WheelEvent& e) {
        // Events are copied because the reference is only good during the call. Returning true
        // takes the event, which the isAccepted check below relies on.
        seen.push_back(e);
        return true;
    });
    QtWindow& window = backend->window();
    // The mover's centre, content (100, 1100), is at (50, 550) in the half-scale window.
    const QPointF at(50, 550);
    // Carries both deltas, as a touchpad does. The expected dx of -60 is the pixel delta -30
    // doubled by the half scale, so the angle of -90 must not be used when pixels are present.
    QWheelEvent swipe(at, window.mapToGlobal(at), QPoint(-30, 0), QPoint(-90, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::ScrollUpdate, false);
    QCoreApplication::sendEvent(&window, &swipe);
    // A plain mouse wheel has no pixel delta; its angle of 120 becomes 100 content units, with no
    // phase.
    QWheelEvent notch(at, window.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &notch);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].phase, WheelPhase::Moved);
    EXPECT_NEAR(seen[0].x, 100, 1);
    EXPECT_NEAR(seen[0].y, 1100, 1);
    EXPECT_NEAR(seen[0].dx, -60, 0.01); // touchpad pixels, scaled to content units
    EXPECT_NEAR(seen[0].dy, 0, 0.01);
    EXPECT_EQ(seen[1].phase, WheelPhase::None);
    EXPECT_NEAR(seen[1].dy, 100, 0.01); // one notch
    EXPECT_TRUE(notch.isAccepted());

    // Over nothing that listens the event is left to the window's parents.
    QWheelEvent elsewhere(QPointF(300, 50), window.mapToGlobal(QPointF(300, 50)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &elsewhere);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(elsewhere.isAccepted());
}

} // namespace
} // namespace kv
