#include "platform/qt/imageCache.h"

#include "jpegFixture.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace kv {
namespace {

int largestChannelGap(const QImage& a, const QImage& b)
{
    int gap = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            gap = std::max(
                {gap, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())});
        }
    return gap;
}

// A picture drawn smaller than it is stored is decoded at a cheap fraction and resampled: whatever the
// target size (a fraction, just above one, just below one), the result has that size, is opaque, and
// looks like a careful scale of the whole picture, with no seam where the resampling bands meet.
TEST(ImageCache, DecodesAJpegAtTheSizeDrawnWhateverTheFraction)
{
    QTemporaryDir dir;
    QImage stored(720, 1280, QImage::Format_RGB32);
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x)
            stored.setPixelColor(x, y, QColor(x * 255 / 719, y * 255 / 1279, 128));
    const QString path = dir.filePath("splash.jpg");
    ASSERT_TRUE(stored.save(path, "JPEG", 95));

    for (const QSize size : {QSize(405, 720), QSize(360, 640), QSize(300, 533), QSize(700, 1244), QSize(90, 160)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        ImageCache cache(nullptr);
        const QImage* drawn = cache.scaled(path, false, QRect(), size);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->size(), size);
        EXPECT_EQ(drawn->pixelColor(0, 0).alpha(), 255);
        EXPECT_EQ(drawn->pixelColor(size.width() - 1, size.height() - 1).alpha(), 255);
        const QImage careful = stored.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LE(largestChannelGap(*drawn, careful), 12);
    }
}

// The fused decode takes upright JPEGs only: a turned one is drawn the right way up by the general path,
// and a damaged or false one is drawn partly or not at all, never a crash or a hang.
TEST(ImageCache, ATurnedJpegIsDrawnUprightAndABrokenOneSafely)
{
    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary).write(bytes.constData(), bytes.size());
        return path;
    };
    QImage halves(400, 200, QImage::Format_RGB32);
    halves.fill(QColor(220, 30, 30));
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 400; ++x)
            halves.setPixelColor(x, y, QColor(30, 30, 220));
    const QByteArray jpeg = test::jpegBytes(halves);

    // Orientation 6: the stored left half is the upright top.
    ImageCache cache(nullptr);
    const QImage* turned =
        cache.scaled(write("turned.jpg", test::withOrientation(jpeg, 6)), false, QRect(), QSize(50, 100));
    ASSERT_NE(turned, nullptr);
    EXPECT_GT(turned->pixelColor(25, 10).red(), 180);
    EXPECT_GT(turned->pixelColor(25, 90).blue(), 180);

    QByteArray noise("\xFF\xD8\xFF\xC0\x00\x11", 6);
    noise.append(QByteArray(64, '\x5A'));
    for (const auto& [name, bytes] : {std::pair{"cut.jpg", jpeg.left(jpeg.size() / 2)}, std::pair{"noise.jpg", noise},
                                      std::pair{"empty.jpg", QByteArray()}, std::pair{"marker.jpg", jpeg.left(2)}}) {
        SCOPED_TRACE(name);
        ImageCache fresh(nullptr);
        const QImage* drawn = fresh.scaled(write(name, bytes), false, QRect(), QSize(100, 50));
        if (drawn)
            EXPECT_EQ(drawn->size(), QSize(100, 50));
    }
}

} // namespace
} // namespace kv
