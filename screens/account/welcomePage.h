#pragma once
// welcomePage: the screen of a signed-out device. Header, four tabs ("Anasayfa" with the account
// panels and the bottom bar, "Nasıl Çalışır", "Hakkında", "İletişim" with the contact form), the
// password link (from urlVar at build and from the opened-with-URL event) and its own back-key rule.

#include "screens/account/welcomeState.h"
#include "ui/appScreen.h"

#include <array>
#include <memory>

namespace kv {

class ContactForm;
class LoginPanel;
class ForgotPasswordPanel;
class RegisterPanel;
class SmsPanel;
class NewPasswordPanel;
class WelcomePanel;
class WelcomeTabBar;
class WelcomeBottomBar;
struct ServiceAnswer;

class WelcomePage : public AppScreen, public WelcomeHost {
public:
    WelcomePage();
    ~WelcomePage() override;

    // WelcomeHost
    [[nodiscard]] WelcomeState& state() override { return m_state; }
    void showPanel(PanelId panel) override;
    void login(const std::string& phone, const std::string& password) override;
    void openClassPicker(TextObject* target) override;
    [[nodiscard]] bool isWelcomeCurrent() const override { return isCurrent(); }

    void pickerHide() override;
    void pickerReturn() override;

    // Tab N pressed (1..4).
    void tabPressed(int tab);
    void girisBtnEtkiAlan();
    void kayitOlBtnEtkiAlan();
    // Opens a password link; a link without its values does nothing.
    void openPasswordLink(const std::string& url);

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;
    void onDestroy() override;
    [[nodiscard]] bool usesFrameBackKey() const override { return false; }

private:
    void buildHeader(Group& view);
    void buildTabs(Group& view);
    void buildHomeTab(Group& tab);
    void buildImageTab(Group& tab, const std::string& image, const std::string& id);
    void buildContactTab(Group& tab);
    void loadClassList();
    void onClassList(const ServiceAnswer& answer);
    bool onKey(const struct KeyEvent& e);
    void slideTabs(int from, int to, double ms);
    void returnToFirstTab();
    [[nodiscard]] WelcomePanel& panel(PanelId id) const;
    // Fades every panel but `keep` out over ms.
    void fadeOutOthers(PanelId keep, double ms);
    // Run after a successful login and when the screen is destroyed.
    void welcomeCleanUp();

    WelcomeState m_state;
    double m_contentTop = 0; // y where the tab contents begin
    std::array<Group*, 4> m_tabGroups{};
    std::unique_ptr<WelcomeTabBar> m_tabBar;
    std::unique_ptr<WelcomeBottomBar> m_bottomBar;
    std::unique_ptr<LoginPanel> m_login;
    std::unique_ptr<ForgotPasswordPanel> m_forgot;
    std::unique_ptr<RegisterPanel> m_register;
    std::unique_ptr<SmsPanel> m_sms;
    std::unique_ptr<NewPasswordPanel> m_newPassword;
    std::unique_ptr<ContactForm> m_contact;
    bool m_cleanedUp = false;
};

} // namespace kv
