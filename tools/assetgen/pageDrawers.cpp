/*
 * Paints the page pictures, banners, frames and placeholders, and enters a painter for each in a
 * DrawerTable under its asset path. addPageDrawers() is the way in from outside; its lambdas
 * receive a painter and the picture size, and either draw directly or call the helpers above it.
 * Those helpers build on the shapes and text of painterKit and the glyphs of icons. Later calls
 * paint over earlier ones, so the order of calls within a drawer is its stacking order. Many
 * offsets are plain pixels beside others that scale with the size, so check both when a picture
 * changes its dimensions.
 */
#include "drawers.h"
#include "icons.h"
#include "painterKit.h"

#include <QFontMetricsF>
#include <QPainterPath>

namespace kv::assetgen {
namespace {
using namespace palette;

QRectF whole(QSizeF s)
{
    return QRectF(QPointF(0, 0), s);
}

// The brand: a round speech bubble holding a question mark, and the name beside it.
void logo(QPainter& p, const QRectF& box, const QColor& ink, const QColor& cutout)
{
    // The mark is a square of 80% of the box height and the name gets the width that is left. In a
    // box 100 high the mark is 80 wide and the name starts 10 further right.
    const qreal h = box.height();
    const QRectF mark(box.left(), box.top() + h * 0.1, h * 0.8, h * 0.8);
    drawGlyph(p, mark, Glyph::QuestionBubble, ink);
    Q_UNUSED(cutout);
    QFont f = roboto(h * 0.56, QFont::Bold);
    f.setLetterSpacing(QFont::PercentageSpacing, 98);
    // The name is fitted to slightly less than the box it is drawn in (h * 0.12 taken off instead
    // of h * 0.1). That leaves slack for text(), which checks the bounding rectangle and not the
    // advance width.
    text(p, QRectF(mark.right() + h * 0.1, box.top(), box.width() - mark.width() - h * 0.1, h * 0.98), "Kovalen",
         fitted("Kovalen", f, box.width() - mark.width() - h * 0.12), ink, Qt::AlignLeft | Qt::AlignVCenter);
}

// Centres scale with both sides of the picture, the radius with the width alone.
void softCircles(QPainter& p, QSizeF s, int seed)
{
    // Fixed positions, not random: the picture must come out the same on every build.
    static const qreal kSpots[][3] = {
        {0.08, 0.2, 0.22}, {0.92, 0.1, 0.3}, {0.75, 0.95, 0.26}, {0.2, 1.0, 0.18}, {0.55, 0.35, 0.12}};
    // The seed rotates the table, and since the alpha grows with i, it also changes which spot is
    // strongest. With seed 2, spot 2 comes first at alpha 20 and spot 1 last at alpha 44.
    for (int i = 0; i < 5; ++i) {
        const auto& c = kSpots[(i + seed) % 5];
        disc(p, QPointF(c[0] * s.width(), c[1] * s.height()), c[2] * s.width(), QColor(255, 255, 255, 20 + 6 * i));
    }
}

// The bottom 12 pixels are kept out of the title's box for the accent bar, which runs from 10 to 4
// pixels above the lower edge.
void heading(QPainter& p, QSizeF s, const QString& title)
{
    const QFont f = roboto(s.height() * 0.55, QFont::Bold);
    text(p, QRectF(0, 0, s.width(), s.height() - 12), title, f, kAccentDeep, Qt::AlignLeft | Qt::AlignVCenter);
    fillRounded(p, QRectF(2, s.height() - 10, 64, 6), 3, kAccent);
}

void placeholder(QPainter& p, QSizeF s, bool withCaption)
{
    fillRounded(p, whole(s), 12, QColor(238, 241, 242));
    // With a caption the picture is smaller and sits higher to make room. For a height of 200 it
    // spans 44 to 120 and the caption box starts at 128; without one it spans 56 to 144, which is
    // centred.
    const qreal side = s.height() * (withCaption ? 0.38 : 0.44);
    const QRectF pic((s.width() - side) / 2, s.height() * (withCaption ? 0.22 : 0.28), side, side);
    drawGlyph(p, pic, Glyph::Picture, QColor(190, 198, 204));
    if (withCaption)
        text(p, QRectF(0, pic.bottom() + 8, s.width(), 40), "Yükleniyor...", roboto(24), kGrey);
}

// A tall page for the welcome tabs: heading, then illustrated blocks of text.
struct Block {
    Glyph glyph;
    // Both strings are UTF-8 bytes that infoPage() decodes. The struct stores bare pointers, so
    // the text must outlive the call, as string literals do.
    const char* title;
    const char* body;
};

// The header band has fixed measures; the blocks then share the remaining height equally, so a
// page with more blocks gets lower cards.
void infoPage(QPainter& p, QSizeF s, const QString& title, const QString& lead, std::initializer_list<Block> blocks,
              bool numbered)
{
    p.fillRect(whole(s), kWhite);
    p.fillRect(QRectF(0, 0, s.width(), 230), kAccentPale);
    text(p, QRectF(50, 50, s.width() - 100, 70), title, roboto(52, QFont::Bold), kAccentDeep,
         Qt::AlignLeft | Qt::AlignVCenter);
    fillRounded(p, QRectF(52, 124, 90, 8), 4, kAccent);
    text(p, QRectF(50, 140, s.width() - 100, 80), lead, roboto(26), kSlate,
         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
    qreal y = 280;
    int n = 1;
    // Cards start at 280 and 60 stays free below the last slot. On a page 1240 high, three blocks
    // get slots of (1240 - 280 - 60) / 3 = 300, and each card is 30 lower than its slot to leave a
    // gap.
    const qreal blockHeight = (s.height() - y - 60) / blocks.size();
    for (const Block& b : blocks) {
        const QRectF card(40, y, s.width() - 80, blockHeight - 30);
        // The shadow has to come before the card, which covers its middle and leaves just the soft
        // rim showing.
        cardShadow(p, card, 18, 5);
        fillRounded(p, card, 18, kWhite);
        const QRectF icon(card.left() + 30, card.top() + 34, 110, 110);
        discIcon(p, icon, b.glyph, kAccent, kWhite, 0.5);
        if (numbered) {
            // The badge and the box of its number share one centre, 10 left of and 12 below the
            // icon's top right corner. Move them together.
            disc(p, icon.topRight() + QPointF(-10, 12), 20, kOrange);
            text(p, QRectF(icon.right() - 30, icon.top() - 8, 40, 40), QString::number(n), roboto(24, QFont::Bold),
                 kWhite);
        }
        // The words fill the space between the icon and the card's right edge with 30 free on both
        // sides.
        const QRectF words(icon.right() + 30, card.top() + 30, card.right() - icon.right() - 60, card.height() - 60);
        text(p, QRectF(words.left(), words.top(), words.width(), 44), QString::fromUtf8(b.title),
             roboto(34, QFont::Bold), kInk, Qt::AlignLeft | Qt::AlignVCenter);
        // The body starts 56 down, clear of the 44 high title. A card 270 high leaves it 270 - 60
        // - 56 = 154; text that wraps beyond that is shrunk by text() and, if still too tall, goes
        // to the active ClipReport.
        text(p, words.adjusted(0, 56, 0, 0), QString::fromUtf8(b.body), roboto(27), kGreyDark,
             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
        y += blockHeight;
        ++n;
    }
}

// Painted from back to front: shadow, body, screen, then the contents. The screen is derived from
// the phone and the contents from the screen, so the drawing moves as a whole, but its insets are
// pixels chosen against a phone of about 170 by 300.
void phoneIllustration(QPainter& p, const QRectF& phone)
{
    fillRounded(p, phone.translated(6, 8), 26, QColor(0, 60, 60, 60));
    fillRounded(p, phone, 26, kInk);
    const QRectF screen = phone.adjusted(10, 28, -10, -28);
    fillRounded(p, screen, 10, kWhite);
    fillRounded(p, QRectF(screen.left(), screen.top(), screen.width(), 34), 10, kAccent);
    const QRectF photo(screen.left() + 12, screen.top() + 46, screen.width() - 24, screen.height() * 0.42);
    fillRounded(p, photo, 8, QColor(238, 241, 242));
    text(p, photo, "x² + 3x = 10", roboto(22, QFont::Medium), kInk);
    // The third bar is 45% of the screen width instead of 75%, like the last line of a paragraph.
    for (int i = 0; i < 3; ++i)
        fillRounded(
            p, QRectF(screen.left() + 14, photo.bottom() + 16 + i * 22, screen.width() * (i == 2 ? 0.45 : 0.75), 10), 5,
            kGreyLine);
    fillRounded(p, QRectF(screen.left() + 14, screen.bottom() - 46, screen.width() - 28, 34), 8, kAccent);
}

// The tail hangs 18 below r, so the caller must leave that much room under the bubble.
void speechBubble(QPainter& p, const QRectF& r, const QString& s, const QColor& fill, const QColor& ink, bool tailLeft)
{
    QPainterPath b;
    b.addRoundedRect(r, 18, 18);
    QPainterPath tail;
    // The tail is rooted 24 in from the chosen side and its tip leans a further 12 towards that
    // side. With r from 40 to 250 and tailLeft false, x is 226 and the tip is at 238.
    const qreal x = tailLeft ? r.left() + 24 : r.right() - 24;
    tail.moveTo(x - 10, r.bottom() - 4);
    tail.lineTo(x + (tailLeft ? -12 : 12), r.bottom() + 18);
    tail.lineTo(x + 12, r.bottom() - 4);
    // Pen and brush stay changed on return; the painterKit shapes and text() set their own, so
    // calls to them are not affected.
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // united() merges body and tail, which overlap by 4, into one outline. Adding the tail to the
    // same path would leave the overlap unpainted under the default odd-even fill.
    p.drawPath(b.united(tail));
    text(p, r, s, fitted(s, roboto(24, QFont::Medium), r.width() - 24), ink);
}

// With sound, the two icons stand 16 apart around the middle; without it the camera is centred
// alone.
void mediaPrompt(QPainter& p, QSizeF s, bool withSound)
{
    const qreal d = 96;
    if (withSound) {
        discIcon(p, QRectF(s.width() / 2 - d - 8, 8, d, d), Glyph::Camera, kAccent, kWhite, 0.55);
        discIcon(p, QRectF(s.width() / 2 + 8, 8, d, d), Glyph::Mic, kAccent, kWhite, 0.55);
    } else {
        discIcon(p, QRectF((s.width() - d) / 2, 8, d, d), Glyph::Camera, kAccent, kWhite, 0.55);
    }
    const QString line1 = withSound ? "FOTOĞRAF VEYA SES EKLE" : "FOTOĞRAF ÇEK VEYA YÜKLE";
    const QString line2 = withSound ? "Cevabını çek, yükle ya da sesli anlat" : "Sorunun net bir fotoğrafını ekle";
    // Both lines go through fitted() first because text() stops shrinking at 80% of the size it is
    // given, while fitted() can go down to 8 pixels.
    text(p, QRectF(0, 118, s.width(), 44), line1, fitted(line1, roboto(30, QFont::Bold), s.width() - 10), kAccentDeep);
    text(p, QRectF(0, 164, s.width(), 36), line2, fitted(line2, roboto(22), s.width() - 10), kGreyDark);
}

} // namespace

// The lambdas capture nothing and take the picture size when they run, so registering them here
// paints nothing yet.
void addPageDrawers(DrawerTable& t)
{
    t.insert("images/logo.png",
             [](QPainter& p, QSizeF s) { logo(p, whole(s).adjusted(8, 8, -8, -8), kWhite, kAccent); });
    t.insert("images/yeniHeaderBar.png", [](QPainter& p, QSizeF s) {
        p.fillRect(whole(s), kAccent);
        p.fillRect(QRectF(0, s.height() - 6, s.width(), 6), kAccentDeep);
    });
    t.insert("images/welcomePage_Header.jpg", [](QPainter& p, QSizeF s) {
        p.fillRect(whole(s), kAccent);
        softCircles(p, s, 0);
        p.fillRect(QRectF(0, s.height() - 8, s.width(), 8), kAccentDeep);
    });
    t.insert("images/kovalen-SplashScreen.jpg", [](QPainter& p, QSizeF s) {
        p.fillRect(whole(s), kAccent);
        softCircles(p, s, 2);
        // The logo has a fixed height of 170 and the slogan starts 190 below the logo's top, 20
        // under it. Change 0.38 in both places; the last line is measured from the bottom edge
        // instead.
        logo(p, QRectF(s.width() * 0.14, s.height() * 0.38, s.width() * 0.72, 170), kWhite, kAccent);
        text(p, QRectF(0, s.height() * 0.38 + 190, s.width(), 50), "Uzman öğretmenlere soru sor", roboto(34), kWhite);
        text(p, QRectF(0, s.height() - 110, s.width(), 40), "Takıldığın her soruya hızlı cevap",
             roboto(24, QFont::Light), QColor(255, 255, 255, 220));
    });
    t.insert("images/tabAnaSayfaGorsel.jpg", [](QPainter& p, QSizeF s) {
        p.fillRect(whole(s), kAccentPale);
        disc(p, QPointF(s.width() * 0.5, s.height() * 0.62), 170, QColor(255, 255, 255, 160));
        phoneIllustration(p, QRectF(s.width() / 2 - 85, 30, 170, 300));
        // The left bubble has its tail on the right and the right bubble on the left, so both lean
        // in towards the phone.
        speechBubble(p, QRectF(40, 70, 210, 64), "Bu soruyu çözemedim!", kWhite, kInk, false);
        speechBubble(p, QRectF(s.width() - 250, 170, 210, 64), "Cevabın hazır!", kAccent, kWhite, true);
        disc(p, QPointF(120, 260), 34, kOrange);
        // The glyph's box is centred on the disc by hand: 98 + 44 / 2 = 120 and 238 + 44 / 2 =
        // 260. The tick below is matched to its disc the same way.
        drawGlyph(p, QRectF(98, 238, 44, 44), Glyph::Camera, kWhite);
        disc(p, QPointF(s.width() - 110, 290), 30, kAccentDeep);
        drawGlyph(p, QRectF(s.width() - 130, 270, 40, 40), Glyph::Tick, kWhite);
    });
    // These three blocks are qualities in no particular order, so numbered is false; the page
    // below shows steps and passes true.
    t.insert("images/hakkimizda.png", [](QPainter& p, QSizeF s) {
        infoPage(p, s, "HAKKIMIZDA",
                 "Kovalen, takıldığın soruları alanında uzman öğretmenlerle buluşturan bir eğitim hizmetidir.",
                 {{Glyph::Teacher, "Uzman eğitmenler",
                   "Sorularını her dersin deneyimli öğretmenleri cevaplar; her cevap adım adım anlatılır."},
                  {Glyph::Clock, "Hızlı cevap",
                   "Sorunu gönderdiğin anda eğitmenlerimizin havuzuna düşer, kısa sürede cevaplanır."},
                  {Glyph::Lock, "Güvenli hizmet", "Bilgilerin gizli tutulur; ödemelerin güvenli altyapı ile alınır."}},
                 false);
    });
    t.insert("images/nasilCalisirSayfa.png", [](QPainter& p, QSizeF s) {
        infoPage(
            p, s, "NASIL ÇALIŞIR?", "Dört kolay adımda sorunun cevabını al.",
            {{Glyph::Camera, "Fotoğrafını çek", "Takıldığın sorunun net bir fotoğrafını çek ya da galeriden seç."},
             {Glyph::Send, "Soruyu gönder",
              "Dersi seç, istersen kısa bir not ekle ve gönder. Her soru bir kredi kullanır."},
             {Glyph::Teacher, "Uzman cevaplasın",
              "Alanında uzman bir öğretmen sorunu çözer; çözümü fotoğraf ya da ses kaydı olarak gönderir."},
             {Glyph::Bell, "Cevabını al", "Cevap hazır olunca bildirim gelir. Cevabı puanla, bir sonraki soruna geç."}},
            true);
    });
    t.insert("images/iletisimText.png", [](QPainter& p, QSizeF s) { heading(p, s, "İLETİŞİM"); });
    t.insert("images/profilSayfa/profilText.png", [](QPainter& p, QSizeF s) { heading(p, s, "PROFİLİM"); });
    t.insert("images/odemeSayfa/banner.jpg", [](QPainter& p, QSizeF s) {
        p.fillRect(whole(s), kAccent);
        softCircles(p, s, 1);
        // The line break in the string is kept, and word wrap adds more where a line is wider than
        // 440.
        text(p, QRectF(40, 50, 440, 120), "Kredi yükle,\nsorularına hemen cevap al", roboto(31, QFont::Bold), kWhite,
             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
        text(p, QRectF(40, 180, 400, 50), "Güvenli ödeme · Anında yükleme", roboto(24), QColor(255, 255, 255, 230),
             Qt::AlignLeft | Qt::AlignVCenter);
        // The bank card is drawn around the origin after the move to (560, 140), so it turns about
        // its own centre; a negative angle tilts it counter-clockwise. restore() must come before
        // the coins, which are placed in picture coordinates.
        p.save();
        p.translate(560, 140);
        p.rotate(-12);
        const QRectF card(-110, -70, 220, 140);
        fillRounded(p, card.translated(6, 8), 16, QColor(0, 60, 60, 70));
        fillRounded(p, card, 16, kWhite);
        p.fillRect(QRectF(card.left(), card.top() + 26, card.width(), 28), kInk);
        fillRounded(p, QRectF(card.left() + 18, card.top() + 72, 40, 30), 5, kGold);
        for (int i = 0; i < 4; ++i)
            fillRounded(p, QRectF(card.left() + 70 + i * 34, card.top() + 108, 26, 8), 4, kGreyLine);
        p.restore();
        drawGlyph(p, QRectF(600, 170, 90, 90), Glyph::Coins, kGold);
    });
    t.insert("images/dashboardBg.png", [](QPainter& p, QSizeF s) {
        // The inset is larger below than above because cardShadow() shifts its layers down by 2.
        // With a spread of 5 it reaches 7 below the card, 3 above it and 5 to the sides, which
        // fits insets of 8, 4 and 6.
        const QRectF card = whole(s).adjusted(6, 4, -6, -8);
        cardShadow(p, card, 16, 5);
        fillRounded(p, card, 16, kWhite);
    });
    t.insert("images/dashboardBgHover.png", [](QPainter& p, QSizeF s) {
        // No shadow is drawn here, so the inset is even on all sides.
        const QRectF card = whole(s).adjusted(6, 6, -6, -6);
        fillRounded(p, card, 16, kAccentPale);
        strokeRounded(p, card, 16, kAccent, 3);
    });
    t.insert("images/resimCerceve.png", [](QPainter& p, QSizeF s) {
        // The pen is centred on its path, so 2 of its 4 pixels fall outside r; the inset of 3
        // keeps them in the picture.
        const QRectF r = whole(s).adjusted(3, 3, -3, -3);
        fillRounded(p, r, 22, QColor(246, 250, 250));
        p.setPen(QPen(kAccentLight, 4, Qt::DashLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 22, 22);
    });
    t.insert("images/sesCerceve.png", [](QPainter& p, QSizeF s) {
        fillRounded(p, whole(s), 20, kAccentPale);
        static const int kLevels[] = {3, 6, 10, 7, 12, 16, 9, 5, 11, 15, 8, 4, 9, 13, 6, 3};
        // The bars take 16 * 14 + 15 * 12 = 404 pixels and are centred as a group. The 16 here and
        // in the loop must stay equal to the number of levels.
        const qreal barW = 14, gap = 12, total = 16 * barW + 15 * gap;
        for (int i = 0; i < 16; ++i) {
            // A bar grows both ways from a line at 62% of the height; the levels give heights from
            // 27 to 144.
            const qreal h = kLevels[i] * 9;
            fillRounded(p, QRectF((s.width() - total) / 2 + i * (barW + gap), s.height() * 0.62 - h / 2, barW, h), 7,
                        kAccentLight);
        }
        discIcon(p, QRectF(s.width() / 2 - 60, s.height() * 0.14, 120, 120), Glyph::Mic, kAccent, kWhite, 0.55);
        text(p, QRectF(0, s.height() - 90, s.width(), 60), "SES KAYDI", roboto(36, QFont::Bold), kAccentDeep);
    });
    t.insert("images/fotografCekVeyaYukleBtn.png", [](QPainter& p, QSizeF s) { mediaPrompt(p, s, false); });
    t.insert("images/fotografCekVeyaYukleBtnOgretmen.png", [](QPainter& p, QSizeF s) { mediaPrompt(p, s, true); });
    // The next entry has the same file name in another folder, so the keys differ; this one
    // carries the caption.
    t.insert("images/soruDetaySayfa/questionLoadingPicture.png",
             [](QPainter& p, QSizeF s) { placeholder(p, s, true); });
    t.insert("images/sorularimSayfa/questionLoadingPicture.png",
             [](QPainter& p, QSizeF s) { placeholder(p, s, false); });
    t.insert("images/sorularimSayfa/soruMaske.png", [](QPainter& p, QSizeF s) {
        // Rounded on the left only: the thumbnail sits flush against the card's left edge.
        QPainterPath mask;
        // In a mask 200 wide the rectangle covers 100 to 200 and squares off both right corners,
        // while the left ones keep their radius of 16.
        mask.addRoundedRect(whole(s), 16, 16);
        mask.addRect(QRectF(s.width() / 2, 0, s.width() / 2, s.height()));
        // Winding, so the square right half adds to the rounded shape instead of cutting it out.
        mask.setFillRule(Qt::WindingFill);
        p.setPen(Qt::NoPen);
        p.setBrush(kWhite);
        p.drawPath(mask.simplified());
    });
}

} // namespace kv::assetgen
