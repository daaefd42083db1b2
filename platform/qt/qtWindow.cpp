#include "platform/qt/qtWindow.h"

#include "platform/access/keyboardFocus.h"
#include "platform/core/errors.h"
#include "platform/display/damage.h"
#include "platform/display/shapes.h"
#include "platform/display/tween.h"
#include "platform/native/focusOrder.h"
#include "platform/native/nativeField.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "platform/qt/qtNatives.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTouchEvent>
#include <QWheelEvent>
#include <qpa/qwindowsysteminterface.h>

#include <cmath>

namespace kv {

namespace {
constexpr int kMouseFinger = 1;
constexpr qreal kHalo = 3.5; // half the white halo's width around the keyboard's ring
// One notch of a mouse wheel (120 eighths of a degree) moves the content as far as a short drag.
constexpr double kContentUnitsPerNotch = 100;

WheelPhase wheelPhase(Qt::ScrollPhase phase)
{
    switch (phase) {
    case Qt::ScrollBegin:
        return WheelPhase::Began;
    case Qt::ScrollUpdate:
        return WheelPhase::Moved;
    case Qt::ScrollEnd:
        return WheelPhase::Ended;
    case Qt::ScrollMomentum:
        return WheelPhase::Momentum;
    default:
        return WheelPhase::None;
    }
}
} // namespace

QtWindow::QtWindow(Platform& platform, std::shared_ptr<QtFonts> fonts, Console* console)
    : m_platform(platform), m_renderer(*platform.files, std::move(fonts), console),
      m_pinch([this](TouchPhase phase, QPointF at, int finger) { touch(static_cast<int>(phase), at, finger); })
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { pump(); });
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    m_frameTimer.setInterval(static_cast<int>(std::lround(Scheduler::kFrameMs)));
    connect(&m_frameTimer, &QTimer::timeout, this, [this] { onFrame(); });
    m_firstFrameFallback.setSingleShot(true);
    m_firstFrameFallback.setInterval(kFirstFrameFallbackMs);
    connect(&m_firstFrameFallback, &QTimer::timeout, this, [this] { runAfterFirstFrame(); });
}

QtWindow::~QtWindow() = default;

double QtWindow::elapsedMs() const
{
    return static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
}

const Stage& QtWindow::stage() const
{
    return *m_platform.stage;
}

QTransform QtWindow::contentToWidget() const
{
    return SceneRenderer::contentToTarget(*m_platform.stage, QRectF(rect()));
}

void QtWindow::requestPump()
{
    if (m_pumpQueued)
        return;
    m_pumpQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pumpQueued = false;
            pump();
        },
        Qt::QueuedConnection);
}

void QtWindow::syncClock()
{
    if (m_inPump || m_virtualClock)
        return;
    m_inPump = true;
    Scheduler& s = m_platform.scheduler;
    s.advanceTo(std::max(s.now(), elapsedMs()));
    m_inPump = false;
}

void QtWindow::pump()
{
    if (m_inPump)
        return;
    m_inPump = true;
    Scheduler& s = m_platform.scheduler;
    if (m_virtualClock) {
        s.runPosted();
        SpriteObject::playingSpritesShown(); // a playing sprite's frame follows the driver's clock
    } else
        s.advanceTo(std::max(s.now(), elapsedMs()));
    m_inPump = false;
    syncAfterChange();
    rearm();
}

void QtWindow::onFrame()
{
    ++m_frameTicks;
    Scheduler& s = m_platform.scheduler;
    s.advanceTo(std::max(s.now(), elapsedMs()));
    s.runFrame();
    SpriteObject::playingSpritesShown();
    syncAfterChange();
    rearm();
}

void QtWindow::rearm()
{
    Scheduler& s = m_platform.scheduler;
    if (s.hasPosted()) {
        requestPump();
    }
    if (m_virtualClock)
        return; // the driver steps the timers and the frames
    // Timers due close together run on one wakeup, the earlier ones late by at most 5% of their wait and
    // kMostTimerSlackMs (each still at its own time on the scheduler's clock), as coarse timers are
    // coalesced by the system: the application's metadata poll and the home screen's, both every 3 s,
    // go out together when they fall together.
    const double first = s.nextDue();
    const double due = first < 0 ? first : s.nextDueWithin(std::min(kMostTimerSlackMs, (first - elapsedMs()) / 20));
    if (due >= 0) {
        const double wait = std::max(0.0, due - elapsedMs());
        m_timer.start(static_cast<int>(std::ceil(wait)));
    } else {
        m_timer.stop();
    }
    if (s.hasFrameListeners() || SpriteObject::playingSpritesShown()) {
        if (!m_frameTimer.isActive())
            m_frameTimer.start();
    } else {
        m_frameTimer.stop();
    }
}

