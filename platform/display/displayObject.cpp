#include "platform/display/displayObject.h"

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
    if (auto* p = installedPlatform(); p && !g_reapPosted) {
        g_reapPosted = true;
        p->scheduler.post([] { reapRemoved(); });
    }
}

void reapRemoved()
{
    g_reapPosted = false;
    // Destructors may remove more objects; keep going until nothing is left.
    while (!graveyard().empty()) {
        std::vector<std::unique_ptr<DisplayObject>> batch;
        batch.swap(graveyard());
        batch.clear();
    }
}

DisplayObject::~DisplayObject()
{
    Tweens::cancelAll(this);
    if (Stage* stage = Stage::current())
        stage->forget(this);
}

void DisplayObject::setX(double v)
{
    m_x = v;
    geometryChanged();
}

void DisplayObject::setY(double v)
{
    m_y = v;
    geometryChanged();
}

void DisplayObject::setPosition(double x, double y)
{
    m_x = x;
    m_y = y;
    geometryChanged();
}

void DisplayObject::setAnchor(double ax, double ay)
{
    m_anchorX = ax;
    m_anchorY = ay;
    geometryChanged();
}

void DisplayObject::setScale(double sx, double sy)
{
    m_xScale = sx;
    m_yScale = sy;
    geometryChanged();
}

void DisplayObject::setRotation(double degrees)
{
    m_rotation = degrees;
    geometryChanged();
}

void DisplayObject::setAlpha(double a)
{
    m_alpha = std::clamp(a, 0.0, 1.0);
    markSceneChanged();
}

void DisplayObject::setVisible(bool v)
{
    m_visible = v;
    markSceneChanged();
}

void DisplayObject::setSize(double, double) {}

void DisplayObject::geometryChanged()
{
    markSceneChanged();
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
