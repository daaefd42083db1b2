// A photo chosen from the library with transparent parts (a PNG drawing, a screenshot with a shadow): the
// transparent parts are white wherever it is shown and sent, never black.
#include "tests/window/windowFixture.h"

#include "platform/display/displayObject.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "platform/qt/qtWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTest>

namespace kv::test {
namespace {

// A red disc on a fully transparent square: where it is not red it must turn white.
std::string transparentPng(const std::filesystem::path& where)
{
    // A new QImage holds uninitialised pixels, so the fill is what makes the square transparent.
    // The disc then covers 200 to 400 on both axes: (300, 300) is its red centre, while the
    // corners stay untouched.
    QImage picture(600, 600, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(220, 30, 30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(200, 200, 200, 200));
    // The painter lets go of the image before it is saved and returned from the function.
    p.end();
    const std::string path = (where / "cizim.png").string();
    EXPECT_TRUE(picture.save(QString::fromStdString(path), "PNG"));
    return path;
}

// The limit of 235 leaves room for JPEG loss and for blending on screen. Transparency flattened to
// black gives 0 in each channel and fails. Alpha is not looked at.
bool isWhite(QColor c)
{
    return c.red() > 235 && c.green() > 235 && c.blue() > 235;
}

TEST(TransparentPhoto, IsWhiteWhereItIsTransparentInTheFrameAndInTheUpload)
{
    auto app = openHomeWindow("3");
    // The service's answers are set before the clicks that lead to the requests, so the lecture
    // picker has one item and the post succeeds.
    app->service().answer("class/8/lecture/list",
                          nlohmann::json::parse(R"([{"lectureName":"Matematik","classLectureID":"16"}])"));
    app->service().answer("question/post", nlohmann::json{{"status", 1}, {"message", "Sorunuz gönderildi."}});
    const std::string png = transparentPng(app->dataDir().parent_path());

    app->click("yeniSoruIconBtn");
    ASSERT_TRUE(app->waitForScene("newQuestionPage"));
    app->click("fotoCerceve");
    ASSERT_TRUE(app->waitFor([&] { return app->openDialog() != nullptr; }));
    QWidget* galeriden = app->alertButton(QStringLiteral("Galeriden"));
    ASSERT_NE(galeriden, nullptr);
    QTest::mouseClick(galeriden, Qt::LeftButton);
    // The chooser may be deleted once it is accepted. QPointer then turns null by itself, which is
    // why the wait below takes either a null or a hidden chooser as closed.
    QPointer<QFileDialog> chooser = app->waitForFileChooser();
    ASSERT_NE(chooser, nullptr);
    chooser->selectFile(QString::fromStdString(png));
    // QFileDialog::accept is protected, so the slot is invoked by name through the meta-object.
    QMetaObject::invokeMethod(chooser.data(), "accept");
    ASSERT_TRUE(app->waitFor([&] { return !chooser || !chooser->isVisible(); }));

    // The copy the app keeps, which the frame, the preview and the upload are all made from.
    const auto kept = app->platform().files->dir(BaseDir::Temporary) + "/soruResmi1.jpg";
    // A missing or not yet readable file gives a null image of width 0, so this waits until the
    // copy can really be decoded, not just until it exists.
    ASSERT_TRUE(app->waitFor([&] { return QImage(QString::fromStdString(kept)).width() > 0; }));
    const QImage copy(QString::fromStdString(kept));
    // JPEG has no alpha channel, so the transparent pixels must have become some colour by now.
    // (10, 10) lies well outside the disc.
    EXPECT_TRUE(isWhite(copy.pixelColor(10, 10))) << "the kept copy: " << copy.pixelColor(10, 10).name().toStdString();
    // The disc was painted with red 220 and green 30. This keeps an entirely white copy from
    // passing. It relies on the copy keeping the 600 by 600 size, so that (300, 300) is still the
    // centre.
    EXPECT_EQ(copy.pixelColor(300, 300).red() > 180 && copy.pixelColor(300, 300).green() < 80, true);

    // What the window shows inside the frame, a little in from the photo's corner.
    ASSERT_TRUE(app->waitForStill());
    app->screenshot("transparent-png-frame");
    DisplayObject* frame = app->find("fotoCerceve");
    ASSERT_NE(frame, nullptr);
    const QImage shown = app->window().grab().toImage();
    const Rect b = frame->contentBounds();
    // The bounds are in content coordinates and the grab is in widget ones, so the point goes
    // through contentToWidget. If the photo fills the frame, 0.3 and 0.2 fall on (180, 120) of the
    // picture, outside the disc.
    const QPointF corner = app->window().contentToWidget().map(QPointF(b.x + b.width * 0.3, b.y + b.height * 0.2));
    // The grabbed image is in device pixels. At a ratio of 2, widget point (100, 50) is pixel
    // (200, 100).
    const QColor atCorner = shown.pixelColor((corner * shown.devicePixelRatio()).toPoint());
    EXPECT_TRUE(isWhite(atCorner)) << "in the frame: " << atCorner.name().toStdString();

    // The preview, from the same copy.
    app->click("fotoCerceve");
    ASSERT_TRUE(app->waitForScene("questionImageShowcase"));
    ASSERT_TRUE(app->waitForStill());
    app->screenshot("transparent-png-preview");
    DisplayObject* preview = app->find("onizlemeResim");
    ASSERT_NE(preview, nullptr);
    const QImage previewShown = app->window().grab().toImage();
    const Rect p = preview->contentBounds();
    // A tenth in from the left at half height is still beside the disc, which spans only the
    // middle third of the picture's width.
    const QPointF inPreview = app->window().contentToWidget().map(QPointF(p.x + p.width * 0.1, p.y + p.height * 0.5));
    const QColor atPreview = previewShown.pixelColor((inPreview * previewShown.devicePixelRatio()).toPoint());
    EXPECT_TRUE(isWhite(atPreview)) << "in the preview: " << atPreview.name().toStdString();
    app->click("onizlemeGeriBtn");
    ASSERT_TRUE(app->waitForScene("newQuestionPage"));

    app->click("dersSecBtn");
    ASSERT_TRUE(app->waitFor([&] { return app->find("pickerItem-1") != nullptr; }));
    // The item can be found as soon as it exists, so the click waits until the picture has stopped
    // changing.
    ASSERT_TRUE(app->waitForStill());
    app->click("pickerItem-1");
    ASSERT_TRUE(app->waitForStill());
    app->click("soruGonderBtn");
    // This must be fatal, since sent[0] below needs at least one recorded request.
    ASSERT_TRUE(app->waitFor([&] { return !app->requests("question/post").empty(); })) << "the question was not sent";
    int photos = 0;
    const auto sent = app->requests("question/post");
    for (const RecordedPart& part : sent[0].parts) {
        if (part.name != "questionPhoto")
            continue;
        ++photos;
        // Naming the format makes any data that is not a JPEG come back as a null image.
        const QImage upload = QImage::fromData(QByteArray::fromStdString(part.value), "JPEG");
        ASSERT_FALSE(upload.isNull());
        EXPECT_TRUE(isWhite(upload.pixelColor(5, 5))) << "the upload: " << upload.pixelColor(5, 5).name().toStdString();
    }
    // Without this count, a request that carried no photo part would skip the checks in the loop
    // and pass.
    EXPECT_EQ(photos, 1);
}

} // namespace
} // namespace kv::test
