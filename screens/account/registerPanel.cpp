/*
 * Builds the sign-up form from top to bottom, checks it as a whole and posts it. The class is held
 * as a pair, the visible text and the id behind it, which pickerHide fills from globalVars() when
 * the picker's target was this panel's text. The inputs are faded through fadeInputs and brought
 * back by pickerHide. State needed after registration, the phone, the password and the login flag,
 * goes into the host's shared state before the SMS panel is shown.
 */
#include "screens/account/registerPanel.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/serviceRequest.h"
#include "app/userActions.h"
#include "platform/display/textFit.h"
#include "platform/display/touch.h"
#include "platform/platform.h"
#include "ui/palette.h"
#include "ui/typography.h"

namespace kv {

namespace {

// Frames of images/kullanimSozlesmesiSprite.png (540 x 100): off on top, on below.
constexpr Rect kTermsOff{0, 0, 540, 42};
// Both frames are 540 x 42, so switching between them leaves the image's size alone; the second
// starts at 50, which leaves 8 unused units between them in the sprite.
constexpr Rect kTermsOn{0, 50, 540, 42};

} // namespace

// y starts at the value addHeading returns and moves down after each part, so the order of the
// blocks is the order on screen. Inserting a field means adding its step to y as well.
RegisterPanel::RegisterPanel(Group& parent, double width, double top, WelcomeHost& host, std::string termsText)
    : WelcomePanel(parent, width), m_host(host), m_termsText(std::move(termsText))
{
    double y = addHeading("KAYIT OL", "KOLAYCA KAYIT OL, UZMAN ÖĞRETMENLERE SORU SOR", top);
    const double step = kFieldHeight + kFieldGap;

    AccountFieldSpec name;
    name.id = "adSoyadText";
    name.rules.label = kNameLabel;
    name.rules.maxBytes = 50;
    name.rules.actionName = "adSoyadText";
    m_adSoyad = addField(std::move(name), y);
    y += step;

    AccountFieldSpec phone;
    phone.id = "gsmNoText";
    phone.rules.label = kPhoneLabel;
    phone.rules.maxBytes = 11;
    phone.rules.actionName = "gsmNoText";
    phone.keyboard = KeyboardType::Number;
    phone.autocorrection = false;
    m_gsmNo = addField(std::move(phone), y);
    y += step;

    // The class is a choice, not typed text: a framed box like the fields whose touch opens the picker.
    m_sinifGroup = root().add<Group>();
    m_sinifGroup->setPosition(0, y);
    m_sinifGroup->setAccessibleRole(AccessibleRole::Button); // read by its text: "SINIF", then the class chosen
    auto* box = m_sinifGroup->add<RectShape>(width, kFieldHeight);
    box->setAnchor(0, 0);
    box->setFill(palette::kFieldBoxGrey);
    box->setStroke(palette::kFieldFrame, 2);
    box->setCornerRadius(8);
    TextStyle classStyle;
    classStyle.font = typography::kRegular;
    classStyle.size = 28;
    classStyle.color = palette::kFieldText;
    m_sinifText = m_sinifGroup->add<TextObject>(kClassLabel, classStyle);
    // The text starts at 26 and may be width - 88 wide, so it ends at width - 62 and leaves the
    // rest to the icon. The fit is kept in a member because pickerHide applies it again to the
    // chosen class.
    m_sinifFit = {.maxWidth = width - 88, .designSize = classStyle.size}; // one line left of the icon
    m_sinifText->setId("sinifSecText");
    m_sinifText->setAnchor(0, 0.5);
    m_sinifText->setPosition(26, kFieldHeight / 2); // lines up with the typed text of the fields
    auto* icon = m_sinifGroup->add<ImageObject>("images/sinificon.png", 32, 20);
    icon->setPosition(width - 36, kFieldHeight / 2);
    m_sinifGroup->setOnTouch([this](const TouchEvent& e) {
        // Acts on the first contact; the later phases of the same touch do nothing, so one touch
        // asks for the picker once.
        if (e.phase == TouchPhase::Began)
            sinifSecText();
        return true;
    });
    y += step;

    AccountFieldSpec password;
    password.id = "sifreTextRegister";
    password.rules.label = kPasswordLabel;
    password.rules.password = true;
    password.rules.maxBytes = 30;
    password.rules.actionName = "sifreTextRegister";
    password.autocorrection = false;
    m_sifre = addField(std::move(password), y);
    y += step;

    AccountFieldSpec again;
    again.id = "sifreTextRegister2";
    again.rules.label = kPasswordAgainLabel;
    again.rules.password = true;
    again.rules.maxBytes = 30;
    again.rules.actionName = "sifreTextRegister2";
    again.autocorrection = false;
    m_sifre2 = addField(std::move(again), y);
    y += kFieldHeight + 16;

    auto* terms = root().add<Group>();
    terms->setId("kullanimSozlesmesiBtn");
    terms->setPosition((width - 540) / 2, y);
    m_termsImage = terms->add<ImageObject>("images/kullanimSozlesmesiSprite.png", 540, 42);
    m_termsImage->setAnchor(0, 0);
    m_termsImage->setSourceRect(kTermsOff);
    terms->setAccessibleChecked(false);
    terms->setOnTouch([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began)
            setTermsAccepted(!m_termsAccepted);
        return true;
    });
    y += 42 + 18;

