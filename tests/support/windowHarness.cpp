/*
 * Runs the app on a Qt backend inside the test process and turns test calls into events on its
 * widgets. The constructor only prepares the settings and the service's answer; start() creates
 * the backend, and the calls that reach the window, the platform or a display object dereference
 * it, so start() has to come first. Clicks end in settle(), which runs a short burst of events,
 * while the waits keep running events on the calling thread until a condition holds. Display
 * objects are looked up by id on the stage, but dialogs are searched for among the application's
 * top-level widgets.
 */
#include "tests/support/windowHarness.h"

#include "app/application.h"
#include "platform/display/tween.h"
#include "platform/native/nativeField.h"
#include "platform/platform.h"
#include "platform/qt/qtBackend.h"
#include "platform/qt/qtNatives.h"
#include "platform/qt/qtWindow.h"
#include "program/registerScreens.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kv::test {

WindowHarness::WindowHarness(WindowHarnessOptions options) : m_options(std::move(options)), m_folders("kovalen-window")
{
    // The service is declared before the settings and is serving once constructed, so its URL
    // already carries the real port here.
    m_settings = harnessSettings(m_service.apiUrl());
    // With a null handshake "token" stays unscripted, and the service answers it with its
    // "unscripted" envelope unless the test sets an answer before start().
    if (!m_options.handshake.is_null())
        m_service.answer("token", m_options.handshake);
}

WindowHarness::~WindowHarness()
{
    // Close what the test left open (a message box holds a pointer into the natives).
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            d->reject();
    // Reset by hand so that the backend is gone before the last round of events runs, while the
    // service and the folders still exist.
    m_backend.reset();
    QCoreApplication::processEvents();
}

void WindowHarness::start()
{
    BackendOptions b;
    b.resourceDir = KV_TEST_ASSET_DIR;
    b.documentsDir = m_folders.data.string();
    b.temporaryDir = m_folders.temp.string();
    b.platformName = "Linux";
    b.screenWidth = m_options.screenWidth;
    b.screenHeight = m_options.screenHeight;
    b.launchUrl = m_options.launchUrl;
    b.stateDir = m_options.stateDir.string();
    m_backend = std::make_unique<QtBackend>(b);
    // The window opens at half the device size: every content unit is half a pixel, as on a laptop.
    m_backend->window().resize(m_options.screenWidth / 2, m_options.screenHeight / 2);
    // A local copy, captured by value, so the start callback holds no reference into the harness.
    const Settings settings = m_settings;
    m_backend->start([settings] {
        auto& screens = *kv::platform().screens;
        registerAppScreens(screens);
        registerScreens(screens);
        startApplication(settings);
    });
    // This runs only the first events and does not promise a scene; a test still waits with
    // waitForScene().
    settle();
}

QtWindow& WindowHarness::window()
{
    return m_backend->window();
}

Platform& WindowHarness::platform()
{
    return m_backend->platform();
}

