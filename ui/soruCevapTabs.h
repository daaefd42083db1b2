#pragma once
// The two tabs "SORU" and "CEVAP" of the answering and detail screens: radio switches side by side, each
// half the actual content width wide and a fifteenth of its height high, cut from
// images/soruDetaySayfa/sprite.png ("SORU" frames 1 on / 2 off, "CEVAP" 3 on / 4 off), white labels in
// Roboto-Regular 35. "SORU" is on at first. A press on either calls onPress with that tab, whether or not
// it was on already; the screen decides what follows and may switch a tab back with select().
// Identifiers "soruBtn" and "cevapBtn".

#include "platform/display/group.h"
#include "platform/display/touch.h"

#include <functional>

namespace kv {

class ImageObject;

class SoruCevapTabs : public Group {
public:
    enum class Tab { Soru, Cevap };

    explicit SoruCevapTabs(std::function<void(Tab)> onPress);

    void select(Tab tab); // does not call onPress
    [[nodiscard]] Tab selected() const { return m_selected; }
    [[nodiscard]] double tabHeight() const { return m_height; }

private:
    void redraw();
    bool touch(Tab tab, const TouchEvent& e);
    std::function<void(Tab)> m_onPress;
    Tab m_selected = Tab::Soru;
    ImageObject* m_soru = nullptr;
    ImageObject* m_cevap = nullptr;
    double m_height = 0;
};

} // namespace kv
