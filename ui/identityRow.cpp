/*
 * Wraps a FieldPairRow set up for an 11-byte numeric entry and forwards nearly every call to it.
 * The constructor builds the inner row once and nothing replaces it, so the methods use m_row
 * without a null check. The only rule added here is the completeness check, which combines the
 * inner row's empty state with the byte length of its text.
 */
#include "ui/identityRow.h"

#include "ui/fieldPairRow.h"

namespace kv {

IdentityRow::IdentityRow(Group& parent, IdentityRowOptions options)
{
    m_row = std::make_unique<FieldPairRow>(parent, FieldPairRowOptions{.x = options.x,
                                                                       .y = options.y,
                                                                       .width = options.width,
                                                                       .height = options.height,
                                                                       .label = kLabel,
                                                                       .stored = options.stored,
                                                                       .maxBytes = kLimit,
                                                                       .fieldId = "tcNoText",
                                                                       .geciciId = "tcNoTextGecici",
                                                                       .keyboard = KeyboardType::Number,
                                                                       .framed = options.framed,
                                                                       .font = options.font});
}

// Defined here because the header only forward-declares FieldPairRow, and unique_ptr needs the
// complete type to delete it.
IdentityRow::~IdentityRow() = default;

std::string IdentityRow::fieldText() const
{
    return m_row->fieldText();
}

std::string IdentityRow::value() const
{
    return m_row->value();
}

bool IdentityRow::isComplete() const
{
    // The length alone is not enough: the label "TC Kimlik No" is itself 12 bytes long and would
    // pass as a full number.
    return !m_row->isEmpty() && m_row->fieldText().size() >= kLimit;
}

void IdentityRow::showField()
{
    m_row->showField();
}

void IdentityRow::showText()
{
    m_row->showText();
}

void IdentityRow::setVisible(bool visible)
{
    // Switches the row's root group, not the field or the text one by one.
    m_row->root().setVisible(visible);
}

void IdentityRow::removeListeners()
{
    m_row->removeListeners();
}

Group& IdentityRow::root() const
{
    return m_row->root();
}

NativeField& IdentityRow::field() const
{
    return m_row->field();
}

TextObject& IdentityRow::text() const
{
    return m_row->text();
}

} // namespace kv
