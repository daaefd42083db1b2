#pragma once
// Radio buttons and checkboxes drawn from an image sheet with two frames: off, then on.
// A radio switch turns the others of its parent group off when it is turned on.

#include "platform/display/group.h"
#include "platform/display/touch.h"

#include <functional>
#include <string>

namespace kv {

enum class SwitchStyle { Radio, Checkbox };

struct SwitchSpec {
    SwitchStyle style = SwitchStyle::Checkbox;
    std::string sheet{};                    // image sheet path
    double frameWidth = 0, frameHeight = 0; // both frames stacked vertically: off at top, on below
    double width = 0, height = 0;           // drawn size; 0: the frame size
    bool initiallyOn = false;
    std::string id{};
    std::function<void(bool on)> onPress{};
};

class Switch : public Group {
public:
    explicit Switch(SwitchSpec setup);
    [[nodiscard]] bool isOn() const { return m_on; }
    [[nodiscard]] SwitchStyle style() const { return m_spec.style; }
    void setState(bool on); // does not call onPress

private:
    void redraw();
    SwitchSpec m_spec;
    bool m_on = false;
    class ImageObject* m_image = nullptr;
};

} // namespace kv
