#pragma once
// The forgotten-password panel: asks the service to send a password link to a phone number.

#include "screens/account/welcomePanel.h"
#include "screens/account/welcomeState.h"

namespace kv {

struct ServiceAnswer;

class ForgotPasswordPanel : public WelcomePanel {
public:
    ForgotPasswordPanel(Group& parent, double width, double top, WelcomeHost& host);
    void sifremiUnuttumGonderBtn();

    static constexpr const char* kPhoneLabel = "TELEFON NUMARASI";

private:
    WelcomeHost& m_host;
    NativeField* m_telNo = nullptr;
};

} // namespace kv
