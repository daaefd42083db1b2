#include "platform/qt/imageCache.h"

#include "platform/device/system.h"
#include "platform/qt/drawnPictures.h"
#include "platform/qt/fileStamp.h"
#include "platform/qt/jpegDecode.h"

#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace kv {

namespace {

bool isOpaque(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

ImageCache::ImageCache(Console* console, std::int64_t maxScaledBytes)
    : m_console(console), m_maxScaledBytes(maxScaledBytes)
{
}

ImageCache::Source& ImageCache::entry(const QString& path, bool mutableFile)
{
    auto it = m_sources.find(path);
    if (it != m_sources.end() && !mutableFile)
        return *it;
    const std::optional<FileStamp> stamp = mutableFile ? fileStampOf(path) : std::nullopt;
    if (it != m_sources.end()) {
        // A file that is gone stays as it was last read when that read already failed.
        const bool same = stamp ? *stamp == it->stamp : (it->decoded && it->image.isNull());
        if (same)
            return *it;
    }
    Source s;
    s.stamp = stamp.value_or(FileStamp{});
    s.version = m_nextVersion++;
    return *m_sources.insert(path, std::move(s));
}

void ImageCache::settle(const QString& path, Source& s, QImage image)
{
    s.decoded = true;
    if (image.isNull()) {
        s.image = QImage();
        // A file that is not there was reported by its display object when it was made; only a file that
        // is there but cannot be decoded (cut off, not an image) is news here.
        if (QFileInfo::exists(path) && m_reported.insert(path.toStdString()).second && m_console)
            m_console->write("image could not be decoded: " + path.toStdString());
        return;
    }
    s.image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_reported.erase(path.toStdString());
}

const QImage& ImageCache::source(const QString& path, bool mutableFile)
{
    Source& s = entry(path, mutableFile);
    if (!s.decoded) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        settle(path, s, reader.read());
    }
    return s.image;
}

QImage ImageCache::decodeAt(const QString& path, const QSize& deviceSize)
{
    // An upright JPEG (the splash, most photos) in one fused pass; anything else through Qt's reader.
    if (QImage jpeg = decodeJpegAt(path, deviceSize); !jpeg.isNull())
        return jpeg;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return {};
    // The decoder scales the stored picture before it turns it upright.
    const bool swapsAxes = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize wanted = swapsAxes ? deviceSize.transposed() : deviceSize;
    // A JPEG decodes cheaply only at 1/1, 1/2, 1/4 and 1/8 of its size; any other size is a bigger decode
    // smoothed down on Qt's thread pool, most of a cold start's cost. So the decoder makes the smallest of
    // those fractions that is at least 80% of the device size, and one bilinear pass of the painter makes
    // the exact size: a step of under 1.25:1 up, or under 2:1 down, where bilinear loses next to nothing
    // (a splash of 720x1280 in a 405x720 window decodes at 1/2 rather than 5/8).
    int denominator = 8;
    const auto covers = [&](int d) {
        return stored.width() * 5 >= wanted.width() * 4 * d && stored.height() * 5 >= wanted.height() * 4 * d;
    };
    while (denominator > 1 && !covers(denominator))
        denominator /= 2;
    const QSize fast(stored.width() / denominator, stored.height() / denominator);
    if (fast != stored)
        reader.setScaledSize(fast);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.size() == deviceSize)
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage exact(deviceSize, QImage::Format_ARGB32_Premultiplied);
    exact.fill(Qt::transparent);
    QPainter p(&exact);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Qt's raster engine hands a draw of more than about a hundred rows to its thread pool, whose threads
    // cost a cold start more than they save on one picture; bands of 64 rows stay on this thread, and
    // bilinear sampling depends on the position alone, so the bands leave no seams.
    constexpr int kBandRows = 64;
    for (int top = 0; top < deviceSize.height(); top += kBandRows) {
        p.setClipRect(QRect(0, top, deviceSize.width(), kBandRows));
        p.drawImage(QRect(QPoint(0, 0), deviceSize), image);
    }
    return exact;
}

