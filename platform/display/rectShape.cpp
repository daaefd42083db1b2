/*
 * Changes a rectangle's look through setters that return early on equal values; a new size goes
 * through geometryChanged(), while fill, stroke and corner radius need only markChanged().
 */
#include "platform/display/shapes.h"

namespace kv {

void RectShape::setSize(double w, double h)
{
    if (w == m_size.width && h == m_size.height)
        return;
    m_size = {w, h};
    geometryChanged();
}

void RectShape::setFill(Color c)
{
    if (m_fill == c)
        return;
    m_fill = c;
    markChanged();
}

void RectShape::setStroke(Color c, double width)
{
    if (m_stroke == c && m_strokeWidth == width)
        return;
    m_stroke = c;
    m_strokeWidth = width;
    markChanged();
}

void RectShape::setCornerRadius(double r)
{
    if (m_cornerRadius == r)
        return;
    m_cornerRadius = r;
    markChanged();
}

} // namespace kv
