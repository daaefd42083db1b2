#include "ui/geciciPair.h"

#include "app/userActions.h"
#include "platform/display/touch.h"
#include "platform/platform.h"

namespace kv {

GeciciPair::GeciciPair(TextObject& text, NativeField& field, std::string geciciActionName, int maxLines,
                       DisplayObject* box, std::string label)
    : m_text(&text), m_field(&field),
      m_action(std::move(geciciActionName)), m_fit{.maxWidth = text.wrapWidth() > 0 ? text.wrapWidth()
                                                                                    : field.contentSize().width,
                                                   .maxLines = maxLines,
                                                   .designSize = text.style().size}
{
    fitText(*m_text, m_fit);
    m_label = label.empty() ? field.accessible().name : std::move(label);
    m_text->setAccessibleRole(AccessibleRole::TextEntry);
    m_text->setAccessibleName(m_label);
    if (m_field->accessible().name.empty())
        m_field->setAccessibleName(m_label);
    m_field->setVisible(false);
    m_text->setVisible(true);
    for (DisplayObject* target : {static_cast<DisplayObject*>(m_text), box}) {
        if (!target)
            continue;
        target->setOnTouch([this](const TouchEvent& e) {
            // Once the field shows, a touch on the frame around it is the field's own (the backend's).
            if (e.phase == TouchPhase::Ended && m_text->isVisible())
                switchToField();
            return true;
        });
        // The tap of the same release is the pair's too: falling through to the screen's focus-clearing
        // background it would take the focus straight back, and the field would keep showing its label.
        target->setOnTap([](const TapEvent&) { return true; });
    }
}

void GeciciPair::switchToField()
{
    addAction(m_action);
    m_text->setVisible(false);
    m_field->setAlpha(1);
    m_field->setVisible(true);
    platform().natives->setKeyboardFocus(m_field);
}

void GeciciPair::switchToText()
{
    m_field->setVisible(false);
    m_text->setVisible(true);
}

void GeciciPair::mirror(const std::string& fieldText)
{
    setFittedText(*m_text, fieldText, m_fit);
    m_text->setAccessibleName(m_label); // fitting names a cut text by its whole value; the pair keeps its label
}

} // namespace kv
