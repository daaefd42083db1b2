/*
 * Draws the sprite sheets, whose frame rectangles come from the tables in assets/frames.h. sheet()
 * and switchSheet() register a drawer under the path in the table; when it runs, eachFrame() goes
 * through the rectangles and calls the frame function with a number counted from 1. Frame
 * functions keep no state between calls, so an animation step follows from its number alone. The
 * drawers hold their table by reference, so a table must live as long as the DrawerTable.
 */
#include "drawers.h"
#include "icons.h"
#include "painterKit.h"

#include "assets/frames.h"

#include <QtMath>

namespace kv::assetgen {
namespace {
using namespace palette;
using frames::SheetTable;

QRectF rectOf(const frames::FrameRect& f)
{
    return QRectF(f.x, f.y, f.w, f.h);
}

// Calls `drawFrame(painter, frameRect, frameNumber)` for each frame, clipped so nothing leaks
// into a neighbour: a screen that scales a frame would show the bleed at its edges.
template <typename F>
void eachFrame(QPainter& p, const SheetTable& sheet, F drawFrame)
{
    for (std::size_t i = 0; i < sheet.frames.size(); ++i) {
        const QRectF r = rectOf(sheet.frames[i]);
        // Saving around each frame also keeps pens and brushes set by a frame function from
        // reaching the next one.
        p.save();
        p.setClipRect(r);
        drawFrame(p, r, int(i) + 1);
        p.restore();
    }
}

void spinnerFrame(QPainter& p, const QRectF& r, int k)
{
    const QPointF c = r.center();
    // Half of the 9 wide pen lies outside the circle, so an inset of 12 leaves 7.5 clear on the
    // shorter side.
    const qreal radius = qMin(r.width(), r.height()) / 2 - 12;
    p.setPen(QPen(QColor(40, 183, 175, 45), 9));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, radius, radius);
    // One turn over the 31 frames, clockwise; Qt angles run counter-clockwise in 1/16 degree.
    const int start = int(90 * 16 - (k - 1) * 360.0 * 16 / 31);
    p.setPen(QPen(kAccent, 9, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), start, -110 * 16);
    p.setPen(QPen(kAccentDeep, 9, Qt::SolidLine, Qt::RoundCap));
    // A span of 1/16 degree with round caps leaves a dot of the deeper accent on the leading end
    // of the arc.
    p.drawArc(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), start - 110 * 16, -1);
}

void voiceButtonFrame(QPainter& p, const QRectF& r, int k)
{
    const QRectF d = r.adjusted(6, 6, -6, -6);
    switch (k) {
    case 1:
        discIcon(p, d, Glyph::Play, kAccent, kWhite, 0.44);
        break;
    case 2: // held while recording: darker, with a ring that reads as "on air"
        // The ring is what remains visible of this full-size disc once the button, 12 smaller on
        // each side, covers it.
        disc(p, d.center(), d.width() / 2, QColor(232, 93, 93, 70));
        discIcon(p, d.adjusted(12, 12, -12, -12), Glyph::Mic, kRedPressed, kWhite, 0.5);
        break;
    case 3:
        discIcon(p, d.adjusted(6, 6, -6, -6), Glyph::Mic, kRed, kWhite, 0.5);
        break;
    default:
        discIcon(p, d, Glyph::Stop, kSlate, kWhite, 0.38);
        break;
    }
}

