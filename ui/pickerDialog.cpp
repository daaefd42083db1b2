/*
 * Shows a list of labels over the current screen and reports the pick through globalVars.
 * openPickerDialog packs the request into JSON parameters; create unpacks them, builds the display
 * objects and registers the key listeners. A tap on an entry runs choose, a tap on the backdrop or
 * the back key runs dismiss, and both write the pickerSecim globals before asking for the overlay
 * to be hidden. hide then notifies the screen below, which can therefore read the globals at once.
 * m_closing marks the start of closing and turns later input away.
 */
#include "ui/pickerDialog.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "platform/access/keyboardFocus.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/display/textFit.h"
#include "platform/display/touch.h"
#include "platform/display/tween.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "platform/widget/pressable.h"
#include "platform/widget/scrollView.h"
#include "ui/appScreen.h"
#include "ui/overlayBackdrop.h"
#include "ui/palette.h"
#include "ui/typography.h"

#include <cmath>
#include <cstdint>

namespace kv {

namespace {

constexpr std::size_t kDisplayMaxChars = 37;
constexpr double kEntryPadding = 20; // each side of an entry's label
constexpr double kTitleGap = 10;
constexpr double kTitleWidth = 400;
constexpr double kFadeOutMs = 400;

// Counts UTF-8 characters (lead bytes), so a Turkish letter is one character like any other.
std::size_t characterCount(const std::string& s)
{
    std::size_t n = 0;
    // The bytes are read as unsigned so the mask test works on values above 0x7F. "İ" is C4 B0: C4
    // counts, B0 is a continuation byte (10xxxxxx) and does not, so n is 1.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// The byte offset where character number `chars` (0-based) begins.
std::size_t byteOffsetOfCharacter(const std::string& s, std::size_t chars)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Tested before counting, so chars = 0 gives offset 0. In "aİb" with chars = 2, "a"
            // and "İ" raise seen to 2, the byte at 2 is a continuation, and "b" returns 3.
            if (seen == chars)
                return i;
            ++seen;
        }
    }
    // A text with no such character gives its full length, so a substr up to the result takes
    // everything.
    return s.size();
}

constexpr const char* kCombiningDotAbove = "\xCC\x87";

// Reads the length of a UTF-8 character from its first byte: 0x41 gives 1, 0xC4 gives 2, 0xE2
// gives 3. The argument must be a lead byte, as a continuation byte carries no length.
std::size_t codePointLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The first letter of a text in lower case by the Turkish rules (I and ı, İ and i are two letters), so
// that "i" finds "İstanbul" and "ı" finds "Isparta".
std::string firstLetterLowered(const std::string& text)
{
    if (text.empty())
        return "";
    const std::string letter = text.substr(0, codePointLength(static_cast<unsigned char>(text[0])));
    // Must come before the A to Z rule, which would turn "I" into the dotted "i".
    if (letter == "I")
        return "ı";
    if (letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'Z')
        return std::string(1, static_cast<char>(letter[0] - 'A' + 'a'));
    static const std::pair<const char*, const char*> kTurkishCapitals[] = {{"İ", "i"}, {"Ç", "ç"}, {"Ğ", "ğ"},
                                                                           {"Ö", "ö"}, {"Ş", "ş"}, {"Ü", "ü"}};
    for (const auto& [capital, small] : kTurkishCapitals)
        if (letter == capital)
            return small;
    // Small letters, digits and signs come back unchanged, so they match only themselves.
    return letter;
}

// The letter a key stands for, lowered, or nothing for a key that is no single letter ("back", "up").
// A keyboard's own lower-casing may give "İ" as "i" with a combining dot above; the dot is dropped.
std::optional<std::string> typedLetter(std::string keyName)
{
    // The dot is two bytes long. Left in, "i" plus dot would be three bytes, fail the
    // single-letter test below and be ignored.
    if (const auto dot = keyName.find(kCombiningDotAbove); dot != std::string::npos)
        keyName.erase(dot, 2);
    // A name is a letter only when its first character fills it: "ş" is 2 bytes of 2, while "back"
    // starts with a 1-byte character but has 4 bytes.
    if (keyName.empty() || codePointLength(static_cast<unsigned char>(keyName[0])) != keyName.size())
        return std::nullopt;
    return firstLetterLowered(keyName);
}

