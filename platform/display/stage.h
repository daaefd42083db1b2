#pragma once
// The root of the display tree and the input dispatcher.
//
// Touch: hit testing goes from the top of the tree down, over visible objects whose effective alpha is
// above 0 (or that are hit-testable), inside every clipping parent; the first listener that answers true
// consumes the event and the search stops. A finger with focus sends all its events to the focused object
// until it is released or the focus is taken away; an object that loses a finger's focus to another one
// mid-touch (a row handing over to its scroll view) gets a Cancelled event. With multi-touch off only the first finger down is
// delivered. A tap (began and ended on the same object within 10 units and 500 ms) also raises tap
// listeners; taps within 350 ms and 30 units of the previous one count up (numTaps 2 is a double tap).
//
// Keys: listeners are asked most recently added first; the first that answers true consumes the key.

#include "platform/display/group.h"
#include "platform/display/touch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Stage : public Group {
public:
    using KeyListener = std::function<bool(const KeyEvent&)>;
    using KeyListenerId = std::uint64_t;

    Stage(double contentWidth, double contentHeight);
    ~Stage() override;

    [[nodiscard]] double contentWidth() const { return m_width; }
    [[nodiscard]] double contentHeight() const { return m_height; }
    // The visible area in content units: the content area plus letterbox margins (may start below 0).
    [[nodiscard]] Rect actualContentArea() const { return m_actual; }
    void setActualContentArea(Rect r) { m_actual = r; }

    // Returns whether some listener consumed the event.
    bool dispatchTouch(TouchEvent e);
    bool dispatchKey(const KeyEvent& e);
    // Asks the wheel listeners of the objects under the pointer, topmost first, until one consumes it.
    bool dispatchWheel(WheelEvent e);

    // Topmost object at p that would be asked about a touch (does not call listeners).
    [[nodiscard]] DisplayObject* hitTest(Point p) const;
    // Every object at p that could take a touch, topmost first.
    [[nodiscard]] std::vector<DisplayObject*> hitStack(Point p) const;

    // Sends every later event of `finger` to obj (nullptr releases it).
    void setFocus(DisplayObject* obj, int finger = 1);
    [[nodiscard]] DisplayObject* focus(int finger = 1) const;

    void setMultitouch(bool on) { m_multitouch = on; }
    [[nodiscard]] bool isMultitouch() const { return m_multitouch; }

    KeyListenerId addKeyListener(KeyListener l);
    void removeKeyListener(KeyListenerId id);

    // Called by DisplayObject on destruction and detaching: drops focus held by obj or its subtree.
    void forget(const DisplayObject* obj);

    // What the current screen is called, for assistive technology (the window's name follows it).
    [[nodiscard]] const std::string& screenTitle() const { return m_screenTitle; }
    void setScreenTitle(std::string title) { m_screenTitle = std::move(title); }

    [[nodiscard]] static Stage* current();

private:
    struct FingerState;
    double m_width, m_height;
    Rect m_actual;
    bool m_multitouch = false;
    std::string m_screenTitle;
    std::map<int, DisplayObject*> m_focus;
    std::map<int, std::unique_ptr<FingerState>> m_fingers;
    std::vector<std::pair<KeyListenerId, KeyListener>> m_keyListeners;
    KeyListenerId m_nextKeyId = 1;
    struct LastTap {
        double time = -1e9;
        Point at;
        DisplayObject* target = nullptr;
        int count = 0;
    } m_lastTap;
};

} // namespace kv
