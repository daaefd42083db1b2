/*
 * Lays out four native entries and a send button, checks that the entries are filled and posts
 * them to the service. The constructor calls buildEntry() once per entry, which stores the field,
 * publishes it in a global and, in Mirrored mode, pairs it with a display text. Tables and arrays
 * share one index order, so the same number finds an entry's rules, global, box, field and mirror.
 * A release of the button runs formGonderBtn(), and a successful answer leads through an alert to
 * the host's onSent.
 */
#include "ui/contactForm.h"

#include "app/globals.h"
#include "app/serviceRequest.h"
#include "app/userActions.h"
#include "platform/display/textFit.h"
#include "platform/display/touch.h"
#include "platform/display/tween.h"
#include "platform/platform.h"
#include "ui/geciciPair.h"
#include "ui/palette.h"
#include "ui/textFieldRules.h"
#include "ui/typography.h"

namespace kv {

namespace {

struct EntrySpec {
    const char* globalName; // also the entry's id
    const char* label;
    std::size_t limit;
    KeyboardType keyboard;
    bool autocorrection;
    bool multiline;
    const char* endAction;
};

// The order name, phone, e-mail, message is relied on by kMirrorActions, globalSlot(), the prefill
// choice in buildEntry() and the request body; moving a row means changing all of them.
constexpr EntrySpec kEntries[4] = {
    {"adSoyadTextIletisim", ContactForm::kNameLabel, ContactForm::kNameLimit, KeyboardType::Default, true, false,
     "adSoyadTextEventIletisim"},
    {"gsmNoTextIletisim", ContactForm::kPhoneLabel, ContactForm::kPhoneLimit, KeyboardType::Number, false, false,
     "gsmNoTextEventIletisim"},
    {"emailTextletisim", ContactForm::kEmailLabel, ContactForm::kEmailLimit, KeyboardType::Email, false, false,
     "emailTextEventIletisim"},
    {"aciklamaTextIletisim", ContactForm::kMessageLabel, ContactForm::kMessageLimit, KeyboardType::Default, true, true,
     "aciklamaTextEvent"},
};

// The mirror tap of the contact screen names the message mirror after the global, not the trail entry.
constexpr const char* kMirrorActions[4] = {"adSoyadTextIletisimGecici", "gsmNoTextIletisimGecici",
                                           "emailTextIletisimGecici", "aciklamaTextIletisimGecici"};

constexpr double kLineBoxHeight = 80;
constexpr double kMessageBoxHeight = 300;
constexpr double kBoxGap = 16;
constexpr double kButtonGap = 28;
constexpr double kButtonHeight = 112;
constexpr double kButtonWidth = 545;
constexpr double kInnerPadding = 18;

// Returns the address of the global, so that one lookup serves publishing, comparing and clearing.
// The index must be 0 to 3; it is not checked.
NativeField** globalSlot(int index)
{
    auto& g = globals();
    NativeField** slots[4] = {&g.adSoyadTextIletisim, &g.gsmNoTextIletisim, &g.emailTextletisim,
                              &g.aciklamaTextIletisim};
    return slots[index];
}

// Shared by field and mirror so both show the text alike; the mirror's line count is worked out
// from it too.
TextStyle entryFont()
{
    TextStyle style;
    style.font = typography::kLight;
    style.size = 35;
    style.color = Color{0, 0, 0, 1};
    return style;
}

} // namespace

ContactForm::ContactForm(Group& parent, ContactFormOptions options) : m_options(std::move(options))
{
    double y = m_options.top;
    // With top 0 the boxes start at 0, 96, 192 and 288, and the last ends at 588. No box gap
    // follows it; the button gap puts the button at 616, and the height comes to 728.
    for (int i = 0; i < 4; ++i) {
        const double boxHeight = kEntries[i].multiline ? kMessageBoxHeight : kLineBoxHeight;
        buildEntry(i, parent, y, boxHeight);
        y += boxHeight + (i < 3 ? kBoxGap : 0);
    }
    y += kButtonGap;

    ImageButtonSpec send;
    send.defaultImage = "images/formGonderBtn.png";
    send.overImage = "images/formGonderBtnHower.png";
    send.width = kButtonWidth;
    send.height = kButtonHeight;
    send.id = "formGonderBtn";
    // The handler stays on the button for good; removeListeners() silences it through m_listening.
    send.onRelease = [this](const TouchEvent&) {
        if (m_listening)
            formGonderBtn();
    };
    m_sendButton = parent.add<ImageButton>(std::move(send));
    m_sendButton->setAnchor(0.5, 0);
    m_sendButton->setPosition(m_options.left + m_options.width / 2, y);
    y += kButtonHeight;
    m_height = y - m_options.top;
}

// Defined here because destroying m_pairs needs the complete GeciciPair type, which the header
// only declares.
ContactForm::~ContactForm()
{
    m_life.end();
    clearGlobals();
}

void ContactForm::buildEntry(int index, Group& parent, double y, double boxHeight)
{
    const EntrySpec& setup = kEntries[index];
    auto* box = parent.add<RectShape>(m_options.width, boxHeight);
    box->setAnchor(0, 0);
    box->setPosition(m_options.left, y);
    box->setFill(palette::kFieldBoxFill);
    box->setStroke(palette::kFieldFrame, 2);
    box->setCornerRadius(6);
    m_boxes[static_cast<std::size_t>(index)] = box;

    const double fieldWidth = m_options.width - 2 * kInnerPadding;
    // A line entry is 80 - 16 = 64 high and sits 8 below the box's top edge; the message entry is
    // 300 - 36 = 264 high and sits 18 below it.
    const double fieldHeight = boxHeight - (setup.multiline ? 2 * kInnerPadding : 16);
    NativeField* field = setup.multiline ? static_cast<NativeField*>(parent.add<TextBox>(fieldWidth, fieldHeight))
                                         : parent.add<TextField>(fieldWidth, fieldHeight);
    field->setId(setup.globalName);
    field->setAnchor(0, 0);
    field->setPosition(m_options.left + kInnerPadding, y + (boxHeight - fieldHeight) / 2);
    field->setFont(entryFont());
    field->setHasBackground(false);
    field->setKeyboardType(setup.keyboard);
    field->setAutocorrection(setup.autocorrection);
    m_fields[static_cast<std::size_t>(index)] = field;
    *globalSlot(index) = field;

    const std::string prefill = index == 0 ? m_options.nameSurname : index == 1 ? m_options.mobilePhone : "";

    FieldRules rules;
    rules.label = setup.label;
    rules.maxBytes = setup.limit;
    rules.actionName = setup.endAction;
    // A text box's return key is a line break, not the end of editing.
    rules.submitRemovesFocus = !setup.multiline;
    // The pair is looked up at event time because it is created further down, and in Direct mode
    // it stays null.
    rules.onEvent = [this, index](const EditEvent& e) {
        auto& pair = m_pairs[static_cast<std::size_t>(index)];
        if (pair && (e.phase == EditPhase::Editing || e.phase == EditPhase::Ended))
            pair->mirror(e.target->text());
    };
    applyFieldRules(*field, std::move(rules));
    // Must precede the mirror's creation, which copies field->text() as its first content.
    if (!prefill.empty())
        field->setText(prefill);

    if (m_options.mode == ContactFieldMode::Mirrored) {
        auto* mirror = parent.add<TextObject>(field->text(), entryFont(), fieldWidth, 0);
        mirror->setId(kMirrorActions[index]);
        mirror->setAnchor(0, 0);
        mirror->setPosition(m_options.left + kInnerPadding, y + (setup.multiline ? kInnerPadding : 20));
        m_mirrorTexts[static_cast<std::size_t>(index)] = mirror;
        // A line box shows one line of its value; the message box as many as it is tall.
        const int lines = setup.multiline ? linesWithin(entryFont(), boxHeight - 2 * kInnerPadding) : 1;
        m_pairs[static_cast<std::size_t>(index)] =
            std::make_unique<GeciciPair>(*mirror, *field, kMirrorActions[index], lines, box);
    }
}

std::array<NativeField*, 4> ContactForm::fields() const
{
    return m_fields;
}

void ContactForm::setFieldsAlpha(double alpha)
{
    for (auto* f : m_fields) {
        // A fade still running would otherwise go on changing the alpha after it is set here.
        Tweens::cancelAll(f);
        f->setAlpha(alpha);
    }
}

void ContactForm::setFieldsVisible(bool visible)
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        // A field still behind its mirror stays hidden until the mirror is tapped.
        const bool behindMirror = m_pairs[i] && m_mirrorTexts[i]->isVisible();
        m_fields[i]->setVisible(visible && !behindMirror);
    }
}