void QtWindow::syncAfterChange()
{
    // A transition can end without changing the scene once more: the screen's focus is looked at always.
    if (m_natives)
        followScreen();
    const std::uint64_t gen = DisplayObject::sceneGeneration();
    const std::uint64_t fields = NativeField::generation();
    if (gen == m_syncedGeneration && fields == m_syncedFields)
        return;
    m_syncedGeneration = gen;
    m_syncedFields = fields;
    if (m_natives) {
        KeyboardFocus::followDialogs(*m_platform.stage, *m_platform.natives, QAccessible::isActive());
        m_natives->syncFields();
    }
    if (gen != m_paintedGeneration)
        askRepaint(Damage::take());
    if (m_onSceneChanged)
        m_onSceneChanged();
}

void QtWindow::askRepaint(const Damage::Areas& damage)
{
    if (damage.everything) {
        update();
        return;
    }
    // Only where something changed: a poll's new figure repaints its card, not the window.
    const QTransform toWidget = contentToWidget();
    QRegion region;
    for (const Rect& r : damage.areas)
        // A pixel more on each side for antialiased edges and glyphs that reach past their box.
        region += toWidget.mapRect(QRectF(r.x, r.y, r.width, r.height)).toAlignedRect().adjusted(-2, -2, 2, 2);
    // The keyboard's ring stands out of its control: where it was and where it goes (a focused row that
    // scrolls takes it along).
    const auto ringArea = [](const QRectF& ring) { return ring.toAlignedRect().adjusted(-5, -5, 5, 5); };
    if (m_drawnRing)
        region += ringArea(*m_drawnRing);
    if (const auto ring = focusRing())
        region += ringArea(*ring);
    region &= rect();
    if (!region.isEmpty())
        update(region);
}

void QtWindow::followScreen()
{
    // Into a new screen the focus goes to its first control, for the keyboard's user and for a screen
    // reader, which then reads the screen's title and that control; a mouse's user gets no ring.
    const Screen* screen = m_platform.screens ? m_platform.screens->current() : nullptr;
    if (screen != m_focusScreen) {
        m_focusScreen = screen;
        m_screenFocusDue = screen && (KeyboardFocus::isInUse(*m_platform.natives) || QAccessible::isActive());
        m_screenCameAt = m_platform.scheduler.now();
    }
    if (!m_screenFocusDue || m_platform.screens->isTransitioning() || m_platform.screens->overlay())
        return;
    // A screen's own entrance (its fields fading in) ends first; a screen that never stops moving gets
    // the focus a moment later all the same.
    if (Tweens::running() > 0 && m_platform.scheduler.now() - m_screenCameAt < kScreenSettleMs)
        return;
    m_screenFocusDue = false;
    QMetaObject::invokeMethod(
        this,
        [this, screen] {
            // Keys typed before the screen came in, still on their way, reach what had the focus then:
            // none of them lands in the new screen's first field.
            QWindowSystemInterface::flushWindowSystemEvents();
            if (!m_platform.screens || m_platform.screens->current() != screen || m_platform.screens->overlay())
                return;
            guarded("focus", [&] { KeyboardFocus::enterScreen(*m_platform.stage, *m_platform.natives); });
            pump();
        },
        Qt::QueuedConnection);
}

void QtWindow::tapContent(double x, double y)
{
    const QPointF at = contentToWidget().map(QPointF(x, y));
    pump();
    touch(static_cast<int>(TouchPhase::Began), at, kMouseFinger);
    touch(static_cast<int>(TouchPhase::Ended), at, kMouseFinger);
}

void QtWindow::cancelPress(QPointF widgetPos)
{
    touch(static_cast<int>(TouchPhase::Cancelled), widgetPos, kMouseFinger);
}

