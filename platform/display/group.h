#pragma once
// A group of display objects, drawn in order (later children on top). Owns its children.
// A group with a clip size is a clipping container: its children are drawn and touched only inside
// (0,0,clipWidth,clipHeight) of its local coordinates, placed by the group's anchor.

#include "platform/display/displayObject.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kv {

class Group : public DisplayObject {
public:
    Group();
    ~Group() override;

    [[nodiscard]] ObjectKind kind() const override { return ObjectKind::Group; }
    // A plain group's box is the union of its children's bounds (in its local coordinates, from 0,0);
    // a clipping container's box is its clip size.
    [[nodiscard]] Size contentSize() const override;
    [[nodiscard]] bool hasSteadySize() const override;
    [[nodiscard]] Rect childrenBounds() const;
    // The children whose boxes may meet `window` (in this group's coordinates), as the index range
    // [first, last): for children placed top to bottom (the rows of a list) found by halving, so a long
    // list is culled in the time of its visible rows; otherwise all of them.
    [[nodiscard]] std::pair<std::size_t, std::size_t> childrenMeeting(const Rect& window) const;

    // Creates a child on top of the others and returns it.
    template <class T, class... Args>
    T* add(Args&&... args)
    {
        auto obj = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = obj.get();
        insert(std::move(obj), -1);
        return raw;
    }
    // Takes ownership; index -1 appends (on top), 0 puts it at the bottom.
    DisplayObject* insert(std::unique_ptr<DisplayObject> child, int index = -1);
    // Moves an object from its current parent into this group (on top), keeping its local position.
    void adopt(DisplayObject* child);
    // Detaches a child and hands it to the caller.
    std::unique_ptr<DisplayObject> take(DisplayObject* child);
    void removeAll();

    [[nodiscard]] int numChildren() const { return static_cast<int>(m_children.size()); }
    [[nodiscard]] DisplayObject* child(int i) const { return m_children[static_cast<std::size_t>(i)].get(); }
    [[nodiscard]] const std::vector<std::unique_ptr<DisplayObject>>& children() const { return m_children; }
    // First object with that id in this subtree, topmost first; nullptr when none.
    [[nodiscard]] DisplayObject* findById(const std::string& id) const;

    // Clipping container.
    void setClip(double width, double height);
    void clearClip();
    [[nodiscard]] std::optional<Size> clip() const { return m_clip; }
    // Image mask: only the opaque pixels of the image (resource path, scaled to the clip size) show.
    void setMask(std::string resourcePath)
    {
        m_mask = std::move(resourcePath);
        markChanged();
    }
    [[nodiscard]] const std::string& mask() const { return m_mask; }

    // Called by the scroll view: moves children by an offset without moving the group.
    void setChildOffset(double dx, double dy);
    [[nodiscard]] Point childOffset() const { return m_childOffset; }

private:
    friend class DisplayObject;
    // The children's boxes in this group's coordinates before the child offset, kept until a child's box
    // or place changes (every frame culls a list by them, and a group's size is their union).
    struct Layout {
        std::vector<Rect> boxes;
        std::vector<double> reach; // the lowest bottom of the boxes up to each one
        Rect bounds;
        bool topsInOrder = true; // no box starts above the one before it
        bool steady = true;      // no child's box changes without telling
    };
    [[nodiscard]] const Layout& layout() const;
    // A child moved or changed its box: the kept layout goes, and so does the parent's when this group's
    // own box follows its children; a group placed by its anchor then reports all of itself changed.
    void childGeometryChanged();

    std::vector<std::unique_ptr<DisplayObject>> m_children;
    mutable Layout m_layout;
    mutable bool m_layoutValid = false;
    std::optional<Size> m_clip;
    std::string m_mask;
    Point m_childOffset;
};

} // namespace kv
