// The image viewer in the real window: a desktop person zooms it with Ctrl + wheel or a double click.
#include "platform/qt/qtBackend.h"
#include "platform/qt/qtWindow.h"
#include "ui/appScreen.h"
#include "ui/imageViewer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace kv {
namespace {

// Keeps the Qt event loop running, at most 10 ms per call, until done holds or ms have passed. The
// condition is asked once more at the end, so one that came true during the last round still
// counts.
bool waitUntil(const std::function<bool()>& done, int ms = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}

class Host : public AppScreen {
public:
    Host() : AppScreen("") {}
    int returns = 0;
    void returnFunc() override { ++returns; }

protected:
    void onCreate(Group&, const nlohmann::json&) override {}
};

// Each test gets its own folders, a 600 x 800 photo, a backend and an open viewer. SetUp returns
// only once the viewer is shown, so a test can send input at once.
class QtViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir root(dir.path());
        root.mkpath("res");
        root.mkpath("docs");
        root.mkpath("tmp");
        QImage photo(600, 800, QImage::Format_RGB32);
        photo.fill(QColor(240, 160, 20));
        ASSERT_TRUE(photo.save(root.filePath("tmp/foto.jpg")));

        BackendOptions options;
        options.resourceDir = root.filePath("res").toStdString();
        options.documentsDir = root.filePath("docs").toStdString();
        options.temporaryDir = root.filePath("tmp").toStdString();
        options.screenWidth = 360;
        options.screenHeight = 640;
        backend = std::make_unique<QtBackend>(options);
        // Both screens are registered before gotoScreen names one, and "host" becomes the current
        // screen under the viewer.
        backend->start([this] {
            ScreenManager& screens = *backend->platform().screens;
            screens.registerScreen("host", [] { return std::make_unique<Host>(); });
            screens.registerScreen(kImageViewer, [] { return std::make_unique<ImageViewer>(); });
            screens.gotoScreen("host");
        });
        backend->window().pump();
        openImageViewer("foto.jpg", root.filePath("tmp").toStdString());
        backend->window().pump();
        ASSERT_TRUE(waitUntil([this] { return viewer() && viewer()->isShown(); }));
    }

    // Null when there is no overlay or it is another kind of screen. The tests read null as "the
    // viewer has closed", so the pointer must be fetched anew after events have run.
    ImageViewer* viewer() { return dynamic_cast<ImageViewer*>(backend->platform().screens->overlay()); }

    // One notch is 120 in angleDelta, and a negative count wheels back. sendEvent delivers before
    // it returns, so the zoom can be checked on the next line.
    void ctrlWheel(int notches)
    {
        QtWindow& w = backend->window();
        const QPointF centre(w.width() / 2.0, w.height() / 2.0);
        QWheelEvent e(centre, w.mapToGlobal(centre), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w, &e);
    }

    // The buttons argument is the state after the event: none is held after a release, the left
    // one after a press or double click.
    void click(QEvent::Type type)
    {
        QtWindow& w = backend->window();
        const QPointF centre(w.width() / 2.0, w.height() / 2.0);
        const bool up = type == QEvent::MouseButtonRelease;
        QMouseEvent e(type, centre, w.mapToGlobal(centre), Qt::LeftButton, up ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }

    QTemporaryDir dir;
    std::unique_ptr<QtBackend> backend;
};

TEST_F(QtViewerTest, CtrlWheelPinchesTheViewerAndSettlesWhenTheWheelRests)
{
    ctrlWheel(2);
    // Notches multiply rather than add: two of them give the step squared, starting from zoom 1.
    EXPECT_NEAR(viewer()->zoom(), DesktopPinch::kWheelStep * DesktopPinch::kWheelStep, 1e-9);
    ctrlWheel(3);
    EXPECT_GT(viewer()->zoom(), 1.9);
    // The wheel rests: the made-up fingers lift and the gesture ends; the zoom stays.
    const double zoom = viewer()->zoom();
    // Waiting for finger A to lose its focus object is how the test sees that the gesture is over.
    ASSERT_TRUE(waitUntil([this] { return backend->platform().stage->focus(DesktopPinch::kFingerA) == nullptr; }));
    EXPECT_EQ(viewer()->zoom(), zoom);

    // Wheeling back below the closing zoom closes the viewer, as a pinch does.
    ctrlWheel(-12);
    ASSERT_TRUE(waitUntil([this] { return viewer() == nullptr; }));
    // The cast relies on "host" being the current screen again. One return means the close was
    // reported once, not once per notch.
    EXPECT_EQ(static_cast<Host*>(backend->platform().screens->current())->returns, 1);
    EXPECT_FALSE(backend->platform().stage->isMultitouch());
}

TEST_F(QtViewerTest, DoubleClickIsADoubleTap)
{
    // Qt sends the second press of a double click as MouseButtonDblClick in place of a second
    // MouseButtonPress, so the sequence has two releases but one plain press.
    click(QEvent::MouseButtonPress);
    click(QEvent::MouseButtonRelease);
    click(QEvent::MouseButtonDblClick);
    click(QEvent::MouseButtonRelease);
    EXPECT_NEAR(viewer()->zoom(), ImageViewer::kDoubleTapTop, 1e-9);
}

TEST_F(QtViewerTest, WheelWithoutCtrlIsNoPinch)
{
    QtWindow& w = backend->window();
    const QPointF centre(w.width() / 2.0, w.height() / 2.0);
    QWheelEvent plain(centre, w.mapToGlobal(centre), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &plain);
    // Compared exactly: with no gesture the zoom must not have been touched at all.
    EXPECT_EQ(viewer()->zoom(), 1);
}

} // namespace
} // namespace kv
