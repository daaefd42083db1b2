#pragma once
// The bottom bar of the welcome screen's first tab: the "GİRİŞ" and "KAYIT OL" areas
// (girisBtnEtkiAlan, kayitOlBtnEtkiAlan) with the underline under the active half.

#include "platform/display/group.h"
#include "platform/display/shapes.h"

#include <functional>

namespace kv {

class WelcomeBottomBar {
public:
    static constexpr double kHeight = 100;
    enum class Active { Giris, KayitOl, None };

    // bottom: the y of the bar's lower edge.
    WelcomeBottomBar(Group& parent, double x, double bottom, double width, std::function<void()> onGiris,
                     std::function<void()> onKayitOl);

    // Colours the labels and moves the underline (off the screen for None).
    void setActive(Active active);
    [[nodiscard]] Active active() const { return m_active; }

private:
    double m_x, m_width;
    TextObject* m_giris = nullptr;
    TextObject* m_kayitOl = nullptr;
    RectShape* m_underline = nullptr;
    Active m_active = Active::Giris;
};

} // namespace kv
