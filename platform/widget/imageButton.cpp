/*
 * Stacks two images of one size and an optional label in a Pressable group, and swaps the visible
 * image when the press look changes. Touch logic stays in Pressable, which gets the callbacks from
 * the constructor and calls back showPressed(). A list shared by the live buttons lets
 * shownDefault() find the main button, which press() can then work without a finger.
 */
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

// A size counts when both sides are positive: 120 x 0 falls back to the image's own size. Anchor
// 0, 0 puts the top left corner at the group's origin, which the label's centring relies on.
ImageObject* makeImage(Group& g, const std::string& path, double w, double h)
{
    auto* img = w > 0 && h > 0 ? g.add<ImageObject>(path, w, h) : g.add<ImageObject>(path);
    img->setAnchor(0, 0);
    return img;
}

PressableSpec pressSpecOf(const ImageButtonSpec& setup)
{
    PressableSpec press;
    press.id = setup.id;
    press.onPress = setup.onPress;
    press.onRelease = setup.onRelease;
    press.onEvent = setup.onEvent;
    return press;
}

} // namespace

// The base is initialised before m_spec, so pressSpecOf() copies the callbacks out before setup is
// moved from.
ImageButton::ImageButton(ImageButtonSpec setup) : Pressable(pressSpecOf(setup)), m_spec(std::move(setup))
{
    m_default = makeImage(*this, m_spec.defaultImage, m_spec.width, m_spec.height);
    const Size size = m_default->contentSize();
    // The pressed image takes the default image's measured size, so the button does not change
    // size under the finger.
    m_over =
        makeImage(*this, m_spec.overImage.empty() ? m_spec.defaultImage : m_spec.overImage, size.width, size.height);
    m_over->setVisible(false);
    if (!m_spec.label.empty() || m_spec.labelOverColor) {
        m_label = add<TextObject>(m_spec.label, m_spec.labelStyle);
        m_label->setPosition(size.width / 2, size.height / 2);
    }
    setPressLook([this](bool pressed) { showPressed(pressed); });
    liveButtons().push_back(this);
}

ImageButton::~ImageButton()
{
    std::erase(liveButtons(), this);
}

ImageButton* ImageButton::shownDefault()
{
    const auto& buttons = liveButtons();
    // Buttons are appended when built, so walking backwards meets the newest first.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        ImageButton* b = *it;
        if (b->m_isDefault && b->isEnabled() && isShownOnScreen(*b))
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
    // The result is a reference, so the no-label case needs a string that outlives the call.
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
    m_default->setVisible(!pressed);
    m_over->setVisible(pressed);
    if (m_label && m_spec.labelOverColor)
        m_label->setColor(pressed ? *m_spec.labelOverColor : m_spec.labelStyle.color);
}

} // namespace kv
