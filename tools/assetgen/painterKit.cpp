#include "painterKit.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>

namespace kv::assetgen {

QFont roboto(qreal pixelSize, QFont::Weight weight) {
    QFont f("Roboto");
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

bool registerRoboto(const QString& dir) {
    for (const char* face : {"Regular", "Light", "Medium", "Bold"})
        if (QFontDatabase::addApplicationFont(dir + "/Roboto-" + face + ".ttf") < 0) return false;
    return true;
}

void prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

void fillRounded(QPainter& p, const QRectF& r, qreal radius, const QColor& c) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

void strokeRounded(QPainter& p, const QRectF& r, qreal radius, const QColor& c, qreal width) {
    p.save();
    p.setPen(QPen(c, width));
    p.setBrush(Qt::NoBrush);
    const qreal h = width / 2;
    p.drawRoundedRect(r.adjusted(h, h, -h, -h), radius, radius);
    p.restore();
}

void disc(QPainter& p, QPointF centre, qreal radius, const QColor& c) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

void cardShadow(QPainter& p, const QRectF& r, qreal radius, int spread) {
    for (int i = spread; i >= 1; --i) {
        QColor c(30, 40, 50, 28 / spread + 2);
        fillRounded(p, r.adjusted(-i, -i + 2, i, i + 2), radius + i, c);
    }
}

void text(QPainter& p, const QRectF& r, const QString& s, const QFont& f, const QColor& c, int flags) {
    p.save();
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, flags, s);
    p.restore();
}

QFont fitted(const QString& s, QFont f, qreal width) {
    while (f.pixelSize() > 8 && QFontMetricsF(f).horizontalAdvance(s) > width) f.setPixelSize(f.pixelSize() - 1);
    return f;
}

void pushButton(QPainter& p, QSizeF size, ButtonTone tone, bool pressed, const QString& label) {
    using namespace palette;
    const qreal lip = qMax<qreal>(3, size.height() * 0.06);
    const qreal radius = size.height() * 0.16;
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
    if (!pressed) fillRounded(p, face.translated(0, lip), radius, edge);
    fillRounded(p, face.translated(0, drop), radius, top);
    if (tone == ButtonTone::Outline && !pressed) strokeRounded(p, face, radius, kAccent, 3);
    if (!label.isEmpty()) {
        const QFont f = fitted(label, roboto(face.height() * 0.4, QFont::Medium), face.width() * 0.86);
        text(p, face.translated(0, drop), label, f, ink);
    }
}

} // namespace kv::assetgen
