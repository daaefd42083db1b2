/*
 * The asset files are read back from disk and held against the manifest: format, size, visible
 * content, and for copied files the same bytes as their source. Further tests look at pressed
 * button images, the Turkish texts and the sound, which is decoded with an external program. The
 * last two run the asset generator as a process, once with the real manifest and once with an
 * entry it cannot draw. Most paths come from compile-time macros, so the asset set must have been
 * generated before these tests run.
 */
#include "assetManifest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// A file that cannot be opened gives an empty array, not an error.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool hasVisiblePixel(const QImage& image)
{
    // A format without transparency, such as a JPEG, converts to full alpha, so its first pixel
    // already counts as visible.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) > 0)
                return true;
    return false;
}

// Share of pixels whose colour (premultiplied, so transparency counts) moved by more than a glance notices.
double changedShare(const QImage& a, const QImage& b)
{
    // Premultiplied, a fully transparent pixel is 0 whatever colour it carried, so hidden colour
    // differences do not count. The loops take their bounds from the first image, so both must
    // have the same size.
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qint64 changed = 0;
    for (int y = 0; y < pa.height(); ++y)
        for (int x = 0; x < pa.width(); ++x) {
            const QRgb u = pa.pixel(x, y), v = pb.pixel(x, y);
            // The largest difference among the four channels decides: red going from 100 to 125 is
            // ignored, from 100 to 140 the pixel counts as changed.
            const int d = qMax(qMax(qAbs(qRed(u) - qRed(v)), qAbs(qGreen(u) - qGreen(v))),
                               qMax(qAbs(qBlue(u) - qBlue(v)), qAbs(qAlpha(u) - qAlpha(v))));
            if (d > 30)
                ++changed;
        }
    // The 64-bit factor keeps the product of width and height from overflowing int.
    return double(changed) / (qint64(pa.width()) * pa.height());
}

TEST(AssetSet, EveryListedResourceIsThereInItsFormatAndSize)
{
    const auto manifest = readManifest();
    // An unreadable manifest would give an empty list, and the loop would then pass without
    // checking anything.
    ASSERT_GT(manifest.size(), 100u);
    for (const ListedResource& r : manifest) {
        SCOPED_TRACE(r.path.toStdString());
        const QString file = assetPath(r.path);
        ASSERT_TRUE(QFile::exists(file));
        if (r.kind == "image") {
            QImageReader reader(file);
            EXPECT_EQ(reader.format(), r.path.endsWith(".jpg") ? QByteArray("jpeg") : QByteArray("png"));
            EXPECT_EQ(reader.size(), r.size);
            const QImage image = reader.read();
            ASSERT_FALSE(image.isNull());
            EXPECT_TRUE(hasVisiblePixel(image)) << "nothing drawn";
        } else if (r.kind == "font") {
            const QByteArray font = readAll(file);
            // The length is given because the signature contains zero bytes. Read as a C string it
            // would end before its first byte, and any file starts with an empty array.
            EXPECT_TRUE(font.startsWith(QByteArray("\x00\x01\x00\x00", 4))) << "not a TrueType file";
            EXPECT_EQ(font, readAll(QString(KOVALEN_TEST_ROBOTO_DIR) + "/" + r.source));
        } else if (r.kind == "licence") {
            EXPECT_GT(QFileInfo(file).size(), 500);
        } else if (r.kind == "text") {
            EXPECT_EQ(readAll(file), readAll(QString(KOVALEN_TEST_ASSET_SOURCE) + "/" + r.path));
        } else {
            // A kind that no branch above knows fails here, so a new kind in the manifest needs
            // its own check.
            EXPECT_EQ(r.kind, "sound");
        }
    }
}

TEST(AssetSet, PressedTwinsDifferVisiblyFromTheirRestingImage)
{
    const auto manifest = readManifest();
    // Collected in a pass of its own, because a resting image may be listed after its pressed
    // twin.
    QHash<QString, QSize> sizes;
    for (const ListedResource& r : manifest)
        sizes.insert(r.path, r.size);
    int pairs = 0;
    for (const ListedResource& r : manifest) {
        QString resting;
        // A path ending in "HoverOn.png" rests as "HoverOff.png", while for the other two suffixes
        // the suffix gives way to ".png", so "aHover.png" rests as "a.png".
        for (const char* suffix : {"HoverOn.png", "Hover.png", "Hower.png"})
            if (r.path.endsWith(suffix)) {
                resting =
                    r.path.chopped(int(strlen(suffix))) + (QString(suffix) == "HoverOn.png" ? "HoverOff.png" : ".png");
                break;
            }
        if (resting.isEmpty())
            continue;
        SCOPED_TRACE(r.path.toStdString());
        ASSERT_TRUE(sizes.contains(resting)) << "no resting image " << resting.toStdString();
        // Asserted, because changedShare reads both images at the same coordinates.
        ASSERT_EQ(sizes.value(resting), r.size);
        // More than 2 percent must change, which is over 200 pixels in an image of 100 by 100.
        EXPECT_GT(changedShare(QImage(assetPath(resting)), QImage(assetPath(r.path))), 0.02);
        ++pairs;
    }
    // Keeps the test from passing on a manifest in which the suffixes match next to nothing.
    EXPECT_GE(pairs, 20);
}

