/*
 * Lays out the profile form as a column of equal rows filled from the user record and turns an
 * accepted edit back into that record. A touched choice row opens the shared picker, whose answer
 * comes back through globalVars() and is sorted to its row in pickerHide by comparing target text
 * pointers. The name and identity rows switch between a display text and an entry field, and
 * showFields and showTexts switch the two rows together. While an overlay is open, a second
 * picker, the password dialog and the back key are all refused until a return hook releases that
 * state. Saving posts the form, and onSaved decides whether anything is stored.
 */
#include "screens/account/profileEditPage.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/profileRecord.h"
#include "app/routing.h"
#include "app/serviceRequest.h"
#include "app/userActions.h"
#include "platform/core/console.h"
#include "platform/display/shapes.h"
#include "platform/display/textFit.h"
#include "platform/platform.h"
#include "platform/widget/imageButton.h"
#include "platform/widget/pressable.h"
#include "screens/account/sifreDegistirDialog.h"
#include "ui/cityRow.h"
#include "ui/classList.h"
#include "ui/fieldPairRow.h"
#include "ui/headerBar.h"
#include "ui/identityRow.h"
#include "ui/loadingSpinner.h"
#include "ui/palette.h"
#include "ui/pickerDialog.h"
#include "ui/typography.h"

namespace kv {

namespace {

// With rows 76 high and a step of 88, neighbouring rows keep 12 units between them. Changing the
// height without the step changes that gap.
constexpr double kRowWidth = 560, kRowHeight = 76, kRowStep = 88;
constexpr double kInnerPadding = 18;
constexpr double kPickerSlideMs = 300;
constexpr double kHomeSlideMs = 600;
const Color kLockedFill = Color::rgb255(232, 233, 235);
const Color kLockedText = Color::rgb255(110, 114, 120);

TextStyle rowFont(Color color = palette::kBlack)
{
    return TextStyle{typography::kLight, typography::kFieldRow, color, TextAlign::Left};
}

// The box is anchored at its top left corner, so it covers the row from (0,0) to (560,76) and the
// other parts of the row can use those coordinates. It is returned because pressable rows change
// its fill while pressed.
RectShape* addBox(Group& row, Color fill)
{
    auto* box = row.add<RectShape>(kRowWidth, kRowHeight);
    box->setAnchor(0, 0);
    box->setFill(fill);
    box->setStroke(palette::kFieldFrame, 2);
    box->setCornerRadius(6);
    return box;
}

// A row's text keeps to one line left of the row's icon.
TextFit rowTextFit(double left)
{
    // The 70 units are kept free on the right for the icon: a text starting at 18 gets 560 - 18 -
    // 70 = 472 units, and the password text starting at 74 gets 416.
    return {.maxWidth = kRowWidth - left - 70, .designSize = rowFont().size};
}

// The wrap width given to the text and the one given to rowTextFit must stay the same expression.
// Later text changes go through setFittedText with the same fit, so a chosen value obeys the limit
// set here.
TextObject* addRowText(Group& row, const std::string& text, double left, Color color = palette::kBlack)
{
    auto* label = row.add<TextObject>(text, rowFont(color), kRowWidth - left - 70, 0);
    fitText(*label, rowTextFit(left));
    label->setAnchor(0, 0.5);
    label->setPosition(left, kRowHeight / 2);
    return label;
}

} // namespace

ProfileEditPage::ProfileEditPage() : AppScreen("/profilDuzenle") {}

// Defined here because the header only forward-declares FieldPairRow, IdentityRow and CityRow, and
// unique_ptr needs the complete types to delete them.
ProfileEditPage::~ProfileEditPage() = default;

void ProfileEditPage::onCreate(Group& view, const nlohmann::json& /*params*/)
{
    const nlohmann::json& userInfo = objectOf(globals().userData, "userInfo");
    const nlohmann::json& schoolClass = objectOf(objectOf(userInfo, "meta"), "class");
    // Decides three things later on: the subtitle, whether a class row exists, and whether a class
    // is posted and stored. For anyone else m_classText and m_classIcon stay null.
    m_student = textOf(userInfo, "userGroupID") == kRoleStudent;

    HeaderBarOptions header;
    header.onBack = [this] {
        // A release that arrives when the screen is not active is dropped, so the arrow cannot
        // start a second way out.
        if (isActive())
            geriBtnReleased();
    };
    const HeaderBarParts parts = buildHeaderBar(view, std::move(header));
    const auto& stage = *platform().stage;
    const Rect area = stage.actualContentArea();
    const double w = stage.contentWidth();

    // A release on the empty background closes the keyboard and puts both fields in front.
    auto* background = view.add<RectShape>(area.width, area.height);
    background->setAnchor(0, 0);
    background->setPosition(area.x, area.y);
    background->setFill(palette::kClear);
    background->setHitTestable(true);
    background->toBack(); // under the header's back button too
    background->setOnTouch([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::Ended) {
            addAction("clearKeyboard");
            platform().natives->setKeyboardFocus(nullptr);
            showFields();
        }
        return true;
    });

