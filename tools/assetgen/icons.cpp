/*
 * Paints pictograms as vector shapes and places them on discs. drawGlyph() opens a Grid, which
 * maps a 100 × 100 drawing area onto the caller's box, and then one switch case paints the shape
 * with the solid() and stroke() helpers. Holes are mostly cut out of a path instead of being
 * painted over, so the background shows through them. The state shared between calls is the table
 * of letter outlines, which prepareGlyphs() builds before threads paint.
 */
#include "icons.h"

#include <QHash>
#include <QPainterPath>
#include <QtMath>

namespace kv::assetgen {
namespace {

// Icons are authored on a 100 × 100 grid.
struct Grid {
    // Holds the painter in grid coordinates for as long as it lives. The painter is a reference
    // and must outlive the Grid.
    QPainter& p;
    Grid(QPainter& painter, const QRectF& box) : p(painter)
    {
        // The short side decides the scale and the square is centred. A 60 × 40 box at the origin
        // gives side 40, an offset of (10, 0) and scale 0.4, so grid point (50, 50) lands on (30,
        // 20), the middle of the box.
        const qreal side = qMin(box.width(), box.height());
        p.save();
        // The move comes before the scaling; the other way round the offset would be scaled as
        // well.
        p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
        p.scale(side / 100, side / 100);
    }
    // Also brings back the caller's pen and brush, so glyph code can change them freely.
    ~Grid() { p.restore(); }
};

// Letters inside glyphs as outlines. Built once, before any worker thread paints: outline extraction
// shares FreeType faces between threads and then does not give the same curves on every run.
QPainterPath letter(const QString& s)
{
    // The first call builds both letters, whichever one is asked for, and C++ lets a single thread
    // run the initialiser. A letter that is not in the table gives an empty path, which cuts
    // nothing.
    static const QHash<QString, QPainterPath> kLetters = [] {
        QHash<QString, QPainterPath> h;
        // The family must be registered by now, or Qt picks a substitute and the outlines change.
        QFont f("Roboto");
        f.setWeight(QFont::Bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setPixelSize(56);
        // The point is the left end of the baseline in grid units, not a corner of the letter. It
        // is tuned to the pixel size, so the two have to change together.
        h["?"].addText(QPointF(36, 63), f, "?");
        f.setPixelSize(34);
        h["K"].addText(QPointF(29, 72), f, "K");
        return h;
    }();
    return kLetters.value(s);
}

// The width is in grid units and scales with the glyph: 8 in a 50 unit box is painted 4 wide.
QPen line(const QColor& c, qreal w = 8)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Leaves the painter set for filled shapes without an outline, until stroke() switches it. Glyphs
// that mix both call the two in turn, and the order of those calls decides how each shape is
// painted.
void solid(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
}

// The brush is cleared because ellipses and rectangles would otherwise be filled with the colour
// of an earlier solid().
void stroke(QPainter& p, const QColor& c, qreal w = 8)
{
    p.setPen(line(c, w));
    p.setBrush(Qt::NoBrush);
}

void person(QPainter& p, const QColor& c)
{
    solid(p, c);
    p.drawEllipse(QPointF(50, 32), 18, 18);
    QPainterPath body;
    body.moveTo(16, 92);
    body.cubicTo(16, 64, 30, 56, 50, 56);
    body.cubicTo(70, 56, 84, 64, 84, 92);
    body.closeSubpath();
    p.drawPath(body);
}

// The tail starts at y = 70 while the body reaches down to 74, so the two overlap and unite into
// one outline without a seam. The result is a path, so callers can cut a mark out of it before
// painting.
QPainterPath bubble()
{
    QPainterPath b;
    b.addRoundedRect(QRectF(8, 12, 84, 62), 16, 16);
    QPainterPath tail;
    tail.moveTo(24, 70);
    tail.lineTo(20, 92);
    tail.lineTo(44, 72);
    tail.closeSubpath();
    return b.united(tail);
}

// The round 12 unit pen adds 6 on each side, so the down chevron spans x from 12 to 88.
void chevron(QPainter& p, const QColor& c, bool down)
{
    stroke(p, c, 12);
    if (down)
        p.drawPolyline(QPolygonF({QPointF(18, 34), QPointF(50, 66), QPointF(82, 34)}));
    else
        p.drawPolyline(QPolygonF({QPointF(34, 16), QPointF(68, 50), QPointF(34, 84)}));
}

} // namespace

void drawGlyph(QPainter& p, const QRectF& box, Glyph glyph, const QColor& c)
{
    Grid g(p, box);
    // With no default label, compilers that check enum switches can report a new Glyph that has no
    // case.
    switch (glyph) {
    case Glyph::Bell: {
        solid(p, c);
        QPainterPath b;
        b.moveTo(50, 12);
        b.cubicTo(30, 12, 24, 30, 24, 46);
        b.lineTo(24, 64);
        b.lineTo(14, 76);
        b.lineTo(86, 76);
        b.lineTo(76, 64);
        b.lineTo(76, 46);
        b.cubicTo(76, 30, 70, 12, 50, 12);
        p.drawPath(b);
        p.drawEllipse(QPointF(50, 84), 10, 10);
        p.drawEllipse(QPointF(50, 10), 6, 6);
        break;
    }
    case Glyph::Person:
        person(p, c);
        break;
    case Glyph::Teacher: {
        person(p, c);
        solid(p, c);
        // The board goes over the top of the head, which begins at y = 14.
        p.drawPolygon(QPolygonF({QPointF(50, 2), QPointF(90, 16), QPointF(50, 30), QPointF(10, 16)}));
        stroke(p, c, 4);
        p.drawLine(QPointF(84, 18), QPointF(84, 36));
        break;
    }
    case Glyph::Gear: {
        solid(p, c);
        QPainterPath gear;
        for (int i = 0; i < 8; ++i) {
            QPainterPath tooth;
            tooth.addRoundedRect(QRectF(41, 4, 18, 24), 3, 3);
            QTransform t;
            // The call made last acts on the points first: the tooth is moved so the grid centre
            // is at the origin, turned by 45 degrees times i, and moved back. Without the two
            // moves it would swing around the corner of the grid.
            t.translate(50, 50);
            t.rotate(45 * i);
            t.translate(-50, -50);
            gear = gear.united(t.map(tooth));
        }
        QPainterPath ring;
        ring.addEllipse(QPointF(50, 50), 34, 34);
        // The ring's top edge is at y = 16 and the teeth run from 4 to 28, so they overlap it by
        // 12 and stick out by 12. The hole is cut after this union, which would otherwise fill it
        // again.
        gear = gear.united(ring);
        QPainterPath hole;
        hole.addEllipse(QPointF(50, 50), 14, 14);
        p.drawPath(gear.subtracted(hole));
        break;
    }
    case Glyph::Lock: {
        stroke(p, c, 10);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock, so
        // this is the upper half. Its ends lie at y = 32, where the two straight legs continue and
        // run 2 units into the body.
        p.drawArc(QRectF(28, 8, 44, 48), 0, 180 * 16);
        p.drawLine(QPointF(28, 32), QPointF(28, 46));
        p.drawLine(QPointF(72, 32), QPointF(72, 46));
        QPainterPath body;
        body.addRoundedRect(QRectF(16, 44, 68, 50), 8, 8);
        QPainterPath hole;
        hole.addEllipse(QPointF(50, 64), 7, 7);
        hole.addRect(QRectF(47, 64, 6, 16));
        solid(p, c);
        p.drawPath(body.subtracted(hole));
        break;
    }
    case Glyph::Camera: {
        QPainterPath body;
        body.addRoundedRect(QRectF(6, 28, 88, 60), 10, 10);
        QPainterPath top;
        top.addRoundedRect(QRectF(32, 16, 36, 20), 5, 5);
        QPainterPath lens;
        lens.addEllipse(QPointF(50, 58), 20, 20);
        QPainterPath inner;
        inner.addEllipse(QPointF(50, 58), 11, 11);
        solid(p, c);
        // The order matters: the lens of radius 20 is cut out first, then the disc of radius 11 is
        // put back, which leaves a clear ring 9 units wide.
        p.drawPath(body.united(top).subtracted(lens).united(inner));
        break;
    }
    case Glyph::Mic: {
        solid(p, c);
        p.drawRoundedRect(QRectF(34, 6, 32, 56), 16, 16);
        stroke(p, c, 8);
        // Starting at 180 degrees and turning another 180 gives the lower half. It bottoms out at
        // y = 76, where the stand begins.
        p.drawArc(QRectF(20, 28, 60, 48), 180 * 16, 180 * 16);
        p.drawLine(QPointF(50, 76), QPointF(50, 92));
        p.drawLine(QPointF(34, 92), QPointF(66, 92));
        break;
    }
    case Glyph::Cup: {
        solid(p, c);
        QPainterPath cup;
        cup.moveTo(24, 10);
        cup.lineTo(76, 10);
        cup.lineTo(76, 34);
        cup.cubicTo(76, 54, 64, 64, 50, 64);
        cup.cubicTo(36, 64, 24, 54, 24, 34);
        cup.closeSubpath();
        p.drawPath(cup);
        p.drawRect(QRectF(44, 62, 12, 16));
        p.drawRoundedRect(QRectF(28, 78, 44, 12), 3, 3);
        stroke(p, c, 7);
        // From 90 degrees a half turn covers the left side, from 270 degrees the right side, so
        // the handles open towards the cup.
        p.drawArc(QRectF(8, 16, 24, 26), 90 * 16, 180 * 16);
        p.drawArc(QRectF(68, 16, 24, 26), 270 * 16, 180 * 16);
        break;
    }
    case Glyph::Coins: {
        // Two coins, the front one stamped with a K for "kredi".
        QPainterPath back;
        back.addEllipse(QPointF(64, 38), 30, 30);
        QPainterPath front;
        front.addEllipse(QPointF(40, 60), 34, 34);
        QPainterPath gap;
        // Six units larger than the front coin. Cutting it from the back coin keeps a clear gap
        // between the two, which share one colour and would otherwise merge.
        gap.addEllipse(QPointF(40, 60), 40, 40);
        QPainterPath rim;
        rim.addEllipse(QPointF(40, 60), 26, 26);
        QPainterPath innerRim;
        innerRim.addEllipse(QPointF(40, 60), 21, 21);
        const QPainterPath k = letter("K");
        solid(p, c);
        // Radius 26 minus radius 21 leaves a 5 unit ring, cut into the front coin as its rim.
        const QPainterPath groove = rim.subtracted(innerRim);
        p.drawPath(back.subtracted(gap).united(front.subtracted(groove)).subtracted(k));
        break;
    }
    case Glyph::House: {
        solid(p, c);
        p.drawPolygon(QPolygonF({QPointF(50, 8), QPointF(94, 48), QPointF(82, 48), QPointF(82, 92), QPointF(60, 92),
                                 QPointF(60, 64), QPointF(40, 64), QPointF(40, 92), QPointF(18, 92), QPointF(18, 48),
                                 QPointF(6, 48)}));
        break;
    }
    case Glyph::Send: {
        solid(p, c);
        p.drawPolygon(QPolygonF({QPointF(6, 44), QPointF(94, 8), QPointF(66, 92), QPointF(48, 58)}));
        // Translucent black darkens the fold whatever the glyph's colour is.
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawPolygon(QPolygonF({QPointF(48, 58), QPointF(94, 8), QPointF(56, 74)}));
        break;
    }
    case Glyph::List: {
        solid(p, c);
        for (int i = 0; i < 3; ++i) {
            // Rows are 28 apart. A bar starts at y = 16 and is 12 high, so its middle at 22
            // matches its dot.
            p.drawEllipse(QPointF(14, 22 + i * 28), 8, 8);
            p.drawRoundedRect(QRectF(30, 16 + i * 28, 62, 12), 6, 6);
        }
        break;
    }
    case Glyph::Mail: {
        stroke(p, c, 8);
        p.drawRoundedRect(QRectF(8, 20, 84, 60), 8, 8);
        p.drawPolyline(QPolygonF({QPointF(12, 26), QPointF(50, 56), QPointF(88, 26)}));
        break;
    }
    case Glyph::Exit: {
        stroke(p, c, 8);
        // The frame stays open on the right between y = 22 and 78, which lets the arrow at y = 50
        // pass through.
        p.drawPolyline(QPolygonF(
            {QPointF(56, 22), QPointF(56, 10), QPointF(12, 10), QPointF(12, 90), QPointF(56, 90), QPointF(56, 78)}));
        p.drawLine(QPointF(36, 50), QPointF(90, 50));
        p.drawPolyline(QPolygonF({QPointF(74, 34), QPointF(90, 50), QPointF(74, 66)}));
        break;
    }
    case Glyph::CloudUp: {
        QPainterPath cloud;
        for (const QRectF& puff : {QRectF(8, 40, 40, 40), QRectF(26, 18, 50, 50), QRectF(56, 38, 38, 42)}) {
            QPainterPath part;
            part.addEllipse(puff);
            cloud = cloud.united(part);
        }
        QPainterPath base;
        // The outer puffs reach down to y = 80 but the middle one only to 68; this block fills the
        // difference and gives the cloud a flat bottom.
        base.addRoundedRect(QRectF(26, 56, 50, 24), 4, 4);
        cloud = cloud.united(base);
        QPainterPath arrow;
        arrow.addPolygon(QPolygonF({QPointF(50, 34), QPointF(68, 54), QPointF(57, 54), QPointF(57, 72), QPointF(43, 72),
                                    QPointF(43, 54), QPointF(32, 54)}));
        solid(p, c);
        p.drawPath(cloud.subtracted(arrow));
        break;
    }
    case Glyph::Pencil: {
        solid(p, c);
        p.drawPolygon(QPolygonF({QPointF(66, 10), QPointF(90, 34), QPointF(36, 88), QPointF(12, 64)}));
        p.drawPolygon(QPolygonF({QPointF(8, 70), QPointF(30, 92), QPointF(4, 96)}));
        p.setPen(QPen(QColor(0, 0, 0, 70), 4));
        p.drawLine(QPointF(56, 20), QPointF(80, 44));
        break;
    }
    case Glyph::Flag: {
        solid(p, c);
        p.drawRoundedRect(QRectF(16, 6, 9, 90), 4, 4);
        QPainterPath f;
        f.moveTo(25, 10);
        // The lower edge repeats this curve 44 units further down, in the opposite direction, so
        // the cloth keeps the same height along the wave. Change both together.
        f.cubicTo(45, 0, 60, 22, 86, 12);
        f.lineTo(86, 56);
        f.cubicTo(60, 66, 45, 44, 25, 54);
        f.closeSubpath();
        p.drawPath(f);
        break;
    }
    case Glyph::Bin: {
        solid(p, c);
        p.drawRoundedRect(QRectF(14, 16, 72, 10), 4, 4);
        p.drawRoundedRect(QRectF(38, 6, 24, 12), 4, 4);
        QPainterPath can;
        can.moveTo(20, 30);
        can.lineTo(80, 30);
        can.lineTo(74, 94);
        can.lineTo(26, 94);
        can.closeSubpath();
        QPainterPath cuts;
        for (int i = 0; i < 3; ++i)
            cuts.addRoundedRect(QRectF(34 + i * 13, 40, 6, 44), 3, 3);
        p.drawPath(can.subtracted(cuts));
        break;
    }
    case Glyph::MagnifierPlus: {
        stroke(p, c, 9);
        p.drawEllipse(QPointF(42, 42), 28, 28);
        // The handle starts about 28 units from the lens centre, right on the rim.
        p.drawLine(QPointF(62, 62), QPointF(88, 88));
        stroke(p, c, 8);
        p.drawLine(QPointF(42, 28), QPointF(42, 56));
        p.drawLine(QPointF(28, 42), QPointF(56, 42));
        break;
    }
    case Glyph::Note: {
        QPainterPath sheet;
        sheet.moveTo(16, 6);
        sheet.lineTo(64, 6);
        sheet.lineTo(86, 28);
        sheet.lineTo(86, 94);
        sheet.lineTo(16, 94);
        sheet.closeSubpath();
        QPainterPath lines;
        for (int i = 0; i < 4; ++i)
            lines.addRoundedRect(QRectF(28, 36 + i * 14, i == 3 ? 28 : 46, 6), 3, 3);
        solid(p, c);
        p.drawPath(sheet.subtracted(lines));
        break;
    }
    case Glyph::Clock: {
        stroke(p, c, 9);
        p.drawEllipse(QPointF(50, 50), 40, 40);
        p.drawPolyline(QPolygonF({QPointF(50, 24), QPointF(50, 50), QPointF(68, 62)}));
        break;
    }
    case Glyph::Tick: {
        stroke(p, c, 13);
        p.drawPolyline(QPolygonF({QPointF(14, 52), QPointF(40, 76), QPointF(86, 26)}));
        break;
    }
    case Glyph::QuestionBubble:
    case Glyph::AnswerBubble: {
        QPainterPath mark;
        if (glyph == Glyph::QuestionBubble) {
            mark = letter("?");
        } else {
            QPainterPath tick;
            tick.addPolygon(QPolygonF({QPointF(30, 44), QPointF(44, 57), QPointF(70, 30)}));
            // Subtracting needs an area and an open line has none, so the stroker first turns the
            // tick into the outline of an 11 unit wide stroke.
            QPainterPathStroker stroker;
            stroker.setWidth(11);
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            mark = stroker.createStroke(tick);
        }
        solid(p, c);
        p.drawPath(bubble().subtracted(mark));
        break;
    }
    case Glyph::Card: {
        QPainterPath card;
        card.addRoundedRect(QRectF(4, 16, 92, 68), 10, 10);
        QPainterPath band;
        band.addRect(QRectF(4, 30, 92, 14));
        band.addRoundedRect(QRectF(14, 60, 30, 10), 3, 3);
        solid(p, c);
        p.drawPath(card.subtracted(band));
        break;
    }
    case Glyph::Key: {
        stroke(p, c, 10);
        // The bow's right edge is at x = 48, where the shaft starts.
        p.drawEllipse(QPointF(30, 50), 18, 18);
        p.drawLine(QPointF(48, 50), QPointF(92, 50));
        p.drawLine(QPointF(80, 50), QPointF(80, 66));
        p.drawLine(QPointF(66, 50), QPointF(66, 62));
        break;
    }
    case Glyph::Exclamation: {
        solid(p, c);
        p.drawRoundedRect(QRectF(42, 10, 16, 56), 8, 8);
        p.drawEllipse(QPointF(50, 84), 9, 9);
        break;
    }
    case Glyph::BackArrow: {
        stroke(p, c, 11);
        p.drawLine(QPointF(16, 50), QPointF(86, 50));
        p.drawPolyline(QPolygonF({QPointF(46, 20), QPointF(16, 50), QPointF(46, 80)}));
        break;
    }
    case Glyph::Menu: {
        solid(p, c);
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(12, 20 + i * 26, 76, 10), 5, 5);
        break;
    }
    case Glyph::Play: {
        solid(p, c);
        QPainterPath t;
        t.moveTo(30, 16);
        t.lineTo(84, 50);
        t.lineTo(30, 84);
        t.closeSubpath();
        // Replaces the empty pen from solid(): the round joins soften the corners and push the
        // triangle's edge out by 4 units.
        p.setPen(line(c, 8));
        p.drawPath(t);
        break;
    }
    case Glyph::Pause: {
        solid(p, c);
        p.drawRoundedRect(QRectF(24, 14, 18, 72), 5, 5);
        p.drawRoundedRect(QRectF(58, 14, 18, 72), 5, 5);
        break;
    }
    case Glyph::Stop: {
        solid(p, c);
        p.drawRoundedRect(QRectF(20, 20, 60, 60), 8, 8);
        break;
    }
    case Glyph::Picture: {
        stroke(p, c, 7);
        p.drawRoundedRect(QRectF(8, 16, 84, 68), 8, 8);
        solid(p, c);
        p.drawEllipse(QPointF(32, 36), 8, 8);
        p.drawPolygon(QPolygonF({QPointF(14, 78), QPointF(38, 50), QPointF(54, 66), QPointF(66, 54), QPointF(86, 78)}));
        break;
    }
    case Glyph::Refresh: {
        stroke(p, c, 9);
        // Each arc covers 150 degrees, leaving gaps of 30 degrees between them. The arrowheads sit
        // at 30 and 210 degrees, and the second is the first turned half way round the centre.
        p.drawArc(QRectF(14, 14, 72, 72), 30 * 16, 150 * 16);
        p.drawArc(QRectF(14, 14, 72, 72), 210 * 16, 150 * 16);
        solid(p, c);
        p.drawPolygon(QPolygonF({QPointF(70, 2), QPointF(90, 30), QPointF(60, 32)}));
        p.drawPolygon(QPolygonF({QPointF(30, 98), QPointF(10, 70), QPointF(40, 68)}));
        break;
    }
    case Glyph::ChevronRight:
        chevron(p, c, false);
        break;
    case Glyph::ChevronDown:
        chevron(p, c, true);
        break;
    }
}

// Asking for one letter is enough, since that builds the whole table. The font has to be
// registered before this call.
void prepareGlyphs()
{
    (void)letter("?");
}

void discIcon(QPainter& p, const QRectF& box, Glyph glyph, const QColor& discColour, const QColor& ink,
              qreal glyphScale)
{
    // In a 100 × 100 box the disc gets radius 49, which leaves one unit for the smoothed edge, and
    // at scale 0.56 the glyph square runs from 22 to 78.
    const qreal r = qMin(box.width(), box.height()) / 2;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(discColour);
    p.drawEllipse(box.center(), r - 1, r - 1);
    p.restore();
    const qreal side = 2 * r * glyphScale;
    drawGlyph(p, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), glyph, ink);
}

} // namespace kv::assetgen
