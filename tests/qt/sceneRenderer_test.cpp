#include "platform/qt/sceneRenderer.h"

#include "platform/device/files.h"
#include "platform/device/system.h"
#include "platform/display/damage.h"
#include "platform/display/shapes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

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

// A list as the question lists build it: a window over rows of a card, a masked thumbnail (a picture in
// the temporary directory), a band turned a quarter and a text; rows `from` to `to`, added bottom up when
// `reversed` (so that no row is left out by their order, each is culled by its own box).
struct ListScene {
    Stage stage{360, 400};
    Group* content = nullptr;

    ListScene(int from, int to, bool reversed = false)
    {
        placeTopLeft(stage.add<RectShape>(360, 400), 0, 0)->setFill(Color{0.9, 0.9, 0.9, 1});
        auto* window = placeTopLeft(stage.add<Group>(), 10, 20);
        window->setClip(340, 350);
        content = window->add<Group>();
        for (int i = from; i < to; ++i) {
            const int r = reversed ? to - 1 - (i - from) : i;
            auto* row = placeTopLeft(content->add<Group>(), 0, r * 61.5);
            placeTopLeft(row->add<RectShape>(330, 55), 0, 0)->setFill(Color{0.2 + (r % 7) * 0.1, 0.5, 0.3, 1});
            auto* thumb = placeTopLeft(row->add<Group>(), 30, 3);
            thumb->setClip(90, 49);
            thumb->setMask("images/mask.png");
            placeTopLeft(thumb->add<ImageObject>("thumb" + std::to_string(r % 3) + ".png", 90, 60, BaseDir::Temporary),
                         0, -5);
            auto* band = row->add<Group>();
            placeTopLeft(band->add<RectShape>(55, 24), 0, 0)->setFill(Color{0.1, 0.6, 0.7, 1});
            band->setRotation(-90);
            band->setPosition(0, 55);
            placeTopLeft(row->add<TextObject>("Soru " + std::to_string(r), TextStyle{.size = 18}), 130, 15);
        }
    }
};

struct ListFixture {
    QTemporaryDir dir;
    Files files{dir.path().toStdString(), dir.path().toStdString(), dir.path().toStdString()};

    ListFixture()
    {
        QDir(dir.path()).mkpath("images");
        QDir(dir.path()).mkpath("fonts");
        QFile::copy(QString(kFont), dir.filePath("fonts/Roboto-Regular.ttf"));
        QImage mask(90, 49, QImage::Format_ARGB32);
        mask.fill(Qt::transparent);
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(0, 0, 90, 49), 9, 9);
        p.end();
        mask.save(dir.filePath("images/mask.png"));
        for (int i = 0; i < 3; ++i)
            writeThumbnail(i, QColor::fromHsv(i * 100, 200, 220));
    }
    void writeThumbnail(int i, const QColor& c)
    {
        QImage img(60, 40, QImage::Format_RGB32);
        img.fill(c);
        QPainter p(&img);
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(0, 0, 60, 40);
        p.end();
        img.save(dir.filePath(QString("thumb%1.png").arg(i)));
    }
    std::unique_ptr<SceneRenderer> renderer()
    {
        return std::make_unique<SceneRenderer>(files, std::make_shared<QtFonts>(dir.path().toStdString(), nullptr),
                                               nullptr);
    }
    static QImage frame(SceneRenderer& renderer, const Stage& stage)
    {
        QImage target(720, 800, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(2);
        target.fill(Qt::magenta);
        QPainter p(&target);
        renderer.render(p, stage, QRectF(0, 0, 360, 400));
        return target;
    }
    static constexpr const char* kFont = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";
};

// Only the rows a long list's window shows are painted, and the thumbnails are masked once and kept: the
// frame must still be, pixel for pixel, what a list of just the rows around the window paints afresh, each
// row looked at, at any scroll position, fractional ones too.
TEST(SceneRenderer, ALongListPaintsWhatItsShownRowsPaintAfresh)
{
    ListFixture f;
    ListScene full(0, 1000);
    auto kept = f.renderer();
    for (const double offset : {-30000.0, -30017.25, -29990.5, -30000.0}) {
        full.content->setChildOffset(0, offset);
        const QImage drawn = ListFixture::frame(*kept, full.stage);
        // Rows 480 to 500 cover the window from 29,520 to 30,750 units down.
        ListScene few(480, 500, true);
        few.content->setChildOffset(0, offset);
        auto fresh = f.renderer();
        ASSERT_EQ(drawn, ListFixture::frame(*fresh, few.stage)) << "scrolled to " << offset;
    }
}