    // Everything below is measured from the lower edge of the header: the heading block uses the
    // first 340 units and the rows follow.
    const double top = area.y + parts.height;
    buildHeading(view, top);
    const std::string subtitle = m_student ? textOf(schoolClass, "className") : std::string("Öğretmen");
    TextStyle subStyle{typography::kRegular, 26, palette::kSubtleText, TextAlign::Center};
    auto* subtitleText = view.add<TextObject>(subtitle, subStyle);
    fitText(*subtitleText, {.maxWidth = w - 120}); // one line between the name and the first row
    subtitleText->setPosition(w / 2, top + 300);

    const double left = (w - kRowWidth) / 2;
    // y is advanced after each row that is really built. Measured from top, a student's rows start
    // at 340, 428, 516, 604 (class), 692 (city), 780 (gender) and 868 (password); without the
    // class row the city moves up to 604 and the password to 780.
    double y = top + 340;

    // A plain Group without a handler, unlike the Pressable rows below, so the number cannot be
    // edited and the row needs no place in m_rows.
    auto* phone = view.add<Group>();
    phone->setId("telefonSatiri");
    phone->setPosition(left, y);
    addBox(*phone, kLockedFill);
    addRowText(*phone, textOf(userInfo, "mobilePhone"), kInnerPadding, kLockedText);
    phone->add<ImageObject>("images/profilSayfa/yazilmazIcon.png", 30, 36)->setPosition(kRowWidth - 36, kRowHeight / 2);
    y += kRowStep;

    m_name = std::make_unique<FieldPairRow>(view, FieldPairRowOptions{.x = left,
                                                                      .y = y,
                                                                      .width = kRowWidth,
                                                                      .height = kRowHeight,
                                                                      .label = kNameLabel,
                                                                      .stored = textOf(userInfo, "nameSurname"),
                                                                      .maxBytes = kNameLimit,
                                                                      .fieldId = "adSoyadText",
                                                                      .geciciId = "adSoyadInputGecici"});
    y += kRowStep;
    m_tc = std::make_unique<IdentityRow>(
        view, IdentityRowOptions{
                  .x = left, .y = y, .width = kRowWidth, .height = kRowHeight, .stored = textOf(userInfo, "tcKimlik")});
    y += kRowStep;

    if (m_student) {
        // Starting from the stored class means that saving without opening the picker sends the
        // same class again; a record without a classID gives "".
        m_classID = field(schoolClass, "classID") ? *field(schoolClass, "classID") : nlohmann::json("");
        m_className = textOf(schoolClass, "className");
        auto* row = addChoiceRow(view, "sinifSecGroup", y, m_className, &m_classText);
        // loadClasses hides this icon and puts the spinner in its place, so the row has to be
        // built and the icon found before the call below.
        m_classIcon = static_cast<ImageObject*>(row->findById("sinifSecIcon"));
        y += kRowStep;
        loadClasses();
    }

    // The city row does not open the picker itself: it hands its request to openPicker, so it
    // falls under the same overlay check as class and gender.
    m_city = std::make_unique<CityRow>(view,
                                       CityRowOptions{.x = left,
                                                      .y = y,
                                                      .width = kRowWidth,
                                                      .height = kRowHeight,
                                                      .storedName = textOf(objectOf(userInfo, "county"), "name"),
                                                      .openPicker = [this](const PickerRequest& r) { openPicker(r); }});
    y += kRowStep;