void recordFrame(QPainter& p, const QRectF& r, int k)
{
    const qreal phase = (k - 1) / 59.0; // frame 60 repeats frame 1, so the loop is seamless
    // Two pulses per loop take the halo's radius from 26 down to 20 and back. The multipliers of
    // phase, here and in level, must be whole numbers or the first and last frames would differ.
    const qreal pulse = 0.5 + 0.5 * std::cos(2 * M_PI * phase * 2);
    const QPointF dot(r.left() + 40, r.center().y());
    disc(p, dot, 20 + 6 * pulse, QColor(232, 93, 93, 60));
    disc(p, dot, 16, kRed);
    const int bars = 15;
    const qreal left = r.left() + 82, width = r.width() - 96, barW = 9;
    // Spreads the bars so that the last one ends 14 before the frame's right edge.
    const qreal gap = (width - bars * barW) / (bars - 1);
    for (int i = 0; i < bars; ++i) {
        const qreal level =
            0.2 + 0.8 * std::abs(std::sin(2 * M_PI * phase * 3 + i * 0.55) * std::cos(2 * M_PI * phase + i * 0.3));
        // level runs from 0.2 to 1, so a quiet bar never vanishes: in a frame 100 high the bars
        // are 26 to 74 tall.
        const qreal h = 14 + level * (r.height() - 40);
        fillRounded(p, QRectF(left + i * (barW + gap), r.center().y() - h / 2, barW, h), barW / 2,
                    i % 2 ? kAccentLight : kAccent);
    }
}

void tabFrame(QPainter& p, const QRectF& r, int k)
{
    // Odd frames show the selected tab and even ones the plain tab, so the frames alternate on,
    // off.
    const bool on = k % 2 == 1;
    p.fillRect(r, on ? kAccentDeep : kAccentLight);
    if (on)
        p.fillRect(QRectF(r.left(), r.bottom() - 8, r.width(), 8), kWhite);
}

void switchFrame(QPainter& p, const QRectF& r, int k, const QString& label)
{
    // Frame 2 is the ticked state.
    const bool on = k == 2;
    const QRectF box(r.left() + 4, r.top() + 4, r.height() - 8, r.height() - 8);
    if (on) {
        fillRounded(p, box, 7, kAccent);
        drawGlyph(p, box.adjusted(6, 6, -6, -6), Glyph::Tick, kWhite);
    } else {
        fillRounded(p, box, 7, kWhite);
        strokeRounded(p, box, 7, kGrey, 3);
    }
    // The label starts 12 after the box and ends 2 before the frame's edge.
    const QRectF words(box.right() + 12, r.top(), r.right() - box.right() - 14, r.height());
    text(p, words, label, fitted(label, roboto(22), words.width()), on ? kInk : kGreyDark,
         Qt::AlignLeft | Qt::AlignVCenter);
}

void sheet(DrawerTable& t, const SheetTable& table, void (*frame)(QPainter&, const QRectF&, int))
{
    // The length is passed along, so the path need not be zero-terminated.
    t.insert(QString::fromUtf8(table.path.data(), qsizetype(table.path.size())),
             [&table, frame](QPainter& p, QSizeF) { eachFrame(p, table, frame); });
}

// A plain function pointer cannot carry the label, so this does not go through sheet(). The label
// is copied into the drawer because the argument is gone by the time it runs.
void switchSheet(DrawerTable& t, const SheetTable& table, const QString& label)
{
    t.insert(QString::fromUtf8(table.path.data(), qsizetype(table.path.size())), [&table, label](QPainter& p, QSizeF) {
        eachFrame(p, table, [&](QPainter& painter, const QRectF& r, int k) { switchFrame(painter, r, k, label); });
    });
}

} // namespace

void addSheetDrawers(DrawerTable& t)
{
    sheet(t, frames::kLoadingSheet, spinnerFrame);
    sheet(t, frames::kSesBtn, voiceButtonFrame);
    sheet(t, frames::kRecordAnim, recordFrame);
    // Without captures the lambda converts to the function pointer that sheet() expects.
    sheet(t, frames::kPlayPauseBtn, [](QPainter& p, const QRectF& r, int k) {
        discIcon(p, r.adjusted(4, 4, -4, -4), k == 1 ? Glyph::Pause : Glyph::Play, kAccent, kWhite, 0.44);
    });
    sheet(t, frames::kDetailTabs, tabFrame);
    switchSheet(t, frames::kTermsSwitch, "Kullanım sözleşmesini okudum, kabul ediyorum.");
    switchSheet(t, frames::kContractSwitch, "Mesafeli satış sözleşmesini okudum, kabul ediyorum.");
}

} // namespace kv::assetgen
