#include "platform/qt/imageCache.h"

#include "platform/qt/drawnPictures.h"

#include "jpegFixture.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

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
        if (drawn) {
            EXPECT_EQ(drawn->size(), QSize(100, 50));
        }
    }
}

// A gradient splash of 720x1280, as the asset set has it.
QString writeSplash(const QTemporaryDir& dir, const char* name)
{
    QImage stored(720, 1280, QImage::Format_RGB32);
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x)
            stored.setPixelColor(x, y, QColor(x * 255 / 719, y * 255 / 1279, 128));
    const QString path = dir.filePath(name);
    stored.save(path, "JPEG", 90);
    return path;
}

// The first pixel of a stored picture set to magenta: a start that draws magenta read the store.
void markStored(const QString& file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 pixels = 405LL * 720 * 4;
    ASSERT_TRUE(f.seek(f.size() - pixels));
    const char magenta[4] = {'\xFF', '\x00', '\xFF', '\xFF'}; // B, G, R, A
    f.write(magenta, 4);
}

bool drawsMagenta(const QImage* image)
{
    return image && image->pixelColor(0, 0) == QColor(255, 0, 255);
}

// What the first frame drew is read back by the next start instead of decoded, at that size and while
// the file is unchanged; pictures drawn after the first frame, and photos that may change, are not kept.
TEST(ImageCache, TheNextStartReadsTheFirstFramesPictureBackUntilItsFileChanges)
{
    QTemporaryDir dir;
    const QString splash = writeSplash(dir, "splash.jpg");
    const auto store = std::make_shared<DrawnPictures>(dir.filePath("drawn"));
    const QSize window(405, 720);
    const auto start = [&](const QSize& size) {
        auto cache = std::make_unique<ImageCache>(nullptr);
        cache->useStartPictures(store);
        const bool magenta = drawsMagenta(cache->scaled(splash, false, QRect(), size));
        return std::pair{std::move(cache), magenta};
    };

    {
        auto [first, magenta] = start(window);
        EXPECT_FALSE(magenta);
        EXPECT_FALSE(QFile::exists(store->fileFor(splash))) << "nothing is written before the frame is done";
        const QImage decoded = first->scaled(splash, false, QRect(), window)->copy();
        first->saveStartPictures();
        ASSERT_TRUE(QFile::exists(store->fileFor(splash)));
        // Drawn from here on from the stored copy, which holds the same picture.
        EXPECT_EQ(*first->scaled(splash, false, QRect(), window), decoded);
        // Drawn after the first frame: not kept.
        const QString later = writeSplash(dir, "later.jpg");
        ASSERT_NE(first->scaled(later, false, QRect(), window), nullptr);
        first->saveStartPictures();
        EXPECT_FALSE(QFile::exists(store->fileFor(later)));
    }
    markStored(store->fileFor(splash));
    EXPECT_TRUE(start(window).second);

    // Another window size is decoded and becomes the one kept.
    {
        auto [resized, magenta] = start(QSize(360, 640));
        EXPECT_FALSE(magenta);
        resized->saveStartPictures();
    }
    EXPECT_TRUE(store->load(splash, window).isNull());
    EXPECT_FALSE(store->load(splash, QSize(360, 640)).isNull());

    // A splash written again (a new asset set) is decoded again.
    start(window).first->saveStartPictures();
    markStored(store->fileFor(splash));
    std::filesystem::last_write_time(splash.toStdString(),
                                     std::filesystem::last_write_time(splash.toStdString()) + std::chrono::seconds(5));
    EXPECT_FALSE(start(window).second);

    // A photo is read from its file every time, whatever was stored for it.
    ImageCache photos(nullptr);
    photos.useStartPictures(store);
    const QString photo = writeSplash(dir, "photo.jpg");
    ASSERT_NE(photos.scaled(photo, true, QRect(), window), nullptr);
    photos.saveStartPictures();
    EXPECT_FALSE(QFile::exists(store->fileFor(photo)));
}

// Saving a picture forgets those of files that are gone (an asset folder moved) and files of another
// format; the pictures of files still there stay.
TEST(ImageCache, SavingAPictureForgetsThoseOfFilesThatAreGone)
{
    QTemporaryDir dir;
    const QString kept = writeSplash(dir, "kept.jpg"), gone = writeSplash(dir, "gone.jpg"),
                  saved = writeSplash(dir, "saved.jpg");
    DrawnPictures store(dir.filePath("drawn"));
    const QSize size(90, 160);
    for (const QString& path : {kept, gone})
        ASSERT_TRUE(store.save(path, ImageCache(nullptr).scaled(path, false, QRect(), size)->copy()));
    ASSERT_TRUE(QFile::remove(gone));
    const QString older = dir.filePath("drawn/0123456789abcdef.px");
    {
        QFile f(older);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("KVDRAWN1").append(QByteArray(64, '\0')));
    }
    ASSERT_TRUE(store.save(saved, ImageCache(nullptr).scaled(saved, false, QRect(), size)->copy()));
    EXPECT_TRUE(QFile::exists(store.fileFor(kept)));
    EXPECT_TRUE(QFile::exists(store.fileFor(saved)));
    EXPECT_FALSE(QFile::exists(store.fileFor(gone)));
    EXPECT_FALSE(QFile::exists(older));
    EXPECT_FALSE(store.load(kept, size).isNull());
}

