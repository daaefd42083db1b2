#include "platform/display/group.h"

#include "platform/display/damage.h"
#include "platform/display/removal.h"
#include "platform/display/stage.h"

#include <algorithm>

namespace kv {

Group::Group()
{
    setAnchor(0, 0);
}

Group::~Group()
{
    // Children go first, top to bottom, while this group is still whole.
    while (!m_children.empty()) {
        // The child is off the list and has no parent before it dies, so its destructor cannot
        // reach this group through m_parent.
        auto child = std::move(m_children.back());
        m_children.pop_back();
        child->m_parent = nullptr;
        child.reset();
    }
}

const Group::Layout& Group::layout() const
{
    if (m_layoutValid)
        return m_layout;
    Layout l;
    l.boxes.reserve(m_children.size());
    l.reach.reserve(m_children.size());
    for (const auto& c : m_children) {
        const Size box = c->contentSize();
        const Rect r = c->placement().mapBounds({0, 0, box.width, box.height});
        l.steady = l.steady && c->hasSteadySize();
        if (l.boxes.empty()) {
            l.bounds = r;
            l.reach.push_back(r.y + r.height);
        } else {
            // Written so that a NaN (a box collapsed to nothing) also counts as out of order.
            if (!(r.y >= l.boxes.back().y))
                l.topsInOrder = false;
            l.reach.push_back(std::max(l.reach.back(), r.y + r.height));
            const double right = std::max(l.bounds.x + l.bounds.width, r.x + r.width);
            const double bottom = std::max(l.bounds.y + l.bounds.height, r.y + r.height);
            l.bounds.x = std::min(l.bounds.x, r.x);
            l.bounds.y = std::min(l.bounds.y, r.y);
            l.bounds.width = right - l.bounds.x;
            l.bounds.height = bottom - l.bounds.y;
        }
        l.boxes.push_back(r);
    }
    m_layout = std::move(l);
    m_layoutValid = m_layout.steady;
    return m_layout;
}

void Group::childGeometryChanged()
{
    // The child reports its own place. A group placed by its anchor moves all its children when its box
    // follows theirs, so then all of it is painted again.
    const bool boxFollows = !m_clip;
    if (boxFollows && (anchorX() != 0 || anchorY() != 0))
        markChanged();
    // A kept layout implies the kept layouts of every group it was measured from, so one already
    // dropped means those above it are dropped too.
    if (!m_layoutValid)
        return;
    m_layoutValid = false;
    if (boxFollows && m_parent)
        m_parent->childGeometryChanged();
}

Rect Group::childrenBounds() const
{
    const Layout& l = layout();
    if (l.boxes.empty())
        return {};
    return {l.bounds.x + m_childOffset.x, l.bounds.y + m_childOffset.y, l.bounds.width, l.bounds.height};
}

bool Group::hasSteadySize() const
{
    return m_clip || layout().steady;
}

std::pair<std::size_t, std::size_t> Group::childrenMeeting(const Rect& window) const
{
    const Layout& l = layout();
    if (!l.topsInOrder)
        return {0, l.boxes.size()};
    const double top = window.y - m_childOffset.y;
    const double bottom = top + window.height;
    // Past `last` every box starts below the window; before `first` every box ends above it.
    const auto last = std::partition_point(l.boxes.begin(), l.boxes.end(), [&](const Rect& r) { return r.y < bottom; });
    const auto reachEnd = l.reach.begin() + (last - l.boxes.begin());
    const auto first = std::partition_point(l.reach.begin(), reachEnd, [&](double b) { return b <= top; });
    return {static_cast<std::size_t>(first - l.reach.begin()), static_cast<std::size_t>(last - l.boxes.begin())};
}

Size Group::contentSize() const
{
    if (m_clip)
        return *m_clip;
    const Rect r = childrenBounds();
    return {r.width, r.height};
}

DisplayObject* Group::insert(std::unique_ptr<DisplayObject> child, int index)
{
    if (!child)
        return nullptr;
    DisplayObject* raw = child.get();
    raw->m_parent = this;
    if (index < 0 || index >= numChildren())
        m_children.push_back(std::move(child));
    else
        m_children.insert(m_children.begin() + index, std::move(child));
    raw->markChanged();
    childGeometryChanged();
    return raw;
}

void Group::adopt(DisplayObject* child)
{
    if (!child || !child->parent() || child == this)
        return;
    // take() leaves the object without a parent, and insert() then sets this group; the stage is
    // not told to forget it.
    insert(child->parent()->take(child), -1);
}

std::unique_ptr<DisplayObject> Group::take(DisplayObject* child)
{
    auto it = std::find_if(m_children.begin(), m_children.end(), [&](const auto& c) { return c.get() == child; });
    if (it == m_children.end())
        return nullptr;
    auto owned = std::move(*it);
    m_children.erase(it);
    owned->m_parent = nullptr;
    Damage::areaChanged(owned->drawnBounds());
    owned->markChanged();
    childGeometryChanged();
    return owned;
}

void Group::removeAll()
{
    // Deferred like removeSelf(): the handler that asked may belong to one of the children.
    Stage* stage = Stage::current();
    while (!m_children.empty()) {
        auto child = std::move(m_children.back());
        m_children.pop_back();
        if (stage)
            stage->forget(child.get());
        child->m_parent = nullptr;
        buryRemoved(std::move(child));
    }
    markChanged();
    childGeometryChanged();
}

DisplayObject* Group::findById(const std::string& id) const
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        DisplayObject* c = it->get();
        // A group tests its own id last, inside the recursive call, so a match among its
        // descendants wins over the group itself.
        if (auto* g = dynamic_cast<Group*>(c)) {
            if (DisplayObject* found = g->findById(id))
                return found;
        } else if (c->id() == id) {
            return c;
        }
    }
    return this->id() == id ? const_cast<Group*>(this) : nullptr;
}

void Group::setClip(double width, double height)
{
    m_clip = Size{width, height};
    geometryChanged();
}

void Group::clearClip()
{
    m_clip.reset();
    geometryChanged();
}

void Group::setChildOffset(double dx, double dy)
{
    if (dx == m_childOffset.x && dy == m_childOffset.y)
        return;
    m_childOffset = {dx, dy};
    // The kept boxes do not hold the offset; only a box that follows the children moves with it.
    if (m_clip)
        markChanged();
    else
        geometryChanged();
}

} // namespace kv
