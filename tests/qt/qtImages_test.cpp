#include "platform/qt/qtImages.h"

#include "platform/qt/jpegHeader.h"

#include "jpegFixture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>

namespace kv {
namespace {

using test::makeJpeg;

// The explicit length keeps zero bytes inside the data. The stream is closed before the path is
// returned, so the file is ready to be read.
std::string writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const std::string path = dir.filePath(name).toStdString();
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
    return path;
}

// Width and height as ImageMagick reads the file, so the check does not trust Qt's own reader.
std::string identify(const std::string& path)
{
    // Error output is dropped, so a missing tool or an unreadable file gives an empty string,
    // which matches no expected result.
    const std::string cmd = "identify -format '%w %h' '" + path + "' 2>/dev/null";
    // The pointer closes the pipe on return; if popen failed it is null, pclose is not called and
    // the loop below is skipped.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::array<char, 64> buf{};
    std::string out;
    while (pipe && fgets(buf.data(), buf.size(), pipe.get()))
        out += buf.data();
    return out;
}

TEST(QtImages, ScalesSoTheShorterEdgeIsExactAndTheOrientationApplied)
{
    QTemporaryDir dir;
    // Orientation 6 swaps the edges: 4000x3000 becomes 3000x4000, and 300 / 3000 scales it to
    // 300x400. In the odd case 3001 * 300 / 1001 is 899.4, written as 899.
    struct Case {
        const char* name;
        int w, h, orientation, maxShortEdge;
        double sizeW, sizeH; // sizeOf, upright
        const char* result;  // identify of the written JPEG
    } cases[] = {
        {"rotated.jpg", 4000, 3000, 6, 300, 3000, 4000, "300 400"},
        {"landscape.jpg", 4000, 3000, 0, 300, 4000, 3000, "400 300"},
        {"odd.jpg", 1001, 3001, 1, 300, 1001, 3001, "300 899"},
        {"small.jpg", 200, 120, 0, 300, 200, 120, "200 120"}, // never upscaled
    };
    QtImages images;
    for (const auto& c : cases) {
        const std::string in = writeFile(dir, c.name, makeJpeg(c.w, c.h, c.orientation));
        const auto size = images.sizeOf(in);
        ASSERT_TRUE(size) << c.name;
        EXPECT_EQ(size->width, c.sizeW) << c.name;
        EXPECT_EQ(size->height, c.sizeH) << c.name;
        const std::string out = dir.filePath(QString("out-") + c.name).toStdString();
        ASSERT_TRUE(images.scaleToJpeg(in, out, c.maxShortEdge, 0.9)) << c.name;
        // The order of the numbers also shows that the pixels themselves were turned; an unturned
        // picture would read "400 300" in the first case.
        EXPECT_EQ(identify(out), c.result) << c.name;
    }
}

TEST(QtImages, UnreadableInputIsRefusedWithoutWriting)
{
    QTemporaryDir dir;
    const std::string bad = writeFile(dir, "bad.jpg", QByteArray("not a picture"));
    const std::string out = dir.filePath("out.jpg").toStdString();
    QtImages images;
    EXPECT_FALSE(images.sizeOf(bad));
    EXPECT_FALSE(images.sizeOf(dir.filePath("absent.jpg").toStdString()));
    EXPECT_FALSE(images.scaleToJpeg(bad, out, 300, 0.9));
    // A refused input must not leave even an empty output file behind.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
}

// The size is read by walking the markers to the frame header, without the decoder; whatever may stand
// before the frame (a progressive frame, large or many segments, fill bytes, EXIF) gives the size the
// decoder reads, and a turned, cut or false file is left to Qt's reader (nullopt) rather than guessed.
TEST(QtImages, AJpegsSizeComesFromItsHeaderWhateverStandsBeforeTheFrame)
{
    QTemporaryDir dir;
    const QByteArray plain = makeJpeg(321, 123, 0);
    QByteArray progressive;
    {
        // The inner block ends the writer and its buffer before the bytes are used.
        QBuffer buf(&progressive);
        buf.open(QIODevice::WriteOnly);
        QImageWriter writer(&buf, "jpeg");
        writer.setProgressiveScanWrite(true);
        QImage img(321, 123, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        writer.write(img);
    }
    // A segment put right after the start-of-image marker.
    const auto withSegment = [](const QByteArray& jpeg, unsigned char code, const QByteArray& body) {
        QByteArray seg;
        seg.append(char(0xFF)).append(char(code));
        // The length is stored high byte first and includes its own two bytes: a body of 65000
        // gives 65002, bytes FD EA. Bodies above 65533 bytes would not fit.
        seg.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
        return jpeg.left(2) + seg + jpeg.mid(2);
    };
    // Each call inserts right after the start marker, so the comment, added last, stands before
    // the large segment.
    const QByteArray bigApp = withSegment(withSegment(plain, 0xE2, QByteArray(65000, 'x')), 0xFE, "comment");
    // JPEG allows extra 0xFF bytes ahead of a marker, so the walk has to skip them rather than
    // take one for a marker code.
    const QByteArray filled = plain.left(2) + QByteArray("\xFF\xFF\xFF", 3) + plain.mid(2);
    // Finds the baseline frame marker, from which the cut cases are measured; the check below
    // catches the -1 of a failed search.
    const qsizetype frameAt = plain.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frameAt, 0);

    // The "no scan" case keeps the 2 marker bytes and the 17 of a three-component frame header, so
    // the size is there to read, yet nullopt is expected because nothing follows.
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QSize> size;
    } cases[] = {
        {"plain", plain, QSize(321, 123)},
        {"progressive", progressive, QSize(321, 123)},
        {"large segments first", bigApp, QSize(321, 123)},
        {"fill bytes", filled, QSize(321, 123)},
        {"upright exif", test::withOrientation(plain, 1), QSize(321, 123)},
        {"turned exif", test::withOrientation(plain, 6), std::nullopt},
        {"cut before the frame", plain.left(frameAt + 3), std::nullopt},
        {"cut in a long segment", bigApp.left(30000), std::nullopt},
        {"no scan", plain.left(frameAt + 19), std::nullopt},
        {"not a jpeg", QByteArray("\x89PNG\r\n\x1a\n", 8), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same name is reused; opening it for writing empties it first, so no bytes of the
        // previous case remain.
        const std::string path = writeFile(dir, "walk.jpg", c.bytes);
        EXPECT_EQ(uprightJpegSize(QString::fromStdString(path)), c.size);
        if (c.size)
            EXPECT_EQ(QImageReader(QString::fromStdString(path)).size(), *c.size);
    }
}

// The EXIF walk reads only inside its segment, whatever offsets and counts the segment claims: an IFD
// offset near 2^32 once wrapped the bounds check and read four gigabytes before the body.
TEST(QtImages, TheExifWalkStaysInsideItsSegmentWhateverItsOffsetsSay)
{
    const auto exif = [](const QByteArray& tiff) { return QByteArray("Exif\0\0", 6) + tiff; };
    const auto walk = [](const QByteArray& body) {
        return exifOrientation(reinterpret_cast<const unsigned char*>(body.constData()),
                               static_cast<unsigned>(body.size()));
    };
    // One IFD at 8 with one SHORT entry 0x0112 = 6, in either byte order.
    const QByteArray little("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 22);
    const QByteArray big("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 22);
    struct Case {
        const char* name;
        QByteArray body;
        std::optional<int> orientation;
    } cases[] = {
        {"little-endian", exif(little), 6},
        {"big-endian", exif(big), 6},
        {"IFD offset 0xFFFFFFFE, 14 bytes", exif(QByteArray("II*\0\xFE\xFF\xFF\xFF", 8)), std::nullopt},
        {"IFD offset 0xFFFFFFFE, big-endian", exif(QByteArray("MM\0*\xFF\xFF\xFF\xFE", 8)), std::nullopt},
        {"IFD offset 0xFFFFFFF8: the entries wrap", exif(QByteArray("II*\0\xF8\xFF\xFF\xFF", 8) + little.mid(8)),
         std::nullopt},
        {"IFD offset past the end", exif(QByteArray("II*\0\x40\0\0\0", 8) + little.mid(8)), std::nullopt},
        {"more entries than the segment holds", exif(little.left(8) + QByteArray("\xFF\xFF", 2) + little.mid(10)), 6},
        {"entry cut short", exif(little.left(20)), std::nullopt},
        {"not EXIF", QByteArray("JFIF\0\0", 6) + little, std::nullopt},
        {"shorter than a TIFF header", exif(QByteArray("II*\0", 4)), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walk(c.body), c.orientation);
    }
    // The same 14-byte segment in a whole file: the header walk and Qt's reader both give the size.
    const QString hostile = QStringLiteral(KV_TEST_DATA_DIR "/jpeg/exif-ifd-offset-wraps.jpg");
    EXPECT_EQ(uprightJpegSize(hostile), QSize(24, 16));
    EXPECT_EQ(QtImages().sizeOf(hostile.toStdString()).value_or(Size{}).width, 24);
}

} // namespace
} // namespace kv