void QtWindow::paintEvent(QPaintEvent* e)
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    const std::uint64_t gen = DisplayObject::sceneGeneration();
    const bool changed = gen != m_paintedGeneration || m_frameDirty;
    const QRect r = e->rect();
    for (const QRect& part : e->region())
        m_paintedPixels +=
            static_cast<std::uint64_t>(part.width() * dpr) * static_cast<std::uint64_t>(part.height() * dpr);
    QPainter painter(this);
    if (changed) {
        // A new scene goes straight into the backing store, over the whole window or only where it
        // changed (the painter is clipped to the event's region): no frame of its own to allocate, fill
        // and copy (the first frame of a start, every frame of an animation, a poll's new figure).
        std::optional<Rect> only;
        if (r != rect()) {
            const QRectF c = contentToWidget().inverted().mapRect(QRectF(r));
            only = Rect{c.x(), c.y(), c.width(), c.height()};
        }
        m_renderer.render(painter, *m_platform.stage, QRectF(rect()), only);
        noteScenePainted(gen);
        m_frameGeneration.reset();
    } else {
        // Part of the window again (an exposure, the repaint below a field's cursor): the scene is
        // drawn once into a frame of its own and these are blits of it.
        if (m_frame.size() != pixels || m_frame.devicePixelRatio() != dpr || m_frameGeneration != gen || changed) {
            if (m_frame.size() != pixels) {
                m_frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
                m_frame.setDevicePixelRatio(dpr);
            }
            QPainter framePainter(&m_frame);
            m_renderer.render(framePainter, *m_platform.stage, QRectF(rect()));
            m_frameGeneration = gen;
            noteScenePainted(gen);
        }
        painter.drawImage(QRectF(r), m_frame, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    }
    paintFocusRing(painter);
    if (!m_firstFramePainted) {
        m_firstFramePainted = true;
        QTimer::singleShot(0, this, [this] { runAfterFirstFrame(); });
    }
}

void QtWindow::noteScenePainted(std::uint64_t generation)
{
    m_paintedGeneration = generation;
    m_frameDirty = false;
    ++m_paintedFrames;
}

void QtWindow::afterFirstFrame(std::function<void()> work)
{
    m_afterFirstFrame.push_back(std::move(work));
    if (m_firstFramePainted) {
        QTimer::singleShot(0, this, [this] { runAfterFirstFrame(); });
        return;
    }
    // A window that is never exposed (started minimised, on a display that shows nothing) paints no
    // frame; what waits for the first one must not wait for ever.
    if (!m_firstFrameFallback.isActive())
        m_firstFrameFallback.start();
}

void QtWindow::runAfterFirstFrame()
{
    m_firstFrameFallback.stop();
    auto work = std::move(m_afterFirstFrame);
    m_afterFirstFrame.clear();
    for (auto& fn : work)
        fn();
}

const QColor QtWindow::kFocusRingColour{0, 72, 74};

std::optional<QRectF> QtWindow::focusRing() const
{
    const auto focus = KeyboardFocus::drawnFocus(*m_platform.stage);
    if (!focus)
        return std::nullopt;
    const Rect& b = focus->bounds;
    // Around the control, but never past the window's edge: a full-width row gets its ring drawn just
    // inside its own edges instead of half cut off.
    const QRectF window = QRectF(rect()).adjusted(kHalo, kHalo, -kHalo, -kHalo);
    const QRectF ring =
        contentToWidget().mapRect(QRectF(b.x, b.y, b.width, b.height)).adjusted(-3, -3, 3, 3).intersected(window);
    if (ring.isEmpty())
        return std::nullopt;
    return ring;
}

void QtWindow::paintFocusRing(QPainter& painter)
{
    // Over the frame, not in it: the ring belongs to the keyboard of this window, not to the scene.
    m_drawnRing = focusRing();
    if (!m_drawnRing)
        return;
    const QRectF& ring = *m_drawnRing;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255), 2 * kHalo));
    painter.drawRoundedRect(ring, 8, 8);
    // A dark teal: 3.6:1 against the accent teal and 10:1 against white, so it shows on both; the white
    // halo keeps it apart from dark pictures.
    painter.setPen(QPen(kFocusRingColour, 3));
    painter.drawRoundedRect(ring, 8, 8);
}

void QtWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    m_frameDirty = true;
    if (m_natives) {
        m_natives->syncFields();
        m_natives->layoutOverlays();
    }
}

