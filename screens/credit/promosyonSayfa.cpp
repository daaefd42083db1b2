/*
 * Builds the promo code card from top to bottom and carries the typed code to the service.
 * onCreate walks a running y down the card, so each element's place depends on the height of those
 * above it. The four fields in m_boxes report to boxEdited, which trims them and moves the
 * keyboard focus; kodKullanBtn reads them again, checks them together with the contract switch and
 * posts the joined code. Callbacks that outlive a tap go through life() and isCurrent(), so a late
 * answer cannot act on a screen that is gone or no longer shown.
 */
#include "screens/credit/promosyonSayfa.h"

#include "app/serviceRequest.h"
#include "platform/core/console.h"
#include "platform/display/touch.h"
#include "platform/native/nativeField.h"
#include "platform/platform.h"
#include "platform/widget/imageButton.h"
#include "screens/credit/contractSwitch.h"
#include "screens/credit/creditRules.h"
#include "ui/headerBar.h"
#include "ui/palette.h"
#include "ui/typography.h"

namespace kv {

namespace {

constexpr double kPadding = 30;
const Color kInk = palette::kFieldText;
const Color kWhite = palette::kWhite;

TextStyle style(double size, bool bold = false, TextAlign align = TextAlign::Center, Color color = kInk)
{
    return TextStyle{bold ? typography::kBold : typography::kRegular, size, color, align};
}

} // namespace

PromosyonSayfa::PromosyonSayfa() : AppScreen("/promosyon") {}

PromosyonSayfa::~PromosyonSayfa() = default;

void PromosyonSayfa::onCreate(Group& view, const nlohmann::json& /*params*/)
{
    HeaderBarOptions header;
    header.onBack = [this] { geriBtnReleased(); };
    const HeaderBarParts parts = buildHeaderBar(view, std::move(header));
    const double width = platform().stage->contentWidth();
    // Without a card from the header bar, the same proportions are worked out here: at a stage
    // width of 660 the card is 660 / 1.1 = 600 wide, and 660 / 22 = 30 leaves equal margins on
    // both sides.
    const Rect cardArea = parts.card ? parts.card->contentBounds() : Rect{width / 22, parts.height, width / 1.1, 900};

    m_card = view.add<Group>();
    m_card->setPosition(cardArea.x, cardArea.y);
    // A touch on the card closes the keyboard.
    auto* touchArea = m_card->add<RectShape>(cardArea.width, cardArea.height);
    // Added before the other children, so it lies beneath them and gets the touches they leave. It
    // is invisible, and a transparent object takes no touches by default, hence the explicit hit
    // testing.
    touchArea->setAnchor(0, 0);
    touchArea->setAlpha(0);
    touchArea->setHitTestable(true);
    touchArea->setOnTouch([](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began)
            platform().natives->setKeyboardFocus(nullptr);
        return true;
    });

    const double inner = cardArea.width - 2 * kPadding;
    auto* banner = m_card->add<ImageObject>("images/odemeSayfa/banner.jpg");
    // The scale brings the picture to the card's inner width: 600 - 60 = 540 for a stage of 660,
    // so a banner 1080 wide is scaled by 0.5. The lower bound of 1 keeps a picture without a width
    // from causing a division by zero.
    banner->setScale((width / 1.1 - 2 * kPadding) / std::max(1.0, banner->contentSize().width));
    banner->setAnchor(0, 0);
    banner->setPosition(kPadding, kPadding);
    double y = banner->y() + banner->height() + 24;

    auto* title = m_card->add<TextObject>("PROMOSYON KODU İLE YÜKLE", style(typography::kTitle, true), inner);
    title->setAnchor(0, 0);
    title->setPosition(kPadding, y);
    y += title->height() + 16;
    auto* text = m_card->add<TextObject>("Anlaşmalı yerlerden temin edebileceğiniz Kovalen Kazı Kart üzerinde ki kod "
                                         "aşağıdaki alana girerek  ücretsiz kredi kazanın.",
                                         style(typography::kBody), inner);
    text->setAnchor(0, 0);
    text->setPosition(kPadding, y);
    y += text->height() + 24;
    auto* label = m_card->add<TextObject>("KARTIN ÜZERİNDE Kİ 16 HANELİ KOD", style(32), inner);
    label->setAnchor(0, 0);
    label->setPosition(kPadding, y);
    y += label->height() + 16;