QImage ImageCache::make(const QString& path, bool mutableFile, Source& s, const QRect& sourceRect,
                        const QSize& deviceSize)
{
    if (!s.decoded && sourceRect.isEmpty()) {
        // The whole picture at one size, and the file not decoded yet (a splash or background on its
        // first frame): the decoder makes that size directly, which for a JPEG skips most of the work
        // and never holds the full-size picture in memory.
        QImage direct = decodeAt(path, deviceSize);
        if (!direct.isNull()) {
            m_reported.erase(path.toStdString());
            return direct;
        }
    }
    const QImage& src = source(path, mutableFile);
    if (src.isNull())
        return {};
    const QRect part = sourceRect.isEmpty() ? src.rect() : sourceRect.intersected(src.rect());
    QImage piece = part == src.rect() ? src : src.copy(part);
    return piece.size() == deviceSize ? piece
                                      : piece.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ImageCache::scaledCopy(const QString& path, bool mutableFile, const QRect& sourceRect, const QSize& deviceSize)
{
    if (deviceSize.isEmpty())
        return {};
    ++m_rescales;
    return make(path, mutableFile, entry(path, mutableFile), sourceRect, deviceSize);
}

std::uint64_t ImageCache::version(const QString& path, bool mutableFile)
{
    return entry(path, mutableFile).version;
}

const QImage* ImageCache::scaled(const QString& path, bool mutableFile, const QRect& sourceRect,
                                 const QSize& deviceSize)
{
    if (deviceSize.isEmpty())
        return nullptr;
    Source& s = entry(path, mutableFile);
    const std::uint64_t version = s.version;
    const ScaledKey key{path, sourceRect, deviceSize};
    auto it = m_scaled.find(key);
    if (it != m_scaled.end() && it->version == version)
        return &it->image;

    QImage result;
    // Before the first frame is done, the pixels an earlier start drew at this size are read back instead.
    const bool startPicture = !s.decoded && sourceRect.isEmpty() && m_startPictures && !mutableFile;
    if (startPicture)
        result = m_startPictures->load(path, deviceSize);
    if (!result.isNull()) {
        m_reported.erase(path.toStdString());
    } else {
        result = make(path, mutableFile, s, sourceRect, deviceSize);
        if (result.isNull())
            return nullptr;
        if (startPicture)
            m_unsavedStartPictures.push_back(key);
        // A picture with no see-through pixel (a photo, most backgrounds) is then blitted as a copy
        // rather than blended; its bytes are the same in either format. One kept for the next start stays
        // as the store reads it back.
        if (!startPicture && result.format() == QImage::Format_ARGB32_Premultiplied && isOpaque(result))
            result.reinterpretAsFormat(QImage::Format_RGB32);
    }
    ++m_rescales;
    const std::int64_t bytes = result.sizeInBytes();
    // An animation of scale makes a new size each frame; past the budget the copies are dropped and the
    // ones still on screen are made again on the next frame.
    if (m_scaledBytes + bytes > m_maxScaledBytes) {
        m_scaled.clear();
        m_scaledBytes = 0;
    }
    if (auto old = m_scaled.find(key); old != m_scaled.end())
        m_scaledBytes -= old->image.sizeInBytes();
    m_scaledBytes += bytes;
    auto& slot = m_scaled[key];
    slot.image = std::move(result);
    slot.version = version;
    return &slot.image;
}

void ImageCache::useStartPictures(std::shared_ptr<const DrawnPictures> store)
{
    m_startPictures = std::move(store);
    m_unsavedStartPictures.clear();
}

void ImageCache::saveStartPictures()
{
    if (m_startPictures) {
        for (const ScaledKey& key : m_unsavedStartPictures) {
            auto it = m_scaled.find(key);
            if (it == m_scaled.end() || !m_startPictures->save(key.path, it->image))
                continue;
            // The copy read back lives in the page cache; the decoded one in the heap can go.
            if (QImage mapped = m_startPictures->load(key.path, key.size); !mapped.isNull())
                it->image = std::move(mapped);
        }
    }
    m_startPictures.reset();
    m_unsavedStartPictures.clear();
}

const ImageCache::Zoomable* ImageCache::zoomable(const QString& path, bool mutableFile, const QSize& decodeSize)
{
    if (decodeSize.isEmpty())
        return nullptr;
    const std::uint64_t version = entry(path, mutableFile).version;
    for (auto it = m_zoomables.begin(); it != m_zoomables.end(); ++it) {
        if (it->first != path || it->second.version != version || it->second.requested != decodeSize)
            continue;
        if (std::next(it) != m_zoomables.end())
            std::rotate(it, std::next(it), m_zoomables.end());
        return &m_zoomables.back().second;
    }

    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    if (!stored.isValid()) {
        if (QFileInfo::exists(path) && m_reported.insert(path.toStdString()).second && m_console)
            m_console->write("image could not be decoded: " + path.toStdString());
        return nullptr;
    }
    const bool swapsAxes = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize upright = swapsAxes ? stored.transposed() : stored;
    // Never more pixels than the file has; the decoder scales a JPEG while it decodes (a fraction of the
    // work and of the memory of the full picture).
    const QSize target = upright.width() <= decodeSize.width() && upright.height() <= decodeSize.height()
                             ? upright
                             : upright.scaled(decodeSize, Qt::KeepAspectRatio);
    if (target != upright)
        reader.setScaledSize(swapsAxes ? target.transposed() : target);
    QImage full = reader.read();
    ++m_zoomableDecodes;
    if (full.isNull())
        return nullptr;
    if (full.hasAlphaChannel())
        full = full.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    else if (full.format() != QImage::Format_RGB32)
        full = full.convertToFormat(QImage::Format_RGB32);
    Zoomable z;
    z.half = full.scaled(full.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    z.full = std::move(full);
    z.version = version;
    z.requested = decodeSize;
    constexpr std::size_t kKept = 2;
    std::erase_if(m_zoomables, [&](const auto& e) { return e.first == path; });
    if (m_zoomables.size() >= kKept)
        m_zoomables.erase(m_zoomables.begin());
    m_zoomables.emplace_back(path, std::move(z));
    return &m_zoomables.back().second;
}

QImage ImageCache::placeholder(const QSize& size)
{
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(220, 220, 220));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), std::max(1, std::min(size.width(), size.height()) / 40)));
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    p.drawLine(img.rect().topLeft(), img.rect().bottomRight());
    p.drawLine(img.rect().topRight(), img.rect().bottomLeft());
    return img;
}

} // namespace kv
