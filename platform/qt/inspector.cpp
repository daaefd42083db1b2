#include "platform/qt/inspector.h"

#include "platform/display/stage.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace kv {

namespace {

const QColor kOutline(230, 0, 126);             // a magenta no screen uses, so the outline never blends in
const QColor kLabelBackground(20, 20, 28, 225); // dark and nearly opaque: the line reads over any screen
constexpr qreal kPadding = 6;
// What it says while it points at nothing with an id; F12 is named only where the key works.
#ifdef KV_INSPECTOR_KEY
constexpr const char* kHint = "inspector: point at something (F12 closes)";
#else
constexpr const char* kHint = "inspector: point at something";
#endif

std::string className(const DisplayObject& object)
{
    const char* mangled = typeid(object).name();
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                           std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    const auto lastColons = name.rfind("::");
    return lastColons == std::string::npos ? name : name.substr(lastColons + 2);
}

long rounded(double v)
{
    return std::lround(v);
}

} // namespace

std::optional<InspectedObject> inspectAt(const Stage& stage, Point p)
{
    // Topmost first, and a group comes after what it holds: the first with an id is the innermost named
    // object under the point, which is the one a test would click.
    for (const DisplayObject* o : stage.hitStack(p))
        if (!o->id().empty())
            return InspectedObject{o->id(), className(*o), o->contentBounds()};
    return std::nullopt;
}

std::string describe(const InspectedObject& object)
{
    const Rect& b = object.bounds;
    return object.id + " · " + object.kind + " · " + std::to_string(rounded(b.x)) + ", " +
           std::to_string(rounded(b.y)) + " · " + std::to_string(rounded(b.width)) + " × " +
           std::to_string(rounded(b.height));
}

std::optional<InspectedObject> Inspector::shown(const Stage& stage, const QTransform& contentToWidget) const
{
    if (!m_pointer)
        return std::nullopt;
    const QPointF content = contentToWidget.inverted().map(*m_pointer);
    return inspectAt(stage, {content.x(), content.y()});
}

void Inspector::paint(QPainter& painter, const Stage& stage, const QTransform& contentToWidget,
                      const QRectF& window) const
{
    const auto object = shown(stage, contentToWidget);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QRectF outline;
    if (object) {
        const Rect& b = object->bounds;
        outline = contentToWidget.mapRect(QRectF(b.x, b.y, b.width, b.height));
        painter.setPen(QPen(kOutline, 2));
        painter.setBrush(QColor(kOutline.red(), kOutline.green(), kOutline.blue(), 40));
        painter.drawRect(outline.intersected(window.adjusted(1, 1, -1, -1)));
    }
    const QString line = object ? QString::fromStdString(describe(*object)) : QString::fromUtf8(kHint);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QSizeF box(metrics.horizontalAdvance(line) + 2 * kPadding, metrics.height() + 2 * kPadding);
    // Below the object when there is room, else above it; at the top of the window when nothing is shown.
    QPointF at(outline.isNull() ? 0 : outline.left(), outline.isNull() ? 0 : outline.bottom() + 4);
    if (at.y() + box.height() > window.bottom())
        at.setY(std::max(window.top(), outline.top() - 4 - box.height()));
    at.setX(std::clamp(at.x(), window.left(), std::max(window.left(), window.right() - box.width())));
    const QRectF label(at, box);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kLabelBackground);
    painter.drawRect(label);
    painter.setPen(Qt::white);
    painter.drawText(label.adjusted(kPadding, kPadding, -kPadding, -kPadding), Qt::AlignLeft | Qt::AlignVCenter, line);
    painter.restore();
}

} // namespace kv
