#pragma once
// A row of tabs, each drawn from a default and a selected image with a label; one is selected at a time.

#include "platform/display/group.h"

#include <functional>
#include <string>
#include <vector>

namespace kv {

struct TabSpec {
    std::string id{};
    std::string label{};
    std::string defaultImage{}, selectedImage{};
    double width = 0, height = 0;
    std::function<void()> onPress{};
};

class TabBar : public Group {
public:
    TabBar(std::vector<TabSpec> tabs, double width, double height, int selected = 1);
    void setSelected(int index); // 1-based; does not call onPress
    [[nodiscard]] int selected() const { return m_selected; }

private:
    void redraw();
    std::vector<TabSpec> m_tabs;
    double m_width, m_height;
    int m_selected = 1;
};

} // namespace kv
