/*
 * Turns the raw touches of a group into presses and releases. handle() is the touch listener: it
 * brings the touch state and the look up to date, then calls the spec's callbacks. m_touching and
 * m_pressed differ on purpose: a finger that slides off clears the look but can still slide back
 * and release.
 */
#include "platform/widget/pressable.h"

#include "platform/display/stage.h"

namespace kv {

Pressable::Pressable(PressableSpec setup) : m_spec(std::move(setup))
{
    setId(m_spec.id);
    setOnTouch([this](const TouchEvent& e) { return handle(e); });
}

void Pressable::setEnabled(bool on)
{
    m_enabled = on;
}

bool Pressable::isEnabled() const
{
    // detachHandlers() wins over setEnabled(true), and the spec's own check can still refuse.
    return m_enabled && !m_detached && (!m_spec.isEnabled || m_spec.isEnabled());
}

void Pressable::showPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    if (m_look)
        m_look(pressed);
}

bool Pressable::handle(const TouchEvent& e)
{
    if (!isEnabled()) {
        showPressed(false);
        // Forgetting the touch means that a button enabled again before the finger lifts does not
        // release.
        m_touching = false;
        return true;
    }
    Stage* stage = Stage::current();
    const bool inside = contentBounds().contains({e.x, e.y});
    bool releases = false;
    switch (e.phase) {
    case TouchPhase::Began:
        m_touching = true;
        if (stage)
            stage->setFocus(this, e.finger);
        showPressed(true);
        break;
    case TouchPhase::Moved:
        if (!m_touching)
            break;
        // The view's takeFocus() cancels this touch here; from then on the view has the finger.
        if (m_spec.scroller && handOverIfMoved(*m_spec.scroller, e, m_spec.handOver)) {
            m_touching = false;
            showPressed(false);
            return true;
        }
        showPressed(inside);
        break;
    case TouchPhase::Ended:
        // Worked out before the fallthrough clears m_touching; a cancelled touch leaves it false.
        releases = m_touching && inside;
        [[fallthrough]];
    case TouchPhase::Cancelled:
        m_touching = false;
        showPressed(false);
        // After a hand-over the finger may already belong to the scroll view, whose focus must not
        // be cleared.
        if (stage && stage->focus(e.finger) == this)
            stage->setFocus(nullptr, e.finger);
        break;
    }
    if (m_spec.onEvent)
        return m_spec.onEvent(e);
    if (e.phase == TouchPhase::Began && m_spec.onPress)
        m_spec.onPress(e);
    if (releases && m_spec.onRelease)
        m_spec.onRelease(e);
    return true;
}

std::function<void(bool)> fillLook(RectShape& box, Color normal, Color pressed)
{
    // The box is captured by reference and must outlive the returned function.
    return [&box, normal, pressed](bool on) { box.setFill(on ? pressed : normal); };
}

} // namespace kv
