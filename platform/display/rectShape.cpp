#include "platform/display/shapes.h"

namespace kv {

void RectShape::setSize(double w, double h)
{
    m_size = {w, h};
    geometryChanged();
}

void RectShape::setFill(Color c)
{
    m_fill = c;
    markSceneChanged();
}

void RectShape::setStroke(Color c, double width)
{
    m_stroke = c;
    m_strokeWidth = width;
    markSceneChanged();
}

void RectShape::setCornerRadius(double r)
{
    m_cornerRadius = r;
    markSceneChanged();
}

} // namespace kv
