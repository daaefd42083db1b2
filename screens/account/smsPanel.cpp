/*
 * Builds the panel that confirms a phone number with a code sent by SMS, and sends its two service
 * requests. Both take the phone from the state shared through WelcomeHost and are bound to the
 * panel's life guard. A repeating one-second timer drives tick(), which counts the label down
 * until endCountdown() frees the request button. restartCountdown() is called by the host when it
 * shows the panel, and here after a successful request.
 */
#include "screens/account/smsPanel.h"

#include "app/serviceRequest.h"
#include "app/userActions.h"
#include "platform/platform.h"
#include "platform/widget/imageButton.h"
#include "ui/typography.h"

namespace kv {

namespace {

constexpr double kDimmedAlpha = 0.6;

std::string secondsText(int seconds)
{
    return std::to_string(seconds) + " SN";
}

} // namespace

SmsPanel::SmsPanel(Group& parent, double width, double top, WelcomeHost& host)
    : WelcomePanel(parent, width), m_host(host)
{
    double y = addHeading("SMS ŞİFRESİ", "TELEFONUNUZA SMS OLARAK GELEN KODU GİRİN", top);
    AccountFieldSpec code;
    code.id = "kodText";
    code.rules.label = kCodeLabel;
    code.rules.maxBytes = 5;
    code.rules.actionName = "kodText";
    code.keyboard = KeyboardType::Number;
    m_kod = addField(std::move(code), y);
    y += kFieldHeight + 26;

    m_kodIste = addButton("kodIsteBtn", "images/kodIsteBtn.png", "images/kodIsteBtnHower.png", 300, 90, y, [this] {
        // The check keeps a press during the countdown from sending another request.
        if (m_kodIste->isEnabled())
            kodIsteBtn();
    });
    y += 90 + 8;
    TextStyle labelStyle;
    labelStyle.font = typography::kMedium;
    labelStyle.size = typography::kSmall;
    labelStyle.color = kSubtleText;
    labelStyle.align = TextAlign::Center;
    m_countdownLabel = root().add<TextObject>(secondsText(kCountdownSeconds), labelStyle);
    m_countdownLabel->setId("kodIsteSayac");
    m_countdownLabel->setAnchor(0.5, 0);
    m_countdownLabel->setPosition(width / 2, y);
    m_countdownLabel->setVisible(false);
    y += 30 + 26;

    addButton("smsOnayBtn", "images/smsOnaylaBtn.png", "images/smsOnaylaBtnHower.png", 545, 100, y, [this] {
        smsOnayBtn();
    })->setDefault(true);
}

SmsPanel::~SmsPanel()
{
    m_timer.cancel();
}

void SmsPanel::restartCountdown()
{
    // A timer left from an earlier start is stopped first, otherwise two timers would call tick()
    // and the seconds would fall twice as fast.
    m_timer.cancel();
    m_remaining = kCountdownSeconds;
    m_countdownLabel->setText(secondsText(m_remaining));
    m_countdownLabel->setVisible(true);
    m_countdownLabel->setAlpha(kDimmedAlpha);
    m_kodIste->setAlpha(kDimmedAlpha);
    m_kodIste->setEnabled(false);
    m_timer = platform().scheduler.after(1000, life().whileAlive([this] { tick(); }), 0);
}

// From 90, the first 89 ticks bring the label down to 1 and the 90th ends the countdown, so the
// button stays disabled for 90 seconds.
void SmsPanel::tick()
{
    // Leaving the panel ends the countdown at the next tick, so the button is usable on a return.
    if (m_remaining > 1 && isFullyShown()) {
        --m_remaining;
        m_countdownLabel->setText(secondsText(m_remaining));
        return;
    }
    endCountdown();
}

void SmsPanel::endCountdown()
{
    m_timer.cancel();
    m_kodIste->setEnabled(true);
    m_kodIste->setAlpha(1);
    m_countdownLabel->setVisible(false);
}

void SmsPanel::kodIsteBtn()
{
    addAction("kodIsteBtn");
    ServiceRequest::post("user/register/sms/request", {{"mobilePhone", m_host.state().rememberedPhone}})
        .guardedBy(life())
        .onSuccess([this](const ServiceAnswer& answer) {
            showOkAlert("Bilgi", answer.message());
            // The wait begins once the service has accepted the request; after a refusal the
            // button stays enabled for another try.
            restartCountdown();
        })
        .refusalTitle("Hata")
        .send();
}

void SmsPanel::smsOnayBtn()
{
    addAction("smsOnayBtn");
    if (isFieldEmpty(*m_kod, kCodeLabel)) {
        showOkAlert("HATA", "Lütfen sms ile gelen kodu girin");
        return;
    }
    ServiceRequest::post("user/register/sms/confirm",
                         {{"mobilePhone", m_host.state().rememberedPhone}, {"pin", m_kod->text()}})
        .guardedBy(life())
        .onSuccess([this](const ServiceAnswer& answer) {
            // The next step waits until the alert is closed, and whileAlive drops it if the panel
            // has gone by then. With confirmThenLogin set, the remembered phone and password are
            // used to log in; otherwise the user lands on the login form.
            showOkAlert("Tebrikler", answer.message(), life().whileAlive([this] {
                const WelcomeState& s = m_host.state();
                if (s.confirmThenLogin)
                    m_host.login(s.rememberedPhone, s.rememberedPassword);
                else
                    m_host.showPanel(PanelId::Login);
            }));
        })
        .send();
}

} // namespace kv
