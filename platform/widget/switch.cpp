/*
 * Draws a two-state button by moving the source window of one sheet image, and turns touches into
 * state changes. The touch handler takes the stage focus when a finger goes down and acts on the
 * release. It goes through setState, which settles the radio siblings and redraws, before onPress
 * gets the new state.
 */
#include "platform/widget/switch.h"

#include "platform/display/shapes.h"
#include "platform/display/stage.h"

namespace kv {

Switch::Switch(SwitchSpec setup) : m_spec(std::move(setup)), m_on(m_spec.initiallyOn)
{
    setId(m_spec.id);
    const double w = m_spec.width > 0 ? m_spec.width : m_spec.frameWidth;
    const double h = m_spec.height > 0 ? m_spec.height : m_spec.frameHeight;
    m_image = add<ImageObject>(m_spec.sheet, w, h);
    m_image->setAnchor(0, 0);
    redraw();
    setOnTouch([this](const TouchEvent& e) {
        Stage* stage = Stage::current();
        if (e.phase == TouchPhase::Began && stage)
            stage->setFocus(this, e.finger);
        if (e.phase != TouchPhase::Ended)
            return true;
        // Focus is given back before the bounds test, so a release outside the switch changes
        // nothing but still lets go of the finger.
        if (stage && stage->focus(e.finger) == this)
            stage->setFocus(nullptr, e.finger);
        if (!contentBounds().contains({e.x, e.y}))
            return true;
        // A radio button that is on stays on when pressed again; a checkbox flips.
        setState(m_spec.style == SwitchStyle::Radio ? true : !m_on);
        if (m_spec.onPress)
            m_spec.onPress(m_on);
        return true;
    });
}

void Switch::setState(bool on)
{
    m_on = on;
    if (on && m_spec.style == SwitchStyle::Radio && parent()) {
        for (const auto& sibling : parent()->children()) {
            auto* other = dynamic_cast<Switch*>(sibling.get());
            if (other && other != this && other->m_spec.style == SwitchStyle::Radio && other->m_on) {
                other->m_on = false;
                other->redraw();
            }
        }
    }
    redraw();
}

void Switch::redraw()
{
    // With frames 40 units high, off reads the sheet from y 0 and on from y 40.
    m_image->setSourceRect({0, m_on ? m_spec.frameHeight : 0, m_spec.frameWidth, m_spec.frameHeight});
}

} // namespace kv