    const std::string genderText = textOf(userInfo, "genderText");
    // An empty gender is shown as the label "Cinsiyet". onSaved compares with that same constant
    // to tell a placeholder from a real choice, so both places must use kGenderLabel.
    m_genderName = genderText.empty() ? kGenderLabel : genderText;
    auto* gender = addChoiceRow(view, "cinsiyetSecGroup", y, m_genderName, &m_genderText);
    y += kRowStep;
    (void)gender;

    auto* password = view.add<Pressable>(
        PressableSpec{.id = "sifreDegistirBtn", .onRelease = [this](const TouchEvent&) { sifreDegistirBtn(); }});
    password->setPosition(left, y);
    auto* passwordBox = addBox(*password, palette::kFieldBoxFill);
    password->setPressLook(fillLook(*passwordBox, palette::kFieldBoxFill, palette::kRowPressed));
    password->add<ImageObject>("images/profilSayfa/carkIcon.png", 40, 40)
        ->setPosition(kInnerPadding + 20, kRowHeight / 2);
    addRowText(*password, "Şifre Değiştir", kInnerPadding + 56);
    m_rows.push_back(password);

    ImageButtonSpec save{.defaultImage = "images/profilSayfa/guncelleBtn.png",
                         .overImage = "images/profilSayfa/guncelleBtnHover.png",
                         .width = 545,
                         .height = 100,
                         .id = "guncelleBtn",
                         .onRelease = [this](const TouchEvent&) { guncelleBtn(); }};
    auto* saveButton = view.add<ImageButton>(std::move(save));
    saveButton->setAnchor(0.5, 0.5);
    // y still holds the top of the password row here. The button goes 90 units below it or 110
    // units above the bottom of the content area, whichever is lower: for a student that is top +
    // 958 on a short screen, while a tall one pushes it down to the bottom.
    saveButton->setPosition(w / 2, std::max(y + 90, area.y + area.height - 110));
}

// The vertical offsets, 55 to 260, have to stay inside the 340 units that onCreate leaves above
// the first row; the subtitle placed by onCreate follows at 300.
void ProfileEditPage::buildHeading(Group& view, double top)
{
    const double w = platform().stage->contentWidth();
    // The heading image is drawn flush left, like the rows under it.
    auto* heading = view.add<ImageObject>("images/profilSayfa/profilText.png", 320, 64);
    heading->setAnchor(0, 0.5);
    heading->setPosition((w - kRowWidth) / 2, top + 55);
    view.add<ImageObject>("images/profileIcon.png", 130, 130)->setPosition(w / 2, top + 165);
    const nlohmann::json& userInfo = objectOf(globals().userData, "userInfo");
    TextStyle nameStyle{typography::kRegular, 34, palette::kBlack, TextAlign::Center};
    auto* name = view.add<TextObject>(textOf(userInfo, "nameSurname"), nameStyle, w - 120, 0);
    fitText(*name, {.maxWidth = w - 120}); // one line between the picture and the class
    name->setId("profilAdSoyad");
    name->setPosition(w / 2, top + 260);
}

// Serves both the class and the gender row; the id selects the handler and the icon's id. The
// created text is written to *label, a member of the page, because its address later identifies
// the row as the picker's target. The row is also added to m_rows so that removeListeners can
// detach it.
Pressable* ProfileEditPage::addChoiceRow(Group& parent, const std::string& id, double y, const std::string& text,
                                         TextObject** label)
{
    const double left = (platform().stage->contentWidth() - kRowWidth) / 2;
    PressableSpec setup{.id = id};
    // Any id other than "cinsiyetSecGroup" gets the class handler, so a third kind of choice row
    // needs its own branch here.
    if (id == "cinsiyetSecGroup")
        setup.onPress = [this](const TouchEvent&) { cinsiyetSecGroup(); }; // opens at the touch, no release needed
    else
        setup.onRelease = [this](const TouchEvent&) { sinifSecGroup(); };
    auto* row = parent.add<Pressable>(std::move(setup));
    row->setPosition(left, y);
    auto* box = addBox(*row, palette::kFieldBoxFill);
    row->setPressLook(fillLook(*box, palette::kFieldBoxFill, palette::kRowPressed));
    *label = addRowText(*row, text, kInnerPadding);
    auto* icon = row->add<ImageObject>("images/sinificon.png", 32, 20);
    // onCreate looks the class icon up by this id, so the gender row's icon must not carry it.
    icon->setId(id == "sinifSecGroup" ? "sinifSecIcon" : "");
    icon->setPosition(kRowWidth - kInnerPadding - 16, kRowHeight / 2);
    m_rows.push_back(row);
    return row;
}

