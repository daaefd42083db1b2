/*
 * Fills a DrawerTable with one painting function per icon path. addIconDrawers() runs once and
 * only stores lambdas; each is called later with a painter and the image size. Small helpers build
 * the lambdas for the common looks, a bare glyph, a glyph on a disc or a chevron, and the rarer
 * icons are painted by lambdas written in place. Positions mostly scale with the image size, while
 * insets, rims and many pen widths are fixed units.
 */
#include "drawers.h"
#include "icons.h"
#include "painterKit.h"

#include <QPainterPath>

namespace kv::assetgen {
namespace {
using namespace palette;

QRectF whole(QSizeF s)
{
    return QRectF(QPointF(0, 0), s);
}

// The inset comes off each side in image units: 8 on a 48 × 48 image leaves a 32 × 32 box for the
// glyph. The lambda copies its captures because it runs after this function has returned.
void glyphOnly(DrawerTable& t, const QString& path, Glyph g, QColor c, qreal inset = 0)
{
    t.insert(path, [=](QPainter& p, QSizeF s) { drawGlyph(p, whole(s).adjusted(inset, inset, -inset, -inset), g, c); });
}

// The scale is the glyph's share of the short side, so 0.56 on a 100 × 100 image gives a glyph
// square of 56. Shapes that look heavy or wide on the disc get their own value from the caller.
void onDisc(DrawerTable& t, const QString& path, Glyph g, QColor discColour, qreal scale = 0.56)
{
    t.insert(path, [=](QPainter& p, QSizeF s) { discIcon(p, whole(s), g, discColour, kWhite, scale); });
}

// Chevrons sit in tall or wide boxes; they are drawn to fill the short side.
void chevron(DrawerTable& t, const QString& path, bool down, QColor c)
{
    t.insert(path, [=](QPainter& p, QSizeF s) {
        // The square takes the box's width for a down chevron and its height for a right one, and
        // may overhang the other way. A right chevron in a 20 × 40 box gets a 40 unit square
        // starting at x = -10; its points at 34 and 68 percent then land at 3.6 and 17.2, still
        // inside the box.
        const qreal side = down ? s.width() : s.height();
        drawGlyph(p, QRectF((s.width() - side) / 2, (s.height() - side) / 2, side, side),
                  down ? Glyph::ChevronDown : Glyph::ChevronRight, c);
    });
}

// The rating indexes kFaceColours directly, so it must be 0 to 5, the range the loop in
// addIconDrawers() passes.
void face(QPainter& p, QSizeF s, int rating)
{
    static const QColor kFaceColours[] = {QColor(236, 238, 240), QColor(232, 93, 93),  QColor(245, 146, 50),
                                          QColor(246, 196, 60),  QColor(150, 200, 80), QColor(60, 178, 100)};
    const QPointF c(s.width() / 2, s.height() / 2);
    // Three units stay clear at the edge. The radius follows the width alone, so the image is
    // expected to be square.
    const qreal r = s.width() / 2 - 3;
    const QColor ink = rating == 0 ? kGrey : QColor(60, 50, 40);
    disc(p, c, r, kFaceColours[rating]);
    if (rating == 0) {
        p.setPen(QPen(kGrey, 3, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r - 1, r - 1);
    }
    disc(p, c + QPointF(-r * 0.36, -r * 0.22), r * 0.11, ink);
    disc(p, c + QPointF(r * 0.36, -r * 0.22), r * 0.11, ink);
    // Mouth curvature runs from a deep frown (1) to a wide grin (5); 0 is the not-yet-rated face.
    const qreal bend = rating == 0 ? 0 : (rating - 3) * r * 0.2;
    QPainterPath mouth;
    // y grows downwards. Rating 1 gives bend = -0.4r: the ends sit at 0.56r and the control point
    // at -0.24r, so the middle is pulled up into a frown. Rating 5 gives ends at 0.16r and a
    // control point at 0.96r, a grin. Ratings 3 and 0 give a flat line at 0.36r.
    mouth.moveTo(c + QPointF(-r * 0.42, r * 0.36 - bend / 2));
    mouth.quadTo(c + QPointF(0, r * 0.36 + bend * 1.5), c + QPointF(r * 0.42, r * 0.36 - bend / 2));
    if (rating == 5) {
        mouth.closeSubpath();
        p.setBrush(ink);
    } else {
        // drawPath() fills with the current brush, even an open curve, so the brush must be off
        // for a plain line.
        p.setBrush(Qt::NoBrush);
    }
    p.setPen(QPen(ink, r * 0.1, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(mouth);
}

} // namespace

// Each key must match a manifest path letter for letter: generate() stops when an image entry has
// no drawer, and also when a drawer has no entry. Adding or renaming an icon therefore means
// changing both places.
void addIconDrawers(DrawerTable& t)
{
    t.insert("images/bildirimIco.png", [](QPainter& p, QSizeF s) {
        disc(p, QPointF(s.width() / 2, s.height() / 2), s.width() / 2 - 1, kWhite);
        disc(p, QPointF(s.width() / 2, s.height() / 2), s.width() / 2 - 5, kOrange);
    });
    onDisc(t, "images/bildirimlerSayfa/bildirimicon.png", Glyph::Bell, kAccent);
    onDisc(t, "images/bildirimlerSayfa/bildirimiconPasif.png", Glyph::Bell, QColor(196, 202, 207));
    // The flag gives the direction: false points right, true points down.
    chevron(t, "images/bildirimlerSayfa/okicon.png", false, kGrey);
    chevron(t, "images/sorularimSayfa/listokicon.png", false, kGrey);
    chevron(t, "images/okicon.png", false, kAccent);
    chevron(t, "images/sinificon.png", true, kAccent);
    chevron(t, "images/sorularimSayfa/okicon.png", true, kAccent);
    chevron(t, "sorunBildirDialog/images/okIcon.png", true, kAccent);
    onDisc(t, "images/cevapSayisiIcon.png", Glyph::AnswerBubble, kAccent);
    t.insert("images/soruSayisiIcon.png", [](QPainter& p, QSizeF s) {
        discIcon(p, whole(s), Glyph::QuestionBubble, kAccent);
        // A badge at the lower right. On a 100 × 100 image its box is 32 wide, the accent disc has
        // radius 18 and the white one 15, so a 3 unit ring separates the clock from the bubble.
        // The accent disc has to come first, as it clears the space.
        const QRectF clock(s.width() * 0.6, s.height() * 0.58, s.width() * 0.32, s.height() * 0.32);
        disc(p, clock.center(), clock.width() / 2 + 2, kAccent);
        disc(p, clock.center(), clock.width() / 2 - 1, kWhite);
        drawGlyph(p, clock.adjusted(3, 3, -3, -3), Glyph::Clock, kOrange);
    });
    t.insert("images/cloud.png",
             [](QPainter& p, QSizeF s) { drawGlyph(p, whole(s).adjusted(8, 8, -8, -8), Glyph::CloudUp, kWhite); });
    t.insert("images/cloudHover.png", [](QPainter& p, QSizeF s) {
        disc(p, QPointF(s.width() / 2, s.height() / 2), s.width() / 2 - 1, kAccentPressed);
        drawGlyph(p, whole(s).adjusted(10, 10, -10, -10), Glyph::CloudUp, kWhite);
    });
    onDisc(t, "images/geriBtn.png", Glyph::BackArrow, kAccent, 0.5);
    onDisc(t, "images/geriBtnHover.png", Glyph::BackArrow, kAccentPressed, 0.5);
    // The header puts this button's centre 20 units past "half its width inside the right edge", so the
    // arrow sits in the left square and the clear right part is what hangs past the edge.
    t.insert("images/geriBtnIcon.png", [](QPainter& p, QSizeF s) {
        // On a 70 × 50 image the square is 50 wide and the arrow's box runs from 10 to 40 in both
        // directions.
        drawGlyph(p, QRectF(0, 0, s.height(), s.height()).adjusted(10, 10, -10, -10), Glyph::BackArrow, kWhite);
    });
    glyphOnly(t, "images/menuBtnIcon.png", Glyph::Menu, kWhite, 8);
    onDisc(t, "images/krediIcon.png", Glyph::Coins, kAccent);
    glyphOnly(t, "images/odemeSayfa/cartIcon.png", Glyph::Card, kAccent, 2);
    t.insert("images/odemeSayfa/ayracicon.png", [](QPainter& p, QSizeF s) {
        p.setPen(QPen(kGrey, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s.width() * 0.75, s.height() * 0.2), QPointF(s.width() * 0.25, s.height() * 0.8));
    });
    glyphOnly(t, "images/profilSayfa/carkIcon.png", Glyph::Gear, kAccent, 2);
    glyphOnly(t, "images/profilSayfa/yazilmazIcon.png", Glyph::Lock, kGrey, 2);
    t.insert("images/profileIcon.png", [](QPainter& p, QSizeF s) {
        disc(p, QPointF(s.width() / 2, s.height() / 2), s.width() / 2 - 1, kWhite);
        // discIcon() takes one more unit off its radius, so on a square image the accent disc ends
        // 8 units from the edge and a 7 unit white ring remains.
        discIcon(p, whole(s).adjusted(7, 7, -7, -7), Glyph::Person, kAccent, kWhite, 0.6);
    });
    glyphOnly(t, "images/refresh.png", Glyph::Refresh, kAccent, 6);
    for (const char* base : {"images/removeBtn", "sesKaydetDialog/images/removeBtn"}) {
        // The QString wrapper is needed because a const char* and a literal cannot be joined with
        // +.
        onDisc(t, QString(base) + "HoverOff.png", Glyph::Bin, kRed, 0.5);
        onDisc(t, QString(base) + "HoverOn.png", Glyph::Bin, kRedPressed, 0.5);
    }
    onDisc(t, "images/siralamaIcon.png", Glyph::Cup, kAccent);
    t.insert("images/siralamaSayfa/birinciIcon.png", [](QPainter& p, QSizeF s) {
        // The ribbons are painted before the medal so that its disc covers their lower ends. Apart
        // from the medal's centre, the vertical measures follow the width too, which keeps the
        // proportions when the height differs.
        const qreal w = s.width();
        p.setPen(Qt::NoPen);
        p.setBrush(kAccentDeep);
        p.drawPolygon(QPolygonF(
            {QPointF(w * 0.22, 0), QPointF(w * 0.42, 0), QPointF(w * 0.56, w * 0.4), QPointF(w * 0.38, w * 0.46)}));
        p.setBrush(kAccent);
        p.drawPolygon(QPolygonF(
            {QPointF(w * 0.78, 0), QPointF(w * 0.58, 0), QPointF(w * 0.44, w * 0.4), QPointF(w * 0.62, w * 0.46)}));
        const QPointF c(w / 2, s.height() * 0.62);
        disc(p, c, w * 0.36, QColor(214, 158, 30));
        disc(p, c, w * 0.3, kGold);
        text(p, QRectF(c.x() - w * 0.3, c.y() - w * 0.3, w * 0.6, w * 0.6), "1", roboto(w * 0.4, QFont::Bold), kWhite);
    });
    // The file number is the rating. It is captured by value, since the loop variable is gone when
    // the lambda runs.
    for (int i = 0; i <= 5; ++i)
        t.insert(QString("images/smiley/%1.png").arg(i), [i](QPainter& p, QSizeF s) { face(p, s, i); });

    const QString detail = "images/soruDetaySayfa/";
    glyphOnly(t, detail + "contentIcon.png", Glyph::Note, kAccent, 4);
    onDisc(t, detail + "editBtn.png", Glyph::Pencil, kAccent, 0.5);
    onDisc(t, detail + "egitmenIcon.png", Glyph::Teacher, kAccentDeep, 0.62);
    onDisc(t, detail + "profilIcon.png", Glyph::Person, kAccentLight, 0.6);
    onDisc(t, detail + "sikayetEtIcon.png", Glyph::Flag, kRed, 0.5);
    t.insert(detail + "touchicon.png", [](QPainter& p, QSizeF s) {
        // The last number is alpha: 120 of 255 lets whatever lies behind the icon show through the
        // disc.
        discIcon(p, whole(s), Glyph::MagnifierPlus, QColor(20, 30, 40, 120), kWhite, 0.55);
    });
    t.insert(detail + "waitingicon.png", [](QPainter& p, QSizeF s) {
        const QPointF c(s.width() / 2, s.height() / 2);
        disc(p, c, s.width() / 2 - 2, kAccentPale);
        disc(p, c, s.width() * 0.38, kAccent);
        disc(p, c, s.width() * 0.33, kWhite);
        p.setPen(QPen(kAccent, 4, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 12; ++i) {
            // Twelve ticks, 30 degrees apart. Sine gives x and cosine gives y, so i = 0 points
            // straight down and i = 3 to the right; on a full circle the starting point makes no
            // difference.
            const qreal a = i * M_PI / 6;
            p.drawLine(c + QPointF(std::sin(a), std::cos(a)) * s.width() * 0.28,
                       c + QPointF(std::sin(a), std::cos(a)) * s.width() * 0.31);
        }
        p.setPen(QPen(kInk, 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, c + QPointF(0, -s.width() * 0.2));
        p.setPen(QPen(kOrange, 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, c + QPointF(s.width() * 0.17, s.width() * 0.1));
        // Drawn last to cover the joint where both hands start.
        disc(p, c, 7, kInk);
    });
    onDisc(t, "sorunBildirDialog/images/dialogIcon.png", Glyph::Exclamation, kRed, 0.5);
    t.insert("images/statusYesil.png", [](QPainter& p, QSizeF s) {
        disc(p, QPointF(s.width() / 2, s.height() / 2), s.width() / 2 - 1, kWhite);
        disc(p, QPointF(s.width() / 2, s.height() / 2), s.width() / 2 - 4, kGreen);
    });
    t.insert("images/statusTuruncu.png", [](QPainter& p, QSizeF s) {
        disc(p, QPointF(s.width() / 2, s.height() / 2), s.width() / 2 - 1, kWhite);
        disc(p, QPointF(s.width() / 2, s.height() / 2), s.width() / 2 - 4, kOrange);
    });
    onDisc(t, "images/stopBtn.png", Glyph::Stop, kSlate, 0.42);
    // darker(140) divides the brightness by 1.4, so the hover shade follows kSlate if the palette
    // changes.
    onDisc(t, "images/stopBtnHover.png", Glyph::Stop, kSlate.darker(140), 0.42);
}

} // namespace kv::assetgen
