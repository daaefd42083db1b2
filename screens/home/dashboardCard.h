#pragma once
// One card of a home dashboard: background images/dashboardBg.png (pressed: dashboardBgHover.png), an
// icon, a caption, a large value text, a small hint and the arrow images/okicon.png. The card consumes its
// touches; a touch that wanders more than 10 units from where it went down (either axis) goes to the
// dashboard's scroll view instead, so the dashboard scrolls and the card opens nothing.

#include "platform/display/shapes.h"
#include "platform/display/textFit.h"
#include "platform/widget/pressable.h"
#include "platform/widget/scrollView.h"

#include <functional>
#include <string>

namespace kv {

struct DashboardCardSpec {
    std::string id; // also the action name recorded when a touch ends on the card
    std::string icon;
    std::string caption;
    std::string value;
    std::string hint; // "" shows no hint, only the arrow
    // Asked at every touch: false makes the card ignore it entirely (the side menu is open).
    std::function<bool()> isEnabled;
    // The card's departure, after the action name was recorded and the card shows its normal background.
    std::function<void()> onTap;
    // The value's room: one line between the icon and the arrow unless the card names a narrower one.
    TextFit valueFit{.maxWidth = 430};
};

class DashboardCard : public Pressable {
public:
    static constexpr double kWidth = 655;
    static constexpr double kHeight = 200;
    static constexpr double kValueFontSize = 55;

    DashboardCard(DashboardCardSpec setup, ScrollView& scroller);

    void setValue(const std::string& text);
    [[nodiscard]] TextObject& valueText() const { return *m_value; }

private:
    void showPressed(bool on);
    ImageObject* m_bg = nullptr;
    ImageObject* m_bgPressed = nullptr;
    TextObject* m_value = nullptr;
    TextFit m_valueFit;
};

} // namespace kv
