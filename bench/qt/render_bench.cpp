// A typical dashboard frame (header, four cards with two images and three texts each, a list of eight
// rows with clipped thumbnails) painted in software through the renderer with its caches, and the same
// frame drawn with plain QPainter calls (images scaled and texts laid out on every frame).
#include "platform/device/files.h"
#include "platform/display/shapes.h"
#include "platform/qt/sceneRenderer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace kv;

// Copied into the temporary root by Dashboard(), so the scene's text styles and the plain QPainter
// fonts both name it as fonts/Roboto-Regular.ttf.
constexpr const char* kFontDir = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF";
// Dashboard() writes files thumb0.jpg to thumb9.jpg and buildList() picks one with r %
// kThumbnails, so both must use this constant: row 13 shows thumb3.jpg.
constexpr int kThumbnails = 10;

// Holds the generated pictures, the renderer and the dashboard scene. Members are destroyed in
// reverse order, so the stage and the renderer go before the files and fonts they were built with,
// and the directory is deleted last. Keep dir first and files and fonts ahead of renderer.
struct Dashboard {
    QTemporaryDir dir;
    std::unique_ptr<Files> files;
    std::shared_ptr<QtFonts> fonts;
    std::unique_ptr<SceneRenderer> renderer;
    std::unique_ptr<Stage> stage;

    Dashboard()
    {
        QDir root(dir.path());
        root.mkpath("images");
        root.mkpath("fonts");
        QFile::copy(QString(kFontDir) + "/Roboto-Regular.ttf", root.filePath("fonts/Roboto-Regular.ttf"));
        // The suffix of the name picks the file format, as save() is given none: the .png pictures
        // keep an alpha channel, the .jpg ones do not.
        auto picture = [&](const char* name, int w, int h, QColor c) {
            QImage img(w, h, QImage::Format_ARGB32);
            img.fill(c);
            QPainter p(&img);
            p.setPen(QPen(Qt::white, 6));
            // The 6 px pen reaches 3 px to either side of the outline, so the inset of 10 leaves 7
            // px clear at each edge.
            p.drawEllipse(img.rect().adjusted(10, 10, -10, -10));
            img.save(root.filePath(QString("images/") + name));
        };
        picture("header.png", 1080, 180, QColor(40, 183, 175));
        picture("logo.png", 400, 120, QColor(1, 170, 173));
        picture("icon.png", 256, 256, QColor(240, 140, 40));
        picture("badge.png", 128, 128, QColor(200, 40, 40));
        picture("thumb.jpg", 640, 480, QColor(90, 90, 200));
        picture("placeholder.png", 284, 170, QColor(200, 200, 200));
        // The list's thumbnail mask: opaque inside a rounded box, clear outside it.
        QImage mask(284, 170, QImage::Format_ARGB32);
        // A new QImage starts with undefined pixels; without this fill the corners outside the
        // rounded box would not be reliably clear.
        mask.fill(Qt::transparent);
        {
            // The inner block ends this painter before the mask is saved.
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawRoundedRect(QRectF(0, 0, 284, 170), 18, 18);
        }
        mask.save(root.filePath("images/mask.png"));
        // Each row's own thumbnail, as a list of questions shows them.
        for (int i = 0; i < kThumbnails; ++i)
            picture(QString("thumb%1.jpg").arg(i).toUtf8().constData(), 240, 180,
                    QColor::fromHsv(i * 36 % 360, 120, 200));

        const std::string d = dir.path().toStdString();
        // One directory stands in for all three base directories, so images/... is found whichever
        // of them an object asks for: the dashboard's images use the default, buildList()'s
        // thumbnails BaseDir::Temporary.
        files = std::make_unique<Files>(d, d, d);
        fonts = std::make_shared<QtFonts>(d, nullptr);
        renderer = std::make_unique<SceneRenderer>(*files, fonts, nullptr);
        stage = std::make_unique<Stage>(720, 1280);
        build();
    }

