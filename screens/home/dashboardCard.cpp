/*
 * Assembles a card of fixed size from its spec and keeps only what changes later: the two
 * backgrounds and the value text. pressSpecOf prepares the touch behaviour for the base class, the
 * constructor places the parts, and the press look calls showPressed to swap the backgrounds.
 * setValue fits new text by the same m_valueFit as the first value.
 */
#include "screens/home/dashboardCard.h"

#include "app/userActions.h"
#include "platform/display/stage.h"
#include "ui/palette.h"
#include "ui/typography.h"

#include <cmath>

namespace kv {

namespace {

const Color kCaptionColor = Color::rgb255(120, 124, 128);
const Color kHintColor = Color::rgb255(160, 163, 166);

// A free function, since the Pressable base is built before any member exists. The handler holds
// copies of id and onTap, so it does not depend on the spec's lifetime.
PressableSpec pressSpecOf(const DashboardCardSpec& card, ScrollView& scroller)
{
    PressableSpec press;
    press.id = card.id;
    press.scroller = &scroller;
    press.handOver = HandOverAxis::Either;
    press.isEnabled = card.isEnabled;
    press.onRelease = [id = card.id, onTap = card.onTap](const TouchEvent&) {
        addAction(id);
        // A card without a departure still records its action; calling an empty std::function
        // would throw.
        if (onTap)
            onTap();
    };
    return press;
}

} // namespace

DashboardCard::DashboardCard(DashboardCardSpec setup, ScrollView& scroller)
    : Pressable(pressSpecOf(setup, scroller)), m_valueFit(setup.valueFit)
{
    // Set before the first fit, whatever the spec gave, so the constructor and setValue fit from
    // the same size.
    m_valueFit.designSize = kValueFontSize;
    m_bg = add<ImageObject>("images/dashboardBg.png", kWidth, kHeight);
    m_bg->setAnchor(0, 0);
    m_bgPressed = add<ImageObject>("images/dashboardBgHover.png", kWidth, kHeight);
    m_bgPressed->setAnchor(0, 0);
    // Both images exist from the start and exactly one is visible; showPressed keeps it so.
    m_bgPressed->setVisible(false);

    auto* icon = add<ImageObject>(setup.icon, 100, 100);
    icon->setPosition(85, kHeight / 2);

    TextStyle captionStyle{typography::kRegular, 26, kCaptionColor, TextAlign::Left};
    auto* caption = add<TextObject>(setup.caption, captionStyle);
    caption->setAnchor(0, 0);
    caption->setPosition(160, 28);

    TextStyle valueStyle{typography::kMedium, kValueFontSize, palette::kValueTeal, TextAlign::Left};
    m_value = add<TextObject>(setup.value, valueStyle);
    fitText(*m_value, m_valueFit);
    // Anchored at the left and the middle, so a value of any size starts at 160 and stays centred
    // on y = 104.
    m_value->setAnchor(0, 0.5);
    m_value->setPosition(160, kHeight / 2 + 4);

    if (!setup.hint.empty()) {
        TextStyle hintStyle{typography::kLight, 22, kHintColor, TextAlign::Right};
        auto* hint = add<TextObject>(setup.hint, hintStyle);
        hint->setAnchor(1, 1);
        hint->setPosition(kWidth - 30, kHeight - 24);
    }

    auto* arrow = add<ImageObject>("images/okicon.png", 24, 40);
    arrow->setPosition(kWidth - 40, kHeight / 2);

    setPressLook([this](bool on) { showPressed(on); });
}

void DashboardCard::setValue(const std::string& text)
{
    setFittedText(*m_value, text, m_valueFit);
}

void DashboardCard::showPressed(bool on)
{
    m_bg->setVisible(!on);
    m_bgPressed->setVisible(on);
}

} // namespace kv