TextObject* hedefFrom(const nlohmann::json& params)
{
    const auto address = wholeNumberOf(params, "textfield");
    // openPickerDialog writes 0 for a null target, so 0 turns back into null here.
    if (!address || *address <= 0)
        return nullptr;
    return reinterpret_cast<TextObject*>(static_cast<std::uintptr_t>(*address));
}

// Null when the overlay's parent is not an AppScreen; hide checks for that before each call.
AppScreen* screenBelow()
{
    return dynamic_cast<AppScreen*>(platform().screens->overlayParent());
}

} // namespace

std::string pickerDisplayLabel(const std::string& label)
{
    if (characterCount(label) <= kDisplayMaxChars)
        return label;
    // A label of 38 characters keeps 36 and gains three dots. The cut is at a character's first
    // byte, so a two-byte letter is never split.
    return label.substr(0, byteOffsetOfCharacter(label, kDisplayMaxChars - 1)) + "...";
}

void openPickerDialog(const PickerRequest& request, double slideUpMs)
{
    nlohmann::json params = nlohmann::json::object();
    params["labels"] = request.labels;
    // Anything but an array becomes an empty one; choose then reports "" as the ID of every entry.
    params["IDs"] = request.IDs.is_array() ? request.IDs : nlohmann::json::array();
    params["title"] = request.title;
    // Screen parameters are plain values, so the target travels as its address; the picker never
    // dereferences it, it only hands it back.
    params["textfield"] = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(request.textfield));
    platform().screens->showOverlay(kPickerDialog, {Effect::SlideUp, slideUpMs, params});
}

PickerDialog::~PickerDialog()
{
    // The listener's lambda holds this, so it must not outlive the dialog.
    removeSelectionKeys();
}

void PickerDialog::create(Group& view, const nlohmann::json& params)
{
    // A repeated create adds no second set of objects and listeners; hide clears the flag once the
    // overlay is hidden.
    if (m_built)
        return;
    m_built = true;
    PickerRequest request;
    // A label that is no string is kept as its JSON text (5 becomes "5") rather than skipped, so
    // labels and IDs stay aligned by index.
    for (const auto& label : arrayOf(params, "labels"))
        request.labels.push_back(label.is_string() ? idText(label) : label.dump());
    request.IDs = arrayOf(params, "IDs");
    request.title = textOf(params, "title");
    request.textfield = hedefFrom(params);
    view.setAccessibleName(request.title);
    build(view, request);
    // Moved only after build has read it. The handlers made in build read m_request when they
    // fire, not when they are created.
    m_request = std::move(request);
    m_keys = std::make_unique<OverlayBackKey>([this] { dismiss(false); });
    // Asked before the back key's listener, which answers every key as handled.
    m_selectionKeys = platform().stage->addKeyListener([this](const KeyEvent& e) { return key(e); });
}

