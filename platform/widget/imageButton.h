#pragma once
// A button drawn from two images (default and pressed), with an optional label on top.
// Press shows the pressed image; release inside calls onRelease; a touch that moves out shows the default
// image again (see Pressable for the whole touch). onEvent sees every phase.

#include "platform/display/shapes.h"
#include "platform/widget/pressable.h"

#include <functional>
#include <string>

namespace kv {

struct ImageButtonSpec {
    std::string defaultImage{};
    std::string overImage{};      // "" uses defaultImage
    double width = 0, height = 0; // 0: the image's own size
    std::string label{};
    TextStyle labelStyle{};
    std::optional<Color> labelOverColor{};
    std::string id{};
    std::function<void(const TouchEvent&)> onPress{};
    std::function<void(const TouchEvent&)> onRelease{};
    std::function<bool(const TouchEvent&)> onEvent{}; // when set it replaces onPress/onRelease
};

class ImageButton : public Pressable {
public:
    explicit ImageButton(ImageButtonSpec setup);
    ~ImageButton() override;
    ImageButton(const ImageButton&) = delete;
    ImageButton& operator=(const ImageButton&) = delete;
    [[nodiscard]] const std::string& label() const;
    void setLabel(std::string text);
    [[nodiscard]] TextObject* labelObject() const { return m_label; }

    // The screen's main button, which the return key presses after the last field (platform/native/
    // focusOrder.h): the form's send or sign-in button.
    void setDefault(bool on) { m_isDefault = on; }
    [[nodiscard]] bool isDefault() const { return m_isDefault; }
    // A press and release in its middle, as a click would make (the keyboard's way to press it).
    void press();
    // The newest default button a person can see and press now, or nullptr.
    [[nodiscard]] static ImageButton* shownDefault();

private:
    void showPressed(bool pressed);
    ImageButtonSpec m_spec;
    ImageObject* m_default = nullptr;
    ImageObject* m_over = nullptr;
    TextObject* m_label = nullptr;
    bool m_isDefault = false;
};

} // namespace kv