    // Anchors an object at its top left corner, so that x and y are that corner within the parent
    // group, and hands back the same typed pointer so that setters such as setFill() can be
    // chained.
    template <class T>
    static T* at(T* o, double x, double y)
    {
        o->setAnchor(0, 0);
        o->setPosition(x, y);
        return o;
    }

    // Positions are relative to the parent group, while BM_PlainQPainterFrame() works out the same
    // places from the window's corner. A change to the layout here has to be made there too, or
    // the two benchmarks no longer draw the same frame.
    void build()
    {
        const TextStyle title{"fonts/Roboto-Regular.ttf", 30, Color{0.1, 0.1, 0.1, 1}};
        const TextStyle small{"fonts/Roboto-Regular.ttf", 22, Color{0.4, 0.4, 0.4, 1}};
        // The home's card figures: 110 px at DPR 2, past the size Qt caches glyphs at.
        const TextStyle value{"fonts/Roboto-Regular.ttf", 55, Color{0.1, 0.1, 0.1, 1}};
        at(stage->add<RectShape>(720, 1280), 0, 0)->setFill(Color::rgb255(220, 221, 223));
        at(stage->add<ImageObject>("images/header.png", 720, 120), 0, 0);
        at(stage->add<ImageObject>("images/logo.png", 200, 57), 260, 31);
        for (int i = 0; i < 4; ++i) {
            // i % 2 is the column and i / 2 the row: card 3 lands at 20 + 350 = 370 and 140 + 260
            // = 400. Cards of 330 x 240 leave gaps of 20 both ways.
            auto* card = at(stage->add<Group>(), 20 + (i % 2) * 350, 140 + (i / 2) * 260);
            auto* bg = at(card->add<RectShape>(330, 240), 0, 0);
            bg->setCornerRadius(16);
            at(card->add<ImageObject>("images/icon.png", 90, 90), 20, 20);
            at(card->add<ImageObject>("images/badge.png", 40, 40), 270, 20);
            at(card->add<TextObject>("Kalan Kredi", title), 20, 130);
            at(card->add<TextObject>(std::to_string(12 + i), value), 230, 110);
            at(card->add<TextObject>("Son güncelleme bugün", small), 20, 185);
        }
        auto* list = at(stage->add<Group>(), 20, 680);
        // Eight rows at a step of 72 need 576, so all of them fit into the clip's height of 580.
        list->setClip(680, 580);
        for (int r = 0; r < 8; ++r) {
            auto* row = at(list->add<Group>(), 0, r * 72);
            at(row->add<RectShape>(680, 68), 0, 0);
            auto* thumbClip = at(row->add<Group>(), 8, 6);
            thumbClip->setClip(56, 56);
            // The picture is wider than its 56 px window: moved left by 10, it loses 10 px on the
            // left and 9 on the right, which makes the clip do real work.
            at(thumbClip->add<ImageObject>("images/thumb.jpg", 75, 56), -10, 0);
            at(row->add<TextObject>("Matematik sorusu " + std::to_string(r + 1), small), 80, 20);
        }
    }
};

// Built at the first call and then shared by the benchmarks, so the renderer and whatever it has
// cached live on from one run to the next. Each benchmark calls this ahead of its loop, which
// keeps the set-up out of the timing.
Dashboard& dashboard()
{
    static Dashboard d;
    return d;
}

