// What a person sees of the layouts that take texts from the service: a long name on the home card, in
// the side menu, in the monthly ranking, on the profile and beside an answer's faces, and the two info
// tabs of the welcome screen, in the real window.
#include "tests/window/windowFixture.h"

#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/display/stage.h"
#include "platform/display/textFit.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "platform/qt/qtWindow.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

#include <cmath>
#include <functional>

namespace kv::test {
namespace {

// Makes a one-colour picture of w by h pixels and returns it as JPEG bytes, encoded in memory, for
// the scripted service to hand out as a file. The buffer writes into `bytes`, which therefore has
// to be declared before it and outlive it.
std::string jpegOf(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes.toStdString();
}

TEST(Screens, ALongNameStaysInsideTheHomeCardAndTheMenu)
{
    // The lambda changes the signed-in user's data before the window opens, so the home card and
    // the menu both get the long name from the start.
    auto app = openHomeWindow(
        "3", [](nlohmann::json& user) { user["nameSurname"] = "Ayşegül Nurhayat Kılıçarslan-Büyükdoğanoğulları"; });
    app->screenshot("long-name-home");
    app->click("yanMenuBtn");
    ASSERT_TRUE(app->waitForStill());
    auto* name = dynamic_cast<TextObject*>(app->find("yanMenuAdSoyad"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(textFits(*name, {.maxWidth = 200, .maxLines = 2}));
    app->screenshot("long-name-menu");
}

// The white name stands on the teal band, both lines of it: beside each of its rows the band is there.
// A name of two full-size lines is the one that reaches lowest.
TEST(Screens, BothLinesOfANameInTheMenuStandOnTheBand)
{
    // Each name gets a fresh window, because the name is part of the sign-in data that the window
    // opens with.
    for (const char* full : {"Elif Gülşah Yıldız-Çağlayanoğlu", "Ayşegül Nurhayat Kılıçarslan-Büyükdoğanoğulları"}) {
        SCOPED_TRACE(full);
        auto app = openHomeWindow("3", [&](nlohmann::json& user) { user["nameSurname"] = full; });
        app->click("yanMenuBtn");
        ASSERT_TRUE(app->waitForStill());
        auto* name = dynamic_cast<TextObject*>(app->find("yanMenuAdSoyad"));
        ASSERT_NE(name, nullptr);
        // size() counts UTF-8 bytes, not letters; the two names differ in it, so neither
        // screenshot overwrites the other.
        app->screenshot("menu-name-" + std::to_string(std::string(full).size()));
        const QImage shown = app->window().grab().toImage();
        const QTransform toWindow = app->window().contentToWidget();
        const Rect b = name->contentBounds();
        int paleRows = 0;
        // Goes down the name's box in steps of 2 content units, keeping 1 unit inside its top and
        // bottom, and looks at the point 10 units left of the text, where there is background and
        // no letter.
        for (double y = b.y + 1; y < b.y + b.height - 1; y += 2) {
            // Two conversions: content units to window coordinates, then times the pixel ratio,
            // because the grabbed image is in device pixels. At a ratio of 2, window point (30,
            // 50) is image pixel (60, 100).
            const QPoint beside = (toWindow.map(QPointF(b.x - 10, y)) * shown.devicePixelRatio()).toPoint();
            const QColor c = shown.pixelColor(beside);
            // The comparison adds 1 for a pale row and 0 otherwise. All three channels must be
            // above 200: white (255, 255, 255) counts, while a colour with a red of 0 does not,
            // however bright its green and blue.
            paleRows += c.red() > 200 && c.green() > 200 && c.blue() > 200;
        }
        EXPECT_EQ(paleRows, 0) << "white on white beside " << paleRows << " rows of the name";
    }
}

TEST(Screens, TheOpenMenuReachesTheLeftEdgeAtAnyWindowSize)
{
    auto app = openHomeWindow("3");
    app->click("yanMenuBtn");
    ASSERT_TRUE(app->waitForStill());
    const Rect area = app->platform().stage->actualContentArea();
    // The sizes differ in proportions as well as in scale, so the content's left edge can fall
    // between two pixels, where a thin line would show.
    for (const QSize size : {QSize(360, 640), QSize(377, 700), QSize(411, 731), QSize(523, 930), QSize(301, 599)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        app->window().resize(size);
        app->settle();
        app->screenshot("menu-" + std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const QImage shown = app->window().grab().toImage();
        // Read again after each resize, since the mapping from content to window depends on the
        // window's size.
        const QTransform toWindow = app->window().contentToWidget();
        // The first column of pixels of the content area, beside the band and beside the entries: the
        // menu's own colour there, as a few pixels further in, not what lies behind the menu.
        for (const double y : {area.y + 100, area.y + 600}) {
            // Rounding x up gives the first column that lies wholly inside the content: an edge at
            // 12.3 gives column 13, as column 12 is only partly covered. An edge at exactly 12
            // stays at 12.
            const QPointF edge = toWindow.map(QPointF(area.x, y)) * shown.devicePixelRatio();
            const QPoint first(static_cast<int>(std::ceil(edge.x())), static_cast<int>(edge.y()));
            EXPECT_EQ(shown.pixelColor(first).name().toStdString(),
                      shown.pixelColor(first + QPoint(4, 0)).name().toStdString())
                << "a line at the menu's edge, row " << y;
        }
    }
}

// longNameIn recognises this name by its first word, "Ayşegül", so the two must be changed
// together.
const std::string kLongName = "Ayşegül Nurhayat Kılıçarslan-Büyükdoğanoğulları";

// The text under `under` (the object itself when it is one) that begins as the long name does.
const TextObject* longNameIn(WindowHarness& app, const std::string& under)
{
    // Depth first, children in order, so the first match wins. It is a std::function because the
    // lambda calls itself.
    std::function<const TextObject*(const DisplayObject&)> search = [&](const DisplayObject& o) -> const TextObject* {
        // A text object ends its branch, matching or not. Only the beginning is compared, so a
        // name that was shortened on the way to the screen is still found.
        if (const auto* text = dynamic_cast<const TextObject*>(&o))
            return text->text().starts_with("Ayşegül") ? text : nullptr;
        if (const auto* group = dynamic_cast<const Group*>(&o))
            for (int i = 0; i < group->numChildren(); ++i)
                if (const TextObject* found = search(*group->child(i)))
                    return found;
        return nullptr;
    };
    // An id that is not on the screen gives null, the same as no match, so a test can poll with
    // this while the screen is still filling.
    const DisplayObject* root = app.find(under);
    return root ? search(*root) : nullptr;
}

TEST(Screens, ALongNameStaysInsideTheRankingRow)
{
    auto app = openHomeWindow("2");
    // Scripted before the click that opens the ranking, so the list is ready when it is asked for.
    // The long name is in the row with listOrder 2, the one looked up below as "siralama-2"; its
    // score comes as text, the others' as numbers.
    app->service().answer(
        "competition/teacher/monthly",
        nlohmann::json{{"status", 1},
                       {"list",
                        {{{"listOrder", 1}, {"nameSurname", "Zeynep Demir"}, {"score", 42}, {"isSelfStat", false}},
                         {{"listOrder", 2}, {"nameSurname", kLongName}, {"score", "31"}, {"isSelfStat", true}},
                         {{"listOrder", 3}, {"nameSurname", "Can Ak"}, {"score", 7}, {"isSelfStat", false}}}}});
    app->click("siralamaGroup");
    ASSERT_TRUE(app->waitForScene("eniyilerSayfa"));
    // The rows depend on the service's answer, so the scene being open is not enough: wait until
    // the name itself can be found.
    ASSERT_TRUE(app->waitFor([&] { return longNameIn(*app, "siralama-2") != nullptr; }));
    const TextObject* name = longNameIn(*app, "siralama-2");
    // The limit is the text's own wrap width, so the test follows the layout if the row is made
    // wider or narrower.
    EXPECT_TRUE(textFits(*name, {.maxWidth = name->wrapWidth(), .maxLines = 2})) << name->text();
    app->screenshot("long-name-ranking");
}

TEST(Screens, ALongNameClassAndCityStayInsideTheProfileRows)
{
    WindowHarnessOptions options;
    options.handshake = loggedInAs("3");
    // A reference into options.handshake, so the edits below change the sign-in answer itself and
    // have to come before the harness is built from the options.
    auto& user = options.handshake["userInfo"];
    user["nameSurname"] = kLongName;
    user["county"] = {{"name", kLongName}, {"countyID", "34"}};
    user["meta"]["class"] = {{"className", kLongName}, {"classID", "8"}};
    WindowHarness app(options);
    // The user's meta is also served on its own; it repeats the edited one, so that a later check
    // does not bring back another class.
    app.service().answer("user/meta/check", user["meta"]);
    app.service().answer("user/setpushtoken", nlohmann::json{{"status", 1}});
    // The class and county lists carry the same ids (8 and 34) and the same long name as the
    // user's data, so the rows show the long name whichever of the two they take it from.
    app.service().answer("class/list", nlohmann::json::array({{{"className", kLongName}, {"classID", "8"}}}));
    app.service().answer("county/list", nlohmann::json::array({{{"name", kLongName}, {"countyID", "34"}}}));
    app.start();
    ASSERT_TRUE(app.waitForScene("homePage"));
    app.click("profilGroup");
    ASSERT_TRUE(app.waitForScene("profileEditPage"));
    for (const char* row : {"profilAdSoyad", "sinifSecGroup", "sehirSecGroup"}) {
        const TextObject* text = longNameIn(app, row);
        ASSERT_NE(text, nullptr) << row;
        // One line only here, where the menu and the ranking allow two.
        EXPECT_TRUE(textFits(*text, {.maxWidth = text->wrapWidth(), .maxLines = 1})) << row << ": " << text->text();
    }
    app.screenshot("long-name-profile");
}

TEST(Screens, ALongTeacherNameStaysClearOfTheAnswersFaces)
{
    auto app = openHomeWindow("3");
    app->service().answerFile("question/2026/12/q1.jpg", jpegOf(600, 800));
    app->service().answerFile("answer/2026/12/a1.jpg", jpegOf(800, 600));
    const std::string files = app->service().filesUrl();
    const nlohmann::json params = answeredQuestion(files, kLongName);
    app->platform().screens->gotoScreen("soruDetaySayfa", {Effect::None, 0, params});
    ASSERT_TRUE(app->waitForScene("soruDetaySayfa"));
    app->click("cevapBtn");
    // The answer's page has slid in and its picture arrived with the faces.
    const double pageX = app->platform().stage->actualContentArea().x;
    // Both conditions are needed before measuring: the page within half a unit of its resting
    // place at the content's left edge, and the first face present. Measured during the slide, the
    // positions would not be the final ones.
    ASSERT_TRUE(app->waitFor([&] {
        const DisplayObject* page = app->find("cevapSayfasi");
        return page && std::abs(page->x() - pageX) < 0.5 && app->find("smiley0") != nullptr;
    }));
    const TextObject* name = longNameIn(*app, "cevapSayfasi");
    ASSERT_NE(name, nullptr);
    const Rect face = app->find("smiley0")->contentBounds();
    const Rect drawn = name->contentBounds();
    // The right end of the name is its left edge plus the width actually drawn, not the width of
    // its box. A name starting at 20 and drawn 150 wide ends at 170, and the first face must start
    // beyond that.
    EXPECT_LT(drawn.x + drawnSize(*name).width, face.x) << name->text();
    app->screenshot("long-name-answer");
}

TEST(Screens, TheInfoTabsShowTheirPages)
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    WindowHarness app(options);
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    // Both tabs are opened in the same window, one after the other; each wait lets the change of
    // page finish before its screenshot is taken.
    for (const char* tab : {"tab2", "tab3"}) {
        app.click(tab);
        ASSERT_TRUE(app.waitForStill());
        ASSERT_NE(app.find(tab), nullptr);
        app.screenshot(std::string("welcome-") + tab);
    }
}

} // namespace
} // namespace kv::test
