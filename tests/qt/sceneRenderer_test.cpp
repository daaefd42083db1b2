/*
 * Draws small stages straight into a QImage and compares single pixels, with no window or backend
 * involved. Each test writes its pictures into a temporary folder, builds Files and a
 * SceneRenderer over it, fills a Stage and renders. The expected pixel positions follow from the
 * content coordinates, the scale and the letterbox offset. The painter has to be finished before
 * the image is read.
 */
#include "platform/qt/sceneRenderer.h"

#include "platform/device/files.h"
#include "platform/device/system.h"
#include "platform/display/shapes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Keeps each line so that a test can count how often a problem was reported.
struct Lines : Console {
    std::vector<std::string> lines;
    void write(const std::string& line) override { lines.push_back(line); }
};

// With the anchor at (0, 0) the position is the top left corner, so the numbers in a test are the
// object's edges. The object comes back with its own type, so setFill and the like can be chained.
template <class T>
T* placeTopLeft(T* obj, double x, double y)
{
    obj->setAnchor(0, 0);
    obj->setPosition(x, y);
    return obj;
}

TEST(SceneRenderer, LetterboxesClipsAndDrawsMissingImagesAsPlaceholders)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("images");
    QImage blue(10, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(dir.filePath("images/blue.png")));
    // Exists and begins like a PNG but holds no image data, so it can be opened and then fails to
    // decode. The missing image is the other case, with no file at all.
    QFile broken(dir.filePath("images/broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG\r\n\x1a\n not really");
    broken.close();
    Files files(dir.path().toStdString(), dir.path().toStdString(), dir.path().toStdString());
    Lines console;
    SceneRenderer renderer(files, std::make_shared<QtFonts>(dir.path().toStdString(), &console), &console);

    Stage stage(720, 1280);
    placeTopLeft(stage.add<RectShape>(720, 1280), 0, 0)->setFill(Color{1, 1, 1, 1});
    placeTopLeft(stage.add<RectShape>(100, 100), 50, 50)->setFill(Color{1, 0, 0, 1});
    placeTopLeft(stage.add<ImageObject>("images/missing.png", 200, 100), 300, 600);
    placeTopLeft(stage.add<ImageObject>("images/blue.png", 100, 100), 100, 900);
    placeTopLeft(stage.add<ImageObject>("images/broken.png", 100, 100), 0, 1100);
    // The child is 200 x 200 in a 50 x 50 clip. Only content x 500 to 550, y 100 to 150 may turn
    // green, which is 250 to 275 and 130 to 155 in the target.
    auto* clip = placeTopLeft(stage.add<Group>(), 500, 100);
    clip->setClip(50, 50);
    placeTopLeft(clip->add<RectShape>(200, 200), 0, 0)->setFill(Color{0, 1, 0, 1});
    auto* hidden = placeTopLeft(stage.add<RectShape>(100, 100), 600, 1100);
    hidden->setFill(Color{1, 0, 0, 1});
    hidden->setAlpha(0);

    // 360 x 800 is taller than the content's aspect: scale 0.5, 80-pixel bars above and below.
    QImage target(360, 800, QImage::Format_ARGB32_Premultiplied);
    // The second pass is there for the counts below: it must neither report the broken file again
    // nor scale the blue image again. Magenta shows up wherever the renderer leaves a pixel
    // untouched.
    for (int pass = 0; pass < 2; ++pass) {
        target.fill(Qt::magenta);
        QPainter p(&target);
        renderer.render(p, stage, QRectF(0, 0, 360, 800));
    }
    // Positions are content times 0.5, plus 80 down for the bar. The placeholder probe (155, 405)
    // is content (310, 650), inside the missing image's box. The probe (300, 205) is content (600,
    // 250), which the green child would cover if it were not clipped.
    struct Probe {
        const char* what;
        int x, y;
        QColor expected;
    } probes[] = {
        {"bar above", 180, 40, SceneRenderer::kLetterbox},
        {"bar below", 180, 770, SceneRenderer::kLetterbox},
        {"red rect", 50, 80 + 50, Qt::red},
        {"missing image placeholder", 155, 80 + 325, QColor(220, 220, 220)},
        {"image scaled to its box", 75, 80 + 475, Qt::blue},
        {"inside the clip", 262, 80 + 62, Qt::green},
        {"outside the clip", 300, 80 + 125, Qt::white},
        {"alpha 0", 325, 80 + 575, Qt::white},
    };
    for (const auto& probe : probes)
        EXPECT_EQ(target.pixelColor(probe.x, probe.y).rgb(), probe.expected.rgb()) << probe.what;

    int missingLines = 0, brokenLines = 0;
    for (const auto& line : console.lines) {
        // The comparison adds 1 for a line naming the file and 0 otherwise.
        missingLines += line.find("missing.png") != std::string::npos;
        brokenLines += line.find("broken.png") != std::string::npos;
    }
    EXPECT_EQ(missingLines, 0) << "a missing file is reported by its display object, not again by every renderer";
    EXPECT_EQ(brokenLines, 1) << "a file that cannot be decoded: one console line, not one per frame";
    // Only blue.png has pixels to scale, from 10 x 10 to 50 x 50, so one rescale covers both
    // passes.
    EXPECT_EQ(renderer.imageCache().rescaleCount(), 1u) << "an unchanged image is scaled once";
}

