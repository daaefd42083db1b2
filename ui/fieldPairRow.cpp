/*
 * Lays a native field and a display text over each other in one group, with the field as the
 * source of the value. Edit events pass through the field rules to onEvent, which mirrors the
 * field into the text. The GeciciPair built last hides the field and opens it on a tap. Group,
 * field and text are raw pointers into the parent's tree; the row owns the pair.
 */
#include "ui/fieldPairRow.h"

#include "ui/geciciPair.h"
#include "ui/palette.h"
#include "ui/textFieldRules.h"
#include "ui/typography.h"

namespace kv {

namespace {

constexpr double kInnerPadding = 18;

TextStyle defaultFont()
{
    TextStyle style;
    style.font = typography::kLight;
    style.size = typography::kFieldRow;
    style.color = Color{0, 0, 0, 1};
    return style;
}

} // namespace

FieldPairRow::FieldPairRow(Group& parent, FieldPairRowOptions options) : m_label(options.label)
{
    m_root = parent.add<Group>();
    m_root->setAnchor(0, 0);
    m_root->setPosition(options.x, options.y);
    if (options.framed) {
        auto* box = m_root->add<RectShape>(options.width, options.height);
        box->setAnchor(0, 0);
        box->setFill(palette::kFieldBoxFill);
        box->setStroke(palette::kFieldFrame, 2);
        box->setCornerRadius(6);
    }
    const TextStyle font = options.font.value_or(defaultFont());
    // A 560 x 80 row gives a 524 x 64 field at (18, 8); the text shares its left edge and its
    // centre line at y 40.
    const double fieldWidth = options.width - 2 * kInnerPadding;
    const double fieldHeight = options.height - 16;
    const std::string stored = options.maxBytes > 0 ? cutToBytes(options.stored, options.maxBytes) : options.stored;

    m_field = m_root->add<TextField>(fieldWidth, fieldHeight);
    m_field->setId(options.fieldId);
    m_field->setAnchor(0, 0);
    m_field->setPosition(kInnerPadding, (options.height - fieldHeight) / 2);
    m_field->setFont(font);
    m_field->setHasBackground(false);
    m_field->setKeyboardType(options.keyboard);
    m_field->setAutocorrection(false);

    m_text = m_root->add<TextObject>(stored.empty() ? options.label : stored, font, fieldWidth, 0);
    m_text->setId(options.geciciId);
    m_text->setAnchor(0, 0.5);
    m_text->setPosition(kInnerPadding, options.height / 2);

    FieldRules rules;
    rules.label = options.label;
    rules.maxBytes = options.maxBytes;
    rules.actionName = options.fieldId;
    // Dereferences m_pair unchecked, so no edit event may arrive before the constructor's last
    // statement sets it.
    rules.onEvent = [this](const EditEvent& e) {
        if (e.phase == EditPhase::Editing || e.phase == EditPhase::Ended)
            m_pair->mirror(e.target->text());
    };
    applyFieldRules(*m_field, std::move(rules));
    if (!stored.empty())
        m_field->setText(stored);
    m_pair = std::make_unique<GeciciPair>(*m_text, *m_field, options.geciciId);
}

// Defaulted here, where GeciciPair is complete, because unique_ptr needs the full type to delete
// it.
FieldPairRow::~FieldPairRow() = default;

std::string FieldPairRow::fieldText() const
{
    return m_field->text();
}

std::string FieldPairRow::value() const
{
    return isEmpty() ? std::string() : m_field->text();
}

bool FieldPairRow::isEmpty() const
{
    return isFieldEmpty(*m_field, m_label);
}

// Unlike the pair's switchToField(), this records no action.
void FieldPairRow::showField()
{
    m_text->setVisible(false);
    m_field->setAlpha(1);
    m_field->setVisible(true);
}

// Mirrors before switching, so text set without an edit event shows too.
void FieldPairRow::showText()
{
    m_pair->mirror(m_field->text());
    m_pair->switchToText();
}

// The text's touch handler points to the pair, so clear it before the row goes if the group lives
// on.
void FieldPairRow::removeListeners()
{
    m_field->setListener({});
    m_text->setOnTouch({});
}

} // namespace kv
