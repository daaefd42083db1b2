/*
 * Builds the four-tab bar and reports presses, but a press changes nothing on the bar by itself:
 * it only hands the tab number to onPress. The look is changed in two separate steps,
 * setSelected() for the labels and moveIndicator() for the bar under them. Tab numbers run from 1
 * to 4, array indexes from 0 to 3.
 */
#include "screens/account/welcomeTabBar.h"

#include "app/textFunctions.h"
#include "platform/display/touch.h"
#include "platform/display/tween.h"
#include "screens/account/welcomePanel.h"
#include "ui/typography.h"

#include <string>

namespace kv {

namespace {

constexpr const char* kTabLabels[4] = {"Anasayfa", "Nasıl Çalışır", "Hakkında", "İletişim"};
constexpr double kIndicatorHeight = 5;

} // namespace

WelcomeTabBar::WelcomeTabBar(Group& parent, double x, double y, double width, std::function<void(int)> onPress)
    : m_root(parent.add<Group>()), m_x(x), m_width(width)
{
    m_root->setPosition(0, y);
    auto* band = m_root->add<RectShape>(width, kHeight);
    band->setAnchor(0, 0);
    band->setPosition(x, 0);
    band->setFill(Color{1, 1, 1, 1});
    auto* rule = m_root->add<RectShape>(width, 1.5);
    rule->setAnchor(0, 0);
    rule->setPosition(x, kHeight - 1.5);
    rule->setFill(kFieldFrame);

    const double tabWidth = width / 4;
    for (int i = 0; i < 4; ++i) {
        auto* tab = m_root->add<Group>();
        const std::string id = "tab" + std::to_string(i + 1);
        tab->setId(id);
        tab->setAccessibleRole(AccessibleRole::PageTab);
        tab->setPosition(x + tabWidth * i, 0);
        auto* area = tab->add<RectShape>(tabWidth, kHeight);
        area->setAnchor(0, 0);
        // Alpha 0 keeps the area invisible; it is marked hit-testable so that the whole tab takes
        // touches, not just the label.
        area->setFill(Color{1, 1, 1, 0});
        area->setHitTestable(true);
        TextStyle style;
        style.font = typography::kMedium;
        style.size = 25;
        style.align = TextAlign::Center;
        m_labels[i] = tab->add<TextObject>(kTabLabels[i], style);
        m_labels[i]->setPosition(tabWidth / 2, kHeight / 2);
        tab->setOnTouch([id, onPress](const TouchEvent& e) {
            if (e.phase == TouchPhase::Began && onPress) {
                // The number is what follows "tab" in the id, so "tab3" gives 3; with no second
                // piece it falls back to 1.
                const auto pieces = split(id, "tab");
                onPress(pieces.size() > 1 ? std::stoi(pieces[1]) : 1);
            }
            return true;
        });
    }
    m_indicator = m_root->add<RectShape>(tabWidth * 0.8, kIndicatorHeight);
    m_indicator->setId("tabIndicator");
    m_indicator->setAnchor(0.5, 1);
    m_indicator->setFill(kAccentTeal);
    // With x 0 and width 640 a tab is 160 wide, the bar 128, and its centre for tab 1 is 80.
    m_indicator->setPosition(indicatorCentre(1), kHeight);
    setSelected(1);
}

void WelcomeTabBar::setSelected(int tab)
{
    m_selected = tab;
    for (int i = 0; i < 4; ++i) {
        m_labels[i]->setColor(i + 1 == tab ? kAccentTeal : Color::rgb255(90, 96, 102));
        m_labels[i]->parent()->setAccessibleSelected(i + 1 == tab);
    }
}

void WelcomeTabBar::moveIndicator(int tab, double ms)
{
    // A slide still running would go on pulling x towards the earlier tab, so it is ended first.
    Tweens::cancelAll(m_indicator);
    TweenSpec setup;
    setup.x = indicatorCentre(tab);
    setup.time = ms;
    Tweens::to(m_indicator, std::move(setup));
}

} // namespace kv
