/*
 * Draws the brand mark afresh for each icon size and saves it as a PNG in that size's hicolor
 * folder, which is made when missing. All measures follow from the side length. The first failure
 * ends the run with an error text and leaves the sizes already written in place; an empty string
 * means success.
 */
#include "appIcon.h"

#include "icons.h"
#include "painterKit.h"

#include <QDir>
#include <QImage>

namespace kv::assetgen {

QString writeAppIcons(const QString& dir)
{
    using namespace palette;
    for (const int side : {16, 32, 48, 64, 128, 256, 512}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            prepare(p);
            // The small sizes keep the square to the edge, where a margin would leave a blur of a few pixels.
            const qreal margin = side >= 48 ? side / 16.0 : 0;
            // At side 64 the margin is 4, the square 56 and the glyph's inset 11.2.
            const QRectF square(margin, margin, side - 2 * margin, side - 2 * margin);
            fillRounded(p, square, square.width() * 0.22, kAccent);
            const qreal inset = square.width() * 0.2;
            drawGlyph(p, square.adjusted(inset, inset, -inset, -inset), Glyph::QuestionBubble, kWhite);
        }
        const QString folder = QString("%1/hicolor/%2x%2/apps").arg(dir).arg(side);
        if (!QDir().mkpath(folder))
            return "cannot make " + folder;
        if (!image.save(folder + "/kovalen.png", "PNG"))
            return "cannot write " + folder + "/kovalen.png";
    }
    return {};
}

} // namespace kv::assetgen
