/*
 * Puts together the frame of a dashboard and controls how it is left. buildHome makes the page,
 * header, scroll view and side menu and must run before addCard, which stacks cards in the scroll
 * view. The menu reports opening and closing through callbacks that switch m_cardsEnabled and the
 * scroll lock. Departures through sayfaCikis or leaveNow call onLeaving, remove the handlers and
 * then change screen. m_leaving is set on the way out and not reset here, so one object serves one
 * departure.
 */
#include "screens/home/homeScreen.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/serviceAccess.h"
#include "app/serviceRequest.h"
#include "app/userActions.h"
#include "platform/display/tween.h"
#include "platform/platform.h"
#include "ui/headerBar.h"

namespace kv {

namespace {

constexpr double kLeaveMs = 400;
constexpr double kScrollBackMs = 250;
constexpr double kUnlockDelayMs = 100;

} // namespace

// MetaRefresh compares this name with the current screen's name, so it must equal the one the
// screen is registered under; otherwise the refresh stops at its first tick.
HomeScreen::HomeScreen(std::string screenName) : AppScreen(""), m_screenName(std::move(screenName)) {}

HomeScreen::~HomeScreen() = default;

void HomeScreen::buildHome(Group& view, HomeLayout layout)
{
    const Rect area = platform().stage->actualContentArea();
    const double width = platform().stage->contentWidth();

    m_page = view.add<Group>();
    auto* background = m_page->add<RectShape>(area.width, area.height);
    background->setAnchor(0, 0);
    background->setPosition(area.x, area.y);
    background->setFill(kScreenBackground);

    Group* header = m_page->add<Group>();
    auto* bar = header->add<ImageObject>("images/yeniHeaderBar.png");
    const double headerHeight = bar->contentSize().height > 0 ? bar->contentSize().height : 120;
    bar->setSize(area.width, headerHeight);
    bar->setAnchor(0, 0);
    bar->setPosition(area.x, area.y);
    auto* logo = header->add<ImageObject>("images/logo.png");
    const Size logoSize = logo->contentSize();
    // Scales the logo to 1/2.1 of the header's height at its own proportions: under a 120 high
    // header, a 200 x 100 logo becomes about 114 x 57. An image without a height would divide by
    // zero and keeps its size.
    if (logoSize.height > 0)
        logo->setSize(logoSize.width * headerHeight / 2.1 / logoSize.height, headerHeight / 2.1);
    logo->setPosition(width / 2, area.y + headerHeight / 2);

    ImageButtonSpec menuSpec;
    menuSpec.defaultImage = "images/menuBtnIcon.png";
    menuSpec.id = "yanMenuBtn";
    // detachHandlers covers only the cards and the menu, so this button is silenced by m_leaving.
    // m_menu is created at the end of buildHome and read only at the release.
    menuSpec.onRelease = [this](const TouchEvent&) {
        if (m_leaving)
            return;
        addAction("yanMenuBtn");
        m_menu->open();
    };
    m_menuButton = header->add<ImageButton>(std::move(menuSpec));
    m_menuButton->setAnchor(0.5, 0.5);
    m_menuButton->setPosition(55, area.y + headerHeight / 2);
    m_headerBadge = m_menuButton->add<ImageObject>("images/bildirimIco.png");
    m_headerBadge->setId("bildirimBadge");
    m_headerBadge->setScale(0.7);
    m_headerBadge->setPosition(m_menuButton->contentSize().width - 6, 8);
    m_headerBadge->setVisible(false);

    if (layout.withNewQuestionButton) {
        ImageButtonSpec cloud;
        cloud.defaultImage = "images/cloud.png";
        cloud.overImage = "images/cloudHover.png";
        cloud.id = "yeniSoruIconBtn";
        // The callback is copied because layout ends with buildHome while the button lives on.
        cloud.onRelease = [this, onNew = layout.onNewQuestion](const TouchEvent&) {
            addAction("yeniSoruIconBtn");
            if (!m_leaving && onNew)
                onNew();
        };
        auto* button = header->add<ImageButton>(std::move(cloud));
        button->setAnchor(0.5, 0.5);
        button->setPosition(width - 60, area.y + headerHeight / 2);
    }

    ScrollViewSpec scroll;
    scroll.width = area.width;
    scroll.height = area.y + area.height - headerHeight;
    m_dashboard = m_page->add<ScrollView>(scroll);
    m_dashboard->setAnchor(0, 0);
    m_dashboard->setPosition(area.x, area.y + headerHeight);
    // The scroll view was added after the header and would cover it; cards have to pass beneath.
    header->toFront();

    SideMenuCallbacks callbacks;
    callbacks.onOpenStarted = [this] {
        m_cardsEnabled = false;
        m_dashboard->setLocked(true);
    };
    // Cards react again as soon as closing starts, while the scroll view stays locked for another
    // 100 ms. The delayed unlock is tied to the screen's lifetime, since the screen may be gone
    // before the timer fires.
    callbacks.onCloseStarted = [this] {
        m_cardsEnabled = true;
        m_dashboard->scrollToTop(kScrollBackMs);
        platform().scheduler.after(kUnlockDelayMs, life().whileAlive([this] {
            if (m_dashboard)
                m_dashboard->setLocked(false);
        }));
    };
    // Made last because SideMenu looks up the page inside view to place its panel beneath it.
    m_menu =
        std::make_unique<SideMenu>(view, *m_page, layout.userName, std::move(layout.entries), std::move(callbacks));
}

// m_nextCardY starts at one gap, so the first card stands at 30 and the second at 60 plus kHeight;
// the scroll height ends one gap below the last card. An isEnabled given by the caller is
// overwritten.
DashboardCard* HomeScreen::addCard(DashboardCardSpec setup)
{
    setup.isEnabled = [this] { return m_cardsEnabled; };
    auto* card = m_dashboard->content().add<DashboardCard>(std::move(setup), *m_dashboard);
    card->setAnchor(0, 0);
    card->setPosition((m_dashboard->contentSize().width - DashboardCard::kWidth) / 2, m_nextCardY);
    m_nextCardY += DashboardCard::kHeight + kCardGap;
    m_dashboard->setScrollHeight(m_nextCardY);
    m_cards.push_back(card);
    return card;
}

DashboardCard* HomeScreen::addProfileCard(const std::string& name, const std::string& hint, std::function<void()> onTap)
{
    DashboardCardSpec setup;
    setup.id = "profilGroup";
    setup.icon = "images/profileIcon.png";
    setup.caption = "Merhaba,";
    setup.value = name;
    setup.hint = hint;
    setup.onTap = std::move(onTap);
    // 3 points at a time, down to 60% of the size; past that the name is cut with "…".
    setup.valueFit = {.maxWidth = kNameMaxWidth, .step = 3};
    return addCard(std::move(setup));
}

// Can run twice for one departure, from leaveNow and again from onWillHide.
void HomeScreen::detachHandlers()
{
    m_leaving = true;
    for (auto* card : m_cards)
        card->detachHandlers();
    if (m_menu)
        m_menu->detachHandlers();
}

void HomeScreen::sayfaCikis(const std::string& target, Effect effect, nlohmann::json params)
{
    if (!isShown() || m_leaving)
        return;
    leaveNow(target, {effect, kLeaveMs, std::move(params)});
}

void HomeScreen::leaveNow(const std::string& target, Transition t)
{
    onLeaving();
    detachHandlers();
    platform().screens->gotoScreen(target, std::move(t));
}

void HomeScreen::startMetaRefresh()
{
    m_refresh = std::make_unique<MetaRefresh>(m_screenName, [this](const ServiceAnswer& a) { onMetaAnswer(a); });
    m_refresh->start();
}

void HomeScreen::stopMetaRefresh()
{
    if (m_refresh)
        m_refresh->stop();
}

void HomeScreen::sendPushToken()
{
    pushKaydet(globals().projectUserID, globals().projectPushToken);
}

void HomeScreen::setHeaderBadgeVisible(bool on)
{
    if (m_headerBadge)
        m_headerBadge->setVisible(on);
}

void HomeScreen::setMenuBadgeVisible(bool on)
{
    if (m_menu)
        m_menu->setBadgeVisible(on);
}

bool HomeScreen::hasUnread(const nlohmann::json& meta)
{
    return wholeNumberOf(meta, "notificationUnreadCount").value_or(0) >= 1;
}

void HomeScreen::closeMenu()
{
    if (m_menu)
        m_menu->close();
}

void HomeScreen::confirmSignOut()
{
    platform().natives->showAlert("Uyarı", "Hesabınızdan çıkış yapmak istediğinize emin misiniz ?",
                                  {"Çıkış Yap", "İptal"}, life().whileAlive([this](int button) {
                                      // Buttons count from 1 in the order of the list: 1 is "Çıkış
                                      // Yap", and "İptal" does nothing.
                                      if (button == 1)
                                          signOut();
                                  }));
}

void HomeScreen::signOut()
{
    // Whatever the service says but "404", the user leaves: the session ends on this device either way.
    ServiceRequest::get("user/logout")
        .guardedBy(life())
        .onAnswer([this](const ServiceAnswer& answer) {
            // sayfaCikis makes its own check, so an answer that comes after another departure has
            // begun moves nothing.
            if (!answer.is404)
                sayfaCikis("welcomePage");
        })
        .send();
}

void HomeScreen::onDidShow(const nlohmann::json& /*params*/)
{
    if (m_menu)
        m_menu->setVisible(true);
    // A question list kept for its detail screen is of no use once the user is back home.
    platform().screens->removeHidden();
}

// Also covers changes of screen that did not pass through leaveNow. onLeaving is not called here;
// a refresh still running ends at its next tick, when it finds another screen current.
void HomeScreen::onWillHide()
{
    detachHandlers();
}

void HomeScreen::backKeyAction()
{
    if (isMenuOpen())
        closeMenu();
}

} // namespace kv
