/*
 * Drives the full-screen image viewer with simulated taps, drags, pinches and keys, and checks its
 * fit, zoom, pan limits and ways of closing on a 720 x 1280 stage. The fixture brings up a host
 * screen first; open() then writes a plain picture to the temporary folder and shows it as the
 * overlay above that screen. settle() advances the harness clock so that animations can finish
 * before anything is read. Closing is checked in expectClosed(), which also looks at the host's
 * hook and the stage's multi-touch flag.
 */
#include "platform/platform.h"
#include "tests/support/appHarness.h"
#include "ui/appScreen.h"
#include "ui/imageViewer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace kv::test {
namespace {

constexpr double kFrame = 1000.0 / 60;

TEST(ImageViewerFit, FitsByWidthUnlessTall)
{
    struct Case {
        Size image, fitted;
    } cases[] = {
        {{600, 800}, {720, 960}},                               // below 1000 high: the screen's width
        {{300, 1000}, {384, 1280}},                             // tall: the screen's height
        {{900, 900}, {720, 720}},                               // square by height comes out square: by width instead
        {{1000, 1000}, {720, 720}}, {{4000, 3000}, {720, 540}}, // a landscape photo too wide for the height rule
        {{3000, 4000}, {720, 960}}, {{800, 4000}, {256, 1280}},
    };
    for (const auto& c : cases) {
        // Small pictures are enlarged too: 600x800 grows by 1.2. From 1000 high the height rule
        // holds only if the result fits across: 800x4000 at 1280 / 4000 is 256 wide, while
        // 3000x4000 would come out 960 wide, over 720, and so is fitted by width.
        const Size got = fitImage(c.image, {720, 1280});
        EXPECT_NEAR(got.width, c.fitted.width, 1e-9) << c.image.width << "x" << c.image.height;
        EXPECT_NEAR(got.height, c.fitted.height, 1e-9) << c.image.width << "x" << c.image.height;
    }
}

// The screen a viewer opens over; it counts the viewer's hook and whether it was active again.
class ViewerHost : public AppScreen {
public:
    ViewerHost() : AppScreen("/viewerHost") {}
    int returns = 0;
    // Closing the viewer calls this. The host makes itself active again here, which the back key
    // test relies on.
    void returnFunc() override
    {
        ++returns;
        setActive(true);
    }

protected:
    void onCreate(Group&, const nlohmann::json&) override {}
};

class ImageViewerTest : public testing::Test {
protected:
    void SetUp() override
    {
        HarnessOptions o;
        o.registerExtra = [](ScreenManager& s) {
            s.registerScreen("viewerHost", [] { return std::make_unique<ViewerHost>(); });
        };
        app = std::make_unique<AppHarness>(o);
        app->start();
        ASSERT_TRUE(app->waitForScene("homePage"));
        platform().screens->gotoScreen("viewerHost", {Effect::SlideFromRight, 400, nlohmann::json::object()});
        ASSERT_TRUE(app->waitForScene("viewerHost"));
    }

    // The 400 ms lets the opening finish. A failed ASSERT here leaves only open(), not the test
    // that called it, so the test would go on without a viewer.
    void open(int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(200, 120, 40));
        ASSERT_TRUE(img.save(QString::fromStdString((app->tempDir() / "foto.png").string())));
        openImageViewer("foto.png", app->tempDir().string());
        settle(400);
        ASSERT_NE(viewer(), nullptr);
        ASSERT_TRUE(viewer()->isShown());
    }
    void settle(double ms = 300) { app->advance(ms); }
    // Null when no overlay is up or the overlay is something else, so tests use it to ask whether
    // the viewer is still open.
    ImageViewer* viewer() { return dynamic_cast<ImageViewer*>(platform().screens->overlay()); }
    ViewerHost& host() { return *static_cast<ViewerHost*>(platform().screens->find("viewerHost")); }
    nlohmann::json touch(const char* phase, double x, double y, int finger = 1)
    {
        return app->driver({{"cmd", "touch"}, {"phase", phase}, {"x", x}, {"y", y}, {"finger", finger}});
    }
    double backdropAlpha() { return app->find("imageViewerBackdrop")["alpha"].get<double>(); }
    void pinch(double from, double to)
    {
        app->driver({{"cmd", "pinch"}, {"id", "imageViewerImage"}, {"from", from}, {"to", to}, {"ms", 200}});
    }
    // The host counts returns from the start of the test, so this fits one closing per test.
    void expectClosed()
    {
        settle(600);
        EXPECT_EQ(platform().screens->overlay(), nullptr);
        EXPECT_EQ(host().returns, 1);
        EXPECT_FALSE(platform().stage->isMultitouch());
    }
    std::unique_ptr<AppHarness> app;
};