// A stored file that is cut, too long, damaged or another picture's is never drawn nor read past: the
// picture is decoded from its own file.
TEST(ImageCache, ADamagedStoredPictureIsDecodedFromItsFileInstead)
{
    QTemporaryDir dir;
    const QString splash = writeSplash(dir, "splash.jpg");
    const auto store = std::make_shared<DrawnPictures>(dir.filePath("drawn"));
    const QSize window(405, 720);
    ASSERT_TRUE(store->save(splash, ImageCache(nullptr).scaled(splash, false, QRect(), window)->copy()));
    markStored(store->fileFor(splash));
    QFile good(store->fileFor(splash));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    const QByteArray path = splash.toUtf8();
    ASSERT_EQ(bytes.mid(40, path.size()), path);

    struct Case {
        const char* name;
        QByteArray stored;
        bool readBack;
    } cases[] = {
        {"as stored", bytes, true},
        {"cut short", bytes.left(bytes.size() - 1), false},
        {"one byte more", bytes + 'x', false},
        {"header only", bytes.left(40), false},
        {"empty", QByteArray(), false},
        {"another format", QByteArray("KVDRAWN1").append(bytes.mid(8)), false},
        {"wider than drawn", bytes.left(8) + QByteArray("\x96\x01\x00\x00", 4) + bytes.mid(12), false},
        {"another picture's", QByteArray(bytes).replace(40 + path.size() - 5, 1, "i"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(store->fileFor(splash));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.stored);
        f.close();
        ImageCache cache(nullptr);
        cache.useStartPictures(store);
        const QImage* drawn = cache.scaled(splash, false, QRect(), window);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->size(), window);
        EXPECT_EQ(drawsMagenta(drawn), c.readBack);
    }
}

// The stored file cut (or emptied) while its picture is on the screen: the next repaint draws the same
// picture. It was a mapping of the file, and a repaint past the new end ended the client with SIGBUS.
TEST(ImageCache, APictureReadBackOutlivesItsFileBeingCut)
{
    QTemporaryDir dir;
    const QString splash = writeSplash(dir, "splash.jpg");
    DrawnPictures store(dir.filePath("drawn"));
    const QSize window(405, 720);
    const QImage decoded = ImageCache(nullptr).scaled(splash, false, QRect(), window)->copy();
    ASSERT_TRUE(store.save(splash, decoded));
    const QImage shown = store.load(splash, window);
    ASSERT_FALSE(shown.isNull());
    ASSERT_EQ(::truncate(store.fileFor(splash).toLocal8Bit().constData(), 4096), 0);
    QImage frame(window, QImage::Format_RGB32);
    QPainter(&frame).drawImage(0, 0, shown);
    EXPECT_EQ(frame, decoded.convertToFormat(QImage::Format_RGB32));
}

// A picture read back draws band by band (as the window draws it) the same as the decoded one.
TEST(ImageCache, APictureReadBackDrawsTheSameAsTheDecodedOne)
{
    QTemporaryDir dir;
    const QString splash = writeSplash(dir, "splash.jpg");
    DrawnPictures store(dir.filePath("drawn"));
    const QSize window(405, 720);
    ImageCache decoder(nullptr);
    const QImage decoded = decoder.scaled(splash, false, QRect(), window)->copy();
    ASSERT_TRUE(store.save(splash, decoded));
    // The decoded splash has no see-through pixel, so it is kept as RGB32; the store keeps ARGB32.
    EXPECT_EQ(store.load(splash, window), decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied));

    QImage frame(window, QImage::Format_RGB32), expected(window, QImage::Format_RGB32);
    ImageCache cache(nullptr);
    cache.useStartPictures(std::make_shared<DrawnPictures>(dir.filePath("drawn")));
    const QImage* drawn = cache.scaled(splash, false, QRect(), window);
    ASSERT_NE(drawn, nullptr);
    {
        QPainter p(&frame);
        for (int top = 0; top < window.height(); top += 64)
            p.drawImage(QPoint(0, top), *drawn, QRect(0, top, window.width(), 64));
        QPainter q(&expected);
        q.drawImage(QPoint(0, 0), decoded);
    }
    EXPECT_EQ(frame, expected);
}

} // namespace
} // namespace kv