void QtWindow::touch(int phase, QPointF widgetPos, int finger)
{
    const QPointF p = contentToWidget().inverted().map(widgetPos);
    TouchEvent e;
    e.phase = static_cast<TouchPhase>(phase);
    e.x = p.x();
    e.y = p.y();
    if (e.phase == TouchPhase::Began)
        m_fingerStart[finger] = p;
    const QPointF start = m_fingerStart.count(finger) ? m_fingerStart[finger] : p;
    e.xStart = start.x();
    e.yStart = start.y();
    e.finger = finger;
    e.time = m_platform.scheduler.now();
    if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled)
        m_fingerStart.erase(finger);
    guarded("touch", [&] { m_sceneConsumed = m_platform.stage->dispatchTouch(e); });
    pump();
}

void QtWindow::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || e->source() != Qt::MouseEventNotSynthesized)
        return;
    setFocus(Qt::MouseFocusReason);
    KeyboardFocus::clear(); // a click puts the keyboard's ring away, as on any desktop
    pump();                 // time moves to now before the event is stamped
    touch(static_cast<int>(TouchPhase::Began), e->position(), kMouseFinger);
}

void QtWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton) || e->source() != Qt::MouseEventNotSynthesized)
        return;
    touch(static_cast<int>(TouchPhase::Moved), e->position(), kMouseFinger);
}

void QtWindow::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || e->source() != Qt::MouseEventNotSynthesized)
        return;
    touch(static_cast<int>(TouchPhase::Ended), e->position(), kMouseFinger);
}

void QtWindow::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt reports the second press of a double click on its own; to the scene it is the second tap.
    mousePressEvent(e);
}

void QtWindow::wheelEvent(QWheelEvent* e)
{
    const QTransform toContent = contentToWidget().inverted();
    const QPointF p = toContent.map(e->position());
    WheelEvent we;
    we.phase = wheelPhase(e->phase());
    we.x = p.x();
    we.y = p.y();
    // Touchpads give the distance in pixels, mouse wheels in notches; both become content units.
    if (!e->pixelDelta().isNull()) {
        const QPointF d = toContent.map(QPointF(e->pixelDelta())) - toContent.map(QPointF(0, 0));
        we.dx = d.x();
        we.dy = d.y();
    } else {
        we.dx = e->angleDelta().x() / 120.0 * kContentUnitsPerNotch;
        we.dy = e->angleDelta().y() / 120.0 * kContentUnitsPerNotch;
    }
    pump(); // time moves to now before the event is stamped
    bool consumed = false;
    guarded("wheel", [&] { consumed = m_platform.stage->dispatchWheel(we); });
    e->setAccepted(consumed);
    pump();
}

void QtWindow::closeEvent(QCloseEvent* e)
{
    // The app may first have something to tell the service (a held question goes back to the pool); it
    // then closes the window itself through system.quit.
    bool now = m_closeNow || !m_platform.system.closing;
    if (!now) {
        guarded("close", [&] { now = m_platform.system.closing(); });
        pump();
    }
    if (now)
        e->accept();
    else
        e->ignore();
}

bool QtWindow::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        // Qt would spend Tab on its own chain of widgets before the window sees the key.
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            keyPressEvent(ke);
            return true;
        }
        return QWidget::event(e);
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        if (!(we->modifiers() & Qt::ControlModifier) || !m_platform.stage->isMultitouch())
            return QWidget::event(e);
        pump();
        m_pinch.wheel(we->position(), we->angleDelta().y());
        e->accept();
        return true;
    }
    case QEvent::NativeGesture: {
        auto* ge = static_cast<QNativeGestureEvent*>(e);
        if (!m_platform.stage->isMultitouch() && !m_pinch.isActive())
            return QWidget::event(e);
        pump();
        if (ge->gestureType() == Qt::ZoomNativeGesture)
            m_pinch.zoomBy(ge->position(), 1 + ge->value());
        else if (ge->gestureType() == Qt::EndNativeGesture)
            m_pinch.end();
        e->accept();
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* te = static_cast<QTouchEvent*>(e);
        pump();
        for (const QEventPoint& pt : te->points()) {
            // Touch ids start at 0 on most devices; the scene counts fingers from 1, like the mouse.
            const int finger = pt.id() + 1;
            if (e->type() == QEvent::TouchCancel) {
                touch(static_cast<int>(TouchPhase::Cancelled), pt.position(), finger);
                continue;
            }
            switch (pt.state()) {
            case QEventPoint::Pressed:
                touch(static_cast<int>(TouchPhase::Began), pt.position(), finger);
                break;
            case QEventPoint::Updated:
                touch(static_cast<int>(TouchPhase::Moved), pt.position(), finger);
                break;
            case QEventPoint::Released:
                touch(static_cast<int>(TouchPhase::Ended), pt.position(), finger);
                break;
            default:
                break;
            }
        }
        e->accept();
        return true;
    }
    default:
        return QWidget::event(e);
    }
}

