/*
 * Runs the password dialog as an overlay with two masked entries, a button that posts them and one
 * that cancels. Cancel, the back key and a confirmed success all end in close(), where m_closing
 * lets only the first one through. The hide hook then takes the native entries off the screen,
 * gives up the back key and tells the screen below that the dialog is leaving. Service answers and
 * the success alert are tied to m_life, which ends in destroy() or at the latest in the
 * destructor.
 */
#include "screens/account/sifreDegistirDialog.h"

#include "app/serviceRequest.h"
#include "platform/display/shapes.h"
#include "platform/display/tween.h"
#include "platform/native/nativeField.h"
#include "platform/platform.h"
#include "platform/widget/imageButton.h"
#include "ui/appScreen.h"
#include "ui/overlayBackdrop.h"
#include "ui/palette.h"
#include "ui/textFieldRules.h"
#include "ui/typography.h"

namespace kv {

namespace {

constexpr double kDialogWidth = 600, kDialogHeight = 480;
constexpr double kEntryWidth = 500, kEntryHeight = 80;
constexpr double kButtonWidth = 260, kButtonHeight = 90;
constexpr double kCloseMs = 400;

// Null when there is no screen below or it is not an AppScreen, so the caller has to check the
// result.
AppScreen* screenBelow()
{
    return dynamic_cast<AppScreen*>(platform().screens->overlayParent());
}

// The index of the pressed button is ignored, as there is only one. An alert without a follow-up
// leaves then empty, and calling an empty std::function would throw, hence the test.
void showOk(const std::string& title, const std::string& message, std::function<void()> then = {})
{
    platform().natives->showAlert(title, message, {"Tamam"}, [then = std::move(then)](int) {
        if (then)
            then();
    });
}

} // namespace

void openSifreDegistirDialog()
{
    platform().screens->showOverlay(kSifreDegistirDialog, {Effect::SlideUp, 300, nlohmann::json::object()});
}

// Ends the life here too, in case destroy() was not called, so that a late answer does not reach a
// deleted dialog.
SifreDegistirDialog::~SifreDegistirDialog()
{
    m_life.end();
}

void SifreDegistirDialog::create(Group& view, const nlohmann::json& /*params*/)
{
    view.setAccessibleName("Şifre Değiştir");
    const Stage& stage = *platform().stage;
    const double w = stage.contentWidth();
    const double h = stage.contentHeight();

    m_backdrop = addOverlayBackdrop(view, "sifreDegistirDialog/images/seffafBg.png", "sifreDegistirBackground");
    // A touch beside the dialog only puts the keyboard away; it does not close the dialog.
    m_backdrop->setOnTouch([](const TouchEvent& e) {
        if (e.phase == TouchPhase::Ended)
            platform().natives->setKeyboardFocus(nullptr);
        return true;
    });

    auto* dialog = view.add<ImageObject>("sifreDegistirDialog/images/sifreDialog.png", kDialogWidth, kDialogHeight);
    dialog->setId("sifreDialog");
    dialog->setPosition(w / 2, h / 2);
    dialog->setOnTouch([](const TouchEvent& e) {
        if (e.phase == TouchPhase::Ended)
            platform().natives->setKeyboardFocus(nullptr);
        return true;
    });

    // All rows hang on the upper edge of the centred picture. With a content height of 1136 this
    // is 568 - 240 = 328, which puts the entries at 543 and 633 and the buttons at 740.
    const double top = h / 2 - kDialogHeight / 2;
    m_sifre1 = addEntry(view, "sifreDegistirDialog/images/sifreAlan.png", "yeniSifre1", top + 215);
    m_sifre2 = addEntry(view, "sifreDegistirDialog/images/sifreTekrarAlan.png", "yeniSifre2", top + 305);

    TextStyle label{typography::kRegular, typography::kBody, palette::kWhite, TextAlign::Center};
    const double buttonsY = top + 412;
    ImageButtonSpec degistir{.defaultImage = "sifreDegistirDialog/images/degistirBtn.png",
                             .overImage = "sifreDegistirDialog/images/degistirBtnHover.png",
                             .width = kButtonWidth,
                             .height = kButtonHeight,
                             .label = "Değiştir",
                             .labelStyle = label,
                             .id = "degistirBtn",
                             .onRelease = [this](const TouchEvent&) { degistirBtn(); }};
    auto* degistirButton = view.add<ImageButton>(std::move(degistir));
    degistirButton->setAnchor(0.5, 0.5);
    // The centres lie 130 + 10 = 140 units left and right of the middle, which leaves 20 units
    // between two buttons 260 wide.
    degistirButton->setPosition(w / 2 - kButtonWidth / 2 - 10, buttonsY);
    ImageButtonSpec vazgec{.defaultImage = "sifreDegistirDialog/images/vazgecBtn.png",
                           .overImage = "sifreDegistirDialog/images/vazgecBtnHover.png",
                           .width = kButtonWidth,
                           .height = kButtonHeight,
                           .label = "Vazgeç",
                           .labelStyle = label,
                           .id = "vazgecBtn",
                           .onRelease = [this](const TouchEvent&) {
                               platform().natives->setKeyboardFocus(nullptr);
                               close();
                           }};
    auto* vazgecButton = view.add<ImageButton>(std::move(vazgec));
    vazgecButton->setAnchor(0.5, 0.5);
    vazgecButton->setPosition(w / 2 + kButtonWidth / 2 + 10, buttonsY);

    // Takes the back key while the dialog is up and sends it to the same close() as the cancel
    // button; hide() removes it again.
    m_keys = std::make_unique<OverlayBackKey>([this] { close(); });
}

NativeField* SifreDegistirDialog::addEntry(Group& view, const char* background, const char* id, double y)
{
    const double w = platform().stage->contentWidth();
    auto* box = view.add<ImageObject>(background, kEntryWidth, kEntryHeight);
    box->setPosition(w / 2, y);
    // The padlock takes the left 80 units of the box.
    auto* field = view.add<TextField>(kEntryWidth - 100, kEntryHeight - 20);
    field->setId(id);
    field->setAnchor(0, 0.5);
    // The field starts at 85, just past the padlock, and is 500 - 100 = 400 wide, so it ends at
    // 485 and keeps 15 units free at the right edge of the box.
    field->setPosition(w / 2 - kEntryWidth / 2 + 85, y);
    field->setFont(TextStyle{typography::kRegular, 28, palette::kFieldText, TextAlign::Left});
    field->setHasBackground(false);
    field->setAutocorrection(false);
    FieldRules rules;
    rules.label = kSifreLabel;
    rules.maxBytes = kMaxBytes;
    applyFieldRules(*field, std::move(rules));
    // Masked from the start, so the label itself shows as dots; the rules never unmask it.
    field->setSecure(true);
    return field;
}

// The buttons can still be touched while the dialog slides out, so m_closing stops a late request.
// Empty entries are caught here; after a refusal the dialog stays open for another try.
void SifreDegistirDialog::degistirBtn()
{
    if (m_closing)
        return;
    if (isFieldEmpty(*m_sifre1, kSifreLabel) || isFieldEmpty(*m_sifre2, kSifreLabel)) {
        showOk("Hata", "Lütfen geçerli bir şifre girin.");
        return;
    }
    // The two entries are not compared here: the service says which rule they break.
    ServiceRequest::post("user/password/change", {{"password", m_sifre1->text()}, {"password2", m_sifre2->text()}})
        .guardedBy(m_life)
        .refusalTitle("Hata")
        .onSuccess([this](const ServiceAnswer& answer) {
            // The dialog closes only once this alert has been answered, and whileAlive covers the
            // case that it has gone by then.
            showOk("İşlem Başarılı", answer.message(), m_life.whileAlive([this] {
                platform().natives->setKeyboardFocus(nullptr);
                close();
            }));
        })
        .send();
}

void SifreDegistirDialog::close()
{
    if (m_closing)
        return;
    // Set before hideOverlay, so a second call during the 400 ms slide returns early instead of
    // hiding another overlay.
    m_closing = true;
    platform().screens->hideOverlay(Effect::SlideDown, kCloseMs);
}

void SifreDegistirDialog::show(Phase phase, const nlohmann::json& /*params*/)
{
    // Only the phase before the slide in starts the fade, and m_backdrop is null until create()
    // has run.
    if (phase != Phase::Will || !m_backdrop)
        return;
    fadeInOverlayBackdrop(*m_backdrop);
}

void SifreDegistirDialog::hide(Phase phase)
{
    if (phase != Phase::Will)
        return;
    // Set here as well, for a hide that did not start in close(); the button handlers are then
    // shut off in the same way.
    m_closing = true;
    // Native entries are drawn above everything and would stay while the dialog slides away.
    for (NativeField* field : {m_sifre1, m_sifre2}) {
        if (!field)
            continue;
        // The listener goes first so that no entry event reaches the dialog while it leaves. The
        // 200 ms fade is over halfway through the 400 ms slide that close() asks for.
        field->setListener({});
        TweenSpec fade;
        fade.alpha = 0.0;
        fade.time = 200;
        Tweens::to(field, std::move(fade));
    }
    if (m_keys)
        m_keys->remove();
    // Comes last, when the entries and the back key have been given up, because the screen below
    // takes its own fields back in this call.
    if (AppScreen* below = screenBelow())
        below->sifreDegitirPopupReturn();
}

// Also covers a dialog that is torn down without hide(). After a normal hide the back key is
// removed a second time here, so remove() has to bear being repeated.
void SifreDegistirDialog::destroy()
{
    m_life.end();
    if (m_keys)
        m_keys->remove();
}

} // namespace kv
