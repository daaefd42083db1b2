#pragma once
// The real window under the driver: kovalen --drive without --headless. The run is the headless
// backend's (virtual time, the stepped network, simulated camera, microphone and pushes, the same
// driver), but the app is shown in the real QtWindow with its native widgets, and the driver's input is
// real input through Qt's window system at the object's place in the window: mouse presses, moves and
// releases (touch points for a second finger), key presses to the focused widget, a click on the alert
// dialog's button. Whatever a person's click or key would reach receives it: a line edit lying over the
// drawn canvas, a modal dialog, the focus chain. At each step of time Qt's events run and the window
// repaints; screenshots grab the window.

#include "platform/backend.h"
#include "platform/headless/drivenSurface.h"

#include <QEvent>
#include <QPointF>
#include <QString>

#include <map>
#include <memory>

class QWindow;
class QPointingDevice;

namespace kv {

class HeadlessSession;
class QtWindow;

class WindowSurface : public DrivenSurface {
public:
    explicit WindowSurface(HeadlessSession& session);
    ~WindowSurface() override;
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;

    void pump() override;
    [[nodiscard]] bool runsEveryStep() const override { return true; }
    bool touch(TouchPhase phase, Point at, int finger, Pointer pointer) override;
    void focus(NativeField& field) override;
    void clear(NativeField& field) override;
    void enter(NativeField& field, const std::string& text, bool paste) override;
    void submit(NativeField& field) override;
    void blur() override;
    bool key(const std::string& name, KeyPhase phase) override;
    bool pressAlertButton(const AlertInfo& alert, int index) override;
    [[nodiscard]] std::string screenshot(const std::string& path) override;

    [[nodiscard]] QtWindow& window() { return *m_window; }

private:
    // The window that takes keys now: an open modal dialog, else the app's window, made active first.
    [[nodiscard]] QWindow* keyWindow();
    // Makes the window the active one, as the window manager does for the window a person works in.
    static void activate(QWindow* window);
    bool sendKey(QWindow* target, int key, const QString& text, bool down, Qt::KeyboardModifiers modifiers = {});
    bool pressAndRelease(QWindow* target, int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = {});
    bool mouse(QWindow* target, QPointF local, QEvent::Type type, Qt::MouseButtons buttons);
    bool touchPoint(TouchPhase phase, QPointF local, int finger);

    HeadlessSession& m_session;
    std::unique_ptr<QtWindow> m_window;
    QPointingDevice* m_touchScreen = nullptr; // registered with Qt, which keeps it
    std::map<int, QPointF> m_touchPoints;     // the touch screen's fingers down, in window coordinates
};

// The factory for HeadlessSession / HeadlessBackend: the session shown in the real window.
[[nodiscard]] std::unique_ptr<DrivenSurface> makeWindowSurface(HeadlessSession& session);

} // namespace kv
