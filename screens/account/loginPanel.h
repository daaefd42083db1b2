#pragma once
// The login panel: phone and password, the login request and its answer (which also serves the
// automatic login after an SMS confirmation), and the link to the forgotten-password panel.

#include "screens/account/welcomePanel.h"
#include "screens/account/welcomeState.h"

#include <functional>

namespace kv {

struct ServiceAnswer;

class LoginPanel : public WelcomePanel {
public:
    // onSignedIn runs after a successful login has stored the user record, before routing.
    LoginPanel(Group& parent, double width, double top, WelcomeHost& host, std::function<void()> onSignedIn);

    void loginBtn();
    void sendLogin(const std::string& phone, const std::string& password);

    [[nodiscard]] NativeField& telNoText() const { return *m_telNo; }
    [[nodiscard]] NativeField& sifreText() const { return *m_sifre; }

    static constexpr const char* kPhoneLabel = "TELEFON NUMARASI";
    static constexpr const char* kPasswordLabel = "ŞİFRE";

private:
    void onSignedIn(const ServiceAnswer& answer);
    void onRefused(const ServiceAnswer& answer);

    WelcomeHost& m_host;
    std::function<void()> m_onSignedIn;
    NativeField* m_telNo = nullptr;
    NativeField* m_sifre = nullptr;
};

} // namespace kv
