#pragma once
// The new-password panel, opened by a password link: sends the link's PIN and phone with the new
// password twice.

#include "screens/account/welcomePanel.h"
#include "screens/account/welcomeState.h"

namespace kv {

struct ServiceAnswer;

class NewPasswordPanel : public WelcomePanel {
public:
    NewPasswordPanel(Group& parent, double width, double top, WelcomeHost& host);
    void yeniSifreGonderBtn();

    static constexpr const char* kPasswordLabel = "YENİ ŞİFRE";
    static constexpr const char* kPasswordAgainLabel = "YENİ ŞİFRE TEKRAR";

private:
    WelcomeHost& m_host;
    NativeField* m_yeniSifre = nullptr;
    NativeField* m_yeniSifreTekrar = nullptr;
};

} // namespace kv
