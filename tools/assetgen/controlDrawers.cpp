/*
 * Registers the drawing functions for buttons, fields, dialogs, bars, dimming layers and the side
 * menu. Nothing is painted here: each insert stores a lambda under an image path, and the lambda
 * paints when it is later called with a painter and a size. Helpers cover the shapes that recur,
 * and controls with a pressed state get two entries that differ in one flag. Many measures are
 * shares of the given size, but others are fixed pixels, so a new image size can upset the
 * proportions.
 */
#include "drawers.h"
#include "icons.h"
#include "painterKit.h"

#include <QFontMetricsF>

namespace kv::assetgen {
namespace {
using namespace palette;

// Adds the normal and the pressed face of one button. The suffix is part of the key:
// "images/girisYapBtn" with "Hower" gives "images/girisYapBtnHower.png". The lambdas capture by
// value because they outlive this call. Without a label the face stays blank.
void addButtonPair(DrawerTable& t, const QString& base, const QString& pressedSuffix, ButtonTone tone,
                   const QString& label = {})
{
    t.insert(base + ".png", [=](QPainter& p, QSizeF s) { pushButton(p, s, tone, false, label); });
    t.insert(base + pressedSuffix + ".png", [=](QPainter& p, QSizeF s) { pushButton(p, s, tone, true, label); });
}

// Plain black over the whole image; alpha runs from 0 to 255, so 115 covers about 45 percent and
// 64 about 25.
void dimmingLayer(DrawerTable& t, const QString& path, int alpha)
{
    t.insert(path, [=](QPainter& p, QSizeF s) { p.fillRect(QRectF(QPointF(0, 0), s), QColor(0, 0, 0, alpha)); });
}

void passwordField(QPainter& p, QSizeF s, bool repeat)
{
    const QRectF box(1, 1, s.width() - 2, s.height() - 2);
    fillRounded(p, box, 10, kGreyPale);
    strokeRounded(p, box, 10, kGreyLine, 2.4);
    // A square half as high as the field, centred vertically. For a height of 80 it is 40 wide
    // from x = 18 to 58, and the dividing line below stands at 74.
    const QRectF iconBox(18, s.height() * 0.25, s.height() * 0.5, s.height() * 0.5);
    drawGlyph(p, iconBox, Glyph::Lock, kAccent);
    if (repeat) {
        const QRectF tick(iconBox.right() - 8, iconBox.bottom() - 14, 18, 18);
        // The white disc goes between lock and tick, so the tick stays readable where it overlaps
        // the lock's lower right corner.
        disc(p, tick.center(), 10, kWhite);
        drawGlyph(p, tick, Glyph::Tick, kAccentDeep);
    }
    p.setPen(QPen(kGreyLine, 2));
    p.drawLine(QPointF(iconBox.right() + 16, 16), QPointF(iconBox.right() + 16, s.height() - 16));
}

void dialogCard(QPainter& p, QSizeF s)
{
    // Leaves 8 at each side, 6 above and 10 below. The shadow is painted first so that the card
    // covers its inner part.
    const QRectF card(8, 6, s.width() - 16, s.height() - 16);
    cardShadow(p, card, 16, 6);
    fillRounded(p, card, 16, kWhite);
}

// One row of the side menu. Pressed turns the colours round, white on an accent field, and drops
// the dividing line.
void menuEntry(QPainter& p, QSizeF s, Glyph glyph, const QString& label, bool pressed)
{
    const QRectF row(0, 0, s.width(), s.height());
    if (pressed)
        fillRounded(p, row.adjusted(6, 6, -6, -6), 12, kAccent);
    const QColor ink = pressed ? kWhite : kInk;
    const qreal icon = s.height() * 0.42;
    drawGlyph(p, QRectF(28, (s.height() - icon) / 2, icon, icon), glyph, pressed ? kWhite : kAccent);
    // The label starts 22 after the icon and its box ends 10 before the right edge at any height.
    // With a height of 100 the icon is 42 wide, the label starts at 92 and its box is the width
    // less 102.
    text(p, QRectF(28 + icon + 22, 0, s.width() - icon - 60, s.height()), label,
         roboto(s.height() * 0.32, QFont::Medium), ink, Qt::AlignVCenter | Qt::AlignLeft);
    if (!pressed) {
        p.setPen(QPen(QColor(225, 232, 233), 2));
        p.drawLine(QPointF(28, s.height() - 1), QPointF(s.width() - 16, s.height() - 1));
    }
}

} // namespace

void addControlDrawers(DrawerTable& t)
{
    // The suffix is "Hower" for the first six buttons and "Hover" from guncelleBtn on. Each is
    // part of a lookup path, so making them alike here would change the keys.
    addButtonPair(t, "images/formGonderBtn", "Hower", ButtonTone::Accent, "FORM GÖNDER");
    addButtonPair(t, "images/girisYapBtn", "Hower", ButtonTone::Accent, "GİRİŞ YAP");
    addButtonPair(t, "images/kayitOlBtn", "Hower", ButtonTone::Accent, "KAYIT OL");
    addButtonPair(t, "images/kodIsteBtn", "Hower", ButtonTone::Outline, "KOD İSTE");
    addButtonPair(t, "images/smsOnaylaBtn", "Hower", ButtonTone::Accent, "ONAYLA");
    addButtonPair(t, "images/sifreHatirlatBtn", "Hower", ButtonTone::Accent, "ŞİFRE HATIRLAT");
    addButtonPair(t, "images/profilSayfa/guncelleBtn", "Hover", ButtonTone::Accent, "GÜNCELLE");
    // These faces are shared by several screens that each write their own label on them
    // ("Gönder", "Kaydet", "Ödeme Yap", "Kod Kullan", "KAPAT", "Değiştir"), so they stay blank.
    addButtonPair(t, "images/soruGonderBtn", "Hover", ButtonTone::Accent);
    addButtonPair(t, "images/vazgecBtn", "Hover", ButtonTone::Neutral);
    addButtonPair(t, "images/odemeSayfa/odemeYapBtn", "Hover", ButtonTone::Accent);
    addButtonPair(t, "images/odemeSayfa/vazgecBtn", "Hover", ButtonTone::Neutral);
    addButtonPair(t, "sesKaydetDialog/images/degistirBtn", "Hover", ButtonTone::Accent);
    addButtonPair(t, "sifreDegistirDialog/images/degistirBtn", "Hover", ButtonTone::Accent);
    addButtonPair(t, "sifreDegistirDialog/images/vazgecBtn", "Hover", ButtonTone::Neutral);

    t.insert("images/sifremiUnuttumBtn.png", [](QPainter& p, QSizeF s) {
        const QFont f = roboto(s.height() * 0.5, QFont::Normal);
        text(p, QRectF(0, 0, s.width(), s.height() - 8), "Şifremi Unuttum?", f, kGreyDark);
        QFontMetricsF m(f);
        // Measured with the same font as the text, so the underline keeps the label's length when
        // the font size follows the height. A width of 300 with a label of 200 gives a line from
        // 50 to 250.
        const qreal w = m.horizontalAdvance("Şifremi Unuttum?");
        p.setPen(QPen(kGrey, 2));
        p.drawLine(QPointF((s.width() - w) / 2, s.height() - 9), QPointF((s.width() + w) / 2, s.height() - 9));
    });

    for (const char* path :
         {"images/seffafBg.png", "images/odemeSayfa/seffafBg.png", "sesKaydetDialog/images/seffafBg.png",
          "sifreDegistirDialog/images/seffafBg.png", "sorunBildirDialog/images/seffafBg.png"})
        dimmingLayer(t, path, 115);
    dimmingLayer(t, "images/yanMenu/yanMenuEtkiAlan.png", 64);

    t.insert("images/dialogAltBar.png", [](QPainter& p, QSizeF s) {
        // Drawn 20 taller than the image, so the lower round corners fall outside and only the
        // upper ones show.
        fillRounded(p, QRectF(0, 0, s.width(), s.height() + 20), 16, kWhite);
        p.fillRect(QRectF(0, s.height() - 5, s.width(), 5), kAccentDeep);
    });
    t.insert("images/anaSayfaButtonBar.png", [](QPainter& p, QSizeF s) {
        p.fillRect(QRectF(0, 0, s.width(), s.height()), kWhite);
        p.fillRect(QRectF(0, 0, s.width(), 2), kGreyLine);
        p.fillRect(QRectF(s.width() / 2 - 1, s.height() * 0.25, 2, s.height() * 0.5), kGreyLine);
    });
    t.insert("images/krediSayfa/kalanKrediRect.png", [](QPainter& p, QSizeF s) {
        fillRounded(p, QRectF(0, 0, s.width(), s.height()), s.height() / 2, kAccent);
        // The inner radius is smaller by the same 4 as the inset, which keeps the ring evenly
        // thick round the ends: a height of 60 gives radii of 30 and 26.
        fillRounded(p, QRectF(4, 4, s.width() - 8, s.height() - 8), s.height() / 2 - 4, kAccentDeep);
    });
    t.insert("sifreDegistirDialog/images/sifreAlan.png", [](QPainter& p, QSizeF s) { passwordField(p, s, false); });
    t.insert("sifreDegistirDialog/images/sifreTekrarAlan.png",
             [](QPainter& p, QSizeF s) { passwordField(p, s, true); });
    t.insert("sifreDegistirDialog/images/sifreDialog.png", [](QPainter& p, QSizeF s) {
        dialogCard(p, s);
        discIcon(p, QRectF(s.width() / 2 - 38, 30, 76, 76), Glyph::Key, kAccent);
        text(p, QRectF(0, 118, s.width(), 50), "ŞİFRE DEĞİŞTİR", roboto(34, QFont::Bold), kSlate);
    });
    t.insert("sorunBildirDialog/images/dialog.png", [](QPainter& p, QSizeF s) { dialogCard(p, s); });

    t.insert("images/yanMenuBg.png", [](QPainter& p, QSizeF s) {
        p.fillRect(QRectF(0, 0, s.width(), s.height()), QColor(247, 250, 250));
        p.fillRect(QRectF(0, 0, s.width(), 290), kAccent);
        p.fillRect(QRectF(0, 286, s.width(), 4), kAccentDeep);
        // Eight columns, each one pixel wide, darken towards the right edge, with alpha rising
        // from 6 to 41.
        for (int i = 0; i < 8; ++i)
            p.fillRect(QRectF(s.width() - 8 + i, 0, 1, s.height()), QColor(20, 40, 50, 6 + 5 * i));
    });
    struct Entry {
        const char* name;
        const char* label;
        Glyph glyph;
    };
    for (const Entry& e :
         {Entry{"anaSayfaBtn", "Ana Sayfa", Glyph::House}, Entry{"soruYollaBtn", "Soru Yolla", Glyph::Send},
          Entry{"sorularimBtn", "Sorularım", Glyph::List}, Entry{"bildirimlerBtn", "Bildirimler", Glyph::Bell},
          Entry{"krediYukleBtn", "Kredi Yükle", Glyph::Coins}, Entry{"profilimBtn", "Profilim", Glyph::Person},
          Entry{"iletisimBtn", "İletişim", Glyph::Mail}, Entry{"cikisYapBtn", "Çıkış Yap", Glyph::Exit}}) {
        const QString base = QString("images/yanMenu/") + e.name;
        // Label and glyph are copied out of the entry for the lambdas to keep, because the list is
        // gone once the loop ends.
        const QString label = QString::fromUtf8(e.label);
        const Glyph g = e.glyph;
        t.insert(base + ".png", [=](QPainter& p, QSizeF s) { menuEntry(p, s, g, label, false); });
        t.insert(base + "Hover.png", [=](QPainter& p, QSizeF s) { menuEntry(p, s, g, label, true); });
    }
}

} // namespace kv::assetgen
