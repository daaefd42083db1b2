#pragma once
// The retained display tree. Objects are owned by their parent group; screens hold plain pointers to
// the objects they made and lose them together with their view. Positions are logical content units.
//
// removeSelf() detaches an object at once (it stops drawing and taking touches) and destroys it after
// the current event has been handled, so a handler may remove the object it was called on.

#include "platform/display/accessible.h"
#include "platform/display/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Group;
struct TouchEvent;
struct TapEvent;
struct WheelEvent;

enum class ObjectKind { Group, Rect, Image, Text, Sprite, NativeField };

class DisplayObject {
public:
    using TouchListener = std::function<bool(const TouchEvent&)>; // true: consumed
    using TapListener = std::function<bool(const TapEvent&)>;
    using WheelListener = std::function<bool(const WheelEvent&)>; // true: consumed

    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    [[nodiscard]] virtual ObjectKind kind() const = 0;

    // The object's own box in its local coordinates, before the anchor moves it (0,0,width,height).
    [[nodiscard]] virtual Size contentSize() const = 0;
    // False when the box can change with no setter called (a playing sprite whose frames differ in size):
    // the groups above it then measure it afresh each time instead of keeping its bounds.
    [[nodiscard]] virtual bool hasSteadySize() const { return true; }

    // --- properties (each setter marks the scene changed) ---
    [[nodiscard]] const std::string& id() const { return m_id; }
    void setId(std::string id) { m_id = std::move(id); }
    [[nodiscard]] double x() const { return m_x; }
    [[nodiscard]] double y() const { return m_y; }
    void setX(double v);
    void setY(double v);
    void setPosition(double x, double y);
    // Anchor 0..1 of the object's box that sits at (x, y); default centre (0.5, 0.5). Groups default to 0,0.
    [[nodiscard]] double anchorX() const { return m_anchorX; }
    [[nodiscard]] double anchorY() const { return m_anchorY; }
    void setAnchor(double ax, double ay);
    [[nodiscard]] double xScale() const { return m_xScale; }
    [[nodiscard]] double yScale() const { return m_yScale; }
    void setScale(double sx, double sy);
    void setScale(double s) { setScale(s, s); }
    [[nodiscard]] double rotation() const { return m_rotation; } // degrees, clockwise
    void setRotation(double degrees);
    [[nodiscard]] double alpha() const { return m_alpha; }
    void setAlpha(double a);
    [[nodiscard]] bool isVisible() const { return m_visible; }
    void setVisible(bool v);
    // Takes touches even while hidden or at alpha 0 (an invisible hit area).
    [[nodiscard]] bool isHitTestable() const { return m_hitTestable; }
    void setHitTestable(bool v) { m_hitTestable = v; }
    // Resizes the object's box (images, rects, texts with a width, native fields).
    virtual void setSize(double width, double height);
    [[nodiscard]] double width() const { return contentSize().width * m_xScale; }
    [[nodiscard]] double height() const { return contentSize().height * m_yScale; }

    // --- tree ---
    [[nodiscard]] Group* parent() const { return m_parent; }
    void removeSelf();
    void toFront();
    void toBack();

    // --- geometry ---
    [[nodiscard]] Transform localTransform() const;   // local box coordinates -> parent coordinates
    [[nodiscard]] Transform contentTransform() const; // local box coordinates -> content area
    [[nodiscard]] Rect contentBounds() const;         // axis-aligned bounds in the content area
    // Effective alpha: product of own and all parents' alpha.
    [[nodiscard]] double effectiveAlpha() const;
    // Visible, with all parents visible and attached to the stage.
    [[nodiscard]] bool isEffectivelyVisible() const;
    // The part of contentBounds() a person can see: inside every clipping parent and the stage's visible
    // area; empty when the object is not effectively visible or its effective alpha is 0.
    [[nodiscard]] Rect visibleBounds() const;
    [[nodiscard]] bool isOnStage() const;

    // --- input ---
    void setOnTouch(TouchListener l) { m_onTouch = std::move(l); }
    void setOnTap(TapListener l) { m_onTap = std::move(l); }
    [[nodiscard]] const TouchListener& onTouch() const { return m_onTouch; }
    [[nodiscard]] const TapListener& onTap() const { return m_onTap; }
    [[nodiscard]] bool hasInputListener() const { return m_onTouch || m_onTap; }
    // Wheel listeners are asked separately (Stage::dispatchWheel), so they do not make an object take
    // touches.
    void setOnWheel(WheelListener l) { m_onWheel = std::move(l); }
    [[nodiscard]] const WheelListener& onWheel() const { return m_onWheel; }

    // --- accessibility ---
    [[nodiscard]] const AccessibleInfo& accessible() const { return m_accessible; }
    void setAccessibleRole(AccessibleRole role) { m_accessible.role = role; }
    void setAccessibleName(std::string name) { m_accessible.name = std::move(name); }
    void setAccessibleSelected(bool on) { m_accessible.selected = on; }
    void setAccessibleChecked(bool on)
    {
        m_accessible.role = AccessibleRole::CheckBox;
        m_accessible.checked = on;
        markChanged(); // announced as a state change
    }

    // Process-wide change counter: backends repaint only when it moved.
    [[nodiscard]] static std::uint64_t sceneGeneration() { return s_generation; }
    // A change that names no object: everything is painted again.
    static void markSceneChanged();

    // Where the renderer last drew the object, in content coordinates (empty: not drawn, or never); a
    // group's is the union of its children's. Noted by the renderer, read by the damage of a change.
    [[nodiscard]] const Rect& drawnBounds() const { return m_drawnBounds; }
    void noteDrawn(const Rect& bounds) const { m_drawnBounds = bounds; }

protected:
    DisplayObject() = default;
    // This object changed how it looks: the scene moves on, and the window paints again where the
    // object was and where it is.
    void markChanged();
    // The box or the place in the parent changed: markChanged(), and the bounds the groups above keep
    // are dropped.
    void geometryChanged();

private:
    friend class Group;
    friend class Damage;
    static constexpr std::size_t kNoDamageSlot = static_cast<std::size_t>(-1);
    // localTransform() before the parent's child offset.
    [[nodiscard]] Transform placement() const;
    std::string m_id;
    double m_x = 0, m_y = 0;
    double m_anchorX = 0.5, m_anchorY = 0.5;
    double m_xScale = 1, m_yScale = 1;
    double m_rotation = 0;
    double m_alpha = 1;
    bool m_visible = true;
    bool m_hitTestable = false;
    Group* m_parent = nullptr;
    TouchListener m_onTouch;
    TapListener m_onTap;
    WheelListener m_onWheel;
    AccessibleInfo m_accessible;
    mutable Rect m_drawnBounds;
    std::size_t m_damageSlot = kNoDamageSlot; // in the damage's list of changed objects, if there
    static inline std::uint64_t s_generation = 1;
};

} // namespace kv