// A kept masked thumbnail is made again when what it was made from changes: the file written anew, the
// picture moved under the mask. A row fading in shows its thumbnail at the row's opacity.
TEST(SceneRenderer, AKeptMaskedThumbnailFollowsItsPictureAndFades)
{
    ListFixture f;
    ListScene list(0, 3);
    auto kept = f.renderer();
    auto* thumb = static_cast<Group*>(list.content->child(0))->child(1);
    auto* picture = static_cast<Group*>(thumb)->child(0);
    const auto centre = [](const QImage& img) { return img.pixelColor(2 * (10 + 30 + 45), 2 * (20 + 3 + 10)); };
    ListFixture::frame(*kept, list.stage);

    f.writeThumbnail(0, Qt::blue);
    EXPECT_EQ(centre(ListFixture::frame(*kept, list.stage)).rgb(), QColor(Qt::blue).rgb()) << "the file written again";

    picture->setX(200);
    const QImage moved = ListFixture::frame(*kept, list.stage);
    auto fresh = f.renderer();
    EXPECT_EQ(moved, ListFixture::frame(*fresh, list.stage)) << "the picture moved out from under the mask";

    picture->setX(0);
    thumb->setAlpha(0.5);
    const QColor half = centre(ListFixture::frame(*kept, list.stage));
    thumb->setVisible(false);
    const QColor card = centre(ListFixture::frame(*kept, list.stage));
    EXPECT_NEAR(half.blue(), (255 + card.blue()) / 2, 2) << "half way through its fade";
}

// Paints again only where the scene was damaged since the last frame, over what the frames before left, as
// the window does.
void repaintDamaged(SceneRenderer& renderer, const Stage& stage, QImage& shown)
{
    const Damage::Areas damage = Damage::take();
    QPainter p(&shown);
    std::optional<Rect> only;
    if (!damage.everything) {
        QRegion region;
        for (const Rect& r : damage.areas)
            region += QRectF(r.x, r.y, r.width, r.height).toAlignedRect().adjusted(-2, -2, 2, 2);
        if (region.isEmpty())
            return;
        p.setClipRegion(region);
        const QRect bounds = region.boundingRect();
        only = Rect{double(bounds.x()), double(bounds.y()), double(bounds.width()), double(bounds.height())};
    }
    renderer.render(p, stage, QRectF(0, 0, 360, 400), only);
}

// A scrolled list's kept thumbnails are blitted where their rows are now, and a row passed over by the
// halving keeps its kept bounds: a change after the scroll must repaint where things show, so that only
// the damage painted again leaves what a whole frame paints.
TEST(SceneRenderer, RepaintingOnlyTheDamageOfAScrolledListLeavesTheWholeFrame)
{
    const auto row = [](ListScene& list, int i) { return static_cast<Group*>(list.content->child(i)); };
    const std::pair<const char*, std::function<void(ListScene&)>> changes[] = {
        {"a kept thumbnail hidden", [&](ListScene& l) { row(l, 2)->child(1)->setVisible(false); }},
        {"its picture moved out from under the mask",
         [&](ListScene& l) { static_cast<Group*>(row(l, 2)->child(1))->child(0)->setX(200); }},
        {"a row moved down", [&](ListScene& l) { row(l, 3)->setY(row(l, 3)->y() + 20); }},
        {"a row's title longer",
         [&](ListScene& l) { static_cast<TextObject*>(row(l, 1)->child(3))->setText("Soru 1 ve dahası"); }},
    };
    ListFixture f;
    for (const auto& [name, change] : changes) {
        ListScene list(0, 100);
        auto kept = f.renderer();
        QImage shown = ListFixture::frame(*kept, list.stage);
        (void)Damage::take();
        list.content->setChildOffset(0, -90);
        repaintDamaged(*kept, list.stage, shown);
        change(list);
        repaintDamaged(*kept, list.stage, shown);
        auto fresh = f.renderer();
        EXPECT_EQ(shown, ListFixture::frame(*fresh, list.stage)) << name;
    }
}

