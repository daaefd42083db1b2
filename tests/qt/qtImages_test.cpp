#include "platform/qt/qtImages.h"

#include "jpegFixture.h"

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

using test::makeJpeg;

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
