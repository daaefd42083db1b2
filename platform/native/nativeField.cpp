#include "platform/native/nativeField.h"

#include "platform/core/errors.h"
#include "platform/native/natives.h"
#include "platform/navigation/modalLayer.h"
#include "platform/platform.h"

#include <algorithm>

namespace kv {

namespace {

// Built on first use, so it exists even for a field created during static initialisation.
std::vector<NativeField*>& registry()
{
    static std::vector<NativeField*> fields;
    return fields;
}

std::uint64_t g_generation = 1;

std::string digitsOf(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9')
            out += c;
    return out;
}

// Setters call this even when the value is the same, so a new number means that something may have
// changed.
void changed()
{
    ++g_generation;
}

Natives* natives()
{
    Platform* p = installedPlatform();
    return p ? p->natives.get() : nullptr;
}

} // namespace

NativeField::NativeField(double width, double height, bool multiline) : m_size{width, height}, m_multiline(multiline)
{
    registry().push_back(this);
    changed();
}

NativeField::~NativeField()
{
    // Left in the list, the pointer would dangle for everyone who walks all().
    std::erase(registry(), this);
    if (Natives* n = natives())
        n->forgetField(this);
    changed();
}

const std::vector<NativeField*>& NativeField::all()
{
    return registry();
}

std::uint64_t NativeField::generation()
{
    return g_generation;
}

void NativeField::setSize(double w, double h)
{
    m_size = {w, h};
    changed();
    geometryChanged();
}

void NativeField::setText(std::string t)
{
    m_text = std::move(t);
    changed();
}

void NativeField::setPlaceholder(std::string p)
{
    m_placeholder = std::move(p);
    changed();
}

void NativeField::setSecure(bool s)
{
    m_secure = s;
    changed();
}

void NativeField::setKeyboardType(KeyboardType k)
{
    m_keyboard = k;
    changed();
}

void NativeField::setAutocorrection(bool on)
{
    m_autocorrect = on;
    changed();
}

void NativeField::setFont(TextStyle f)
{
    m_font = std::move(f);
    changed();
}

void NativeField::setHasBackground(bool on)
{
    m_background = on;
    changed();
}

void NativeField::setEditable(bool on)
{
    m_editable = on;
    changed();
}

bool NativeField::isFocused() const
{
    const Natives* n = natives();
    return n && n->keyboardFocus() == this;
}

void NativeField::userBegan()
{
    // A field under an open overlay is out of the person's reach, whatever the backend let through.
    if (isCoveredByModalLayer(*this))
        return;
    if (Natives* n = natives())
        n->setKeyboardFocus(this);
    else
        emit(EditPhase::Began);
    changed();
}

void NativeField::userEdit(const std::string& newText, const std::string& typed)
{
    // A read-only field shows its text but takes no typing, nor does one under an open overlay.
    if (!m_editable || isCoveredByModalLayer(*this))
        return;
    if (m_keyboard == KeyboardType::Number) {
        // A number pad has nothing but digits: what else is typed or pasted is dropped, the digits stay.
        const std::string digits = digitsOf(newText);
        if (digits != newText) {
            if (digits == m_text) {
                changed(); // the backend shows the unchanged text again
                return;
            }
            const std::string old = m_text;
            m_text = digits;
            changed();
            emit(EditPhase::Editing, old, digitsOf(typed));
            return;
        }
    }
    const std::string old = m_text;
    m_text = newText;
    changed();
    emit(EditPhase::Editing, old, typed);
}

void NativeField::userSubmitted()
{
    emit(EditPhase::Submitted);
}

void NativeField::emit(EditPhase phase, const std::string& oldText, const std::string& typed)
{
    if (!m_listener)
        return;
    EditEvent e{phase, m_text, oldText, typed, this};
    Listener listener = m_listener; // the handler may replace or remove the field's listener
    guarded("text field", [&] { listener(e); });
}

} // namespace kv