    // buildBoxes does not report how far it got; the caller moves y on by kBoxHeight itself, so a
    // change to the height of the row has to go through that constant.
    buildBoxes(*m_card, y, cardArea.width);
    y += kBoxHeight + 28;

    m_contract = std::make_unique<ContractSwitch>(*m_card, (cardArea.width - ContractSwitch::kWidth) / 2, y);
    y += ContractSwitch::kHeight + 28;

    ImageButtonSpec use;
    use.defaultImage = "images/odemeSayfa/odemeYapBtn.png";
    use.overImage = "images/odemeSayfa/odemeYapBtnHover.png";
    use.label = "Kod Kullan";
    use.labelStyle = style(typography::kWideButton, false, TextAlign::Center, kWhite);
    use.id = "kodKullanBtn";
    use.onRelease = [this](const TouchEvent&) { kodKullanBtn(); };
    auto* useButton = m_card->add<ImageButton>(std::move(use));
    // Anchored at its right edge here and at the left edge for the cancel button, the pair keeps a
    // gap of 20 around the card's middle whatever the widths of the pictures.
    useButton->setAnchor(1, 0);
    useButton->setPosition(cardArea.width / 2 - 10, y);

    ImageButtonSpec cancel;
    cancel.defaultImage = "images/odemeSayfa/vazgecBtn.png";
    cancel.overImage = "images/odemeSayfa/vazgecBtnHover.png";
    cancel.label = "Vazgeç";
    cancel.labelStyle = style(typography::kWideButton);
    cancel.id = "vazgecBtn";
    cancel.onRelease = [this](const TouchEvent&) { sahneGeriGit(); };
    auto* cancelButton = m_card->add<ImageButton>(std::move(cancel));
    cancelButton->setAnchor(0, 0);
    cancelButton->setPosition(cardArea.width / 2 + 10, y);
}

void PromosyonSayfa::buildBoxes(Group& card, double top, double cardWidth)
{
    // The row is centred from its full width: on a stage of 663 a box is 130 wide, four of them
    // with three gaps of 10 make 550, and a card of 600 leaves x starting at 25.
    const double boxWidth = platform().stage->contentWidth() / 5.1;
    const double rowWidth = 4 * boxWidth + 3 * kBoxGap;
    double x = (cardWidth - rowWidth) / 2;
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        auto* frame = card.add<RectShape>(boxWidth, kBoxHeight);
        frame->setAnchor(0, 0);
        frame->setPosition(x, top);
        frame->setFill(palette::kFieldBoxGrey);
        frame->setStroke(palette::kFieldFrame, 2);
        frame->setCornerRadius(6);

        // The field is 12 narrower and 16 lower than its frame and is shifted by 6 and 8, half of
        // each, so the frame shows evenly around it. The field's own background is turned off
        // below because the frame supplies it.
        auto* box = card.add<TextField>(boxWidth - 12, kBoxHeight - 16);
        box->setId("kod" + std::to_string(i + 1));
        // The label above names the four boxes together; each says which four digits it holds.
        box->setAccessibleName("Kod, " + std::to_string(i + 1) + ". dört hane");
        box->setAnchor(0, 0);
        box->setPosition(x + 6, top + 8);
        TextStyle font = style(38);
        font.font = typography::kRegular;
        box->setFont(font);
        box->setHasBackground(false);
        box->setKeyboardType(KeyboardType::Number);
        box->setAutocorrection(false);
        // The listener carries the box's index, by which boxEdited finds the field in m_boxes and
        // the one after it. It holds this screen, so onWillHide takes it off again.
        box->setListener([this, i](const EditEvent& e) { boxEdited(i, e); });
        m_boxes[i] = box;
        x += boxWidth + kBoxGap;
    }
}

