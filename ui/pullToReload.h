#pragma once
// Pull to reload for a list in a scroll view. Above the list's top, out of sight until the content is
// pulled down, sit the refresh icon images/refresh.png (id "refreshIcon") and the text "Yenile" at a
// hundredth of its size. While the list is dragged down beyond its top by d units, the icon turns by d
// degrees and grows to full size over 100 ms; past 150 units "Yenile" grows too and the reload is armed
// (below it shrinks again and disarms). When the drag ends both shrink over 100 ms, and an armed reload
// calls onReload (a cancelled touch does not).
//
// Feed it the scroll view's own touch events: ScrollViewSpec::onScroll = [&](auto& e) { pull.onScroll(e); }.

#include "platform/display/touch.h"

#include <functional>

namespace kv {

class ImageObject;
class ScrollView;
class TextObject;

class PullToReload {
public:
    static constexpr double kArmDistance = 150;
    static constexpr double kGrowMs = 100;

    // iconAbove: how far above the top of the list the icon's centre sits (95 on the ranking, 80 in the
    // question pool).
    PullToReload(ScrollView& list, double iconAbove, std::function<void()> onReload);

    void onScroll(const TouchEvent& e);
    [[nodiscard]] bool isArmed() const { return m_armed; }

private:
    void showIcon(bool on);
    void showText(bool on);
    ScrollView& m_list;
    ImageObject* m_icon = nullptr;
    TextObject* m_text = nullptr;
    std::function<void()> m_onReload;
    bool m_armed = false;
    bool m_iconShown = true;
    bool m_textShown = false;
};

} // namespace kv
