/*
 * Lays the payment form out from top to bottom with a running y, then links its parts through
 * callbacks. A typed entry lives in its native field and is copied to its mirror while it is
 * edited, when editing ends and when showMirrors() runs. Month and year have no field: a tap sends
 * a picker request to the host, and takePickerChoice() later copies the choice from the global
 * variables into the box. On payment input() gathers the texts and the contract state, and the
 * host's pay is called only if cardFormProblems() returns nothing.
 */
#include "screens/credit/cardForm.h"

#include "app/globals.h"
#include "app/userActions.h"
#include "platform/display/touch.h"
#include "platform/native/nativeField.h"
#include "platform/platform.h"
#include "platform/widget/imageButton.h"
#include "platform/widget/pressable.h"
#include "platform/widget/scrollView.h"
#include "screens/credit/contractSwitch.h"
#include "ui/geciciPair.h"
#include "ui/palette.h"
#include "ui/pickerDialog.h"
#include "ui/textFieldRules.h"
#include "ui/typography.h"

#include <ctime>

namespace kv {

namespace {

constexpr double kPadding = 30;
constexpr double kBoxHeight = 80;
constexpr double kLabelGap = 10;
constexpr double kRowGap = 22;
constexpr double kInner = 18;

// The limit counts bytes: in UTF-8 a letter such as ş takes two, so a name with such letters
// reaches 35 before it has 35 characters.
struct EntrySpec {
    const char* label;    // shown above the box
    const char* id;       // the native field, named after the action recorded when it is left
    const char* mirrorId; // the mirror, named after the action recorded when it is tapped
    std::size_t limit;    // bytes
    KeyboardType keyboard;
};

// Holder, number and security code; the expiry boxes sit between number and code.
constexpr EntrySpec kEntries[3] = {
    {"Ad Soyad", "adSoyadInput", "adSoyadInputGecici", 35, KeyboardType::Default},
    {"KREDİ KARTI NUMARASI", "kartNoInput", "kartNoGecici", 16, KeyboardType::Number},
    {"CVC", "cvcInput", "cvcInputGecici", 3, KeyboardType::Number},
};
// Index of the security code's row. The same index serves kEntries, m_fields, m_mirrors and
// m_pairs, and input() relies on this row order.
constexpr std::size_t kCvc = 2;

TextStyle style(double size, bool bold = false, TextAlign align = TextAlign::Left, Color color = palette::kFieldText)
{
    return TextStyle{bold ? typography::kBold : typography::kRegular, size, color, align};
}

RectShape* addBox(Group& card, double x, double y, double width)
{
    auto* box = card.add<RectShape>(width, kBoxHeight);
    box->setAnchor(0, 0);
    box->setPosition(x, y);
    box->setFill(palette::kFieldBoxGrey);
    box->setStroke(palette::kFieldFrame, 2);
    box->setCornerRadius(6);
    return box;
}

// Year on the device's local calendar; tm_year counts from 1900, so 125 means 2025.
int currentYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

} // namespace

CardForm::CardForm(ScrollView& scroll, double top, CardFormHost host) : m_scroll(scroll), m_host(std::move(host))
{
    const double width = platform().stage->contentWidth();
    const double cardWidth = width / 1.1;
    const double inner = cardWidth - 2 * kPadding;
    auto* card = m_scroll.content().add<Group>();
    card->setPosition((width - cardWidth) / 2, top);
    // Goes in before the contents so that it lies behind them. The height of 10 is provisional:
    // the real one is known only when y has passed the last row.
    auto* white = card->add<RectShape>(cardWidth, 10);
    white->setAnchor(0, 0);
    white->setFill(palette::kWhite);
    white->setCornerRadius(8);
    // A touch that begins on the card puts every entry back behind its mirror.
    white->setOnTouch([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began)
            showMirrors();
        return false; // the scroll view still gets the drag
    });

    double y = kPadding;
    auto* title = card->add<TextObject>("KREDİ KARTINIZ İLE ÖDEYİN", style(typography::kTitle, true), inner);
    title->setAnchor(0, 0);
    title->setPosition(kPadding, y);
    y += title->height() + 12;
    auto* note = card->add<TextObject>("Ödeme yaptıktan sonra krediniz otomatik olarak hesabınıza yüklenecektir.",
                                       style(typography::kBody, false, TextAlign::Center), inner);
    note->setAnchor(0, 0);
    note->setPosition(kPadding, y);
    y += note->height() + kRowGap;

    // A row takes 152: 40 for the label, 10 gap, 80 box and 22 to the next row. buildEntry() and
    // buildExpiry() place their boxes with the same 40 + kLabelGap, so a change here must be made
    // there too.
    buildEntry(0, *card, y, inner);
    y += 40 + kLabelGap + kBoxHeight + kRowGap;
    buildEntry(1, *card, y, inner);
    y += 40 + kLabelGap + kBoxHeight + kRowGap;
    buildExpiry(*card, y, inner);
    y += 40 + kLabelGap + kBoxHeight + kRowGap;
    buildEntry(kCvc, *card, y, inner);
    y += 40 + kLabelGap + kBoxHeight + kRowGap;

