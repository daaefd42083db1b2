/*
 * Turns picture files into upright sizes or into new JPEGs with Qt's readers and writers,
 * honouring the orientation stored in the file. Scaling and editing follow one path: decode,
 * change the picture, flatten it onto white, then save it in a single step that replaces the
 * target only on success. No state is kept between calls, and a failure comes back as an empty
 * result or false.
 */
#include "platform/qt/qtImages.h"

#include "platform/qt/jpegHeader.h"

#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// The quarter-turn orientations, mirrored or not, all contain the Rotate90 bit, while a half turn
// is mirror plus flip without it, so this one flag tells whether width and height trade places.
bool swapsAxes(QImageIOHandler::Transformations t)
{
    return t.testFlag(QImageIOHandler::TransformationRotate90);
}

// Writes the picture as a JPEG of quality 0..1, whole or not at all: a failed write leaves `out` as it was.
bool saveJpeg(const QImage& image, const std::string& out, double quality)
{
    QSaveFile file(QString::fromStdString(out));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpeg");
    // Qt counts quality from 0 to 100: 0.85 becomes 85, and 1.7 is clamped to 100.
    writer.setQuality(static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

QImage opaqueOnWhite(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    // The ratios must match for a pixel-for-pixel copy: a 200x100 image at ratio 2 draws as 100x50
    // units and would cover a quarter of a canvas left at ratio 1.
    flat.setDevicePixelRatio(image.devicePixelRatio());
    flat.fill(Qt::white);
    // The painter is a temporary, so painting has ended before flat is returned.
    QPainter(&flat).drawImage(0, 0, image);
    return flat;
}

std::optional<Size> QtImages::sizeOf(const std::string& path)
{
    // Read from the header, without Qt's image plugins (scanned and loaded on the first use of a reader).
    if (const auto jpeg = uprightJpegSize(QString::fromStdString(path)))
        return Size{static_cast<double>(jpeg->width()), static_cast<double>(jpeg->height())};
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    // size() gives the stored size even with auto-transform on, so a 4000x3000 picture with a
    // quarter turn needs the swap below to come out as 3000x4000.
    const QSize stored = reader.size();
    if (!stored.isValid())
        return std::nullopt;
    if (swapsAxes(reader.transformation()))
        return Size{static_cast<double>(stored.height()), static_cast<double>(stored.width())};
    return Size{static_cast<double>(stored.width()), static_cast<double>(stored.height())};
}

bool QtImages::scaleToJpeg(const std::string& in, const std::string& out, int maxShortEdge, double quality)
{
    QImageReader reader(QString::fromStdString(in));
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || maxShortEdge <= 0)
        return false;
    const bool swap = swapsAxes(reader.transformation());
    const QSize oriented = swap ? stored.transposed() : stored;
    const int shortEdge = std::min(oriented.width(), oriented.height());
    if (shortEdge > maxShortEdge) {
        // The shorter edge lands exactly on maxShortEdge; the longer one keeps the aspect.
        const double f = static_cast<double>(maxShortEdge) / shortEdge;
        // Stored 4000x3000 with a quarter turn and a limit of 1200: oriented 3000x4000, f = 0.4,
        // target 1200x1600, passed to the reader as 1600x1200. A picture already within the limit
        // is not enlarged, only encoded again.
        QSize target = oriented.width() <= oriented.height()
                           ? QSize(maxShortEdge, std::max(1, static_cast<int>(std::lround(oriented.height() * f))))
                           : QSize(std::max(1, static_cast<int>(std::lround(oriented.width() * f))), maxShortEdge);
        // The decoder scales the stored picture before it turns it upright.
        reader.setScaledSize(swap ? target.transposed() : target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return false;
    return saveJpeg(opaqueOnWhite(image), out, quality);
}

bool QtImages::editToJpeg(const std::string& in, const std::string& out, int quarterTurns, Rect crop, double quality)
{
    QImageReader reader(QString::fromStdString(in));
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return false;
    // Negative turns wrap into 0..3, so -1 becomes 3, a turn of 270 degrees clockwise.
    if (const int turns = ((quarterTurns % 4) + 4) % 4; turns != 0)
        image = image.transformed(QTransform().rotate(90.0 * turns));
    const QRect whole = image.rect();
    // The crop is given in fractions of the picture after the turn. At 1000 pixels wide, x 0.8 and
    // width 0.5 give 800 and 500, and the intersection trims the width to 200. A crop that rounds
    // to no pixels fails below.
    const QRect kept = QRect(static_cast<int>(std::lround(std::clamp(crop.x, 0.0, 1.0) * whole.width())),
                             static_cast<int>(std::lround(std::clamp(crop.y, 0.0, 1.0) * whole.height())),
                             static_cast<int>(std::lround(std::clamp(crop.width, 0.0, 1.0) * whole.width())),
                             static_cast<int>(std::lround(std::clamp(crop.height, 0.0, 1.0) * whole.height())))
                           .intersected(whole);
    if (kept.isEmpty())
        return false;
    if (kept != whole)
        image = image.copy(kept);
    return saveJpeg(opaqueOnWhite(image), out, quality);
}

} // namespace kv