// The request runs while the rest of the page is being built. Until its answer arrives
// m_classLabels is empty, and sinifSecGroup then opens nothing.
void ProfileEditPage::loadClasses()
{
    if (m_classIcon) {
        m_classIcon->setVisible(false);
        m_classSpinner = addLoadingSpinner(*m_classIcon->parent(), m_classIcon->x(), m_classIcon->y(), 0.4);
    }
    // A failed request leaves the spinner: the list stays empty until the screen is visited again.
    ServiceRequest::get("class/list")
        .guardedBy(life())
        .withoutIndicator()
        .onAnswer([this](const ServiceAnswer& answer) {
            // The pointer is cleared together with the removal so that it never refers to a
            // spinner that has left the view.
            if (m_classSpinner) {
                m_classSpinner->removeSelf();
                m_classSpinner = nullptr;
            }
            if (m_classIcon)
                m_classIcon->setVisible(true);
            const ClassList classes = parseClassList(answer);
            // Names and ids belong together by position, so both lists are replaced in the same
            // step.
            m_classLabels = classes.names;
            m_classIDs = classes.ids;
        })
        .send();
}

// The one way into the picker for class, gender and city. A touch while an overlay is open is
// ignored, which keeps a quick second touch from stacking another dialog; pickerHide undoes
// visibleKapat with visibleAc.
void ProfileEditPage::openPicker(const PickerRequest& request)
{
    if (isOverlayOpen())
        return;
    openPickerDialog(request, kPickerSlideMs);
    visibleKapat();
}

void ProfileEditPage::sinifSecGroup()
{
    // The action is recorded before the list is checked, so a touch that opens nothing is logged
    // as well.
    addAction("sinifSecGroup");
    if (m_classLabels.empty())
        return;
    openPicker(PickerRequest{m_classLabels, m_classIDs, "Sınıf Seçin", m_classText});
}

void ProfileEditPage::cinsiyetSecGroup()
{
    // The ids run parallel to the names: "Bay" goes with "1" and "Bayan" with "2". They are
    // strings, like the \"\" that m_genderID starts with.
    openPicker(PickerRequest{{"Bay", "Bayan"}, nlohmann::json::array({"1", "2"}), "Cinsiyet Seç", m_genderText});
}

// Uses the same check and the same visibleKapat step as openPicker, but the way back is
// sifreDegitirPopupReturn instead of the two picker hooks.
void ProfileEditPage::sifreDegistirBtn()
{
    if (isOverlayOpen())
        return;
    openSifreDegistirDialog();
    visibleKapat();
}

// The page is restored first, whether or not something was chosen. An empty pickerSecimText means
// no choice, and the rows then keep their values.
void ProfileEditPage::pickerHide()
{
    platform().natives->setKeyboardFocus(nullptr);
    visibleAc();
    showFields();
    const auto& gv = globalVars();
    if (gv.pickerSecimText.empty())
        return;
    // The target is recognised by the address of its text object. Without a class row m_classText
    // is null, and the second test keeps a null target from passing as the class.
    if (gv.pickerSecimHedefText == m_classText && m_classText) {
        // The whole name is kept in the member because the row may show it shortened; onSaved
        // stores the member, not the visible text.
        m_className = gv.pickerSecimText;
        setFittedText(*m_classText, m_className, rowTextFit(kInnerPadding));
        m_classID = gv.pickerSecimID;
    } else if (gv.pickerSecimHedefText == m_genderText) {
        m_genderName = gv.pickerSecimText;
        setFittedText(*m_genderText, m_genderName, rowTextFit(kInnerPadding));
        m_genderID = gv.pickerSecimID;
    } else {
        // A target that is neither class nor gender is left to the city row, so a new picker row
        // needs its own branch before this one.
        m_city->takePickerChoice();
    }
}

// Second half of the picker's way back: pickerHide has restored the page, and this releases the
// overlay state that blocks openPicker, sifreDegistirBtn and the back key. It does so only while
// this page is the current screen.
void ProfileEditPage::pickerReturn()
{
    if (isCurrent())
        setOverlayOpen(false);
}

