// The inspector over the real window: F12 shows the id, kind and bounds of what is under the pointer,
// drawn over the screen, follows the pointer and the scene beneath it, and goes again with F12.
#include "tests/window/windowFixture.h"

#include "platform/platform.h"
#include "platform/qt/inspector.h"
#include "platform/qt/qtWindow.h"

#include <QImage>
#include <QTest>

#include <cmath>

namespace kv::test {
namespace {

void pointAt(WindowHarness& app, const std::string& id)
{
    DisplayObject* object = app.find(id);
    ASSERT_NE(object, nullptr) << id;
    QTest::mouseMove(&app.window(), app.centreOf(*object));
    app.settle();
}

// How many pixels of the window's left edge of `object` are the inspector's outline colour.
int outlinePixels(WindowHarness& app, const DisplayObject& object)
{
    const QImage shot = app.window().grab().toImage();
    const Rect b = object.contentBounds();
    const QRect r = app.window().contentToWidget().mapRect(QRectF(b.x, b.y, b.width, b.height)).toAlignedRect();
    int count = 0;
    for (int y = r.top() + 2; y < r.bottom() - 2; ++y) {
        const QColor c = shot.pixelColor(QPoint(r.left(), y) * shot.devicePixelRatio());
        count += c.red() > 200 && c.green() < 60 && c.blue() > 90;
    }
    return count;
}

TEST(Inspector, F12ShowsTheIdKindAndBoundsOfWhatIsUnderThePointerAndHidesThemAgain)
{
#ifndef KV_INSPECTOR_KEY
    GTEST_SKIP() << "F12 opens the inspector only in a development build (KOVALEN_DEVELOPMENT)";
#endif
    auto app = openWelcomeWindow();
    ASSERT_TRUE(app->waitForStill());
    ASSERT_FALSE(app->window().isInspecting()) << "a window starts without the inspector";
    DisplayObject* area = app->find("kayitOlBtnEtkiAlan");
    ASSERT_NE(area, nullptr);
    const int before = outlinePixels(*app, *area);

    QTest::keyClick(app->focusWidget(), Qt::Key_F12);
    ASSERT_TRUE(app->window().isInspecting()) << "F12 did not open the inspector";
    struct Case {
        const char* pointAt;
        const char* id;
        const char* kind;
    } cases[] = {
        // A pressable's own pieces have no id: the inspector names the pressable, which is what a test clicks.
        {"kayitOlBtnEtkiAlan", "kayitOlBtnEtkiAlan", "Pressable"},
        {"girisBtnEtkiAlan", "girisBtnEtkiAlan", "Pressable"},
        // The underline lies over the tab's lower edge and has an id of its own.
        {"altCizgi", "altCizgi", "RectShape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointAt);
        pointAt(*app, c.pointAt);
        const auto shown = app->window().inspected();
        ASSERT_TRUE(shown) << "nothing inspected";
        EXPECT_EQ(shown->id, c.id);
        EXPECT_EQ(shown->kind, c.kind);
        const Rect b = app->find(c.id)->contentBounds();
        EXPECT_EQ(shown->bounds.x, b.x);
        EXPECT_EQ(shown->bounds.width, b.width);
    }
    pointAt(*app, "kayitOlBtnEtkiAlan");
    const Rect b = area->contentBounds();
    EXPECT_EQ(describe(*app->window().inspected()),
              "kayitOlBtnEtkiAlan · Pressable · " + std::to_string(std::lround(b.x)) + ", " +
                  std::to_string(std::lround(b.y)) + " · " + std::to_string(std::lround(b.width)) + " × " +
                  std::to_string(std::lround(b.height)));
    EXPECT_GT(outlinePixels(*app, *area), before + 20) << "no outline drawn around the object";

    QTest::keyClick(app->focusWidget(), Qt::Key_F12);
    app->settle();
    EXPECT_FALSE(app->window().isInspecting());
    EXPECT_FALSE(app->window().inspected());
    EXPECT_EQ(outlinePixels(*app, *area), before) << "the outline stayed after F12";
    EXPECT_EQ(app->platform().screens->currentName(), "welcomePage") << "F12 went on to the screen";
}

TEST(Inspector, FollowsTheSceneUnderAStillPointer)
{
    auto app = openHomeWindow();
    app->window().setInspecting(true);
    pointAt(*app, "krediGroup");
    ASSERT_TRUE(app->window().inspected());
    EXPECT_EQ(app->window().inspected()->id, "krediGroup");
    app->screenshot("inspector-home");

    // The credit screen comes up under the same pointer: the inspector names what is there now.
    app->platform().screens->gotoScreen("krediSayfa");
    ASSERT_TRUE(app->waitForScene("krediSayfa"));
    ASSERT_TRUE(app->waitForStill());
    const auto shown = app->window().inspected();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->id, "krediGroup");
    pointAt(*app, "kalanKredi");
    ASSERT_TRUE(app->window().inspected());
    EXPECT_EQ(app->window().inspected()->id, "kalanKredi");
    app->screenshot("inspector-credit");
}

} // namespace
} // namespace kv::test