TEST_F(ImageViewerTest, OpensFittedCentredWithMultiTouchOn)
{
    open(600, 800);
    const auto bounds = app->find("imageViewerImage")["bounds"];
    EXPECT_NEAR(bounds[2].get<double>(), 720, 0.5);
    EXPECT_NEAR(bounds[3].get<double>(), 960, 0.5);
    EXPECT_NEAR(bounds[1].get<double>(), 160, 0.5);
    EXPECT_TRUE(platform().stage->isMultitouch());
    EXPECT_EQ(viewer()->zoom(), 1);
}

TEST_F(ImageViewerTest, DoubleTapsAlternateBetweenOneAndOneAndAHalf)
{
    open(600, 800);
    app->driver({{"cmd", "tap"}, {"id", "imageViewerImage"}, {"count", 2}});
    settle();
    // The step is 1.55, not the 1.5 of the test's name, which makes the 720 wide image 1116 wide.
    EXPECT_NEAR(viewer()->zoom(), 1.55, 1e-9);
    EXPECT_NEAR(app->find("imageViewerImage")["bounds"][2].get<double>(), 720 * 1.55, 0.5);
    app->driver({{"cmd", "tap"}, {"id", "imageViewerImage"}, {"count", 2}});
    settle();
    EXPECT_EQ(viewer()->zoom(), 1);
    EXPECT_EQ(viewer()->position().x, 0);
    EXPECT_EQ(viewer()->position().y, 0);

    // A single tap waits for a second one that never comes: nothing changes.
    app->tap("imageViewerImage");
    // The 700 ms gap keeps the two taps from being paired as a double tap.
    settle(700);
    app->tap("imageViewerImage");
    settle();
    EXPECT_EQ(viewer()->zoom(), 1);
}

TEST_F(ImageViewerTest, DoubleTapAfterPinchingToTwoGivesOne)
{
    open(600, 800);
    // Fingers spread from 100 to 400 ask for zoom 4, which is held at 2. The double tap then
    // returns to 1 instead of going to 1.55.
    pinch(100, 400);
    settle();
    EXPECT_EQ(viewer()->zoom(), 2);
    app->driver({{"cmd", "tap"}, {"id", "imageViewerImage"}, {"count", 2}});
    settle();
    EXPECT_EQ(viewer()->zoom(), 1);
    EXPECT_EQ(viewer()->position().y, 0);
}

TEST_F(ImageViewerTest, PinchToHalfSettlesAtFloorOnOpaqueBackdrop)
{
    open(600, 800);
    // Fingers down and pinched in to half, still down: the backdrop shows the zoom.
    touch("began", 260, 640, 1);
    touch("began", 460, 640, 2);
    touch("moved", 310, 640, 1);
    touch("moved", 410, 640, 2);
    EXPECT_NEAR(viewer()->zoom(), 0.5, 1e-9);
    EXPECT_NEAR(backdropAlpha(), 0.8, 1e-9);
    // Lifting one finger ends the pinch: the zoom goes up to its floor of 0.7 and the backdrop
    // becomes opaque again.
    touch("ended", 310, 640, 1);
    settle();
    EXPECT_NEAR(viewer()->zoom(), 0.7, 1e-9);
    EXPECT_NEAR(app->find("imageViewerImage")["bounds"][2].get<double>(), 720 * 0.7, 0.5);
    EXPECT_EQ(backdropAlpha(), 1);
    ASSERT_NE(viewer(), nullptr);
    // The other finger lifted later belongs to no gesture.
    touch("ended", 410, 640, 2);
    EXPECT_NEAR(viewer()->zoom(), 0.7, 1e-9);
}

TEST_F(ImageViewerTest, PinchBelowFloorOfClosingClosesAtOnce)
{
    open(600, 800);
    touch("began", 260, 640, 1);
    touch("began", 460, 640, 2);
    touch("moved", 340, 640, 1); // distance 120 of 200: 0.6, still open
    ASSERT_NE(viewer(), nullptr);
    touch("moved", 370, 640, 1); // 90 of 200: 0.45
    ASSERT_NE(viewer(), nullptr);
    touch("moved", 385, 640, 1); // 75 of 200: 0.375
    // The viewer closes while both fingers are still down, and the backdrop is hidden before any
    // time passes.
    EXPECT_FALSE(app->find("imageViewerBackdrop")["visible"].get<bool>());
    expectClosed();
}