TEST(SceneRenderer, PaintsAtDevicePixelRatioTwo)
{
    QTemporaryDir dir;
    Files files(dir.path().toStdString(), dir.path().toStdString(), dir.path().toStdString());
    SceneRenderer renderer(files, std::make_shared<QtFonts>(dir.path().toStdString(), nullptr), nullptr);
    Stage stage(720, 1280);
    placeTopLeft(stage.add<RectShape>(720, 1280), 0, 0)->setFill(Color{1, 1, 1, 1});
    placeTopLeft(stage.add<RectShape>(10, 10), 700, 1260)->setFill(Color{0, 0, 1, 1});
    // At ratio 2 these 1440 x 2560 device pixels are 720 x 1280 logical ones, the units in which
    // the target rectangle is given.
    QImage target(1440, 2560, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2);
    QPainter p(&target);
    renderer.render(p, stage, QRectF(0, 0, 720, 1280));
    p.end();
    // The blue square starts at logical x 700, device x 1400. The probes lie 5 device pixels to
    // either side of that edge.
    EXPECT_EQ(target.pixelColor(1405, 2525).rgb(), QColor(Qt::blue).rgb());
    EXPECT_EQ(target.pixelColor(1395, 2525).rgb(), QColor(Qt::white).rgb());
}

// A picture taller than the blit's bands (64 rows) arrives whole: every row, the last short band too,
// lands where it belongs and nothing spills under it.
TEST(SceneRenderer, BlitsATallPictureRowForRow)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("images");
    // 150 rows make two full bands of 64 and a last one of 22.
    QImage rows(20, 150, QImage::Format_RGB32);
    for (int y = 0; y < rows.height(); ++y)
        for (int x = 0; x < rows.width(); ++x)
            rows.setPixelColor(x, y, QColor(y, 255 - y, 40));
    ASSERT_TRUE(rows.save(dir.filePath("images/rows.png")));
    Files files(dir.path().toStdString(), dir.path().toStdString(), dir.path().toStdString());
    SceneRenderer renderer(files, std::make_shared<QtFonts>(dir.path().toStdString(), nullptr), nullptr);
    // Stage and target have the same size, so the scale is 1 and there are no bars: a source row y
    // must land on target row 17 + y unchanged.
    Stage stage(100, 200);
    placeTopLeft(stage.add<RectShape>(100, 200), 0, 0)->setFill(Color{1, 1, 1, 1});
    placeTopLeft(stage.add<ImageObject>("images/rows.png", 20, 150), 30, 17);
    QImage target(100, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&target);
    renderer.render(p, stage, QRectF(0, 0, 100, 200));
    p.end();
    // Each row has its own colour, so a shifted, repeated or swapped row is noticed. The first and
    // last columns also catch a sideways shift.
    for (int y = 0; y < rows.height(); ++y)
        for (const int x : {0, 19})
            ASSERT_EQ(target.pixelColor(30 + x, 17 + y).rgb(), rows.pixelColor(x, y).rgb()) << "row " << y;
    // The picture fills rows 17 to 166; rows 167 and 16 are its nearest neighbours and must stay
    // white.
    EXPECT_EQ(target.pixelColor(35, 17 + 150).rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(target.pixelColor(35, 16).rgb(), QColor(Qt::white).rgb());
}

} // namespace
} // namespace kv
