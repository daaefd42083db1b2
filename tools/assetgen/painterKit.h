#pragma once
// The house style shared by every drawing: palette, Roboto at pixel sizes, and the few shapes all assets reuse.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace kv::assetgen {

namespace palette {
inline const QColor kAccent{40, 183, 175};
inline const QColor kAccentDeep{1, 170, 173};
inline const QColor kAccentPressed{0, 128, 131};
inline const QColor kAccentLight{104, 204, 199};
inline const QColor kAccentPale{226, 245, 244};
inline const QColor kInk{45, 52, 58};
inline const QColor kSlate{86, 116, 132};
inline const QColor kGrey{150, 158, 165};
inline const QColor kGreyDark{112, 121, 130};
inline const QColor kGreyLine{230, 230, 230};
inline const QColor kGreyPale{244, 246, 247};
inline const QColor kScreen{220, 221, 223};
inline const QColor kOrange{245, 146, 50};
inline const QColor kRed{232, 93, 93};
inline const QColor kRedPressed{188, 60, 60};
inline const QColor kGreen{76, 187, 100};
inline const QColor kGold{246, 190, 56};
inline const QColor kWhite{255, 255, 255};
} // namespace palette

// Roboto at a pixel size; the TTFs are registered once at start-up.
[[nodiscard]] QFont roboto(qreal pixelSize, QFont::Weight weight = QFont::Normal);

// Registers the four Roboto files from `dir`; false when one is missing.
[[nodiscard]] bool registerRoboto(const QString& dir);

void prepare(QPainter& p);
void fillRounded(QPainter& p, const QRectF& r, qreal radius, const QColor& c);
void strokeRounded(QPainter& p, const QRectF& r, qreal radius, const QColor& c, qreal width);
void disc(QPainter& p, QPointF centre, qreal radius, const QColor& c);
// A soft drop shadow under a rounded card, drawn as a few widening translucent outlines.
void cardShadow(QPainter& p, const QRectF& r, qreal radius, int spread);
// Draws s in r, smaller when it would not fit (see ClipReport for what still does not).
void text(QPainter& p, const QRectF& r, const QString& s, const QFont& f, const QColor& c, int flags = Qt::AlignCenter);

// While one lives, every text() on this thread that cannot fit its box, even made smaller, is added to
// `into`: the generator refuses an image with a cut text.
class ClipReport {
public:
    explicit ClipReport(QStringList& into);
    ~ClipReport();
    ClipReport(const ClipReport&) = delete;
    ClipReport& operator=(const ClipReport&) = delete;

private:
    QStringList* m_previous;
};
// Shrinks the font until the text fits the width.
[[nodiscard]] QFont fitted(const QString& s, QFont f, qreal width);

// The accent push button every form uses; pressed looks sunk (darker, no lip, label lower).
enum class ButtonTone { Accent, Neutral, Outline };
void pushButton(QPainter& p, QSizeF size, ButtonTone tone, bool pressed, const QString& label = {});

} // namespace kv::assetgen
