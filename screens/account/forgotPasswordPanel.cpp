/*
 * Builds a one-field form and posts the phone number to the password reset service. An empty field
 * stops at an alert; otherwise the number is stored in the welcome state, reached through the
 * host, before the request goes out. A refusal may lead on to the SMS panel, while a success only
 * shows the service's message.
 */
#include "screens/account/forgotPasswordPanel.h"

#include "app/jsonRead.h"
#include "app/serviceRequest.h"
#include "app/userActions.h"
#include "platform/platform.h"

namespace kv {

ForgotPasswordPanel::ForgotPasswordPanel(Group& parent, double width, double top, WelcomeHost& host)
    : WelcomePanel(parent, width), m_host(host)
{
    double y = addHeading("ŞİFREMİ UNUTTUM", "YENİ ŞİFRE ALMAK İÇİN TELEFON NUMARASI GİR", top);
    AccountFieldSpec phone;
    phone.id = "telNoTextSifremiUnuttum";
    phone.rules.label = kPhoneLabel;
    phone.rules.maxBytes = 11;
    phone.rules.actionName = "telNoTextSifremiUnuttum";
    phone.keyboard = KeyboardType::Number;
    phone.hint = "0500 000-00-00";
    m_telNo = addField(std::move(phone), y);
    y += kFieldHeight + 30;
    addButton("sifremiUnuttumGonderBtn", "images/sifreHatirlatBtn.png", "images/sifreHatirlatBtnHower.png", 545, 100, y,
              [this] { sifremiUnuttumGonderBtn(); })
        ->setDefault(true);
}

void ForgotPasswordPanel::sifremiUnuttumGonderBtn()
{
    addAction("sifremiUnuttumGonderBtn");
    if (isFieldEmpty(*m_telNo, kPhoneLabel)) {
        showOkAlert("Hata", std::string("Bu alanları boş bırakmayın\n") + kPhoneLabel);
        return;
    }
    m_host.state().rememberedPhone = m_telNo->text();
    ServiceRequest::post("user/password/reset", {{"mobilePhone", m_telNo->text()}})
        .guardedBy(life())
        .onSuccess([](const ServiceAnswer& answer) { showOkAlert("Bilgi", answer.message()); })
        .onRefusal([this](const ServiceAnswer& answer) {
            const std::string error = answer.firstError().value_or("");
            // Only a showPhoneConfirmWindow of 1 leads to the SMS panel; with another value the
            // refusal ends at its alert.
            if (wholeNumberOf(answer.record(), "showPhoneConfirmWindow") != 1) {
                showOkAlert("Uyarı", error);
                return;
            }
            showOkAlert("Uyarı", error, life().whileAlive([this] {
                // LoginPanel sets this flag to true before opening the same SMS panel, so the
                // value tells the two ways in apart and has to be set before showPanel.
                m_host.state().confirmThenLogin = false;
                m_host.showPanel(PanelId::Sms);
            }));
        })
        .send();
}

} // namespace kv
