#pragma once
// What the student and teacher dashboards share: the page (background, header with the menu button and
// its unread badge, the scrolling column of cards), the side menu with its gating, the leave operation
// sayfaCikis, the sign-out with user/logout, the push-token registration and the 3000 ms metadata
// refresh. Each home adds its own cards, menu entries, metadata handling and push routing.

#include "screens/home/dashboardCard.h"
#include "screens/home/metaRefresh.h"
#include "screens/home/sideMenu.h"
#include "ui/appScreen.h"

#include "platform/navigation/screenManager.h"
#include "platform/widget/imageButton.h"
#include "platform/widget/scrollView.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

struct HomeLayout {
    std::string userName;
    bool withNewQuestionButton = false;
    std::function<void()> onNewQuestion; // the header's cloud button, after "yeniSoruIconBtn" is recorded
    std::vector<SideMenuEntry> entries;
};

class HomeScreen : public AppScreen {
public:
    static constexpr double kCardGap = 30;
    static constexpr double kNameMaxWidth = 340;

    explicit HomeScreen(std::string screenName);
    ~HomeScreen() override;

    // Leaves for target with the effect over 400 ms, only while the screen is shown; first the key
    // listener and the touch handlers of the cards, the menu button and the close area go.
    void sayfaCikis(const std::string& target, Effect effect = Effect::SlideFromRight,
                    nlohmann::json params = nlohmann::json::object());

    [[nodiscard]] bool isMenuOpen() const { return m_menu && m_menu->isOpen(); }
    [[nodiscard]] bool isMenuReady() const { return m_menu && m_menu->isReady(); }

protected:
    // Builds the page, the header and the side menu into view; cards follow through addCard().
    void buildHome(Group& view, HomeLayout layout);
    DashboardCard* addCard(DashboardCardSpec setup);
    // The profile card's value, shrunk until it fits.
    DashboardCard* addProfileCard(const std::string& name, const std::string& hint, std::function<void()> onTap);

    // Removes the handlers and changes screen at once, whether or not the screen is shown (push routing,
    // the credit card after its own check).
    void leaveNow(const std::string& target, Transition t);
    // Called just before any departure removes the handlers (the teacher stops its refresh here).
    virtual void onLeaving() {}

    void startMetaRefresh();
    void stopMetaRefresh();
    virtual void onMetaAnswer(const ServiceAnswer& answer) = 0;

    // Registers the device's push ids with the service (every entry).
    static void sendPushToken();
    // The unread badges: on the menu button (bildirimBadge) and on the bildirimlerBtn entry.
    void setHeaderBadgeVisible(bool on);
    void setMenuBadgeVisible(bool on);
    [[nodiscard]] static bool hasUnread(const nlohmann::json& meta);

    // The "Uyarı" confirmation and, on "Çıkış Yap", user/logout.
    void confirmSignOut();
    void closeMenu();

    void onDidShow(const nlohmann::json& params) override;
    void onWillHide() override;
    void backKeyAction() override;

    [[nodiscard]] bool isShown() const { return isActive(); }
    [[nodiscard]] bool isLeaving() const { return m_leaving; }

private:
    void detachHandlers();
    void signOut();
    std::string m_screenName;
    Group* m_page = nullptr;
    ScrollView* m_dashboard = nullptr;
    ImageButton* m_menuButton = nullptr;
    ImageObject* m_headerBadge = nullptr;
    std::unique_ptr<SideMenu> m_menu;
    std::unique_ptr<MetaRefresh> m_refresh;
    std::vector<DashboardCard*> m_cards;
    double m_nextCardY = kCardGap;
    bool m_cardsEnabled = true;
    bool m_leaving = false;
};

} // namespace kv
