#include "platform/widget/scrollView.h"

#include "platform/display/shapes.h"
#include "platform/display/stage.h"
#include "platform/display/tween.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr double kSpringFactor = 0.2;  // share of the overshoot taken back each frame
constexpr double kRestVelocity = 0.05; // units per frame below which momentum ends
constexpr double kStaleDragMs = 100;   // a finger that rested this long before lifting throws nothing

double now()
{
    Platform* p = installedPlatform();
    return p ? p->scheduler.now() : 0;
}

} // namespace

bool handOverIfMoved(ScrollView& view, const TouchEvent& e, HandOverAxis axis, double threshold)
{
    if (e.phase != TouchPhase::Moved)
        return false;
    const bool moved =
        std::abs(e.y - e.yStart) > threshold || (axis == HandOverAxis::Either && std::abs(e.x - e.xStart) > threshold);
    if (!moved)
        return false;
    view.takeFocus(e);
    return true;
}

ScrollView::ScrollView(ScrollViewSpec setup) : m_spec(std::move(setup))
{
    setClip(m_spec.width, m_spec.height);
    if (m_spec.background) {
        auto* bg = add<RectShape>(m_spec.width, m_spec.height);
        bg->setAnchor(0, 0);
        bg->setFill(*m_spec.background);
    }
    m_content = add<Group>();
    setOnTouch([this](const TouchEvent& e) { return handle(e); });
    setOnWheel([this](const WheelEvent& e) { return wheel(e); });
}

ScrollView::~ScrollView()
{
    stopMotion();
}

double ScrollView::contentOffset() const
{
    return m_content->childOffset().y;
}

void ScrollView::setOffset(double offset)
{
    m_content->setChildOffset(0, offset);
    if (m_spec.onMoved)
        m_spec.onMoved();
}

double ScrollView::contentHeight() const
{
    if (m_spec.scrollHeight > 0)
        return m_spec.scrollHeight;
    if (m_content->numChildren() == 0)
        return 0;
    // Children bounds include the current offset; the content's own height does not.
    const Rect r = m_content->childrenBounds();
    return std::max(0.0, r.y + r.height - contentOffset());
}

double ScrollView::minOffset() const
{
    return std::min(0.0, m_spec.height - contentHeight());
}

void ScrollView::setScrollHeight(double h)
{
    m_spec.scrollHeight = h;
}

double ScrollView::scrollHeight() const
{
    return contentHeight();
}

void ScrollView::setLocked(bool locked)
{
    m_spec.locked = locked;
    if (locked) {
        m_dragging = false;
        m_velocity = 0;
        m_animation.reset();
        stopMotion();
    }
}

bool ScrollView::isMoving() const
{
    return m_dragging || m_frameListener != 0;
}

void ScrollView::scrollTo(double offset, double ms)
{
    offset = std::clamp(offset, minOffset(), 0.0);
    m_velocity = 0;
    if (ms <= 0) {
        m_animation.reset();
        setOffset(offset);
        return;
    }
    m_animation = ScrollAnimation{contentOffset(), offset, now(), ms};
    startMotion();
}

bool ScrollView::wheel(const WheelEvent& e)
{
    // A sideways scroll belongs to a slide view; a locked view or one with nothing to scroll lets the
    // wheel go on to whatever is beneath it.
    if (m_spec.locked || std::abs(e.dy) <= std::abs(e.dx) || minOffset() >= 0)
        return false;
    if (e.phase == WheelPhase::Momentum && m_dragging)
        return true;
    m_animation.reset();
    m_velocity = 0;
    stopMotion();
    // The wheel moves the content as a drag of the same distance would, inside the same limits, but
    // without the rubber band: a wheel has no release for the spring to follow.
    setOffset(std::clamp(contentOffset() + e.dy, minOffset(), 0.0));
    return true;
}

void ScrollView::startMotion()
{
    Platform* p = installedPlatform();
    if (m_frameListener || !p)
        return;
    m_frameListener = p->scheduler.addFrameListener([this](double t) { onFrame(t); });
}

void ScrollView::stopMotion()
{
    if (!m_frameListener)
        return;
    if (Platform* p = installedPlatform())
        p->scheduler.removeFrameListener(m_frameListener);
    m_frameListener = 0;
}

void ScrollView::dragTo(double y)
{
    double offset = m_dragStartOffset + (y - m_dragAnchorY);
    // Past an end the content follows the finger at half the pace, then springs back on release.
    const double lo = minOffset();
    if (offset > 0)
        offset /= 2;
    else if (offset < lo)
        offset = lo + (offset - lo) / 2;
    setOffset(offset);
}

void ScrollView::takeFocus(const TouchEvent& e)
{
    if (m_spec.locked)
        return;
    m_animation.reset();
    m_velocity = 0;
    stopMotion();
    m_dragging = true;
    m_dragStartOffset = contentOffset();
    m_dragAnchorY = e.yStart; // the row's drag goes on as if the view had had it from the start
    m_lastY = e.y;
    m_lastTime = e.time;
    if (Stage* stage = Stage::current())
        stage->setFocus(this, e.finger);
    dragTo(e.y);
}

bool ScrollView::handle(const TouchEvent& e)
{
    if (m_spec.locked)
        return false;
    switch (e.phase) {
    case TouchPhase::Began:
        m_animation.reset();
        m_velocity = 0;
        stopMotion();
        m_dragging = true;
        m_dragStartOffset = contentOffset();
        m_dragAnchorY = e.y;
        m_lastY = e.y;
        m_lastTime = e.time;
        if (Stage* stage = Stage::current())
            stage->setFocus(this, e.finger);
        break;
    case TouchPhase::Moved:
        if (!m_dragging)
            return false;
        {
            const double dt = e.time - m_lastTime;
            const double perFrame = dt > 0 ? (e.y - m_lastY) / dt * Scheduler::kFrameMs : e.y - m_lastY;
            m_velocity = std::clamp(perFrame, -m_spec.maxVelocity, m_spec.maxVelocity);
            m_lastY = e.y;
            m_lastTime = e.time;
        }
        dragTo(e.y);
        break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        if (!m_dragging)
            return false;
        m_dragging = false;
        if (e.phase == TouchPhase::Cancelled || e.time - m_lastTime > kStaleDragMs)
            m_velocity = 0;
        if (Stage* stage = Stage::current())
            if (stage->focus(e.finger) == this)
                stage->setFocus(nullptr, e.finger);
        startMotion();
        break;
    }
    if (m_spec.onScroll)
        m_spec.onScroll(e);
    return true;
}

void ScrollView::onFrame(double t)
{
    if (m_dragging)
        return;
    if (m_animation) {
        const double progress = std::min(1.0, (t - m_animation->start) / m_animation->ms);
        setOffset(m_animation->from + (m_animation->to - m_animation->from) * ease(Easing::OutExpo, progress));
        if (progress >= 1) {
            m_animation.reset();
            stopMotion();
        }
        return;
    }
    const double lo = minOffset();
    double offset = contentOffset();
    if (offset > 0 || offset < lo) {
        m_velocity = 0;
        const double target = offset > 0 ? 0 : lo;
        offset += (target - offset) * kSpringFactor;
        if (std::abs(target - offset) < 0.5)
            offset = target;
        setOffset(offset);
        if (offset == target)
            stopMotion();
        return;
    }
    if (std::abs(m_velocity) < kRestVelocity) {
        m_velocity = 0;
        stopMotion();
        return;
    }
    setOffset(offset + m_velocity);
    m_velocity *= m_spec.friction;
}

} // namespace kv