    addButton("registerBtn", "images/kayitOlBtn.png", "images/kayitOlBtnHower.png", 545, 100, y, [this] {
        registerBtn();
    })->setDefault(true);
}

// Flag, sprite frame and accessible state are changed together here so that they cannot disagree.
// Switching on also shows the terms; the flag is already set by then, so closing that alert does
// not take the acceptance back.
void RegisterPanel::setTermsAccepted(bool on)
{
    m_termsAccepted = on;
    m_termsImage->setSourceRect(on ? kTermsOn : kTermsOff);
    m_termsImage->parent()->setAccessibleChecked(on);
    if (on)
        showOkAlert("Kullanım Sözleşmesi", m_termsText);
}

void RegisterPanel::sinifSecText()
{
    platform().natives->setKeyboardFocus(nullptr);
    // The text object is passed as the target, and pickerHide later compares against this same
    // pointer to know that the choice is meant for the class.
    m_host.openClassPicker(m_sinifText);
}

void RegisterPanel::fadeInputs(double alpha, double ms, bool hideWhenDone)
{
    for (DisplayObject* input :
         std::initializer_list<DisplayObject*>{m_adSoyad, m_gsmNo, m_sinifGroup, m_sifre, m_sifre2}) {
        // A fade still running would go on changing the alpha, and its completion could hide an
        // input that has just been brought back, so it is cancelled before anything else.
        Tweens::cancelAll(input);
        // Without a duration the input is set at once and also made visible, which undoes an
        // earlier hideWhenDone. A timed fade changes only the alpha at first.
        if (ms <= 0) {
            input->setAlpha(alpha);
            input->setVisible(true);
            continue;
        }
        TweenSpec setup;
        setup.alpha = alpha;
        setup.time = ms;
        if (hideWhenDone)
            setup.onComplete = life().whileAlive([this, input] {
                // The picker may have closed during the fade: the field then stays shown.
                if (m_host.state().pickerOpen)
                    input->setVisible(false);
            });
        Tweens::to(input, std::move(setup));
    }
}

// fadeInputs makes every input visible, so the check for a panel that is no longer showing has to
// come after it. The choice is still taken in that case and is there when the panel returns.
void RegisterPanel::pickerHide()
{
    fadeInputs(1, 0, false);
    // A password link may have switched panels while the picker was up.
    if (!isShowing())
        setFieldsVisible(false);
    const auto& gv = globalVars();
    // An empty text means nothing was chosen, and another target means the choice is not for this
    // panel; either way the earlier class and id stay as they are.
    if (!gv.pickerSecimText.empty() && gv.pickerSecimHedefText == m_sinifText) {
        m_sinifSecimID = gv.pickerSecimID;
        setFittedText(*m_sinifText, gv.pickerSecimText, m_sinifFit);
    }
}

// All gaps are gathered before anything is shown, so one alert names them together. With no phone
// number and the terms switched off, "GSM NO" and "KULLANIM SÖZLEŞMESİ" follow the message on
// lines of their own, and nothing is sent.
void RegisterPanel::registerBtn()
{
    addAction("registerBtn");
    std::string missing;
    const auto check = [&missing](bool empty, const char* line) {
        if (empty)
            missing += std::string("\n") + line;
    };
    check(isFieldEmpty(*m_adSoyad, kNameLabel), kNameLabel);
    check(isFieldEmpty(*m_gsmNo, kPhoneLabel), kPhoneLabel);
    // A class counts as missing while the box still shows its label; pickerHide replaces that text
    // and sets the id in the same step.
    check(m_sinifText->text() == kClassLabel, kClassLabel);
    check(isFieldEmpty(*m_sifre, kPasswordLabel), kPasswordLabel);
    check(isFieldEmpty(*m_sifre2, kPasswordAgainLabel), kPasswordAgainLabel);
    check(!m_termsAccepted, kTermsLine);
    if (!missing.empty()) {
        showOkAlert("Hata", "Bu alanları boş bırakmayın" + missing);
        return;
    }
    // Filled before the request is sent, so both values are in the shared state by the time the
    // SMS panel opens. A refused request leaves them there, and the next attempt overwrites them.
    m_host.state().rememberedPhone = m_gsmNo->text();
    m_host.state().rememberedPassword = m_sifre->text();
    ServiceRequest::post("user/register", {{"mobilePhone", m_gsmNo->text()},
                                           {"classID", idText(m_sinifSecimID)},
                                           {"nameSurname", m_adSoyad->text()},
                                           {"password", m_sifre->text()},
                                           {"password2", m_sifre2->text()}})
        .guardedBy(life())
        .onSuccess([this](const ServiceAnswer& answer) {
            showOkAlert("Tebrikler", answer.message(), life().whileAlive([this] {
                // Set before showPanel so that the flag is already in place when the SMS panel
                // comes up. Both wait until the success alert has been answered.
                m_host.state().confirmThenLogin = true;
                m_host.showPanel(PanelId::Sms);
            }));
        })
        .refusalTitle("Hata")
        .send();
}

} // namespace kv