// A masked picture between device pixels is blitted in bands of rows, to keep the blit on this thread; the
// bands must paint what one draw of the masked picture at that place paints.
TEST(SceneRenderer, AMaskedPictureBetweenDevicePixelsIsDrawnAsOneDrawWould)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("images");
    QImage picture(80, 150, QImage::Format_ARGB32_Premultiplied); // device pixels at DPR 2: drawn 1:1
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    QImage mask(80, 150, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(0, 0, 80, 150));
    }
    ASSERT_TRUE(picture.save(dir.filePath("images/picture.png")));
    ASSERT_TRUE(mask.save(dir.filePath("images/mask.png")));
    Files files(dir.path().toStdString(), dir.path().toStdString(), dir.path().toStdString());
    SceneRenderer renderer(files, std::make_shared<QtFonts>(dir.path().toStdString(), nullptr), nullptr);
    for (const QPointF at : {QPointF(10, 20), QPointF(10.25, 20.25), QPointF(3.3, 7.9)}) {
        Stage stage(100, 100);
        placeTopLeft(stage.add<RectShape>(100, 100), 0, 0)->setFill(Color{1, 1, 1, 1});
        auto* masked = placeTopLeft(stage.add<Group>(), at.x(), at.y());
        masked->setClip(40, 75);
        masked->setMask("images/mask.png");
        placeTopLeft(masked->add<ImageObject>("images/picture.png", 40, 75), 0, 0);
        QImage drawn(200, 200, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(2);
        {
            QPainter p(&drawn);
            renderer.render(p, stage, QRectF(0, 0, 100, 100));
        }

        QImage layer = QImage(dir.filePath("images/picture.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&layer);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, QImage(dir.filePath("images/mask.png")));
        }
        layer.setDevicePixelRatio(2);
        QImage expected(200, 200, QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(2);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(at, layer);
        }
        EXPECT_EQ(drawn, expected) << "at " << at.x() << ", " << at.y();
    }
}

// Under an opaque backdrop only the bars get the letterbox colour; the frame is the one a fill of the whole
// window under it gives, with bars above and below, at the sides, or on no whole pixel.
TEST(SceneRenderer, AnOpaqueBackdropLeavesTheFrameAsAWholeLetterboxFillWould)
{
    QTemporaryDir dir;
    Files files(dir.path().toStdString(), dir.path().toStdString(), dir.path().toStdString());
    SceneRenderer renderer(files, std::make_shared<QtFonts>(dir.path().toStdString(), nullptr), nullptr);
    const auto scene = [](Stage& stage, bool seeThroughFirst) {
        if (seeThroughFirst) // painted first and painting nothing: the whole window is filled under it
            placeTopLeft(stage.add<RectShape>(1, 1), 0, 0)->setFill(Color{0, 0, 0, 0});
        placeTopLeft(stage.add<RectShape>(720, 1280), 0, 0)->setFill(Color{1, 1, 1, 1});
        placeTopLeft(stage.add<RectShape>(100, 100), 50, 50)->setFill(Color{1, 0, 0, 0.5});
    };
    for (const QSizeF window : {QSizeF(360, 800), QSizeF(500, 640), QSizeF(359.5, 801.25)}) {
        Stage backdrop(720, 1280), seeThrough(720, 1280);
        scene(backdrop, false);
        scene(seeThrough, true);
        const auto frame = [&](const Stage& stage) {
            QImage target((window * 2).toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
            target.setDevicePixelRatio(2);
            target.fill(Qt::magenta);
            QPainter p(&target);
            renderer.render(p, stage, QRectF(QPointF(0.5, 0.5), window));
            return target;
        };
        EXPECT_EQ(frame(backdrop), frame(seeThrough)) << window.width() << " x " << window.height();
    }
}

} // namespace
} // namespace kv