    m_contract = std::make_unique<ContractSwitch>(*card, (cardWidth - ContractSwitch::kWidth) / 2, y);
    y += ContractSwitch::kHeight + kRowGap + 8;

    ImageButtonSpec pay;
    pay.defaultImage = "images/odemeSayfa/odemeYapBtn.png";
    pay.overImage = "images/odemeSayfa/odemeYapBtnHover.png";
    pay.label = "Ödeme Yap";
    pay.labelStyle = style(typography::kWideButton, false, TextAlign::Center, palette::kWhite);
    pay.id = "odemeBtn";
    pay.onRelease = [this](const TouchEvent&) { odemeBtn(); };
    auto* payButton = card->add<ImageButton>(std::move(pay));
    // Right edge 10 left of the card's centre; the cancel button starts 10 right of it, which
    // leaves 20 between them whatever the images' widths.
    payButton->setAnchor(1, 0);
    payButton->setPosition(cardWidth / 2 - 10, y);

    ImageButtonSpec cancel;
    cancel.defaultImage = "images/odemeSayfa/vazgecBtn.png";
    cancel.overImage = "images/odemeSayfa/vazgecBtnHover.png";
    cancel.label = "Vazgeç";
    cancel.labelStyle = style(typography::kWideButton, false, TextAlign::Center);
    cancel.id = "vazgecBtn";
    cancel.onRelease = [this](const TouchEvent&) {
        addAction("vazgecBtn");
        if (m_host.vazgec)
            m_host.vazgec();
    };
    auto* cancelButton = card->add<ImageButton>(std::move(cancel));
    cancelButton->setAnchor(0, 0);
    cancelButton->setPosition(cardWidth / 2 + 10, y);
    y += payButton->height() + kPadding;

    white->setSize(cardWidth, y);
    m_height = y;
}

// Defined here because the header only forward-declares GeciciPair and ContractSwitch, and
// unique_ptr needs the complete types to delete them.
CardForm::~CardForm() = default;

void CardForm::buildEntry(std::size_t index, Group& card, double y, double width)
{
    const EntrySpec& setup = kEntries[index];
    auto* label = card.add<TextObject>(setup.label, style(28, true));
    label->setAnchor(0, 0);
    label->setPosition(kPadding, y);
    const double boxTop = y + 40 + kLabelGap;
    addBox(card, kPadding, boxTop, width);
    // Inset of 18 on both sides. The card number gives up the icon's width and another 18, so its
    // text ends before the icon.
    double fieldWidth = width - 2 * kInner;
    if (index == 1) {
        auto* icon = card.add<ImageObject>("images/odemeSayfa/cartIcon.png");
        icon->setAnchor(1, 0.5);
        icon->setPosition(kPadding + width - kInner, boxTop + kBoxHeight / 2);
        fieldWidth -= icon->width() + kInner;
    }

    TextStyle font = style(34);
    font.font = typography::kLight;
    auto* field = card.add<TextField>(fieldWidth, kBoxHeight - 16);
    field->setId(setup.id);
    field->setAnchor(0, 0);
    field->setPosition(kPadding + kInner, boxTop + 8);
    field->setFont(font);
    field->setHasBackground(false);
    field->setKeyboardType(setup.keyboard);
    field->setAutocorrection(false);
    m_fields[index] = field;

    auto* mirror = card.add<TextObject>("", font, fieldWidth, kBoxHeight - 16);
    mirror->setId(setup.mirrorId);
    mirror->setAnchor(0, 0);
    mirror->setPosition(kPadding + kInner, boxTop + 8 + 12);
    m_mirrors[index] = mirror;
    m_pairs[index] = std::make_unique<GeciciPair>(*mirror, *field, setup.mirrorId, 1, nullptr, setup.label);
    // The mirror lies in the scroll view: a finger that moves on it scrolls the form instead.
    mirror->setOnTouch([this, index](const TouchEvent& e) {
        if (e.phase == TouchPhase::Moved)
            handOverIfMoved(m_scroll, e);
        else if (e.phase == TouchPhase::Ended)
            m_pairs[index]->switchToField();
        return true;
    });

    FieldRules rules;
    rules.maxBytes = setup.limit;
    rules.actionName = setup.id;
    rules.onEvent = [this, index](const EditEvent& e) {
        if (e.phase == EditPhase::Began && index == kCvc && m_host.closePicker)
            m_host.closePicker();
        if (e.phase == EditPhase::Editing)
            m_pairs[index]->mirror(e.target->text());
        // Leaving the field copies the final text before the mirror takes its place, so the mirror
        // does not come back with older text.
        if (e.phase == EditPhase::Ended) {
            m_pairs[index]->mirror(e.target->text());
            m_pairs[index]->switchToText();
        }
    };
    applyFieldRules(*field, std::move(rules));
}