void ProfileEditPage::sifreDegitirPopupReturn()
{
    platform().natives->setKeyboardFocus(nullptr);
    visibleAc();
    showFields();
    // The dialog calls this hook at the start of its slide out, so the overlay state is not
    // cleared at once but handed over with pickerTime as the delay.
    clearOverlayOpenLater(globalVars().pickerTime);
}

void ProfileEditPage::showFields()
{
    m_name->showField();
    m_tc->showField();
}

void ProfileEditPage::showTexts()
{
    m_name->showText();
    m_tc->showText();
}

// Only an empty name is stopped here; the other values are posted as they stand and judged by the
// service. The class is added only for students.
void ProfileEditPage::guncelleBtn()
{
    addAction("guncelleBtn");
    if (m_name->isEmpty()) {
        platform().natives->showAlert("Hata", "Ad Soyad Boş Bırakılamaz.", {"Tamam"});
        return;
    }
    FormFields fields{{"nameSurname", m_name->fieldText()},
                      {"tcKimlik", m_tc->value()},
                      {"countyID", idText(m_city->selectedID())},
                      {"gender", idText(m_genderID)}};
    if (m_student)
        fields.emplace_back("classID", idText(m_classID));
    ServiceRequest::post("user/profile/change", std::move(fields))
        .guardedBy(life())
        .onAnswer([this](const ServiceAnswer& answer) { onSaved(answer); })
        .send();
}

// Handles three outcomes: a refusal is shown and the form stays open, an answer that is neither a
// refusal nor a success is only logged, and a success is stored before the user is told. Both rows
// go back to their display texts first in every case.
void ProfileEditPage::onSaved(const ServiceAnswer& answer)
{
    showTexts();
    if (answer.refused()) {
        // The record stays as it was: only an accepted change is stored.
        platform().natives->showAlert("Uyarı", answer.firstError().value_or("Profil bilgileriniz güncellenemedi."),
                                      {"Tamam"});
        return;
    }
    if (!answer.succeeded()) {
        consoleLine("user/profile/change: anlaşılmayan cevap (HTTP " + std::to_string(answer.httpStatus) + ")");
        return;
    }
    ProfileChange change;
    change.nameSurname = m_name->fieldText();
    change.tcKimlik = m_tc->value();
    // An unchosen city is stored with an empty name and id, so that the row's placeholder text
    // does not end up in the record as a county.
    change.countyName = m_city->isUnchosen() ? std::string() : m_city->labelText();
    change.countyID = m_city->isUnchosen() ? nlohmann::json("") : m_city->selectedID();
    // The label is not a gender: a profile saved without one keeps "" as its text.
    change.genderText = m_genderName == kGenderLabel ? std::string() : m_genderName;
    change.gender = idText(m_genderID);
    if (m_student) {
        change.className = m_className;
        change.classID = m_classID;
    }
    // Stored before the alert opens, so the record is up to date even if the alert is never
    // answered.
    storeProfileChange(change);
    // The callback uses this, hence whileAlive. The answer may come after the user has left, so
    // going home is tied to isActive().
    platform().natives->showAlert("Tebrikler", answer.message(), {"Tamam"}, life().whileAlive([this](int) {
        removeListeners();
        if (isActive())
            goHome();
    }));
}

// Needs no removeListeners of its own: onWillHide does that as the screen leaves.
void ProfileEditPage::sahneGeriGit()
{
    goHome();
}

// While an overlay is open the key belongs to it; the password dialog, for example, closes itself
// through its own OverlayBackKey.
void ProfileEditPage::backKeyAction()
{
    if (isOverlayOpen())
        return;
    removeListeners();
    goHome();
}

void ProfileEditPage::goHome()
{
    gotoHomeOfRole({Effect::SlideFromLeft, kHomeSlideMs, nlohmann::json::object()});
}

void ProfileEditPage::onWillHide()
{
    removeListeners();
}

// Needs the rows built by onCreate, since the three row objects are used without a null check. On
// the back key and after a save it runs once directly and again from onWillHide, so each step must
// bear being repeated.
void ProfileEditPage::removeListeners()
{
    m_name->removeListeners();
    m_tc->removeListeners();
    m_city->removeListeners();
    for (Pressable* row : m_rows)
        row->detachHandlers();
}

} // namespace kv
