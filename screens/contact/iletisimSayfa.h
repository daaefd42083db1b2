#pragma once
// iletisimSayfa: the contact form as a screen of its own, opened from either home's side menu. Name and
// phone are prefilled from the screen's own copy of userData.json; each entry sits behind its mirror
// text until tapped. Back, the back key and a sent message return to the home of the role in that copy.

#include "ui/appScreen.h"
#include "ui/contactForm.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace kv {

class IletisimSayfa : public AppScreen {
public:
    IletisimSayfa();
    ~IletisimSayfa() override;

    void sahneGeriGit() override;

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;
    void onWillHide() override;
    void onDestroy() override;

private:
    void leaveForHome();
    nlohmann::json m_userFile = nlohmann::json::object();
    std::unique_ptr<ContactForm> m_form;
};

} // namespace kv
