#pragma once
// The list chooser overlay pickerDialog.pickerDialog. A screen opens it with openPickerDialog(); the
// picker shows the labels, and on a choice or a dismissal writes pickerSecimText, pickerSecimID and
// pickerSecimHedefText of globalVars, then calls pickerHide() (hiding starts) and pickerReturn() (hidden)
// on the screen below. It never touches the calling screen itself: copying the choice is the caller's.
//
// Entries carry the ids "pickerItem-<n>" (1-based), the backdrop "pickerBackground".
//
// The keyboard: Down and Up move the selection (the focus ring) through the entries, a typed letter
// selects the next entry whose label starts with it (the first one, pressed once), Return picks the
// selection; the selected entry is scrolled into view. Escape dismisses, as the back key does.

#include "platform/navigation/screen.h"
#include "ui/overlayBackKey.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Group;
class TextObject;
class ImageObject;
class ScrollView;
class DisplayObject;
struct KeyEvent;

inline constexpr const char* kPickerDialog = "pickerDialog.pickerDialog";

struct PickerRequest {
    std::vector<std::string> labels;
    nlohmann::json IDs = nlohmann::json::array(); // parallel to labels
    std::string title;
    TextObject* textfield = nullptr; // handed back untouched as pickerSecimHedefText
};

// Shows the picker modally, sliding up over slideUpMs (250 or 300 as the caller's screen uses).
void openPickerDialog(const PickerRequest& request, double slideUpMs);

// The label as an entry shows it: longer than 37 characters gives its first 36 and "...".
[[nodiscard]] std::string pickerDisplayLabel(const std::string& label);

class PickerDialog : public Screen {
public:
    static constexpr double kEntryHeight = 90;
    static constexpr double kMaxWindowHeight = 700;

    ~PickerDialog() override;
    void create(Group& view, const nlohmann::json& params) override;
    void show(Phase phase, const nlohmann::json& params) override;
    void hide(Phase phase) override;
    void destroy() override;

private:
    void build(Group& view, const PickerRequest& request);
    void choose(int index);
    void dismiss(bool animated);
    void closeWithFade();
    bool key(const KeyEvent& e);
    void select(std::size_t index);
    [[nodiscard]] std::optional<std::size_t> selectedIndex() const;
    void removeSelectionKeys();

    PickerRequest m_request;
    bool m_built = false;
    bool m_closing = false;
    ImageObject* m_background = nullptr;
    ScrollView* m_window = nullptr;
    Group* m_titleBar = nullptr;
    std::vector<DisplayObject*> m_entries;
    double m_windowHeight = 0;
    std::unique_ptr<OverlayBackKey> m_keys;
    std::uint64_t m_selectionKeys = 0;
};

} // namespace kv
