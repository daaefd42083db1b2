/*
 * Lays tabs out left to right as child groups and shows one of two stacked images in each. A
 * release inside a tab runs setSelected, which records the 1-based index and redraws, and then the
 * tab's own callback. The child groups and m_tabs keep the same order, so one position serves
 * both.
 */
#include "platform/widget/tabBar.h"

#include "platform/display/shapes.h"
#include "platform/display/stage.h"

namespace kv {

namespace {

// Children of each tab group, in the order they are added.
enum TabPart { kDefaultImage = 0, kSelectedImage = 1 };

} // namespace

TabBar::TabBar(std::vector<TabSpec> tabs, double width, double height, int selected)
    : m_tabs(std::move(tabs)), m_width(width), m_height(height), m_selected(selected)
{
    // Tabs without a width of their own get an equal share of the bar: three of them in a bar of
    // 600 are 200 wide, at x 0, 200 and 400.
    const double evenWidth = m_tabs.empty() ? 0 : m_width / static_cast<double>(m_tabs.size());
    double x = 0;
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        const TabSpec& setup = m_tabs[i];
        const double w = setup.width > 0 ? setup.width : evenWidth;
        const double h = setup.height > 0 ? setup.height : m_height;
        auto* tab = add<Group>();
        tab->setId(setup.id);
        tab->setPosition(x, 0);
        // The default image has to be added first and the selected one second, because redraw
        // finds them by their TabPart positions. The label comes after both and is left alone by
        // redraw.
        for (const std::string* path : {&setup.defaultImage, &setup.selectedImage}) {
            auto* img = tab->add<ImageObject>(*path, w, h);
            img->setAnchor(0, 0);
        }
        if (!setup.label.empty())
            tab->add<TextObject>(setup.label, TextStyle{})->setPosition(w / 2, h / 2);
        const int index = static_cast<int>(i) + 1;
        tab->setOnTouch([this, tab, index](const TouchEvent& e) {
            Stage* stage = Stage::current();
            if (e.phase == TouchPhase::Began && stage)
                stage->setFocus(tab, e.finger);
            if (e.phase == TouchPhase::Ended) {
                if (stage && stage->focus(e.finger) == tab)
                    stage->setFocus(nullptr, e.finger);
                if (tab->contentBounds().contains({e.x, e.y})) {
                    setSelected(index);
                    if (const auto& press = m_tabs[static_cast<std::size_t>(index - 1)].onPress)
                        press();
                }
            }
            return true;
        });
        x += w;
    }
    redraw();
}

void TabBar::setSelected(int index)
{
    m_selected = index;
    redraw();
}

void TabBar::redraw()
{
    // A selected index outside 1 to the number of tabs leaves the whole row on its default images.
    for (int i = 0; i < numChildren(); ++i) {
        auto* tab = static_cast<Group*>(child(i));
        const bool selected = i + 1 == m_selected;
        tab->child(kDefaultImage)->setVisible(!selected);
        tab->child(kSelectedImage)->setVisible(selected);
    }
}

} // namespace kv