void PickerDialog::build(Group& view, const PickerRequest& request)
{
    platform().natives->setKeyboardFocus(nullptr);
    const Stage& stage = *platform().stage;
    const double w = stage.contentWidth();
    const double h = stage.contentHeight();

    m_background = addOverlayBackdrop(view, "images/seffafBg.png", "pickerBackground");
    // Only the end of a touch dismisses, but every phase is answered with true.
    m_background->setOnTouch([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::Ended)
            dismiss(true);
        return true;
    });

    m_entries.clear();
    const double entryWidth = w / 1.3;
    const double windowWidth = w / 1.301;
    // Seven labels make 630 units: the window is that high and locked. Eight make 720, so the
    // window stops at 700 and scrolls.
    const double stackHeight = kEntryHeight * static_cast<double>(request.labels.size());
    const double windowHeight = std::min(stackHeight, kMaxWindowHeight);
    m_windowHeight = windowHeight;

    ScrollViewSpec setup;
    setup.width = windowWidth;
    setup.height = windowHeight;
    setup.scrollHeight = stackHeight;
    setup.locked = stackHeight <= kMaxWindowHeight;
    m_window = view.add<ScrollView>(setup);
    m_window->setId("pickerList");
    m_window->setAnchor(0, 0);
    const double windowTop = (h - windowHeight) / 2;
    m_window->setPosition((w - windowWidth) / 2, windowTop);

    TextStyle labelStyle;
    labelStyle.font = typography::kLight;
    labelStyle.size = typography::kBody;
    labelStyle.color = palette::kBlack;
    labelStyle.align = TextAlign::Center;
    for (std::size_t i = 0; i < request.labels.size(); ++i) {
        // Ids and choose count from 1, while m_entries and m_request.labels count from 0.
        const int index = static_cast<int>(i) + 1;
        PressableSpec press;
        press.id = "pickerItem-" + std::to_string(index);
        press.scroller = m_window;
        // choose writes the globals without looking at m_closing, so this check keeps a late tap
        // from changing a result already given.
        press.isEnabled = [this] { return !m_closing; };
        press.onRelease = [this, index](const TouchEvent&) { choose(index); };
        auto* entry = m_window->content().add<Pressable>(std::move(press));
        // Kept in label order: selectedIndex and select take a position here as the index of the
        // label.
        m_entries.push_back(entry);
        entry->setPosition(0, kEntryHeight * static_cast<double>(i));
        auto* box = entry->add<RectShape>(entryWidth, kEntryHeight);
        box->setAnchor(0, 0);
        box->setFill(palette::kWhite);
        box->setStroke(palette::kChoiceBorder, 2.4);
        auto* text = entry->add<TextObject>(pickerDisplayLabel(request.labels[i]), labelStyle);
        fitText(*text, {.maxWidth = entryWidth - 2 * kEntryPadding}); // 37 wide letters are wider than the entry
        text->setPosition(entryWidth / 2, kEntryHeight / 2);
        // The chosen entry turns teal with white text while the finger is on it.
        entry->setPressLook([box, text](bool pressed) {
            box->setFill(pressed ? palette::kAccentTeal : palette::kWhite);
            text->setColor(pressed ? palette::kWhite : palette::kBlack);
        });
    }

    m_titleBar = view.add<Group>();
    m_titleBar->setId("pickerTitleBar");
    auto* bar = m_titleBar->add<ImageObject>("images/dialogAltBar.png", windowWidth, 80);
    // Anchored by its bottom edge, the 80-unit bar reaches from -80 to 0 in the group, which puts
    // the title's -40 at its middle and kTitleGap between bar and list.
    bar->setAnchor(0, 1);
    bar->setPosition(0, 0);
    TextStyle titleStyle;
    titleStyle.font = typography::kRegular;
    titleStyle.size = typography::kBody;
    titleStyle.color = palette::kAccentTeal;
    titleStyle.align = TextAlign::Center;
    auto* title = m_titleBar->add<TextObject>(request.title, titleStyle, kTitleWidth, 0);
    title->setId("pickerTitle");
    title->setPosition(windowWidth / 2, -40);
    m_titleBar->setPosition((w - windowWidth) / 2, windowTop - kTitleGap);
}

void PickerDialog::choose(int index)
{
    const auto i = static_cast<std::size_t>(index - 1);
    auto& gv = globalVars();
    // The full label is handed over, not the shortened text the entry shows.
    gv.pickerSecimText = m_request.labels[i];
    // IDs may be shorter than labels: with three labels and two IDs, the third entry reports "".
    gv.pickerSecimID = i < m_request.IDs.size() ? m_request.IDs[i] : nlohmann::json("");
    gv.pickerSecimHedefText = m_request.textfield;
    closeWithFade();
}

void PickerDialog::dismiss(bool animated)
{
    // Must precede the clearing below: a back key pressed while a choice is fading out would
    // otherwise wipe that choice.
    if (m_closing)
        return;
    auto& gv = globalVars();
    // Clears what an earlier pick left behind, so the caller does not take it for a new one.
    gv.pickerSecimText.clear();
    gv.pickerSecimID = "";
    gv.pickerSecimHedefText = nullptr;
    // m_closing is not set before this call, because closeWithFade would then return without
    // hiding the overlay.
    if (animated) {
        closeWithFade();
        return;
    }
    m_closing = true;
    platform().screens->hideOverlay(Effect::None, 0);
}

void PickerDialog::closeWithFade()
{
    if (m_closing)
        return;
    m_closing = true;
    // The parts go at once, before the fade starts. m_entries still points at entries of the
    // removed window, so it must not be used after m_closing is set.
    for (DisplayObject* part : std::initializer_list<DisplayObject*>{m_background, m_window, m_titleBar})
        if (part)
            part->removeSelf();
    m_background = nullptr;
    m_window = nullptr;
    m_titleBar = nullptr;
    platform().screens->hideOverlay(Effect::Fade, kFadeOutMs);
}

