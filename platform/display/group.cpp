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
        auto child = std::move(m_children.back());
        m_children.pop_back();
        child->m_parent = nullptr;
        child.reset();
    }
}

Rect Group::childrenBounds() const
{
    bool any = false;
    Rect u;
    for (const auto& c : m_children) {
        const Size box = c->contentSize();
        const Rect r = c->localTransform().mapBounds({0, 0, box.width, box.height});
        if (!any) {
            u = r;
            any = true;
            continue;
        }
        const double right = std::max(u.x + u.width, r.x + r.width);
        const double bottom = std::max(u.y + u.height, r.y + r.height);
        u.x = std::min(u.x, r.x);
        u.y = std::min(u.y, r.y);
        u.width = right - u.x;
        u.height = bottom - u.y;
    }
    return u;
}

Size Group::contentSize() const
{
    if (m_clip)
        return *m_clip;
    const Rect r = childrenBounds();
    return {r.width, r.height};
}

void Group::childrenChanged(DisplayObject& child)
{
    // A group placed by its anchor moves all its children when its box changes; otherwise only the
    // child's own place is painted again.
    if (anchorX() != 0 || anchorY() != 0)
        markChanged();
    else
        child.markChanged();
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
    childrenChanged(*raw);
    return raw;
}

void Group::adopt(DisplayObject* child)
{
    if (!child || !child->parent() || child == this)
        return;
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
    childrenChanged(*owned);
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
}

DisplayObject* Group::findById(const std::string& id) const
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        DisplayObject* c = it->get();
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
    markChanged();
}

void Group::clearClip()
{
    m_clip.reset();
    markChanged();
}

void Group::setChildOffset(double dx, double dy)
{
    if (dx == m_childOffset.x && dy == m_childOffset.y)
        return;
    m_childOffset = {dx, dy};
    markChanged();
}

} // namespace kv
