/*
 * Lays the manifest's images out in a grid of captioned cards and saves it as one PNG. The entries
 * are filtered first, because their number sets the sheet's height and its title. The first image
 * that cannot be read ends the work before anything is saved.
 */
#include "contactSheet.h"

#include "painterKit.h"

#include <QImage>

namespace kv::assetgen {
namespace {

constexpr int kColumns = 8;
// A cell includes the 10 pixel gap to its neighbour, so the sheet is 2 * 20 + 8 * 270 = 2200 wide.
constexpr int kCellW = 270, kCellH = 250, kPicW = 250, kPicH = 180, kMargin = 20, kTitleH = 70;

// A checkerboard shows which parts of an image are transparent and keeps white art visible.
void checker(QPainter& p, const QRect& r)
{
    p.fillRect(r, QColor(200, 204, 208));
    // Every second row starts 10 further right; the intersection trims squares at the edge.
    for (int y = r.top(); y < r.bottom(); y += 10)
        for (int x = r.left() + ((y - r.top()) / 10 % 2) * 10; x < r.right(); x += 20)
            p.fillRect(QRect(x, y, 10, 10).intersected(r), QColor(176, 181, 186));
}

} // namespace

QString writeContactSheet(const QList<ManifestEntry>& manifest, const QString& assetDir, const QString& outFile)
{
    QList<const ManifestEntry*> images;
    for (const ManifestEntry& e : manifest)
        if (e.kind == "image")
            images.append(&e);
    // Rounds up: 16 images give 23 / 8 = 2 rows, 17 give 24 / 8 = 3.
    const int rows = int((images.size() + kColumns - 1) / kColumns);
    QImage sheet(kMargin * 2 + kColumns * kCellW, kTitleH + kMargin + rows * kCellH, QImage::Format_RGB32);
    sheet.fill(palette::kScreen);
    QPainter p(&sheet);
    prepare(p);
    text(p, QRectF(kMargin, 0, sheet.width() - 2 * kMargin, kTitleH),
         QString("Kovalen asset set: %1 images").arg(images.size()), roboto(30, QFont::Bold), palette::kInk,
         Qt::AlignLeft | Qt::AlignVCenter);
    for (qsizetype i = 0; i < images.size(); ++i) {
        const ManifestEntry& e = *images[i];
        const QRect cell(kMargin + int(i % kColumns) * kCellW, kTitleH + int(i / kColumns) * kCellH, kCellW - 10,
                         kCellH - 10);
        fillRounded(p, cell, 8, Qt::white);
        const QRect pic(cell.left() + 5, cell.top() + 5, kPicW, kPicH);
        checker(p, pic);
        QImage image(assetDir + "/" + e.path);
        if (image.isNull())
            return "cannot read " + e.path;
        // Small images are enlarged too, so the caption below gives the size of the file's image,
        // not of `shown`.
        const QImage shown = image.scaled(pic.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(pic.left() + (pic.width() - shown.width()) / 2, pic.top() + (pic.height() - shown.height()) / 2,
                    shown);
        const QString name = e.path.startsWith("images/") ? e.path.mid(7) : e.path;
        text(p, QRectF(cell.left() + 4, pic.bottom() + 4, cell.width() - 8, 34), name,
             fitted(name, roboto(14, QFont::Medium), cell.width() - 8), palette::kInk,
             Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere);
        text(p, QRectF(cell.left() + 4, cell.bottom() - 22, cell.width() - 8, 20),
             QString("%1 × %2").arg(image.width()).arg(image.height()), roboto(12), palette::kGreyDark);
    }
    p.end();
    return sheet.save(outFile, "png") ? QString() : "cannot write " + outFile;
}

} // namespace kv::assetgen