bool PickerDialog::key(const KeyEvent& e)
{
    // False passes the key on to the next listener.
    if (m_closing || m_entries.empty())
        return false;
    const bool down = e.keyName == "down", up = e.keyName == "up";
    const auto letter = down || up ? std::nullopt : typedLetter(e.keyName);
    if (!down && !up && !letter)
        return false; // the back key's listener has the rest
    // The release of a key handled here is claimed too, but only the press moves the selection.
    if (e.phase != KeyPhase::Down)
        return true;
    const auto current = selectedIndex();
    const std::size_t count = m_entries.size();
    // Both arrows stop at the ends instead of wrapping. With nothing selected, Down starts at the
    // first entry and Up at the last.
    if (down)
        select(current ? std::min(*current + 1, count - 1) : 0);
    else if (up)
        select(current ? (*current > 0 ? *current - 1 : 0) : count - 1);
    else {
        // The next entry after the selection that starts with the letter, round to the top: pressed
        // again and again, the letter walks the entries that start with it.
        const std::size_t from = current ? *current + 1 : 0;
        // With "Ada", "Bor", "Az" and the first selected, "a" tries 1, then 2 and selects "Az";
        // pressed again it starts at 3 % 3 = 0 and finds "Ada". The last step reaches the current
        // entry itself, so a sole match stays selected, and without a match nothing moves.
        for (std::size_t step = 0; step < count; ++step) {
            const std::size_t i = (from + step) % count;
            if (firstLetterLowered(m_request.labels[i]) == *letter) {
                select(i);
                break;
            }
        }
    }
    return true;
}

// The selection is not stored: it is whichever entry holds the keyboard focus, or none when the
// focus is elsewhere.
std::optional<std::size_t> PickerDialog::selectedIndex() const
{
    const DisplayObject* focused = KeyboardFocus::focusedIdentity();
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i] == focused)
            return i;
    return std::nullopt;
}

void PickerDialog::select(std::size_t index)
{
    // Into view first: the ring is drawn only on what shows, and Return presses what it is drawn on.
    if (m_window) {
        // The content offset is negative when scrolled down, hence the sign changes. From the top,
        // entry 8 spans 720 to 810, past the 700-unit window, so the list scrolls to -110; going
        // back to entry 1 (top 90, above 110) scrolls to -90. An entry fully in view causes no
        // scrolling.
        const double top = kEntryHeight * static_cast<double>(index);
        const double shownTop = -m_window->contentOffset();
        const double windowHeight = m_windowHeight;
        if (top < shownTop)
            m_window->scrollTo(-top);
        else if (top + kEntryHeight > shownTop + windowHeight)
            m_window->scrollTo(-(top + kEntryHeight - windowHeight));
    }
    // The index must be below m_entries.size(); key ensures this by returning early on an empty
    // list.
    KeyboardFocus::focusOn(*platform().natives, m_entries[index]);
}

void PickerDialog::show(Phase phase, const nlohmann::json& /*params*/)
{
    // m_background is null before build and after closeWithFade, when there is nothing to fade in.
    if (phase != Phase::Will || !m_background)
        return;
    fadeInOverlayBackdrop(*m_background);
}

void PickerDialog::hide(Phase phase)
{
    AppScreen* below = screenBelow();
    if (phase == Phase::Will) {
        // Also covers a hide that did not start in dismiss or closeWithFade.
        m_closing = true;
        if (below)
            below->pickerHide();
        return;
    }
    m_built = false;
    if (m_keys)
        m_keys->remove();
    // The listeners go before pickerReturn, so this picker no longer answers keys when the
    // caller's code runs.
    removeSelectionKeys();
    if (below)
        below->pickerReturn();
}

void PickerDialog::destroy()
{
    if (m_keys)
        m_keys->remove();
    removeSelectionKeys();
}

void PickerDialog::removeSelectionKeys()
{
    // 0 stands for no listener. Since the id is reset below, hide, destroy and the destructor can
    // each call this in turn.
    if (m_selectionKeys == 0)
        return;
    if (auto* stage = Stage::current())
        stage->removeKeyListener(m_selectionKeys);
    m_selectionKeys = 0;
}

} // namespace kv