void PromosyonSayfa::boxEdited(std::size_t index, const EditEvent& e)
{
    if (e.phase == EditPhase::Submitted) {
        platform().natives->setKeyboardFocus(nullptr);
        return;
    }
    // Phases other than Submitted and Editing change nothing. The paste test has to come before
    // the cut below, which would keep just the start of a pasted code in this one box.
    if (e.phase != EditPhase::Editing)
        return;
    // A whole code pasted into any box spreads over all four; any other paste is typing.
    if (const auto code = wholeCode(e.newCharacters)) {
        for (std::size_t i = 0; i < m_boxes.size(); ++i)
            m_boxes[i]->setText((*code)[i]);
        platform().natives->setKeyboardFocus(nullptr);
        return;
    }
    NativeField& box = *m_boxes[index];
    // The text is written back only when the cut changed it, so ordinary typing leaves the field
    // untouched.
    const std::string kept = cutCodeBox(box.text());
    if (kept != box.text())
        box.setText(kept);
    // Moves on from what was kept, not from what was typed: filling box 0 focuses box 1, while
    // filling box 3 finds no next box and closes the keyboard.
    if (isCodeBoxFull(kept)) {
        if (index + 1 < m_boxes.size())
            platform().natives->setKeyboardFocus(m_boxes[index + 1]);
        else
            platform().natives->setKeyboardFocus(nullptr);
    }
}

std::array<std::string, 4> PromosyonSayfa::boxTexts() const
{
    return {m_boxes[0]->text(), m_boxes[1]->text(), m_boxes[2]->text(), m_boxes[3]->text()};
}

void PromosyonSayfa::kodKullanBtn()
{
    // One snapshot of the boxes serves both the check and the request, so what is sent is exactly
    // what was checked. With a problem found, nothing is sent and the boxes keep their text for
    // correction.
    const auto boxes = boxTexts();
    if (const auto problems = prepaidProblems(boxes, m_contract->isAccepted())) {
        platform().natives->showAlert("Uyarı", *problems, {"Tamam"});
        return;
    }
    // The code is a voucher: it goes to the service and nowhere else (the request never prints bodies).
    ServiceRequest::post("credit/useprepaidcard", {{"cardNumber", joinCode(boxes)}})
        .sentAtMostOnce()
        .keyedBy(m_codeKey)
        .guardedBy(life())
        .onlyWhile([this] { return isCurrent(); })
        .refusalTitle("Hata!")
        .onSuccess([this](const ServiceAnswer& answer) {
            // The alert stays up after the request is done, so its callback is guarded anew. It
            // ignores the button number: however the alert is answered, the way leads home.
            platform().natives->showAlert("Tebrikler!", answer.message(), {"Tamam"}, life().whileAlive([this](int) {
                if (isCurrent())
                    platform().screens->gotoScreen("homePage", {Effect::SlideFromLeft, 400, nlohmann::json::object()});
            }));
        })
        .onOther([](const ServiceAnswer& answer) {
            // An envelope with another status is a refusal too; a body that is not one is not acted on.
            if (answer.json && answer.firstError())
                platform().natives->showAlert("Hata!", *answer.firstError(), {"Tamam"});
            else
                consoleLine("credit/useprepaidcard: unreadable answer (HTTP " + std::to_string(answer.httpStatus) +
                            ")");
        })
        .send();
}

void PromosyonSayfa::sahneGeriGit()
{
    if (!isActive())
        return;
    // Button numbers start at 1, so 1 is "Tamam"; any other answer leaves the screen as it was.
    platform().natives->showAlert(
        "Uyarı!", "Çıkmak istediğinize emin misiniz ?", {"Tamam", "İptal"}, life().whileAlive([this](int button) {
            if (button == 1 && isCurrent())
                platform().screens->gotoScreen("krediSayfa", {Effect::SlideFromLeft, 400, nlohmann::json::object()});
        }));
}

void PromosyonSayfa::onWillHide()
{
    // The code does not stay in the fields once the screen is left, and callbacks holding this
    // screen are taken off both the fields and the contract switch.
    for (auto* box : m_boxes) {
        box->setText("");
        box->setListener({});
    }
    if (m_contract)
        m_contract->removeListeners();
}

} // namespace kv
