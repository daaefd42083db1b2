#include "platform/qt/qtImages.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>

namespace kv {
namespace {

// A JPEG of that size with some detail, and (orientation > 0) an APP1 Exif segment holding only the
// orientation tag, placed right after the start-of-image marker.
QByteArray makeJpeg(int w, int h, int orientation)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, Qt::darkCyan);
    g.setColorAt(1, Qt::yellow);
    p.fillRect(img.rect(), g);
    p.setPen(QPen(Qt::black, 8));
    for (int x = 0; x < w; x += 97)
        p.drawLine(x, 0, w - x, h);
    p.end();
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "jpeg");
    writer.setQuality(92);
    writer.write(img);
    if (orientation == 0)
        return jpeg;
    // "Exif\0\0", little-endian TIFF header, one IFD with one SHORT entry 0x0112 = orientation.
    const unsigned char tiff[] = {
        'I', 'I', 0x2A, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<unsigned char>(orientation),
        0,   0,   0,    0, 0, 0, 0};
    QByteArray payload("Exif\0\0", 6);
    payload.append(reinterpret_cast<const char*>(tiff), sizeof tiff);
    const int length = payload.size() + 2;
    QByteArray app1;
    app1.append(char(0xFF)).append(char(0xE1)).append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

std::string writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const std::string path = dir.filePath(name).toStdString();
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
    return path;
}

// Width and height as ImageMagick reads the file, so the check does not trust Qt's own reader.
std::string identify(const std::string& path)
{
    const std::string cmd = "identify -format '%w %h' '" + path + "' 2>/dev/null";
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
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
}

} // namespace
} // namespace kv
