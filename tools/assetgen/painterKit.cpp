/*
 * Supplies the fonts, shapes, shadow, text and push button that the drawers share. The drawing
 * helpers save the painter before changing its pen, brush or font and restore it afterwards, so
 * they do not affect one another. text() decides whether a string fits its box and reports
 * failures through a per-thread pointer, which ClipReport sets and later puts back. roboto() asks
 * for the family by name, so registerRoboto() has to run first or Qt may substitute another font.
 */
#include "painterKit.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>

namespace kv::assetgen {

QFont roboto(qreal pixelSize, QFont::Weight weight)
{
    QFont f("Roboto");
    // Pixel sizes must be whole and above 0: 24.6 becomes 25 and 0.3 becomes 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

bool registerRoboto(const QString& dir)
{
    // Stops at the first face that fails to load; those loaded before it stay registered.
    for (const char* face : {"Regular", "Light", "Medium", "Bold"})
        if (QFontDatabase::addApplicationFont(dir + "/Roboto-" + face + ".ttf") < 0)
            return false;
    return true;
}

void prepare(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

void fillRounded(QPainter& p, const QRectF& r, qreal radius, const QColor& c)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

void strokeRounded(QPainter& p, const QRectF& r, qreal radius, const QColor& c, qreal width)
{
    p.save();
    p.setPen(QPen(c, width));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so moving in by half its width keeps the whole border inside
    // r.
    const qreal h = width / 2;
    p.drawRoundedRect(r.adjusted(h, h, -h, -h), radius, radius);
    p.restore();
}

void disc(QPainter& p, QPointF centre, qreal radius, const QColor& c)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

void cardShadow(QPainter& p, const QRectF& r, qreal radius, int spread)
{
    // The translucent layers overlap, so the shadow darkens towards the card. With spread 5 a
    // layer has alpha 28 / 5 + 2 = 7 in whole numbers; a spread of 0 draws nothing.
    for (int i = spread; i >= 1; --i) {
        QColor c(30, 40, 50, 28 / spread + 2);
        fillRounded(p, r.adjusted(-i, -i + 2, i, i + 2), radius + i, c);
    }
}

namespace {

// Null while no ClipReport lives on this thread; text() then draws without reporting.
thread_local QStringList* t_clipped = nullptr;

bool fitsIn(const QString& s, const QFont& f, const QRectF& r, int flags)
{
    const QRectF needed = QFontMetricsF(f).boundingRect(r, flags, s);
    return needed.width() <= r.width() + 0.5 && needed.height() <= r.height() + 0.5;
}

} // namespace

// Reports nest: the inner one collects until it ends, then the outer one resumes. This relies on
// them ending in reverse order, and the list must outlive its report.
ClipReport::ClipReport(QStringList& into) : m_previous(t_clipped)
{
    t_clipped = &into;
}
ClipReport::~ClipReport()
{
    t_clipped = m_previous;
}

void text(QPainter& p, const QRectF& r, const QString& s, const QFont& f, const QColor& c, int flags)
{
    // A text that does not fit its box is drawn smaller, down to 80% of its size (more would stand out
    // next to its neighbours); still too big, it is drawn as it is and reported, and the set is refused.
    QFont font = f;
    const int design = f.pixelSize();
    // The limit uses whole numbers: size 24 may shrink to 24 * 8 / 10 = 19, and size 9 stops at
    // the floor of 8.
    while (!fitsIn(s, font, r, flags) && font.pixelSize() > qMax(8, design * 8 / 10))
        font.setPixelSize(font.pixelSize() - 1);
    if (!fitsIn(s, font, r, flags) && t_clipped) {
        const QRectF needed = QFontMetricsF(font).boundingRect(r, flags, s);
        t_clipped->append(QString("\"%1\" needs %2 x %3 in a %4 x %5 box")
                              .arg(s.left(40))
                              .arg(needed.width(), 0, 'f', 0)
                              .arg(needed.height(), 0, 'f', 0)
                              .arg(r.width(), 0, 'f', 0)
                              .arg(r.height(), 0, 'f', 0));
    }
    p.save();
    p.setFont(font);
    p.setPen(c);
    p.drawText(r, flags, s);
    p.restore();
}

// Looks at the width alone and gives up at 8 pixels, so the result can still be too wide; text()
// catches that.
QFont fitted(const QString& s, QFont f, qreal width)
{
    while (f.pixelSize() > 8 && QFontMetricsF(f).horizontalAdvance(s) > width)
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

void pushButton(QPainter& p, QSizeF size, ButtonTone tone, bool pressed, const QString& label)
{
    using namespace palette;
    const qreal lip = qMax<qreal>(3, size.height() * 0.06);
    const qreal radius = size.height() * 0.16;
    // The face leaves room for the lip below it, so a pressed face, moved down by the lip, still
    // ends 1 above the bottom. At height 100 the lip is 6 and the face 92.
    const QRectF face(1, 1, size.width() - 2, size.height() - 2 - lip);
    QColor top, edge, ink;
    switch (tone) {
    case ButtonTone::Accent:
        top = pressed ? kAccentPressed : kAccent;
        edge = kAccentPressed.darker(115);
        ink = kWhite;
        break;
    case ButtonTone::Neutral:
        top = pressed ? QColor(118, 128, 138) : QColor(164, 173, 181);
        edge = QColor(104, 113, 122);
        ink = kWhite;
        break;
    case ButtonTone::Outline:
        top = pressed ? kAccentPressed : kWhite;
        edge = pressed ? kAccentPressed.darker(115) : kAccentLight;
        ink = pressed ? kWhite : kAccentDeep;
        break;
    }
    const qreal drop = pressed ? lip : 0;
    if (!pressed)
        fillRounded(p, face.translated(0, lip), radius, edge);
    fillRounded(p, face.translated(0, drop), radius, top);
    if (tone == ButtonTone::Outline && !pressed)
        strokeRounded(p, face, radius, kAccent, 3);
    if (!label.isEmpty()) {
        const QFont f = fitted(label, roboto(face.height() * 0.4, QFont::Medium), face.width() * 0.86);
        text(p, face.translated(0, drop), label, f, ink);
    }
}

} // namespace kv::assetgen
