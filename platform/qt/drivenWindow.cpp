#include "platform/qt/drivenWindow.h"

#include "platform/display/stage.h"
#include "platform/headless/driverCommands.h"
#include "platform/headless/headlessSession.h"
#include "platform/native/nativeField.h"
#include "platform/platform.h"
#include "platform/qt/alertDialog.h"
#include "platform/qt/qtBackend.h"
#include "platform/qt/qtNatives.h"
#include "platform/qt/qtWindow.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointingDevice>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace kv {

namespace {

using Sync = QWindowSystemInterface::SynchronousDelivery;

// The key a keyboard sends for a character: its own key for Latin letters, digits and space, otherwise
// the text alone (as an input method's key would), which a field inserts all the same.
int keyFor(QChar c)
{
    const QChar upper = c.toUpper();
    if ((upper >= QLatin1Char('A') && upper <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
        return upper.unicode();
    if (c == QLatin1Char(' '))
        return Qt::Key_Space;
    return Qt::Key_unknown;
}

QtNatives& nativesOf(HeadlessSession& session)
{
    return static_cast<QtNatives&>(*session.platform().natives);
}

// The field's widget when a person could type into it: on screen.
QWidget* shownWidget(HeadlessSession& session, const NativeField& field)
{
    QWidget* w = nativesOf(session).widgetFor(&field);
    return w && w->isVisible() ? w : nullptr;
}

bool cursorAtEnd(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->cursorPosition() == line->text().size();
    if (auto* box = qobject_cast<QTextEdit*>(w))
        return box->textCursor().atEnd();
    return true;
}

// The touch screen the driver's touch points come from: one for the process, registered with Qt once.
QPointingDevice* driverTouchScreen()
{
    static QPointingDevice* device = [] {
        auto* d = new QPointingDevice("kovalen driver touch screen", 0x6b760001, QInputDevice::DeviceType::TouchScreen,
                                      QPointingDevice::PointerType::Finger,
                                      QInputDevice::Capability::Position | QInputDevice::Capability::Area |
                                          QInputDevice::Capability::NormalizedPosition,
                                      10, 0, QString(), QPointingDeviceUniqueId(), qApp);
        QWindowSystemInterface::registerInputDevice(d);
        return d;
    }();
    return device;
}

} // namespace

WindowSurface::WindowSurface(HeadlessSession& session) : m_session(session)
{
    m_window = openAppWindow(session.platform(), session.fonts(), session.options());
    m_window->useVirtualClock();
    m_touchScreen = driverTouchScreen();
    m_window->show();
    m_window->setFocus(Qt::OtherFocusReason);
    activate(m_window->windowHandle());
    pump();
}

WindowSurface::~WindowSurface()
{
    Platform& p = m_session.platform();
    // What is left on the stage goes while its fields' widgets still exist; then the window's natives
    // give way to plain ones for the rest of the session's teardown.
    p.stage->removeAll();
    m_window->setNatives(nullptr);
    p.natives = std::make_unique<Natives>();
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WindowSurface::pump()
{
    m_window->pump(); // posted calls, the fields placed over the frame, the repaint asked for
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WindowSurface::activate(QWindow* window)
{
    if (window && QGuiApplication::focusWindow() != window)
        QWindowSystemInterface::handleWindowActivated<Sync>(window, Qt::ActiveWindowFocusReason);
}

bool WindowSurface::mouse(QWindow* target, QPointF local, QEvent::Type type, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // Stamped with virtual time, so that two presses count as a double click exactly when the driver's
    // time between them is short.
    const auto stamp = static_cast<ulong>(m_session.now());
    return QWindowSystemInterface::handleMouseEvent<Sync>(target, stamp, local, target->mapToGlobal(local), buttons,
                                                          button, type);
}

bool WindowSurface::touchPoint(TouchPhase phase, QPointF local, int finger)
{
    QWindow* target = m_window->windowHandle();
    const auto stamp = static_cast<ulong>(m_session.now());
    if (phase == TouchPhase::Cancelled) {
        m_touchPoints.clear();
        return QWindowSystemInterface::handleTouchCancelEvent<Sync>(target, stamp, m_touchScreen);
    }
    m_touchPoints[finger] = local;
    const QSizeF screen = target->screen() ? QSizeF(target->screen()->size()) : QSizeF(1, 1);
    QList<QWindowSystemInterface::TouchPoint> points;
    for (const auto& [id, at] : m_touchPoints) {
        QWindowSystemInterface::TouchPoint p;
        p.id = id - 1; // the window counts a touch screen's points from 0, the scene's fingers from 1
        const QPointF global = target->mapToGlobal(at);
        p.area = QRectF(global - QPointF(2, 2), QSizeF(4, 4));
        p.normalPosition = QPointF(global.x() / screen.width(), global.y() / screen.height());
        p.pressure = 1;
        p.state = QEventPoint::State::Stationary;
        if (id == finger)
            p.state = phase == TouchPhase::Began   ? QEventPoint::State::Pressed
                      : phase == TouchPhase::Moved ? QEventPoint::State::Updated
                                                   : QEventPoint::State::Released;
        if (p.state == QEventPoint::State::Released)
            p.pressure = 0;
        points.push_back(p);
    }
    if (phase == TouchPhase::Ended)
        m_touchPoints.erase(finger);
    return QWindowSystemInterface::handleTouchEvent<Sync>(target, stamp, m_touchScreen, points);
}

bool WindowSurface::touch(TouchPhase phase, Point at, int finger, Pointer pointer)
{
    QWindow* target = m_window->windowHandle();
    activate(target);
    const QPointF local = m_window->contentToWidget().map(QPointF(at.x, at.y));
    (void)m_window->takeSceneConsumed();
    bool accepted = false;
    if (pointer == Pointer::TouchPoint) {
        accepted = touchPoint(phase, local, finger);
    } else {
        switch (phase) {
        case TouchPhase::Began:
            accepted = mouse(target, local, QEvent::MouseButtonPress, Qt::LeftButton);
            break;
        case TouchPhase::Moved:
            accepted = mouse(target, local, QEvent::MouseMove, Qt::LeftButton);
            break;
        case TouchPhase::Ended:
            accepted = mouse(target, local, QEvent::MouseButtonRelease, Qt::NoButton);
            break;
        case TouchPhase::Cancelled:
            // A mouse has no cancel; its press is taken from the scene as a grab that ends would.
            m_window->cancelPress(local);
            break;
        }
    }
    return m_window->takeSceneConsumed().value_or(accepted);
}

QWindow* WindowSurface::keyWindow()
{
    QWidget* modal = QApplication::activeModalWidget();
    QWindow* target =
        modal && modal->isVisible() && modal->windowHandle() ? modal->windowHandle() : m_window->windowHandle();
    activate(target);
    return target;
}

bool WindowSurface::sendKey(QWindow* target, int key, const QString& text, bool down, Qt::KeyboardModifiers modifiers)
{
    return QWindowSystemInterface::handleKeyEvent<Sync>(target, down ? QEvent::KeyPress : QEvent::KeyRelease, key,
                                                        modifiers, text);
}

bool WindowSurface::pressAndRelease(QWindow* target, int key, const QString& text, Qt::KeyboardModifiers modifiers)
{
    const bool accepted = sendKey(target, key, text, true, modifiers);
    sendKey(target, key, text, false, modifiers);
    return accepted;
}

void WindowSurface::focus(NativeField& field)
{
    QWidget* w = shownWidget(m_session, field);
    if (!w) {
        field.userBegan(); // not on screen: nothing a person could click, the field is told directly
        return;
    }
    activate(m_window->windowHandle());
    w->setFocus(Qt::MouseFocusReason); // the line edit's focus-in begins the editing, as after a click
    if (m_session.platform().natives->keyboardFocus() != &field)
        field.userBegan();
}

void WindowSurface::clear(NativeField& field)
{
    QWidget* w = shownWidget(m_session, field);
    if (!w) {
        field.userEdit("", "");
        return;
    }
    if (QApplication::focusWidget() != w)
        w->setFocus(Qt::OtherFocusReason);
    QWindow* target = keyWindow();
    pressAndRelease(target, Qt::Key_A, {}, Qt::ControlModifier); // select all
    pressAndRelease(target, Qt::Key_Delete);
}

void WindowSurface::enter(NativeField& field, const std::string& text, bool paste)
{
    QWidget* w = shownWidget(m_session, field);
    if (!w) {
        field.userEdit(field.text() + text, text);
        return;
    }
    if (QApplication::focusWidget() != w)
        w->setFocus(Qt::OtherFocusReason);
    QWindow* target = keyWindow();
    // Typing goes on at the end of the text, wherever a click put the cursor.
    if (!cursorAtEnd(w))
        pressAndRelease(target, Qt::Key_End, {}, qobject_cast<QTextEdit*>(w) ? Qt::ControlModifier : Qt::NoModifier);
    const QString chars = QString::fromStdString(text);
    if (paste) {
        // A paste, or an input method's word: the whole text committed at once.
        QInputMethodEvent commit;
        commit.setCommitString(chars);
        QCoreApplication::sendEvent(w, &commit);
        return;
    }
    pressAndRelease(target, chars.isEmpty() ? Qt::Key_unknown : keyFor(chars.front()), chars);
}

void WindowSurface::submit(NativeField& field)
{
    QWidget* w = shownWidget(m_session, field);
    if (!w) {
        field.userSubmitted();
        return;
    }
    if (QApplication::focusWidget() != w)
        w->setFocus(Qt::OtherFocusReason);
    pressAndRelease(keyWindow(), Qt::Key_Return, QStringLiteral("\r"));
}

void WindowSurface::blur()
{
    m_session.platform().natives->setKeyboardFocus(nullptr);
}

bool WindowSurface::key(const std::string& name, KeyPhase phase)
{
    int code = 0;
    QString text;
    if (name == "back") {
        code = Qt::Key_Escape; // the desktop's back key
        text = QStringLiteral("\x1b");
    } else if (name == "deleteBack") {
        code = Qt::Key_Backspace;
        text = QStringLiteral("\b");
    } else if (name == "up" || name == "down") {
        code = name == "up" ? Qt::Key_Up : Qt::Key_Down; // a picker's list walks with them
    } else {
        text = QString::fromStdString(name);
        if (text.size() != 1 || !text.front().isLetter())
            throw DriverError("no key named " + name + " in the window");
        code = keyFor(text.front());
    }
    QWindow* target = keyWindow();
    (void)m_window->takeSceneConsumed();
    const bool accepted = sendKey(target, code, text, phase == KeyPhase::Down);
    return m_window->takeSceneConsumed().value_or(accepted);
}

bool WindowSurface::pressAlertButton(const AlertInfo& alert, int index)
{
    AlertDialog* dialog = nativesOf(m_session).alertDialog(alert.id);
    QPushButton* button = dialog && dialog->isVisible() ? dialog->button(index) : nullptr;
    if (!button || !dialog->windowHandle())
        return false;
    QWindow* target = dialog->windowHandle();
    activate(target);
    const QPointF local = button->mapTo(dialog, QPointF(button->rect().center()));
    mouse(target, local, QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(target, local, QEvent::MouseButtonRelease, Qt::NoButton);
    const auto open = m_session.platform().natives->openAlerts();
    return std::none_of(open.begin(), open.end(), [&](const AlertInfo& a) { return a.id == alert.id; });
}

std::string WindowSurface::screenshot(const std::string& path)
{
    pump();
    QImage shot = m_window->grab().toImage();
    {
        // A dialog is a window of its own; it is shown where it stands over the app's window.
        QPainter painter(&shot);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                painter.drawPixmap(dialog->geometry().topLeft() - m_window->geometry().topLeft(), dialog->grab());
    }
    if (!shot.save(QString::fromStdString(path), "PNG"))
        return "cannot write " + path;
    return {};
}

std::unique_ptr<DrivenSurface> makeWindowSurface(HeadlessSession& session)
{
    return std::make_unique<WindowSurface>(session);
}

} // namespace kv