void CardForm::buildExpiry(Group& card, double y, double width)
{
    auto* label = card.add<TextObject>("SON KULLANIM TARİHİ", style(28, true));
    label->setAnchor(0, 0);
    label->setPosition(kPadding, y);
    const double boxTop = y + 40 + kLabelGap;
    constexpr double kDivider = 30;
    // Two boxes, the divider and an inset on each side of it fill the width: for 600 a box is (600
    // - 30 - 36) / 2 = 267, and the year box starts 333 after the month box.
    const double boxWidth = (width - kDivider - 2 * kInner) / 2;

    // Called only within this method, so it may capture locals by reference; the release handler
    // inside runs later and takes just this and month, by value.
    const auto addChoice = [&](double x, const char* id, const char* initial, bool month) {
        PressableSpec press;
        press.id = id;
        press.scroller = &m_scroll;
        press.onRelease = [this, month](const TouchEvent&) {
            addAction(month ? "ayBtn" : "yilBtn");
            if (!m_host.openPicker)
                return;
            PickerRequest request;
            request.labels = month ? expiryMonths() : expiryYears(currentYear());
            request.IDs = nlohmann::json::array();
            for (const auto& l : request.labels)
                request.IDs.push_back(l);
            request.title = month ? "Ay Seçin" : "Yıl Seçin";
            // The target text is looked up at the tap: while the boxes are being built m_month and
            // m_year are not set yet.
            request.textfield = month ? m_month : m_year;
            m_host.openPicker(request);
        };
        auto* box = card.add<Pressable>(std::move(press));
        box->setPosition(x, boxTop);
        auto* frame = box->add<RectShape>(boxWidth, kBoxHeight);
        frame->setAnchor(0, 0);
        frame->setFill(palette::kFieldBoxGrey);
        frame->setStroke(palette::kFieldFrame, 2);
        frame->setCornerRadius(6);
        box->setPressLook(fillLook(*frame, palette::kFieldBoxGrey, palette::kRowPressed));
        auto* text = box->add<TextObject>(initial, style(34, false, TextAlign::Center), boxWidth, 0);
        text->setAnchor(0, 0.5);
        text->setPosition(0, kBoxHeight / 2);
        return text;
    };
    m_month = addChoice(kPadding, "ayBtn", "AY", true);
    auto* divider = card.add<ImageObject>("images/odemeSayfa/ayracicon.png");
    divider->setAnchor(0.5, 0.5);
    divider->setPosition(kPadding + boxWidth + kInner + kDivider / 2, boxTop + kBoxHeight / 2);
    m_year = addChoice(kPadding + boxWidth + 2 * kInner + kDivider, "yilBtn", "YIL", false);
}

void CardForm::takePickerChoice()
{
    // The choice arrives through shared variables that also name the text it was made for.
    // Comparing that pointer keeps a choice made for another text out of both boxes, and an empty
    // choice changes nothing.
    const auto& vars = globalVars();
    if (vars.pickerSecimText.empty())
        return;
    if (vars.pickerSecimHedefText == m_month)
        m_month->setText(vars.pickerSecimText);
    else if (vars.pickerSecimHedefText == m_year)
        m_year->setText(vars.pickerSecimText);
}

void CardForm::showMirrors()
{
    // Focus is dropped first, then each mirror gets its field's current text before it replaces
    // the field.
    platform().natives->setKeyboardFocus(nullptr);
    for (std::size_t i = 0; i < m_pairs.size(); ++i) {
        m_pairs[i]->mirror(m_fields[i]->text());
        m_pairs[i]->switchToText();
    }
}

CardFormInput CardForm::input() const
{
    // Month and year are read from the boxes' labels, so an untouched box yields "AY" or "YIL",
    // not an empty text.
    return {m_fields[0]->text(), m_fields[1]->text(), m_fields[2]->text(),
            m_month->text(),     m_year->text(),      m_contract->isAccepted()};
}

void CardForm::odemeBtn()
{
    addAction("odemeBtn");
    // Read once, so that the host gets exactly the values that were checked.
    const CardFormInput form = input();
    if (const auto problems = cardFormProblems(form)) {
        platform().natives->showAlert("Hata", *problems, {"Tamam"});
        return;
    }
    if (m_host.pay)
        m_host.pay(form);
}

void CardForm::removeListeners()
{
    // Empty handlers replace the ones that captured this on the fields and mirrors; the contract
    // switch drops its own.
    for (auto* f : m_fields)
        f->setListener({});
    for (auto* m : m_mirrors)
        m->setOnTouch({});
    m_contract->removeListeners();
}

} // namespace kv
