/*
 * Builds a form with two password fields and posts both entries to the password change service,
 * along with the phone and PIN kept in the welcome state. Both fields must be filled before
 * anything is sent. A success shows the service's message and then opens the login panel.
 */
#include "screens/account/newPasswordPanel.h"

#include "app/serviceRequest.h"
#include "app/userActions.h"
#include "platform/platform.h"

namespace kv {

NewPasswordPanel::NewPasswordPanel(Group& parent, double width, double top, WelcomeHost& host)
    : WelcomePanel(parent, width), m_host(host)
{
    double y = addHeading("YENİ ŞİFRE", "YENİ ŞİFRE BELİRLEYEREK GİRİŞ YAPABİLİRSİNİZ", top);
    AccountFieldSpec first;
    first.id = "yeniSifreText";
    first.rules.label = kPasswordLabel;
    first.rules.password = true;
    // The limit equals the 30 bytes of LoginPanel's password field, so a password that fits here
    // can also be typed there; change them together.
    first.rules.maxBytes = 30;
    first.rules.actionName = "yeniSifreTextEvent";
    m_yeniSifre = addField(std::move(first), y);
    y += kFieldHeight + kFieldGap;

    AccountFieldSpec second;
    second.id = "yeniSifreTekrarText";
    second.rules.label = kPasswordAgainLabel;
    second.rules.password = true;
    second.rules.maxBytes = 30;
    second.rules.actionName = "yeniSifreTextTekrarEvent";
    m_yeniSifreTekrar = addField(std::move(second), y);
    y += kFieldHeight + 30;

    addButton("yeniSifreGonderBtn", "images/formGonderBtn.png", "images/formGonderBtnHower.png", 545, 112, y, [this] {
        yeniSifreGonderBtn();
    })->setDefault(true);
}

void NewPasswordPanel::yeniSifreGonderBtn()
{
    addAction("yeniSifreGonderBtn");
    std::string missing;
    if (isFieldEmpty(*m_yeniSifre, kPasswordLabel))
        missing += std::string("\n") + kPasswordLabel;
    if (isFieldEmpty(*m_yeniSifreTekrar, kPasswordAgainLabel))
        missing += std::string("\n") + kPasswordAgainLabel;
    if (!missing.empty()) {
        showOkAlert("Hata", "Bu alanları boş bırakmayın" + missing);
        return;
    }
    // linkPhone and linkPin have to be in the state before this point: only the two password
    // fields are checked above, and the link values go out as they are.
    const WelcomeState& s = m_host.state();
    ServiceRequest::post("user/password/reset/change", {{"mobilePhone", s.linkPhone},
                                                        {"pin", s.linkPin},
                                                        {"password", m_yeniSifre->text()},
                                                        {"password2", m_yeniSifreTekrar->text()}})
        .guardedBy(life())
        .onSuccess([this](const ServiceAnswer& answer) {
            // The panel change hangs on the alert's callback, so the message is shown before the
            // login panel takes over.
            showOkAlert("Tebrikler", answer.message(), life().whileAlive([this] { m_host.showPanel(PanelId::Login); }));
        })
        .send();
}

} // namespace kv