TEST(AssetSet, TextResourcesAreWholeTurkishDocuments)
{
    struct Case {
        const char* path;
        const char* title;
        const char* mustMention;
    };
    for (const Case& c : {Case{"sozlesme.txt", "KOVALEN KULLANIM SÖZLEŞMESİ", "Kişisel Verilerin Korunması"},
                          Case{"mesafeliSatisSozlesmesi.txt", "MESAFELİ SATIŞ SÖZLEŞMESİ", "CAYMA HAKKI"}}) {
        SCOPED_TRACE(c.path);
        const QByteArray bytes = readAll(assetPath(c.path));
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoding takes place when the result becomes a QString, so hasError() tells
        // something only after this line.
        const QString text = utf8(bytes);
        ASSERT_FALSE(utf8.hasError()) << "not UTF-8";
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.title)));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.mustMention)));
        EXPECT_TRUE(text.endsWith('\n')) << "cut short";
        EXPECT_GT(text.size(), 3000);
    }
}

TEST(AssetSet, StartSoundDecodesToAShortChime)
{
    const QString mp3 = assetPath("sesKaydetDialog/sound/button.mp3");
    const QByteArray bytes = readAll(mp3);
    ASSERT_GE(bytes.size(), 4);
    EXPECT_EQ(uchar(bytes[0]), 0xFF);
    // The mask keeps the last three sync bits and the two layer bits and ignores version and
    // checksum. For example 0xFB & 0xE6 is 0xE2, sync complete and layer III.
    EXPECT_EQ(uchar(bytes[1]) & 0xE6, 0xE2) << "not an MPEG layer III frame";
    QTemporaryDir tmp;
    const QString wav = tmp.filePath("decoded.wav");
    QProcess lame;
    lame.start(KOVALEN_TEST_LAME, {"--quiet", "--decode", mp3, wav});
    ASSERT_TRUE(lame.waitForFinished(20000));
    ASSERT_EQ(lame.exitCode(), 0);
    const QByteArray pcm = readAll(wav);
    // 44 bytes is the length of the plain WAV header, so this asks for at least some sound data.
    ASSERT_GT(pcm.size(), 44);
    // Counts 44100 samples a second of two bytes each in one channel, so half a second is 44100
    // bytes after the header.
    const double seconds = double(pcm.size() - 44) / (44100 * 2);
    EXPECT_GT(seconds, 0.3);
    EXPECT_LT(seconds, 1.0);
    // Not silence: some sample reaches a fifth of full scale.
    int peak = 0;
    // Samples are stored low byte first: the bytes E8 03 make 1000. The casts to uchar stop a
    // negative low byte from filling the upper bits, and qint16 then restores the sign of the
    // sample.
    for (qsizetype i = 44; i + 1 < pcm.size(); i += 2)
        peak = qMax(peak, qAbs(int(qint16(uchar(pcm[i]) | uchar(pcm[i + 1]) << 8))));
    EXPECT_GT(peak, 6500);
}

// Both generator tests share these arguments and differ just in the manifest and the output
// folder.
QStringList generatorArguments(const QString& manifest, const QString& out)
{
    return {"--manifest",    manifest,
            "--source",      KOVALEN_TEST_ASSET_SOURCE,
            "--fonts",       KOVALEN_TEST_ROBOTO_DIR,
            "--font-notice", KOVALEN_TEST_ROBOTO_NOTICE,
            "--licence",     KOVALEN_TEST_APACHE_LICENCE,
            "--lame",        KOVALEN_TEST_LAME,
            "--out",         out};
}

TEST(AssetGenerator, SecondRunWritesTheSameBytes)
{
    QTemporaryDir out;
    QProcess gen;
    // Writes into a fresh folder, whose files are then compared with the asset set that already
    // exists.
    gen.start(KOVALEN_TEST_ASSETGEN, generatorArguments(KOVALEN_TEST_MANIFEST, out.path()));
    ASSERT_TRUE(gen.waitForFinished(60000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    for (const ListedResource& r : readManifest()) {
        SCOPED_TRACE(r.path.toStdString());
        // Comparing inside EXPECT_TRUE keeps the contents of whole files out of a failure message.
        EXPECT_TRUE(readAll(out.filePath(r.path)) == readAll(assetPath(r.path)));
    }
}

TEST(AssetGenerator, RefusesAManifestImageThatNothingDraws)
{
    QTemporaryDir work;
    QByteArray manifest = readAll(KOVALEN_TEST_MANIFEST);
    // Puts a new entry at the head of the list by plain text replacement, so it depends on the
    // manifest spelling "resources": [ with exactly this spacing. The comma at the end needs at
    // least one entry after it.
    manifest.replace("\"resources\": [", "\"resources\": [{\"path\": \"images/yeniIcon.png\", \"kind\": \"image\", "
                                         "\"size\": [10, 10], \"depicts\": \"x\"},");
    QFile f(work.filePath("manifest.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(manifest);
    // Closing flushes the text to disk before the generator process opens it.
    f.close();
    QProcess gen;
    gen.start(KOVALEN_TEST_ASSETGEN, generatorArguments(f.fileName(), work.filePath("out")));
    ASSERT_TRUE(gen.waitForFinished(60000));
    EXPECT_NE(gen.exitCode(), 0);
    // The message has to name the entry, so that whoever added it can find it.
    EXPECT_TRUE(gen.readAllStandardError().contains("images/yeniIcon.png"));
}

} // namespace
} // namespace kv::test
