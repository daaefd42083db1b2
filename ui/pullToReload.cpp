/*
 * Turns the touches of a scroll view into the pull animation and the reload call. The constructor
 * puts icon and text into the list's content, so they move with it. onScroll reads the list's
 * offset on Moved touches and keeps the outcome in m_armed until the touch ends; showIcon and
 * showText start a tween only when the wanted state changes.
 */
#include "ui/pullToReload.h"

#include "platform/display/shapes.h"
#include "platform/display/tween.h"
#include "platform/widget/scrollView.h"
#include "ui/typography.h"

namespace kv {

namespace {

constexpr double kShrunk = 0.01;
const Color kGrey = Color::rgb255(150, 150, 150);

void scaleTo(DisplayObject* obj, double scale)
{
    // An earlier tween still running would pull the scale the other way.
    Tweens::cancelAll(obj);
    TweenSpec grow;
    grow.xScale = scale;
    grow.yScale = scale;
    grow.time = PullToReload::kGrowMs;
    Tweens::to(obj, std::move(grow));
}

} // namespace

PullToReload::PullToReload(ScrollView& list, double iconAbove, std::function<void()> onReload)
    : m_list(list), m_onReload(std::move(onReload))
{
    const double centre = list.width() / 2;
    m_icon = list.content().add<ImageObject>("images/refresh.png", 64, 64);
    m_icon->setId("refreshIcon");
    m_icon->setPosition(centre, -iconAbove);
    TextStyle style{typography::kRegular, typography::kBody, kGrey, TextAlign::Center};
    m_text = list.content().add<TextObject>("Yenile", style);
    m_text->setPosition(centre, -iconAbove + 55);
    // The starting scale must agree with m_textShown = false, or the first showText(true) would
    // have nothing to grow.
    m_text->setScale(kShrunk);
}

void PullToReload::showIcon(bool on)
{
    if (on == m_iconShown)
        return;
    m_iconShown = on;
    scaleTo(m_icon, on ? 1.0 : kShrunk);
}

void PullToReload::showText(bool on)
{
    if (on == m_textShown)
        return;
    m_textShown = on;
    scaleTo(m_text, on ? 1.0 : kShrunk);
}

void PullToReload::onScroll(const TouchEvent& e)
{
    if (e.phase == TouchPhase::Moved) {
        const double d = m_list.contentOffset();
        if (d <= 0)
            return;
        m_icon->setRotation(d);
        showIcon(true);
        // Exactly 150 does not arm, and moving back to it disarms.
        m_armed = d > kArmDistance;
        showText(m_armed);
        return;
    }
    if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) {
        showIcon(false);
        showText(false);
        const bool reload = m_armed && e.phase == TouchPhase::Ended; // a cancelled touch was not a release
        // Cleared before the callback, which therefore sees isArmed() as false.
        m_armed = false;
        if (reload && m_onReload)
            m_onReload();
    }
}

} // namespace kv
