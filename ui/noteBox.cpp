/*
 * Puts a framed native field on a card and shows its editing state through the frame's stroke and,
 * on an iPhone, the card's position. The field rules pass edit events to onEvent(). Beginning to
 * edit colours the frame; clearKeyboard(), or the return key with plainOnReturn, makes it plain
 * again, while the end of editing just lowers the card.
 */
#include "ui/noteBox.h"

#include "platform/display/tween.h"
#include "platform/platform.h"
#include "ui/palette.h"
#include "ui/textFieldRules.h"
#include "ui/typography.h"

#include <utility>

namespace kv {

namespace {

constexpr double kInset = 12;
constexpr double kStroke = 3;
constexpr double kRise = 300;
constexpr double kRiseMs = 200;

bool isIPhone()
{
    return platform().system.info.platformName == "iPhone OS";
}

} // namespace

NoteBox::NoteBox(Group& card, NoteBoxOptions options)
    : m_card(card), m_cardRestY(card.y()), m_options(std::move(options))
{
    // Read from the member, since the parameter has been moved from.
    const NoteBoxOptions& o = m_options;
    m_frame = card.add<RectShape>(o.width, o.height);
    m_frame->setAnchor(0, 0);
    m_frame->setPosition(o.x, o.y);
    if (o.filled)
        m_frame->setFill(Color{1, 1, 1, 1});
    m_frame->setStroke(palette::kLightPanel, kStroke);

    m_field = card.add<NativeField>(o.width - 2 * kInset, o.height - 2 * kInset, true);
    m_field->setId("aciklamaText");
    m_field->setAnchor(0, 0);
    m_field->setPosition(o.x + kInset, o.y + kInset);
    m_field->setFont({typography::kLight, 27, palette::kNoteText, TextAlign::Left});
    m_field->setHasBackground(false);
    FieldRules rules;
    rules.label = o.label;
    rules.maxBytes = o.maxBytes;
    rules.actionName = "aciklamaTextEvent";
    rules.onEvent = [this](const EditEvent& e) { onEvent(e); };
    applyFieldRules(*m_field, std::move(rules));
}

void NoteBox::clearKeyboard()
{
    platform().natives->setKeyboardFocus(nullptr);
    m_frame->setStroke(palette::kLightPanel, kStroke);
}

void NoteBox::onEvent(const EditEvent& e)
{
    // While the host's predicate holds, an event changes neither frame nor card.
    if (m_options.ignoring && m_options.ignoring())
        return;
    switch (e.phase) {
    case EditPhase::Began:
        m_frame->setStroke(palette::kValueTeal, kStroke);
        // The target is counted from the y stored at construction, not the current one, so
        // repeated events cannot add up: a card built at 400 rises to 100 and returns to 400. The
        // card must therefore be at rest when the box is built.
        if (isIPhone())
            Tweens::to(&m_card, TweenSpec{.y = m_cardRestY - kRise, .time = kRiseMs});
        break;
    case EditPhase::Ended:
        if (isIPhone())
            Tweens::to(&m_card, TweenSpec{.y = m_cardRestY, .time = kRiseMs});
        break;
    case EditPhase::Submitted:
        if (m_options.plainOnReturn)
            m_frame->setStroke(palette::kLightPanel, kStroke);
        break;
    case EditPhase::Editing:
        break;
    }
}

} // namespace kv
