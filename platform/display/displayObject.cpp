#include "platform/display/displayObject.h"

#include "platform/display/damage.h"
#include "platform/display/group.h"
#include "platform/display/removal.h"
#include "platform/display/stage.h"
#include "platform/display/tween.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kv {

namespace {

std::vector<std::unique_ptr<DisplayObject>>& graveyard()
{
    static std::vector<std::unique_ptr<DisplayObject>> g;
    return g;
}

bool g_reapPosted = false;

} // namespace

void buryRemoved(std::unique_ptr<DisplayObject> obj)
{
    graveyard().push_back(std::move(obj));
    // One posted task serves every object buried before it runs. With no platform installed
    // nothing is posted, and the objects wait for a later reapRemoved().
    if (auto* p = installedPlatform(); p && !g_reapPosted) {
        g_reapPosted = true;
        p->scheduler.post([] { reapRemoved(); });
    }
}

void reapRemoved()
{
    // Cleared first, so that a burial made by a destructor below can post again; if the loop
    // already got that object, the extra task finds an empty list.
    g_reapPosted = false;
    // Destructors may remove more objects; keep going until nothing is left.
    while (!graveyard().empty()) {
        std::vector<std::unique_ptr<DisplayObject>> batch;
        // Swapped out because a destructor may append to the list while the batch is being
        // destroyed.
        batch.swap(graveyard());
        batch.clear();
    }
}

DisplayObject::~DisplayObject()
{
    Damage::forget(*this);
    Tweens::cancelAll(this);
    if (Stage* stage = Stage::current())
        stage->forget(this);
}

void DisplayObject::markSceneChanged()
{
    ++s_generation;
    Damage::everything();
}

void DisplayObject::markChanged()
{
    ++s_generation;
    Damage::objectChanged(*this);
}

// A setter given the value the object has changes nothing: no damage, no new frame (a poll answer that
// sets the same figures, a hidden badge hidden again).
void DisplayObject::setX(double v)
{
    if (v == m_x)
        return;
    m_x = v;
    geometryChanged();
}

void DisplayObject::setY(double v)
{
    if (v == m_y)
        return;
    m_y = v;
    geometryChanged();
}

void DisplayObject::setPosition(double x, double y)
{
    if (x == m_x && y == m_y)
        return;
    m_x = x;
    m_y = y;
    geometryChanged();
}

void DisplayObject::setAnchor(double ax, double ay)
{
    if (ax == m_anchorX && ay == m_anchorY)
        return;
    m_anchorX = ax;
    m_anchorY = ay;
    geometryChanged();
}

void DisplayObject::setScale(double sx, double sy)
{
    if (sx == m_xScale && sy == m_yScale)
        return;
    m_xScale = sx;
    m_yScale = sy;
    geometryChanged();
}

void DisplayObject::setRotation(double degrees)
{
    if (degrees == m_rotation)
        return;
    m_rotation = degrees;
    geometryChanged();
}

void DisplayObject::setAlpha(double a)
{
    a = std::clamp(a, 0.0, 1.0);
    if (a == m_alpha)
        return;
    m_alpha = a;
    markChanged();
}

void DisplayObject::setVisible(bool v)
{
    if (v == m_visible)
        return;
    m_visible = v;
    markChanged();
}

void DisplayObject::setSize(double, double) {}

void DisplayObject::geometryChanged()
{
    // The damage takes the place the renderer noted for the object, which dropping the groups' kept
    // bounds leaves alone; the place it is now is measured when the damage is taken, from bounds
    // measured afresh.
    markChanged();
    if (m_parent)
        m_parent->childGeometryChanged();
}

void DisplayObject::removeSelf()
{
    if (!m_parent)
        return;
    if (Stage* stage = Stage::current())
        stage->forget(this);
    buryRemoved(m_parent->take(this));
}

void DisplayObject::toFront()
{
    if (!m_parent)
        return;
    // take() clears m_parent, so the parent is saved first.
    Group* parent = m_parent;
    auto self = parent->take(this);
    parent->insert(std::move(self), -1);
}

void DisplayObject::toBack()
{
    if (!m_parent)
        return;
    Group* parent = m_parent;
    auto self = parent->take(this);
    parent->insert(std::move(self), 0);
}

Transform DisplayObject::placement() const
{
    // A group's box is the union of its children: only measure it when the anchor needs it.
    const Size box = m_anchorX != 0 || m_anchorY != 0 ? contentSize() : Size{};
    const double rad = m_rotation * std::numbers::pi / 180.0;
    const double cs = std::cos(rad), sn = std::sin(rad);
    // Box corner -> anchor at origin, then scale, then rotate (clockwise on a y-down screen), then place.
    const double ox = -m_anchorX * box.width * m_xScale;
    const double oy = -m_anchorY * box.height * m_yScale;
    Transform t;
    t.a = cs * m_xScale;
    t.b = sn * m_xScale;
    t.c = -sn * m_yScale;
    t.d = cs * m_yScale;
    t.tx = cs * ox - sn * oy + m_x;
    t.ty = sn * ox + cs * oy + m_y;
    return t;
}

Transform DisplayObject::localTransform() const
{
    Transform t = placement();
    if (m_parent) {
        t.tx += m_parent->childOffset().x;
        t.ty += m_parent->childOffset().y;
    }
    return t;
}

Transform DisplayObject::contentTransform() const
{
    Transform t = localTransform();
    for (const Group* p = m_parent; p; p = p->parent())
        t = t.then(p->localTransform());
    return t;
}

Rect DisplayObject::contentBounds() const
{
    const Size box = contentSize();
    return contentTransform().mapBounds({0, 0, box.width, box.height});
}

double DisplayObject::effectiveAlpha() const
{
    double a = m_alpha;
    for (const Group* p = m_parent; p; p = p->parent())
        a *= p->alpha();
    return a;
}

bool DisplayObject::isEffectivelyVisible() const
{
    for (const DisplayObject* o = this; o; o = o->parent())
        if (!o->m_visible)
            return false;
    return isOnStage();
}

Rect DisplayObject::visibleBounds() const
{
    if (!isEffectivelyVisible() || effectiveAlpha() <= 0)
        return {};
    Rect r = contentBounds();
    for (const Group* p = m_parent; p; p = p->parent()) {
        if (const auto clip = p->clip()) {
            // A rotated clip counts as its bounding box, so the result can exceed what really
            // shows.
            const Transform t = p->contentTransform();
            r = r.intersected(t.mapBounds({0, 0, clip->width, clip->height}));
        }
        if (const auto* stage = dynamic_cast<const Stage*>(p))
            r = r.intersected(stage->actualContentArea());
    }
    return r.isEmpty() ? Rect{} : r;
}

bool DisplayObject::isOnStage() const
{
    const DisplayObject* root = this;
    while (root->parent())
        root = root->parent();
    return dynamic_cast<const Stage*>(root) != nullptr;
}

} // namespace kv
