#pragma once
// The real window: shows the content area letterboxed, drives the scheduler in real time and pushes
// mouse, touch and keys into the stage. A double click is a double tap; Ctrl + wheel and a touchpad
// pinch are a two-finger pinch (DesktopPinch).
//
// Time: one precise single-shot timer to the next due scheduler timers (those close together on one
// wakeup), and a 60 fps frame timer only
// while frame listeners (tweens, sprites, per-frame callbacks) exist. Painting happens only when the
// scene generation moved, and only where it changed (Damage), so an idle window costs nothing;
// paintedFrames(), frameTicks() and paintedPixels() let a test check that. One window takes the damage.

#include "platform/display/damage.h"
#include "platform/qt/desktopPinch.h"
#include "platform/qt/sceneRenderer.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace kv {

struct Platform;
class QtNatives;

class QtWindow : public QWidget {
public:
    QtWindow(Platform& platform, std::shared_ptr<QtFonts> fonts, Console* console);
    ~QtWindow() override;

    void setNatives(QtNatives* natives) { m_natives = natives; }
    // Closes without asking the app again (its ways out are done).
    void closeNow()
    {
        m_closeNow = true;
        close();
    }
    // Under the driver the scheduler's clock is virtual: only the driver moves it (and runs the frames),
    // the window never does on its own. Set before the first pump.
    void useVirtualClock() { m_virtualClock = true; }
    // Whether the scene consumed the touch or key that the window last passed to it, once; nothing when
    // none reached the scene since the last call (the event went to a widget, or nowhere).
    [[nodiscard]] std::optional<bool> takeSceneConsumed() { return std::exchange(m_sceneConsumed, std::nullopt); }

    // Runs what is due now (posted calls, timers), repaints if the scene changed and re-arms the timers.
    // Called after every input event and whenever a completion was posted from outside.
    void pump();
    void requestPump();
    // Brings the scheduler's clock to the present (running timers now due) without running posted calls
    // first out of turn; called before something from outside is posted.
    void syncClock();

    [[nodiscard]] std::uint64_t paintedFrames() const { return m_paintedFrames; }
    // How often the frame timer has fired: none while nothing animates.
    [[nodiscard]] std::uint64_t frameTicks() const { return m_frameTicks; }
    // Device pixels of every paint so far (what was put into the backing store and flushed).
    [[nodiscard]] std::uint64_t paintedPixels() const { return m_paintedPixels; }
    [[nodiscard]] QTransform contentToWidget() const;
    // The keyboard focus ring's colour, drawn over a white halo.
    static const QColor kFocusRingColour;
    [[nodiscard]] SceneRenderer& renderer() { return m_renderer; }
    [[nodiscard]] const Stage& stage() const;
    [[nodiscard]] Platform& platform() { return m_platform; }
    [[nodiscard]] QtNatives* natives() const { return m_natives; }
    // A finger down and up at a point of the content area, as a tap of the driver (real hit testing).
    void tapContent(double x, double y);
    // The mouse's press is taken away before its release (what a cancelled touch is to the scene).
    void cancelPress(QPointF widgetPos);
    // Called after the scene changed, before it is painted (assistive technology follows the scene).
    void setOnSceneChanged(std::function<void()> listener) { m_onSceneChanged = std::move(listener); }
    // Runs work on the event loop once the first frame has been painted (at once if it has been), or at
    // the latest kFirstFrameFallbackMs after the first call when the window is never exposed: what the
    // person does not see yet (the network, the window icon) waits until something is on the screen.
    void afterFirstFrame(std::function<void()> work);
    static constexpr int kFirstFrameFallbackMs = 500;
    // At most how late a timer may run so that it runs together with the next one.
    static constexpr double kMostTimerSlackMs = 50;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    bool event(QEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    [[nodiscard]] double elapsedMs() const;
    void onFrame();
    void rearm();
    void syncAfterChange();
    void askRepaint(const Damage::Areas& damage);
    void followScreen();
    void touch(int phase, QPointF widgetPos, int finger);
    bool key(QKeyEvent* e, bool down);
    void paintFocusRing(QPainter& painter);
    // Where the keyboard's ring is drawn now (widget coordinates), if it is.
    [[nodiscard]] std::optional<QRectF> focusRing() const;
    void noteScenePainted(std::uint64_t generation);
    void runAfterFirstFrame();

    Platform& m_platform;
    bool m_closeNow = false; // the app has finished its ways out: the next close is not asked again
    SceneRenderer m_renderer;
    QtNatives* m_natives = nullptr;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QTimer m_frameTimer;
    bool m_pumpQueued = false;
    bool m_inPump = false;
    QImage m_frame;                                 // the scene for partial repaints, made on the first one
    std::optional<std::uint64_t> m_frameGeneration; // the scene generation in m_frame, if it holds one
    bool m_frameDirty = true;
    std::uint64_t m_paintedFrames = 0;
    std::uint64_t m_frameTicks = 0;
    std::uint64_t m_paintedPixels = 0;
    std::uint64_t m_paintedGeneration = 0;
    std::uint64_t m_syncedGeneration = 0;
    std::uint64_t m_syncedFields = 0;
    const void* m_focusScreen = nullptr; // the screen the focus last followed, by identity
    bool m_screenFocusDue = false;       // that screen takes the focus once its entrance is over
    double m_screenCameAt = 0;           // scheduler time
    static constexpr double kScreenSettleMs = 1000;
    std::map<int, QPointF> m_fingerStart; // content units
    std::set<int> m_keysDown;             // Qt key codes whose press the window has had
    std::optional<QPointF> m_keyPressAt;  // widget position of the finger a held Space or Return puts down
    std::function<void()> m_onSceneChanged;
    DesktopPinch m_pinch;
    bool m_virtualClock = false;
    std::optional<bool> m_sceneConsumed;
    std::optional<QRectF> m_drawnRing; // where the last paint drew the keyboard's ring
    bool m_firstFramePainted = false;
    std::vector<std::function<void()>> m_afterFirstFrame;
    QTimer m_firstFrameFallback;
};

} // namespace kv