bool QtWindow::key(QKeyEvent* e, bool down)
{
    // A key is the window's only when its press came here too. A dialog that closes on a key's press (an
    // alert, the file chooser on Escape) leaves its release to the window; passed on, the screen would
    // act on the release of a key it never saw pressed (the back key's action is on the release).
    if (!e->isAutoRepeat()) {
        if (down)
            m_keysDown.insert(e->key());
        else if (m_keysDown.erase(e->key()) == 0)
            return true;
    }
    // The keyboard's own keys with no field focused: Tab enters the screen's fields, Return presses the
    // screen's default button (in a field, the field's widget has these keys first).
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        if (down)
            guarded("key", [&] {
                KeyboardFocus::move(*m_platform.stage, *m_platform.natives,
                                    e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier));
            });
        pump();
        return true;
    }
    // Space or Return on the control with the focus ring presses it as a finger would: down with the key,
    // up with its release, so a control that is held (the voice dialog's record button) can be held.
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (!down && m_keyPressAt) {
            if (!e->isAutoRepeat()) {
                const QPointF at = *std::exchange(m_keyPressAt, std::nullopt);
                touch(static_cast<int>(TouchPhase::Ended), at, kMouseFinger);
            }
            return true;
        }
        if (const auto focus = KeyboardFocus::drawnFocus(*m_platform.stage)) {
            if (down && !e->isAutoRepeat()) {
                // A release that went elsewhere (an alert opened by the press took it) lifts the finger now.
                if (m_keyPressAt)
                    touch(static_cast<int>(TouchPhase::Ended), *std::exchange(m_keyPressAt, std::nullopt),
                          kMouseFinger);
                const Point c = focus->bounds.center();
                m_keyPressAt = contentToWidget().map(QPointF(c.x, c.y));
                pump();
                touch(static_cast<int>(TouchPhase::Began), *m_keyPressAt, kMouseFinger);
            }
            return true;
        }
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (down && !e->isAutoRepeat())
            guarded("key", [&] { pressDefaultAfterReturn(nullptr); });
        pump();
        return true;
    }
    // The arrows move what a screen lets them move (the preview's crop corners); held, they go on moving.
    if (const char* arrow = e->key() == Qt::Key_Left    ? "left"
                            : e->key() == Qt::Key_Right ? "right"
                            : e->key() == Qt::Key_Up    ? "up"
                            : e->key() == Qt::Key_Down  ? "down"
                                                        : nullptr) {
        bool used = false;
        guarded("key", [&] { used = m_platform.stage->dispatchKey({arrow, down ? KeyPhase::Down : KeyPhase::Up}); });
        pump();
        return used;
    }
    if (e->isAutoRepeat())
        return true;
    std::string name;
    if (e->key() == Qt::Key_Escape) {
        // Escape is the desktop's back key; over an open picker or dialog it is the key that closes
        // those on every device, so Escape closes what is open before it goes back.
        name = m_platform.screens && m_platform.screens->overlay() ? "deleteBack" : "back";
    } else if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        // A picker walks its list with them; screens have no use for them.
        name = e->key() == Qt::Key_Up ? "up" : "down";
    } else if (e->key() == Qt::Key_Backspace) {
        // While a field has the keyboard, backspace edits the field, not the screen.
        if (m_platform.natives && m_platform.natives->keyboardFocus())
            return false;
        name = "deleteBack";
    } else if (e->text().size() == 1 && e->text().at(0).isLetter()) {
        name = e->text().toLower().toStdString();
    } else {
        return false;
    }
    KeyEvent ke{name, down ? KeyPhase::Down : KeyPhase::Up};
    guarded("key", [&] { m_sceneConsumed = m_platform.stage->dispatchKey(ke); });
    pump();
    return true;
}

void QtWindow::keyPressEvent(QKeyEvent* e)
{
    if (!key(e, true))
        QWidget::keyPressEvent(e);
}

void QtWindow::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Control)
        m_pinch.end();
    if (!key(e, false))
        QWidget::keyReleaseEvent(e);
}

} // namespace kv