// The ratio set on the image lets callers paint in 720 x 1280 units at any density: at dpr 2 the
// image has 1440 x 2560 pixels and the same coordinates fill it. The pixels start undefined; both
// scenes begin with a rectangle over the whole area.
QImage target(double dpr)
{
    QImage img(QSize(720, 1280) * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    return img;
}

void BM_RendererFrame(benchmark::State& state)
{
    const double dpr = static_cast<double>(state.range(0));
    Dashboard& d = dashboard();
    QImage img = target(dpr);
    for (auto _ : state) {
        // The painter is opened and ended within each pass, here and in the plain version, so both
        // timings carry that cost.
        QPainter p(&img);
        d.renderer->render(p, *d.stage, QRectF(0, 0, 720, 1280));
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}

// The same frame, drawn the obvious way: every image resampled and every text laid out per frame.
void BM_PlainQPainterFrame(benchmark::State& state)
{
    const double dpr = static_cast<double>(state.range(0));
    Dashboard& d = dashboard();
    const QString root = d.dir.path() + "/images/";
    // Decoded once, ahead of the loop: the timing holds the scaling of the images but not the
    // reading of their files.
    const QImage header(root + "header.png"), logo(root + "logo.png"), icon(root + "icon.png"),
        badge(root + "badge.png"), thumb(root + "thumb.jpg");
    QFont titleFont = d.fonts->font("fonts/Roboto-Regular.ttf", 30);
    QFont smallFont = d.fonts->font("fonts/Roboto-Regular.ttf", 22);
    QFont valueFont = d.fonts->font("fonts/Roboto-Regular.ttf", 55);
    QImage img = target(dpr);
    for (auto _ : state) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Without this hint Qt scales images by nearest neighbour, which is cheaper and looks
        // coarser.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.fillRect(QRectF(0, 0, 720, 1280), QColor(220, 221, 223));
        p.drawImage(QRectF(0, 0, 720, 120), header);
        p.drawImage(QRectF(260, 31, 200, 57), logo);
        for (int i = 0; i < 4; ++i) {
            const QPointF o(20 + (i % 2) * 350, 140 + (i / 2) * 260);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(o, QSizeF(330, 240)), 16, 16);
            p.drawImage(QRectF(o + QPointF(20, 20), QSizeF(90, 90)), icon);
            p.drawImage(QRectF(o + QPointF(270, 20), QSizeF(40, 40)), badge);
            p.setPen(QColor(25, 25, 25));
            p.setFont(titleFont);
            // drawText() takes the text's baseline where build() gives its top left corner, hence
            // 160 here against 130 there; the other texts are shifted likewise, by 60 for the
            // large figure and 25 for the small ones.
            p.drawText(o + QPointF(20, 160), "Kalan Kredi");
            p.setFont(valueFont);
            p.drawText(o + QPointF(230, 170), QString::number(12 + i));
            p.setPen(QColor(100, 100, 100));
            p.setFont(smallFont);
            p.drawText(o + QPointF(20, 210), "Son güncelleme bugün");
        }
        p.save();
        p.setClipRect(QRectF(20, 680, 680, 580));
        for (int r = 0; r < 8; ++r) {
            const QPointF o(20, 680 + r * 72);
            p.fillRect(QRectF(o, QSizeF(680, 68)), Qt::white);
            // Saves the list's clip, so that restore() brings it back before the row's text, which
            // lies outside the thumbnail's box.
            p.save();
            // Intersecting keeps the list's own clip in force; the default operation would replace
            // it.
            p.setClipRect(QRectF(o + QPointF(8, 6), QSizeF(56, 56)), Qt::IntersectClip);
            // -2 is the clip's offset of 8 less the 10 by which build() moves the picture left.
            p.drawImage(QRectF(o + QPointF(-2, 6), QSizeF(75, 56)), thumb);
            p.restore();
            p.setPen(QColor(100, 100, 100));
            p.setFont(smallFont);
            p.drawText(o + QPointF(80, 45), "Matematik sorusu " + QString::number(r + 1));
        }
        p.restore();
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}

// A scrolled list of n rows in its clipping window, as the question lists draw them (a card, a placeholder
// under a masked thumbnail, a band turned a quarter, the question's text and its age), of which about
// seven show: a frame should cost what the shown rows cost, whatever n is.
void buildList(Stage& stage, int rows)
{
    const TextStyle text{"fonts/Roboto-Regular.ttf", 24, Color{0.24, 0.24, 0.26, 1}};
    const TextStyle band{"fonts/Roboto-Regular.ttf", 20, Color{1, 1, 1, 1}, TextAlign::Center};
    const TextStyle ago{"fonts/Roboto-Regular.ttf", 18, Color{0.6, 0.6, 0.6, 1}, TextAlign::Right};
    Dashboard::at(stage.add<RectShape>(720, 1280), 0, 0)->setFill(Color::rgb255(220, 221, 223));
    auto* window = Dashboard::at(stage.add<Group>(), 30, 100);
    window->setClip(660, 1180);
    // The rows hang in a group of their own, so that scrolling moves this group while the clip of
    // the window around it stays put.
    auto* content = Dashboard::at(window->add<Group>(), 0, 0);
    for (int r = 0; r < rows; ++r) {
        auto* row = Dashboard::at(content->add<Group>(), 0, r * 197);
        Dashboard::at(row->add<RectShape>(650, 170), 0, 0);
        Dashboard::at(row->add<ImageObject>("images/placeholder.png", 284, 170), 46, 0);
        auto* thumb = Dashboard::at(row->add<Group>(), 46, 0);
        thumb->setClip(284, 170);
        // The mask has the clip's size, 284 x 170. Where its corners are clear, the placeholder
        // added before at the same place can show.
        thumb->setMask("images/mask.png");
        // Downloaded into the temporary directory, so checked for a newer file as the app's are.
        Dashboard::at(thumb->add<ImageObject>("images/thumb" + std::to_string(r % kThumbnails) + ".jpg", 284, 213,
                                              BaseDir::Temporary),
                      0, 0);
        // Placed without at(), which would set the group's anchor to its corner. The quarter turn
        // makes the 177 x 46 band 46 wide and 177 tall; the thumbnail starts at x = 46.
        auto* turned = row->add<Group>();
        Dashboard::at(turned->add<RectShape>(177, 46), 0, 0)->setFill(Color::rgb255(40, 183, 175));
        Dashboard::at(turned->add<TextObject>("Matematik", band, 167), 0, 0);
        turned->setRotation(-90);
        turned->setPosition(23, 88);
        Dashboard::at(row->add<TextObject>("Deneme sorusu " + std::to_string(r + 1) +
                                               ": bir üçgenin iç açıları "
                                               "toplamı kaç derecedir?",
                                           text, 280),
                      350, 30);
        auto* age = row->add<TextObject>("3 dakika önce", ago);
        // Anchored at its bottom right corner, so a longer age grows to the left and stays 20 px
        // from the right edge of the 650 x 170 card and 16 px from its bottom.
        age->setAnchor(1, 1);
        age->setPosition(630, 154);
    }
    // Scrolls to the middle, with a row's top at the window's top: of 20 rows, y = -1970 brings up
    // row index 10. Rows then lie hidden above as well as below, so both kinds have to be skipped
    // cheaply.
    content->setY(-197.0 * (rows / 2));
}

void BM_RendererList(benchmark::State& state)
{
    Dashboard& d = dashboard();
    // A stage of its own for each run, built before the timing starts, but drawn with the shared
    // renderer.
    Stage stage(720, 1280);
    buildList(stage, static_cast<int>(state.range(0)));
    QImage img = target(2);
    for (auto _ : state) {
        QPainter p(&img);
        d.renderer->render(p, stage, QRectF(0, 0, 720, 1280));
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}

// The yardstick of a list frame: the finished frame put on the device in one blit.
void BM_FinishedFrameBlit(benchmark::State& state)
{
    Dashboard& d = dashboard();
    Stage stage(720, 1280);
    buildList(stage, 20);
    QImage finished = target(2);
    {
        // The block ends this painter before the finished image is used as a source.
        QPainter p(&finished);
        d.renderer->render(p, stage, QRectF(0, 0, 720, 1280));
    }
    QImage img = target(2);
    for (auto _ : state) {
        QPainter p(&img);
        // Source and target come from target(2), so size, density and format agree and no pixel
        // has to be resampled.
        p.drawImage(QPointF(0, 0), finished);
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}

// The argument is the number of rows; times that stay close for 20 and 1000 show that hidden rows
// cost little.
BENCHMARK(BM_RendererList)
    ->Arg(20)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FinishedFrameBlit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// The argument is the device pixel ratio, the same 1 and 2 as for the plain version, so the
// results can be set side by side.
BENCHMARK(BM_RendererFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainQPainterFrame)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
