/*
 * Collects phone and password, posts them to the login service and acts on the answer. loginBtn
 * checks the fields, remembers both values in the welcome state and passes them to sendLogin,
 * which takes its pair as arguments and so does not depend on the fields. An accepted login stores
 * the user record and changes screen by the user's group; a refused one shows the error and may
 * open the SMS panel.
 */
#include "screens/account/loginPanel.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/routing.h"
#include "app/serviceRequest.h"
#include "app/userActions.h"
#include "app/userDataFile.h"
#include "platform/core/console.h"
#include "platform/platform.h"

namespace kv {

LoginPanel::LoginPanel(Group& parent, double width, double top, WelcomeHost& host, std::function<void()> onSignedIn)
    : WelcomePanel(parent, width), m_host(host), m_onSignedIn(std::move(onSignedIn))
{
    double y = addHeading("GİRİŞ YAP", "CEVAPSIZ SORU KALMAMASI İÇİN HEMEN GİRİŞ YAP", top);

    AccountFieldSpec phone;
    phone.id = "telNoText";
    phone.rules.label = kPhoneLabel;
    phone.rules.maxBytes = 11;
    phone.rules.actionName = "telNoText";
    phone.keyboard = KeyboardType::Number;
    phone.hint = "500 000-00-00";
    m_telNo = addField(std::move(phone), y);
    y += kFieldHeight + kFieldGap;

    AccountFieldSpec password;
    password.id = "sifreText";
    password.rules.label = kPasswordLabel;
    password.rules.password = true;
    password.rules.maxBytes = 30;
    password.rules.actionName = "sifreText";
    m_sifre = addField(std::move(password), y);
    y += kFieldHeight + 30;

    addButton("loginBtn", "images/girisYapBtn.png", "images/girisYapBtnHower.png", 545, 100, y, [this] {
        loginBtn();
    })->setDefault(true);
    y += 100 + 24;
    addButton("sifremiUnuttumBtn", "images/sifremiUnuttumBtn.png", "images/sifremiUnuttumBtn.png", 300, 50, y, [this] {
        addAction("sifremiUnuttumBtn");
        m_host.showPanel(PanelId::ForgotPassword);
    });
}

void LoginPanel::loginBtn()
{
    addAction("loginBtn");
    // Both fields are checked before the alert, so one message lists the missing labels, each on
    // its own line.
    std::string missing;
    if (isFieldEmpty(*m_telNo, kPhoneLabel))
        missing += std::string("\n") + kPhoneLabel;
    if (isFieldEmpty(*m_sifre, kPasswordLabel))
        missing += std::string("\n") + kPasswordLabel;
    if (!missing.empty()) {
        showOkAlert("Hata", "Bu alanları boş bırakmayın" + missing);
        return;
    }
    // The values are stored before the request, so they are already in the welcome state when a
    // refusal leads to the SMS panel.
    m_host.state().rememberedPhone = m_telNo->text();
    m_host.state().rememberedPassword = m_sifre->text();
    sendLogin(m_telNo->text(), m_sifre->text());
}

void LoginPanel::sendLogin(const std::string& phone, const std::string& password)
{
    ServiceRequest::post("user/login", {{"mobilePhone", phone}, {"password", password}})
        .guardedBy(life())
        .onSuccess([this](const ServiceAnswer& a) { onSignedIn(a); })
        .onRefusal([this](const ServiceAnswer& a) { onRefused(a); })
        .send();
}

void LoginPanel::onSignedIn(const ServiceAnswer& answer)
{
    const nlohmann::json& user = objectOf(answer.record(), "userData");
    // The panel holds no pointer to kodText, so it is looked up on the whole stage and may be
    // absent.
    if (auto* kod = platform().stage->findById("kodText"))
        kod->setAlpha(0);
    // The record is saved and meta is set before the group is examined, so both stay in place even
    // when the group has no home screen.
    globals().userData["userInfo"] = user;
    saveUserData();
    globalVars().meta = objectOf(user, "meta");
    const auto home = homeScreenFor(textOf(user, "userGroupID"));
    if (!home) {
        // No home screen to go to: the welcome screen stays usable rather than cleaned up.
        consoleLine("user/login: bilinmeyen kullanıcı grubu, ekran değişmedi");
        return;
    }
    if (m_onSignedIn)
        m_onSignedIn();
    platform().screens->gotoScreen(*home, {Effect::SlideFromRight, 400, nlohmann::json::object()});
}

// The service picks the outcome: a showPhoneConfirmWindow of 1 makes the alert's callback open the
// SMS panel, and otherwise the alert leaves the login form as it is.
void LoginPanel::onRefused(const ServiceAnswer& answer)
{
    const std::string error = answer.firstError().value_or("");
    if (wholeNumberOf(answer.record(), "showPhoneConfirmWindow") == 1) {
        showOkAlert("Uyarı", error, life().whileAlive([this] {
            m_host.state().confirmThenLogin = true;
            m_host.showPanel(PanelId::Sms);
        }));
        return;
    }
    showOkAlert("Uyarı", error);
}

} // namespace kv