void ContactForm::fadeOut(double ms)
{
    // Only the alpha changes: the entries still count as visible afterwards, and setFieldsAlpha()
    // brings them back.
    for (auto* f : m_fields) {
        TweenSpec setup;
        setup.alpha = 0.0;
        setup.time = ms;
        Tweens::to(f, std::move(setup));
    }
}

void ContactForm::removeListeners()
{
    m_listening = false;
    // The fields need no null check, since the constructor fills all four; the mirrors stay null
    // in Direct mode.
    for (auto* f : m_fields)
        f->setListener({});
    for (auto* t : m_mirrorTexts)
        if (t)
            t->setOnTouch({});
    for (auto* b : m_boxes)
        if (b)
            b->setOnTouch({});
}

void ContactForm::formGonderBtn()
{
    addAction("formGonderBtn");
    std::string missing;
    // All entries are checked before the alert, so one message names every gap: with name and
    // e-mail empty it ends in "\nAD SOYAD\nE-POSTA".
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (isFieldEmpty(*m_fields[i], kEntries[i].label))
            missing += std::string("\n") + kEntries[i].label;
    if (!missing.empty()) {
        platform().natives->showAlert("Hata", "Bu alanları boş bırakmayın" + missing, {"Tamam"});
        return;
    }
    // The body's order differs from the entry order: e-mail is index 2 and phone is index 1.
    const FormFields body = {{"nameSurname", m_fields[0]->text()},
                             {"email", m_fields[2]->text()},
                             {"mobilePhone", m_fields[1]->text()},
                             {"message", m_fields[3]->text()}};
    ServiceRequest::post("contact", body)
        .guardedBy(m_life)
        .onlyWhile(m_options.isHostCurrent)
        .onSuccess([this](const ServiceAnswer& answer) {
            // The alert can still be open when the form is destroyed, so its callback is guarded
            // separately from the request. The button index is ignored, as there is one button.
            platform().natives->showAlert("Tebrikler", answer.message(), {"Tamam"}, m_life.whileAlive([this](int) {
                if (m_options.onSent)
                    m_options.onSent();
            }));
        })
        .send();
}

void ContactForm::clearGlobals()
{
    // Compared before clearing, because another form may have published its own fields since;
    // those pointers must stay.
    for (int i = 0; i < 4; ++i)
        if (*globalSlot(i) == m_fields[static_cast<std::size_t>(i)])
            *globalSlot(i) = nullptr;
}

} // namespace kv
