#pragma once
// A vertical scroll view: a clipping window over a content group that a drag scrolls, with momentum
// (friction per frame, maximum velocity in units per frame) and a spring back at the ends. A mouse wheel
// or a touchpad's two-finger scroll over it moves the content within the same ends.
// Rows inside hand a touch over with takeFocus(event) once it has moved more than kHandOverDistance units
// (handOverIfMoved below; Pressable does it for its rows and cards).

#include "platform/display/group.h"
#include "platform/display/touch.h"

#include <functional>

namespace kv {

struct ScrollViewSpec {
    double width = 0, height = 0;
    double friction = 0.95;
    double maxVelocity = 10;
    double scrollHeight = 0; // 0: the content's own height
    bool locked = false;
    std::optional<Color> background{};                 // none: transparent
    std::function<void(const TouchEvent&)> onScroll{}; // every touch phase the view handles itself
    std::function<void()> onMoved{};                   // every change of the content offset, whatever its cause
};

class ScrollView : public Group {
public:
    // How far a finger may wander from where it went down on a row before the view takes the touch.
    static constexpr double kHandOverDistance = 10;

    explicit ScrollView(ScrollViewSpec setup);
    ~ScrollView() override;

    // Children go here; their y is measured from the top of the scrolled content.
    [[nodiscard]] Group& content() { return *m_content; }

    // Content offset: 0 at the top, negative when scrolled down.
    [[nodiscard]] double contentOffset() const;
    void scrollTo(double offset, double ms = 0);
    // The offset with the end of the content at the bottom of the window (0 when it all fits).
    [[nodiscard]] double lowestOffset() const { return minOffset(); }
    void scrollToTop(double ms = 0) { scrollTo(0, ms); }
    void setScrollHeight(double h);
    [[nodiscard]] double scrollHeight() const;
    void setLocked(bool locked);
    [[nodiscard]] bool isLocked() const { return m_spec.locked; }
    [[nodiscard]] double velocity() const { return m_velocity; }
    [[nodiscard]] bool isMoving() const;

    // Takes over the touch a row was handling (the row stops receiving it).
    void takeFocus(const TouchEvent& e);

private:
    void startMotion();
    void stopMotion();
    void dragTo(double y);
    [[nodiscard]] double minOffset() const;
    [[nodiscard]] double contentHeight() const;
    void setOffset(double offset);
    bool handle(const TouchEvent& e);
    bool wheel(const WheelEvent& e);
    void onFrame(double now);
    ScrollViewSpec m_spec;
    Group* m_content = nullptr;
    double m_velocity = 0;
    double m_dragStartOffset = 0;
    double m_lastY = 0;
    double m_lastTime = 0;
    bool m_dragging = false;
    std::uint64_t m_frameListener = 0;
    double m_dragAnchorY = 0;
    struct ScrollAnimation {
        double from = 0, to = 0, start = 0, ms = 0;
    };
    std::optional<ScrollAnimation> m_animation;
};

// Which movement of the finger hands a touch over: rows of a vertical list only on the vertical one; a
// card that fills the width of a scrolling dashboard on either axis, so a sideways wobble opens nothing.
enum class HandOverAxis { Vertical, Either };

// For rows inside a scroll view: once the finger has moved more than `threshold` units from where it went
// down (on the axis given), the view takes the touch over and true comes back (the row then stops reacting).
bool handOverIfMoved(ScrollView& view, const TouchEvent& e, HandOverAxis axis,
                     double threshold = ScrollView::kHandOverDistance);
inline bool handOverIfMoved(ScrollView& view, const TouchEvent& e, double threshold = ScrollView::kHandOverDistance)
{
    return handOverIfMoved(view, e, HandOverAxis::Vertical, threshold);
}

} // namespace kv
