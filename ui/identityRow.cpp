#include "ui/identityRow.h"

#include "ui/geciciPair.h"
#include "ui/palette.h"
#include "ui/textFieldRules.h"

namespace kv {

namespace {

constexpr double kInnerPadding = 18;
const Color kBoxFill = palette::kFieldBoxGrey;
const Color kBoxFrame = palette::kFieldFrame;

TextStyle defaultFont()
{
    TextStyle style;
    style.font = "fonts/Roboto-Light.ttf";
    style.size = 32;
    style.color = palette::kFieldText;
    return style;
}

} // namespace

IdentityRow::IdentityRow(Group& parent, IdentityRowOptions options)
{
    m_root = parent.add<Group>();
    m_root->setPosition(options.x, options.y);
    if (options.framed) {
        auto* box = m_root->add<RectShape>(options.width, options.height);
        box->setAnchor(0, 0);
        box->setFill(kBoxFill);
        box->setStroke(kBoxFrame, 2);
        box->setCornerRadius(6);
    }
    const TextStyle font = options.font.value_or(defaultFont());
    const double fieldWidth = options.width - 2 * kInnerPadding;
    const double fieldHeight = options.height - 16;

    m_field = m_root->add<TextField>(fieldWidth, fieldHeight);
    m_field->setId("tcNoText");
    m_field->setAnchor(0, 0);
    m_field->setPosition(kInnerPadding, (options.height - fieldHeight) / 2);
    m_field->setFont(font);
    m_field->setHasBackground(false);
    m_field->setKeyboardType(KeyboardType::Number);
    m_field->setAutocorrection(false);

    m_text = m_root->add<TextObject>(options.stored.empty() ? kLabel : options.stored, font, fieldWidth, 0);
    m_text->setId("tcNoTextGecici");
    m_text->setAnchor(0, 0.5);
    m_text->setPosition(kInnerPadding, options.height / 2);

    FieldRules rules;
    rules.label = kLabel;
    rules.maxBytes = kLimit;
    rules.actionName = "tcNoText";
    rules.onEvent = [this](const EditEvent& e) {
        if (e.phase == EditPhase::Editing || e.phase == EditPhase::Ended)
            m_pair->mirror(e.target->text());
    };
    applyFieldRules(*m_field, std::move(rules));
    if (!options.stored.empty())
        m_field->setText(cutToBytes(options.stored, kLimit));
    m_pair = std::make_unique<GeciciPair>(*m_text, *m_field, "tcNoTextGecici");
}

IdentityRow::~IdentityRow() = default;

std::string IdentityRow::fieldText() const
{
    return m_field->text();
}

std::string IdentityRow::value() const
{
    return isFieldEmpty(*m_field, kLabel) ? std::string() : m_field->text();
}

bool IdentityRow::isComplete() const
{
    return !isFieldEmpty(*m_field, kLabel) && m_field->text().size() >= kLimit;
}

void IdentityRow::showField()
{
    m_text->setVisible(false);
    m_field->setAlpha(1);
    m_field->setVisible(true);
}

void IdentityRow::showText()
{
    m_pair->mirror(m_field->text());
    m_pair->switchToText();
}

void IdentityRow::setVisible(bool visible)
{
    m_root->setVisible(visible);
}

void IdentityRow::removeListeners()
{
    m_field->setListener({});
    m_text->setOnTouch({});
}

} // namespace kv
