/*
 * Builds the modal panel that collects the identity number and the city, and writes what the
 * service accepts back into the stored user record. The constructor creates both rows and hides
 * the one that was not asked for, so sending and storing can read both without a case distinction.
 * A press on the button checks the rows, posts them and, on success, goes through accepted() to
 * the host's done callback, which is where the panel gets removed. m_root doubles as the on-screen
 * flag: once remove() has cleared it, pickerHide(), removeListeners() and remove() return at once.
 */
#include "screens/credit/eksikProfilPanel.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/serviceRequest.h"
#include "app/userActions.h"
#include "app/userDataFile.h"
#include "platform/core/console.h"
#include "platform/display/touch.h"
#include "platform/native/nativeField.h"
#include "platform/platform.h"
#include "platform/widget/imageButton.h"
#include "screens/credit/creditRules.h"
#include "ui/cityRow.h"
#include "ui/identityRow.h"
#include "ui/palette.h"
#include "ui/typography.h"

namespace kv {

namespace {

constexpr double kPadding = 30;
constexpr double kRowHeight = 80;

TextStyle style(double size, bool bold = false, TextAlign align = TextAlign::Center, Color color = palette::kFieldText)
{
    return TextStyle{bold ? typography::kBold : typography::kRegular, size, color, align};
}

} // namespace

// An absent county and a county without a name count the same, as both lookups end in an empty
// text. For {"tcKimlik": "", "county": {"name": "Ankara"}} the result is identity true, city
// false, so the panel asks for the number alone.
MissingProfile missingProfile(const nlohmann::json& userInfo)
{
    return {textOf(userInfo, "tcKimlik").empty(), textOf(objectOf(userInfo, "county"), "name").empty()};
}

EksikProfilPanel::EksikProfilPanel(Group& parent, const nlohmann::json& userInfo, MissingProfile missing,
                                   EksikProfilHost host)
    : m_host(std::move(host))
{
    const auto& stage = *platform().stage;
    const double width = stage.contentWidth();
    const double height = stage.contentHeight();
    const Rect area = stage.actualContentArea();

    m_root = parent.add<Group>();
    // Modal over the card form: a screen reader reads the panel alone until it is done.
    m_root->setAccessibleRole(AccessibleRole::Dialog);
    m_root->setAccessibleName("Eksik Profil Bilgileri");
    auto* dim = m_root->add<ImageObject>("sorunBildirDialog/images/seffafBg.png", area.width, area.height);
    dim->setId("eksikProfilBg");
    dim->setAccessibleRole(AccessibleRole::Ignored);
    dim->setAnchor(0, 0);
    dim->setPosition(area.x, area.y);
    dim->setOnTouch([](const TouchEvent&) { return true; });

    // A requested row adds a tenth of the content height. With a height of 1050 the panel is 300 +
    // 105 = 405 tall for one row and 510 for two; rowStep below uses the same tenth, so the two
    // must change together.
    const int rows = (missing.identity ? 1 : 0) + (missing.city ? 1 : 0);
    const double panelWidth = width / 1.3;
    const double panelHeight = height / 3.5 + rows * height / 10;
    auto* panel = m_root->add<Group>();
    panel->setId("eksikProfilPanel");
    panel->setPosition((width - panelWidth) / 2, (height - panelHeight) / 2);
    auto* white = panel->add<RectShape>(panelWidth, panelHeight);
    white->setAnchor(0, 0);
    white->setFill(palette::kWhite);
    white->setCornerRadius(5);
    // Touches on the panel close the keyboard and go no further.
    white->setOnTouch([](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began)
            platform().natives->setKeyboardFocus(nullptr);
        return true;
    });

    const double inner = panelWidth - 2 * kPadding;
    double y = kPadding;
    auto* title = panel->add<TextObject>("Eksik Profil Bilgileri", style(35, true), inner);
    title->setAnchor(0, 0);
    title->setPosition(kPadding, y);
    y += title->height() + 14;
    auto* text = panel->add<TextObject>("Ödeme işleminin tamamlanabilmesi için aşağıdaki eksik profil bilgilerini "
                                        "girmeniz gerekmektedir.",
                                        style(typography::kBody), inner);
    text->setAnchor(0, 0);
    text->setPosition(kPadding, y);
    y += text->height() + 20;

