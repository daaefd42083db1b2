#include "screens/home/sideMenu.h"

#include "app/userActions.h"
#include "platform/display/stage.h"
#include "platform/display/textFit.h"
#include "platform/display/tween.h"
#include "platform/native/natives.h"
#include "platform/platform.h"

#include <algorithm>

namespace kv {

namespace {

constexpr double kOpenX = 1; // the open panel sits one unit in from the left edge
constexpr double kEntryHeight = 90;
constexpr double kNameWidth = 200;
const Color kNameColor = Color::rgb255(255, 255, 255);

} // namespace

SideMenu::SideMenu(Group& parent, Group& page, const std::string& userName, std::vector<SideMenuEntry> entries,
                   SideMenuCallbacks callbacks)
    : m_parent(&parent), m_page(&page), m_callbacks(std::move(callbacks)), m_pageHomeX(page.x())
{
    const Rect area = platform().stage->actualContentArea();
    const double top = area.isEmpty() ? 0 : area.y;
    const double height = area.isEmpty() ? platform().stage->contentHeight() : area.height;

    auto panel = std::make_unique<Group>();
    m_panel = panel.get();
    m_panel->setId("yanMenu");
    m_panel->setAccessibleName("Menü");
    // Under the page, so that the page hides it while the menu is closed.
    const int pageIndex = [&] {
        for (int i = 0; i < parent.numChildren(); ++i)
            if (parent.child(i) == &page)
                return i;
        return 0;
    }();
    parent.insert(std::move(panel), pageIndex);
    m_panel->setPosition(kOpenX - kSlide, 0);
    m_panel->setVisible(false);

    // At the size it was drawn, never squeezed to a shorter screen: its teal band ends 290 units down,
    // where the entries begin, so both lines of a long name stay on it (white on white otherwise). On a
    // shorter screen the clip cuts what runs past the screen's edge; on a taller one it is stretched.
    // The open panel stands one unit in from the screen's left edge; its background fills that unit
    // too, or what lies behind the menu shows there as a thin line at some window sizes.
    const double left = (area.isEmpty() ? 0 : area.x) - kOpenX;
    auto* backing = m_panel->add<Group>();
    backing->setClip(kWidth - left, height);
    backing->setAnchor(0, 0);
    backing->setPosition(left, top);
    auto* bg = backing->add<ImageObject>("images/yanMenuBg.png", kWidth - left, std::max(height, kBackgroundHeight));
    bg->setAnchor(0, 0);
    bg->setPosition(0, 0);
    // A touch on the panel's background must not fall through to the page beneath it.
    bg->setOnTouch([](const TouchEvent&) { return true; });

    auto* avatar = m_panel->add<ImageObject>("images/profileIcon.png", 150, 150);
    avatar->setPosition(kWidth / 2, top + 120);

    TextStyle nameStyle{"fonts/Roboto-Regular.ttf", 26, kNameColor, TextAlign::Center};
    auto* name = m_panel->add<TextObject>(userName, nameStyle, kNameWidth);
    name->setId("yanMenuAdSoyad");
    // Two lines at most: the first entry starts 85 units below the name.
    fitText(*name, {.maxWidth = kNameWidth, .maxLines = 2});
    name->setAnchor(0.5, 0);
    name->setPosition(kWidth / 2, top + 205);

    double y = top + 290;
    for (auto& entry : entries) {
        ImageButtonSpec setup;
        setup.defaultImage = "images/yanMenu/" + entry.name + ".png";
        setup.overImage = "images/yanMenu/" + entry.name + "Hover.png";
        setup.id = entry.name;
        setup.onRelease = [this, entry = std::move(entry)](const TouchEvent&) {
            addAction(entry.name);
            if (entry.needsReady && !m_ready)
                return;
            if (entry.effect)
                entry.effect();
        };
        const std::string entryName = setup.id;
        auto* button = m_panel->add<ImageButton>(std::move(setup));
        button->setPosition(5, y);
        if (entryName == "bildirimlerBtn") {
            m_badge = button->add<ImageObject>("images/bildirimIco.png");
            m_badge->setId("bildirimBadgeMenu");
            m_badge->setScale(0.5);
            m_badge->setPosition(250, kEntryHeight / 2);
            m_badge->setVisible(false);
        }
        y += kEntryHeight;
    }
}

SideMenu::~SideMenu() = default;

void SideMenu::setVisible(bool on)
{
    m_panel->setVisible(on);
}

void SideMenu::setBadgeVisible(bool on)
{
    if (m_badge)
        m_badge->setVisible(on);
}

bool SideMenu::isBadgeVisible() const
{
    return m_badge && m_badge->isVisible();
}

void SideMenu::slide(double pageX, double menuX, std::function<void()> done)
{
    TweenSpec page;
    page.x = pageX;
    page.time = kSlideMs;
    page.easing = Easing::OutExpo;
    // A slide may start while an earlier one still runs; cancelling lets both objects go on from
    // where they are.
    Tweens::cancelAll(m_page);
    Tweens::to(m_page, page);

    TweenSpec menu;
    menu.x = menuX;
    menu.time = kSlideMs;
    menu.easing = Easing::OutExpo;
    menu.onComplete = m_life.whileAlive(std::move(done));
    Tweens::cancelAll(m_panel);
    Tweens::to(m_panel, menu);
}

void SideMenu::open()
{
    if (m_open)
        return;
    slide(m_pageHomeX + kSlide, kOpenX, [this] { m_ready = true; });

    m_open = true;
    const Rect area = platform().stage->actualContentArea();
    const double left = kOpenX + kWidth;
    const double right = area.isEmpty() ? platform().stage->contentWidth() : area.x + area.width;
    const double top = area.isEmpty() ? 0 : area.y;
    const double height = area.isEmpty() ? platform().stage->contentHeight() : area.height;
    m_closeArea = m_parent->add<ImageObject>("images/yanMenu/yanMenuEtkiAlan.png", right - left, height);
    m_closeArea->setId("yanMenuEtkiAlan");
    m_closeArea->setAccessibleRole(AccessibleRole::Ignored); // Escape closes the dialog, as every dialog
    m_closeArea->setAnchor(0, 0);
    m_closeArea->setPosition(left, top);
    m_closeArea->setOnTouch([this](const TouchEvent& e) {
        Stage* stage = Stage::current();
        if (e.phase == TouchPhase::Began && stage)
            stage->setFocus(m_closeArea, e.finger);
        if (e.phase != TouchPhase::Ended)
            return true;
        if (stage)
            stage->setFocus(nullptr, e.finger);
        if (m_detached)
            return true;
        addAction("yanMenuEtkiAlan");
        // The finger is held here from its start, so check that it was also lifted over the area.
        if (m_closeArea && m_closeArea->contentBounds().contains({e.x, e.y}))
            close();
        return true;
    });
    // A dialog to assistive technology and the keyboard: the page slid aside is not read and not
    // reached while the menu is open, though it shows beside it.
    m_panel->setAccessibleRole(AccessibleRole::Dialog);
    m_page->setAccessibleRole(AccessibleRole::Ignored);
    DisplayObject::markSceneChanged();
    platform().natives->setKeyboardFocus(nullptr);
    if (auto* stage = Stage::current())
        stage->setFocus(nullptr);
    if (m_callbacks.onOpenStarted)
        m_callbacks.onOpenStarted();
}

void SideMenu::close()
{
    if (!m_open)
        return;
    slide(m_pageHomeX, kOpenX - kSlide, [this] {
        m_open = false;
        m_ready = false;
    });
    if (m_closeArea) {
        m_closeArea->removeSelf();
        m_closeArea = nullptr;
    }
    // The page is read and reached again at once, so the focus can go back to the button that opened it.
    m_panel->setAccessibleRole(AccessibleRole::Inferred);
    m_page->setAccessibleRole(AccessibleRole::Inferred);
    DisplayObject::markSceneChanged();
    if (m_callbacks.onCloseStarted)
        m_callbacks.onCloseStarted();
}

} // namespace kv
