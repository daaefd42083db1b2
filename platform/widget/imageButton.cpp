#include "platform/widget/imageButton.h"

#include "platform/display/stage.h"
#include "platform/native/focusOrder.h"

namespace kv {

namespace {

std::vector<ImageButton*>& liveButtons()
{
    static std::vector<ImageButton*> buttons;
    return buttons;
}

ImageObject* makeImage(Group& g, const std::string& path, double w, double h)
{
    auto* img = w > 0 && h > 0 ? g.add<ImageObject>(path, w, h) : g.add<ImageObject>(path);
    img->setAnchor(0, 0);
    return img;
}

} // namespace

ImageButton::ImageButton(ImageButtonSpec setup) : m_spec(std::move(setup))
{
    setId(m_spec.id);
    m_default = makeImage(*this, m_spec.defaultImage, m_spec.width, m_spec.height);
    const Size size = m_default->contentSize();
    m_over = makeImage(*this, m_spec.overImage.empty() ? m_spec.defaultImage : m_spec.overImage, size.width, size.height);
    m_over->setVisible(false);
    if (!m_spec.label.empty() || m_spec.labelOverColor) {
        m_label = add<TextObject>(m_spec.label, m_spec.labelStyle);
        m_label->setPosition(size.width / 2, size.height / 2);
    }
    setOnTouch([this](const TouchEvent& e) { return handle(e); });
    liveButtons().push_back(this);
}

ImageButton::~ImageButton()
{
    std::erase(liveButtons(), this);
}

ImageButton* ImageButton::shownDefault()
{
    const auto& buttons = liveButtons();
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        ImageButton* b = *it;
        if (b->m_isDefault && b->m_enabled && isShownOnScreen(*b))
            return b;
    }
    return nullptr;
}

void ImageButton::press()
{
    const Rect bounds = contentBounds();
    TouchEvent e;
    e.x = e.xStart = bounds.x + bounds.width / 2;
    e.y = e.yStart = bounds.y + bounds.height / 2;
    e.target = this;
    for (const TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
        e.phase = phase;
        const auto listener = onTouch(); // a release may replace or remove it
        if (!listener)
            return;
        listener(e);
    }
}

const std::string& ImageButton::label() const
{
    static const std::string none;
    return m_label ? m_label->text() : none;
}

void ImageButton::setLabel(std::string text)
{
    if (!m_label) {
        const Size size = m_default->contentSize();
        m_label = add<TextObject>(std::string{}, m_spec.labelStyle);
        m_label->setPosition(size.width / 2, size.height / 2);
    }
    m_spec.label = text;
    m_label->setText(std::move(text));
}

void ImageButton::showPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    m_default->setVisible(!pressed);
    m_over->setVisible(pressed);
    if (m_label && m_spec.labelOverColor)
        m_label->setColor(pressed ? *m_spec.labelOverColor : m_spec.labelStyle.color);
}

bool ImageButton::handle(const TouchEvent& e)
{
    // A disabled button still swallows the touch, so nothing underneath reacts through it.
    if (!m_enabled)
        return true;
    const bool inside = contentBounds().contains({e.x, e.y});
    Stage* stage = Stage::current();
    switch (e.phase) {
    case TouchPhase::Began:
        if (stage)
            stage->setFocus(this, e.finger);
        showPressed(true);
        break;
    case TouchPhase::Moved:
        showPressed(inside);
        break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        showPressed(false);
        if (stage && stage->focus(e.finger) == this)
            stage->setFocus(nullptr, e.finger);
        break;
    }
    if (m_spec.onEvent)
        return m_spec.onEvent(e);
    if (e.phase == TouchPhase::Began && m_spec.onPress)
        m_spec.onPress(e);
    if (e.phase == TouchPhase::Ended && inside && m_spec.onRelease)
        m_spec.onRelease(e);
    return true;
}

} // namespace kv