TEST_F(ImageViewerTest, SlowDragDownDarkensThenClosesUnderFourHundred)
{
    open(600, 800); // top edge at 160: 1120 above the bottom
    touch("began", 360, 640);
    double lastAlpha = 1;
    for (double dy = 100; dy <= 700; dy += 100) {
        // A slow pace, 100 units in 300 ms, so that the drag closes by distance and not as a
        // flick.
        app->advance(300);
        touch("moved", 360, 640 + dy);
        const double alpha = backdropAlpha();
        // (1120 - 320) / 800 is 1, so the backdrop starts to fade past 320. At 700 it is 420 / 800
        // = 0.525 and the viewer is still open.
        if (dy > 320) {
            EXPECT_LT(alpha, lastAlpha) << dy;
            EXPECT_NEAR(alpha, (1120 - dy) / 800, 1e-9) << dy;
        }
        lastAlpha = alpha;
        ASSERT_NE(viewer(), nullptr) << dy;
    }
    app->advance(300);
    touch("moved", 360, 640 + 730); // 390 above the bottom
    expectClosed();
}

TEST_F(ImageViewerTest, QuickFlickClosesSlowOrTwoFingeredDoesNot)
{
    open(600, 800);
    app->driver({{"cmd", "drag"}, {"id", "imageViewerImage"}, {"dy", 100}, {"ms", 600}, {"steps", 6}});
    settle();
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(viewer()->position().y, 0); // snapped back

    // Two fingers moving down together: a pinch that changes nothing, never a swipe.
    touch("began", 300, 600, 1);
    touch("began", 420, 600, 2);
    // 100 units in 200 ms, the same pace that closes the viewer further down when one finger does
    // it.
    for (int i = 1; i <= 4; ++i) {
        app->advance(50);
        touch("moved", 300, 600 + 25 * i, 1);
        touch("moved", 420, 600 + 25 * i, 2);
    }
    touch("ended", 300, 700, 1);
    touch("ended", 420, 700, 2);
    settle();
    ASSERT_NE(viewer(), nullptr);

    app->driver({{"cmd", "drag"}, {"id", "imageViewerImage"}, {"dy", 100}, {"ms", 200}, {"steps", 4}});
    expectClosed();
}

TEST_F(ImageViewerTest, ZoomedImagePansWithinItsLimits)
{
    open(600, 800);
    pinch(100, 400); // zoom 2: 1440 x 1920
    settle();
    // Dragged far right: held at the maximum (1440 - 720) / 2 + 10.
    app->driver({{"cmd", "drag"}, {"x", 360}, {"y", 640}, {"dx", 600}, {"dy", 0}, {"ms", 600}});
    settle();
    // At 370 the image's left edge is at 360 + 370 - 720 = 10, so the drag stops with a strip of
    // 10 units uncovered.
    EXPECT_NEAR(viewer()->position().x, 370, 1e-9);
    // Taller than the screen: may rest against its lower limit (1920 - 1280) / 2 + 10.
    app->driver({{"cmd", "drag"}, {"x", 360}, {"y", 300}, {"dx", 0}, {"dy", -600}, {"ms", 600}});
    settle();
    // The bottom edge is at 640 - 330 + 960 = 1270, again 10 units inside the screen.
    EXPECT_NEAR(viewer()->position().y, -330, 1e-9);
}

TEST_F(ImageViewerTest, BackKeyClosesAndIsConsumedOtherKeysPass)
{
    open(600, 800);
    // Another key goes on to the screen below (whose own rule answers it) and leaves the viewer open.
    app->driver({{"cmd", "key"}, {"name", "a"}});
    settle();
    ASSERT_NE(viewer(), nullptr);
    // The viewer takes both press and release, so the host does not also act on the key and go
    // home.
    EXPECT_EQ(app->driver({{"cmd", "key"}, {"name", "back"}})["consumed"], nlohmann::json::array({true, true}));
    expectClosed();
    EXPECT_EQ(app->scene(), "viewerHost");
    EXPECT_TRUE(host().isActive());
}

TEST_F(ImageViewerTest, UnreadableFileStillOpensAndCloses)
{
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the viewer opens the file.
    std::ofstream(app->tempDir() / "bozuk.jpg") << "bu bir resim değil";
    openImageViewer("bozuk.jpg", app->tempDir().string());
    settle(400);
    ASSERT_NE(viewer(), nullptr);
    app->driver({{"cmd", "key"}, {"name", "back"}});
    expectClosed();
}

} // namespace
} // namespace kv::test
