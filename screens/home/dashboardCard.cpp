#include "screens/home/dashboardCard.h"

#include "app/userActions.h"
#include "platform/display/stage.h"

#include <cmath>

namespace kv {

namespace {

constexpr double kHandOverDistance = 10;
const Color kCaptionColor = Color::rgb255(120, 124, 128);
const Color kValueColor = Color::rgb255(40, 183, 175);
const Color kHintColor = Color::rgb255(160, 163, 166);

} // namespace

DashboardCard::DashboardCard(DashboardCardSpec setup, ScrollView& scroller)
    : m_spec(std::move(setup)), m_scroller(&scroller)
{
    setId(m_spec.id);
    m_bg = add<ImageObject>("images/dashboardBg.png", kWidth, kHeight);
    m_bg->setAnchor(0, 0);
    m_bgPressed = add<ImageObject>("images/dashboardBgHover.png", kWidth, kHeight);
    m_bgPressed->setAnchor(0, 0);
    m_bgPressed->setVisible(false);

    auto* icon = add<ImageObject>(m_spec.icon, 100, 100);
    icon->setPosition(85, kHeight / 2);

    TextStyle captionStyle{"fonts/Roboto-Regular.ttf", 26, kCaptionColor, TextAlign::Left};
    auto* caption = add<TextObject>(m_spec.caption, captionStyle);
    caption->setAnchor(0, 0);
    caption->setPosition(160, 28);

    TextStyle valueStyle{"fonts/Roboto-Medium.ttf", kValueFontSize, kValueColor, TextAlign::Left};
    m_value = add<TextObject>(m_spec.value, valueStyle);
    m_value->setAnchor(0, 0.5);
    m_value->setPosition(160, kHeight / 2 + 4);

    if (!m_spec.hint.empty()) {
        TextStyle hintStyle{"fonts/Roboto-Light.ttf", 22, kHintColor, TextAlign::Right};
        auto* hint = add<TextObject>(m_spec.hint, hintStyle);
        hint->setAnchor(1, 1);
        hint->setPosition(kWidth - 30, kHeight - 24);
    }

    auto* arrow = add<ImageObject>("images/okicon.png", 24, 40);
    arrow->setPosition(kWidth - 40, kHeight / 2);

    setOnTouch([this](const TouchEvent& e) { return handle(e); });
}

void DashboardCard::setValue(const std::string& text)
{
    m_value->setText(text);
}

void DashboardCard::showPressed(bool on)
{
    m_pressed = on;
    m_bg->setVisible(!on);
    m_bgPressed->setVisible(on);
}

bool DashboardCard::handle(const TouchEvent& e)
{
    if (m_detached)
        return true;
    if (m_spec.isEnabled && !m_spec.isEnabled()) {
        if (m_pressed)
            showPressed(false);
        return true;
    }
    Stage* stage = Stage::current();
    switch (e.phase) {
    case TouchPhase::Began:
        if (stage)
            stage->setFocus(this, e.finger);
        showPressed(true);
        break;
    case TouchPhase::Moved:
        if (std::abs(e.x - e.xStart) > kHandOverDistance || std::abs(e.y - e.yStart) > kHandOverDistance) {
            showPressed(false);
            m_scroller->takeFocus(e);
        }
        break;
    case TouchPhase::Ended:
        if (stage && stage->focus(e.finger) == this)
            stage->setFocus(nullptr, e.finger);
        addAction(m_spec.id);
        showPressed(false);
        if (m_spec.onTap)
            m_spec.onTap();
        break;
    case TouchPhase::Cancelled:
        if (stage && stage->focus(e.finger) == this)
            stage->setFocus(nullptr, e.finger);
        showPressed(false);
        break;
    }
    return true;
}

void shrinkToWidth(TextObject& text, double maxWidth, double step)
{
    while (text.width() > maxWidth && text.style().size > step)
        text.setFontSize(text.style().size - step);
}

} // namespace kv
