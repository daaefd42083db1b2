#pragma once
// The welcome screen's four tabs ("tab1".."tab4") with the indicator bar under the selected one.
// A tab reacts when it is pressed, not when it is released.

#include "platform/display/group.h"
#include "platform/display/shapes.h"

#include <functional>

namespace kv {

class WelcomeTabBar {
public:
    static constexpr double kHeight = 84;

    // onPress gets the tab number parsed from the tab's identifier.
    WelcomeTabBar(Group& parent, double x, double y, double width, std::function<void(int)> onPress);

    void setSelected(int tab); // labels only
    void moveIndicator(int tab, double ms);
    [[nodiscard]] int selected() const { return m_selected; }
    // Centre of the indicator for a tab: W/8, 3W/8, 5W/8, 7W/8.
    [[nodiscard]] double indicatorCentre(int tab) const { return m_x + m_width * (2.0 * tab - 1) / 8.0; }

private:
    Group* m_root;
    double m_x, m_width;
    TextObject* m_labels[4]{};
    RectShape* m_indicator = nullptr;
    int m_selected = 1;
};

} // namespace kv