bool WindowHarness::waitFor(const std::function<bool()>& cond, int limitMs)
{
    // What the test did straight to the app (an overlay shown, a screen gone to) reaches the window as an
    // input event's consequences would: due work runs and the frames start now, not at the next timer.
    if (m_backend)
        window().pump();
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0. It may be called many times, and once more after the limit, so it must bear
    // repeated calls.
    while (!cond()) {
        if (clock.elapsed() > limitMs)
            return cond();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

bool WindowHarness::waitForScene(const std::string& name, int limitMs)
{
    return waitFor([&] { return platform().screens->currentName() == name && !platform().screens->isTransitioning(); },
                   limitMs);
}

bool WindowHarness::waitForStill(int limitMs)
{
    const auto still = [this] {
        const Platform& p = platform();
        return Tweens::running() == 0 && !p.screens->isTransitioning() && p.http->inFlight() == 0 &&
               !p.scheduler.hasPosted();
    };
    // Twice, with the queued events between: an answer or a tween's end may start the next step.
    return waitFor(
        [&] {
            if (!still())
                return false;
            settle();
            return still();
        },
        limitMs);
}

void WindowHarness::settle()
{
    // Events posted by one round's handlers can run in the next. Each round stops after about 5 ms
    // if events keep coming, so a steady stream cannot hold the test here, though a single slow
    // handler can.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

DisplayObject* WindowHarness::find(const std::string& id) const
{
    return m_backend->platform().stage->findById(id);
}

QPoint WindowHarness::centreOf(const DisplayObject& object) const
{
    // The bounds are in content units and the result is in window pixels. With bounds at (100,
    // 200) of 80 by 40, the centre is (140, 220); at half a pixel per unit and no offset that
    // becomes (70, 110).
    const Rect b = object.contentBounds();
    return m_backend->window().contentToWidget().map(QPointF(b.x + b.width / 2, b.y + b.height / 2)).toPoint();
}

void WindowHarness::click(const std::string& id)
{
    DisplayObject* object = find(id);
    if (!object) {
        // A missing object fails the test without stopping it, and no event is sent.
        ADD_FAILURE() << "no object " << id << " to click";
        return;
    }
    clickAt(centreOf(*object));
}

void WindowHarness::clickAt(QPoint windowPos)
{
    // Whatever widget is under the point gets the click, as with a real mouse (a line edit over the canvas).
    QWidget* target = window().childAt(windowPos);
    QWidget* receiver = target ? target : &window();
    // mouseClick() takes coordinates of the widget that receives it, so the window point is mapped
    // into that widget first. Dialogs are windows of their own and are not reached this way.
    const QPoint local = receiver->mapFrom(&window(), windowPos);
    QTest::mouseClick(receiver, Qt::LeftButton, Qt::NoModifier, local);
    settle();
}

NativeField* WindowHarness::field(const std::string& id) const
{
    // Null both when no object has the id and when the object is not a native field.
    return dynamic_cast<NativeField*>(find(id));
}

QWidget* WindowHarness::fieldWidget(const std::string& id) const
{
    NativeField* f = field(id);
    // The cast is unchecked; it holds because start() always builds a QtBackend.
    return f ? static_cast<QtNatives&>(*m_backend->platform().natives).widgetFor(f) : nullptr;
}

QWidget* WindowHarness::focusWidget() const
{
    QWidget* w = QApplication::focusWidget();
    return w ? w : &m_backend->window();
}

void WindowHarness::screenshot(const std::string& name)
{
    const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    settle();
    QImage shot = window().grab().toImage();
    if (QDialog* d = openDialog()) {
        const QImage dialog = d->grab().toImage();
        // Grabbing the window does not include a dialog, so the two are drawn side by side with a
        // white gap of 20: a 360 wide window and a 200 wide dialog give an image 580 wide, as high
        // as the taller one.
        QImage both(shot.width() + dialog.width() + 20, std::max(shot.height(), dialog.height()), QImage::Format_RGB32);
        both.fill(Qt::white);
        QPainter p(&both);
        p.drawImage(0, 0, shot);
        p.drawImage(shot.width() + 20, 0, dialog);
        p.end();
        shot = both;
    }
    shot.save(dir + "/" + QString::fromStdString(name) + ".png");
}

QDialog* WindowHarness::openDialog() const
{
    QDialog* top = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            top = d;
    return top;
}

QWidget* WindowHarness::alertButton(const QString& label) const
{
    QDialog* dialog = openDialog();
    if (!dialog)
        return nullptr;
    // Reads the label through the "text" property, so no button class has to be known here. The
    // match is exact, and a widget without that property yields an empty string.
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->property("text").toString() == label)
            return w;
    return nullptr;
}

QFileDialog* WindowHarness::waitForFileChooser()
{
    QFileDialog* chooser = nullptr;
    // The condition also stores what it finds, so chooser stays null if the default limit passes
    // first.
    waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                chooser = d;
        return chooser != nullptr;
    });
    return chooser;
}

} // namespace kv::test