    const double rowStep = height / 10;
    const double identityY = y;
    const double cityY = missing.identity ? y + rowStep : y; // alone, the city row takes the first place
    // Both rows get their stored values even when hidden, because guncelleBtn() checks and sends
    // the two of them whatever was missing.
    m_identity = std::make_unique<IdentityRow>(*panel, IdentityRowOptions{.x = kPadding,
                                                                          .y = identityY,
                                                                          .width = inner,
                                                                          .height = kRowHeight,
                                                                          .stored = textOf(userInfo, "tcKimlik")});
    m_identity->setVisible(missing.identity);
    m_city =
        std::make_unique<CityRow>(*panel, CityRowOptions{.x = kPadding,
                                                         .y = cityY,
                                                         .width = inner,
                                                         .height = kRowHeight,
                                                         .storedName = textOf(objectOf(userInfo, "county"), "name"),
                                                         .openPicker = m_host.openPicker});
    m_city->setVisible(missing.city);

    ImageButtonSpec update;
    update.defaultImage = "sifreDegistirDialog/images/degistirBtn.png";
    update.overImage = "sifreDegistirDialog/images/degistirBtnHover.png";
    update.label = "Güncelle";
    update.labelStyle = style(typography::kBody, false, TextAlign::Center, palette::kWhite);
    update.id = "guncelleBtn";
    update.onRelease = [this](const TouchEvent&) { guncelleBtn(); };
    auto* button = panel->add<ImageButton>(std::move(update));
    button->setAnchor(0.5, 1);
    button->setPosition(panelWidth / 2, panelHeight - 24);
}

// Defaulted here because the header knows IdentityRow and CityRow by forward declaration alone,
// and unique_ptr needs the complete types to delete them.
EksikProfilPanel::~EksikProfilPanel() = default;

void EksikProfilPanel::pickerHide()
{
    if (!m_root)
        return;
    platform().natives->setKeyboardFocus(nullptr);
    // A row hidden by the constructor was not asked for, so its input field must not come back.
    if (m_identity->root().isVisible())
        m_identity->showField();
    m_city->takePickerChoice();
}

void EksikProfilPanel::guncelleBtn()
{
    addAction("guncelleBtn");
    std::string text = kMissingIntro;
    // The intro's length is the marker for "nothing missing": a text that is still that long has
    // had no line added. With both rows unfilled it ends in the lines "TC Kimlik No" and "Şehir
    // Seçin", and nothing is sent.
    const std::size_t intro = text.size();
    if (!m_identity->isComplete())
        text += "\nTC Kimlik No";
    if (m_city->isUnchosen())
        text += "\nŞehir Seçin";
    if (text.size() != intro) {
        platform().natives->showAlert("Hata", text, {"Tamam"});
        return;
    }
    // The handlers capture this, so m_life guards them against an answer that comes after the
    // panel was destroyed. Whatever the outcome, the identity row is switched to its text first;
    // after a refusal or an unreadable answer the panel stays open and the button can be pressed
    // again.
    ServiceRequest::post("user/profile/change",
                         {{"tcKimlik", m_identity->fieldText()}, {"countyID", idText(m_city->selectedID())}})
        .guardedBy(m_life)
        .onSuccess([this](const ServiceAnswer& answer) {
            m_identity->showText();
            accepted(answer.message());
        })
        .onRefusal([this](const ServiceAnswer& answer) {
            m_identity->showText();
            platform().natives->showAlert("Uyarı", answer.firstError().value_or(""), {"Tamam"});
        })
        .onOther([this](const ServiceAnswer& answer) {
            m_identity->showText();
            consoleLine("user/profile/change: unreadable answer (HTTP " + std::to_string(answer.httpStatus) + ")");
        })
        .send();
}

void EksikProfilPanel::accepted(const std::string& message)
{
    // Changes a copy and puts it back, so the other keys of userInfo survive; county is replaced
    // whole and keeps no key but name and countyID. The record is saved before the alert, so the
    // values do not depend on its being confirmed.
    nlohmann::json info = objectOf(globals().userData, "userInfo");
    info["tcKimlik"] = m_identity->fieldText();
    info["county"] = nlohmann::json{{"name", m_city->labelText()}, {"countyID", m_city->selectedID()}};
    globals().userData["userInfo"] = std::move(info);
    saveUserData();
    platform().natives->showAlert("Tebrikler", message, {"Tamam"}, m_life.whileAlive([this](int) {
        if (m_host.done)
            m_host.done();
    }));
}

void EksikProfilPanel::removeListeners()
{
    if (!m_root)
        return; // already off the screen, its rows with it
    m_identity->removeListeners();
    m_city->removeListeners();
}

void EksikProfilPanel::remove()
{
    if (!m_root)
        return;
    // The listeners go while m_root is still set, since removeListeners() does nothing once it is
    // null. The rows themselves are not destroyed here: done, and so this method, can be running
    // inside the panel's own alert callback.
    removeListeners();
    m_identity->field().setVisible(false);
    m_root->removeSelf();
    m_root = nullptr;
}

} // namespace kv
