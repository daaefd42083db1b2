/*
 * Draws a bar split into two pressable halves and marks one of them, or neither, as active. The
 * constructor adds the bar picture, the halves and the underline to the given parent and ends with
 * setActive(), which needs the labels and the underline to exist. A press runs the callback it was
 * given and does not change the marking; the owner calls setActive() for that.
 */
#include "screens/account/welcomeBottomBar.h"

#include "platform/display/touch.h"
#include "platform/display/tween.h"
#include "platform/widget/pressable.h"
#include "screens/account/welcomePanel.h"
#include "ui/typography.h"

namespace kv {

namespace {

constexpr double kUnderlineHeight = 6;
constexpr double kUnderlineMs = 200;

} // namespace

WelcomeBottomBar::WelcomeBottomBar(Group& parent, double x, double bottom, double width, std::function<void()> onGiris,
                                   std::function<void()> onKayitOl)
    : m_x(x), m_width(width)
{
    auto* bar = parent.add<ImageObject>("images/anaSayfaButtonBar.png", width, kHeight);
    bar->setAnchor(0, 1);
    bar->setPosition(x, bottom);

    const auto makeArea = [&](const char* id, const char* label, double left, std::function<void()> onRelease) {
        PressableSpec press;
        press.id = id;
        press.onRelease = [onRelease = std::move(onRelease)](const TouchEvent&) {
            if (onRelease)
                onRelease();
        };
        auto* area = parent.add<Pressable>(std::move(press));
        area->setAccessibleRole(AccessibleRole::PageTab); // the two halves switch the form below, as tabs do
        area->setPosition(left, bottom - kHeight);
        auto* hit = area->add<RectShape>(width / 2, kHeight);
        hit->setAnchor(0, 0);
        hit->setFill(Color{1, 1, 1, 0});
        // The fill is fully transparent, so hit testing is switched on explicitly to let the whole
        // half take touches.
        hit->setHitTestable(true);
        TextStyle style;
        style.font = typography::kBold;
        style.size = typography::kBody;
        style.align = TextAlign::Center;
        auto* text = area->add<TextObject>(label, style);
        // A quarter of the bar is the middle of a half: with a width of 720 each half is 360 and
        // the label sits at 180.
        text->setPosition(width / 4, kHeight / 2);
        return text;
    };
    m_giris = makeArea("girisBtnEtkiAlan", "GİRİŞ", x, std::move(onGiris));
    m_kayitOl = makeArea("kayitOlBtnEtkiAlan", "KAYIT OL", x + width / 2, std::move(onKayitOl));

    m_underline = parent.add<RectShape>(width / 2, kUnderlineHeight);
    m_underline->setId("altCizgi");
    m_underline->setAnchor(0, 1);
    m_underline->setFill(kAccentTeal);
    m_underline->setPosition(x, bottom);
    setActive(Active::Giris);
}

void WelcomeBottomBar::setActive(Active active)
{
    m_active = active;
    const Color black{0, 0, 0, 1};
    m_giris->setColor(active == Active::Giris ? kAccentTeal : black);
    m_kayitOl->setColor(active == Active::KayitOl ? kAccentTeal : black);
    // makeArea returned the label, so its parent is the Pressable that carries the tab role.
    m_giris->parent()->setAccessibleSelected(active == Active::Giris);
    m_kayitOl->parent()->setAccessibleSelected(active == Active::KayitOl);
    // Off the screen to the left when neither half is active.
    const double x = active == Active::Giris ? m_x : active == Active::KayitOl ? m_x + m_width / 2 : m_x - m_width;
    // With m_x 0 and a width of 720 the target is 0, 360 or -720; the last leaves the right edge
    // of the 360 wide underline at -360. A slide still running is cancelled so that two tweens do
    // not both set x.
    Tweens::cancelAll(m_underline);
    TweenSpec setup;
    setup.x = x;
    setup.time = kUnderlineMs;
    Tweens::to(m_underline, std::move(setup));
}

} // namespace kv
