/*
 * Turns a text and its style into a box size, rounded up to whole units so fractional glyph
 * extents still fit.
 */
#include "platform/qt/qtTextMeasurer.h"

#include <QFontMetricsF>

#include <cmath>

namespace kv {

int QtTextMeasurer::alignmentFlags(TextAlign align)
{
    switch (align) {
    case TextAlign::Center:
        return Qt::AlignHCenter;
    case TextAlign::Right:
        return Qt::AlignRight;
    case TextAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

Size QtTextMeasurer::measure(const std::string& text, const TextStyle& style, double wrapWidth)
{
    const QFontMetricsF metrics(m_fonts->font(style));
    const QString s = QString::fromStdString(text);
    if (wrapWidth <= 0) {
        const QRectF r = metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, s);
        // The height is at least one line of the font, so an empty string still takes up a line.
        return {std::ceil(r.width()), std::ceil(std::max(r.height(), metrics.height()))};
    }
    const QRectF r = metrics.boundingRect(QRectF(0, 0, wrapWidth, 1e6),
                                          alignmentFlags(style.align) | Qt::AlignTop | Qt::TextWordWrap, s);
    // The width is the wrap width itself, not the widest line: 120.3 wide text wrapped at 200
    // reports 200, unwrapped 121.
    return {wrapWidth, std::ceil(std::max(r.height(), metrics.height()))};
}

} // namespace kv
