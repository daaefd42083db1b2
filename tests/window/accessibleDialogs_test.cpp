// Every overlay opened from the keyboard, as a screen reader reads it in the real window: a modal dialog
// named by its title, the only thing read while it is up, with the focus (and the ring) inside it; Escape
// closes it and the focus is back on the control that opened it.
#include "tests/window/windowFixture.h"

#include "platform/access/keyboardFocus.h"
#include "platform/display/group.h"
#include "platform/native/nativeField.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "platform/qt/qtWindow.h"
#include "tests/support/fileBytes.h"
#include "tests/support/testPhotos.h"

#include <QAccessible>
#include <QTest>

#include <cmath>
#include <functional>
#include <string>

namespace kv::test {
namespace {

// Canned answers are registered before gotoScreen, so they are in place when the screen asks for
// its lists. The EXPECTs here record a failure but still hand the window back to the caller.
std::unique_ptr<WindowHarness> openProfile()
{
    auto app = openHomeWindow();
    app->service().answer("county/list", nlohmann::json::array({{{"name", "Adana"}, {"countyID", "1"}},
                                                                {{"name", "Ankara"}, {"countyID", "6"}}}));
    // json::array keeps the single class a list holding one object.
    app->service().answer("class/list", nlohmann::json::array({{{"className", "8. Sınıf"}, {"classID", "8"}}}));
    app->platform().screens->gotoScreen("profileEditPage");
    EXPECT_TRUE(app->waitForScene("profileEditPage"));
    EXPECT_TRUE(app->waitForStill()); // the city list arrives
    return app;
}

// An answered question.
std::unique_ptr<WindowHarness> openQuestion()
{
    auto app = openHomeWindow();
    const auto photo = app->dataDir().parent_path() / "q1.jpg";
    // One 600 by 800 JPEG serves as both the question's and the answer's photo.
    writeJpeg(photo.string(), 600, 800);
    app->service().answerFile("question/2026/12/q1.jpg", fileBytes(photo));
    app->service().answerFile("answer/2026/12/a1.jpg", fileBytes(photo));
    const std::string files = app->service().filesUrl();
    const nlohmann::json params = answeredQuestion(files, "Mehmet Öz");
    app->platform().screens->gotoScreen("soruDetaySayfa", {Effect::None, 0, params});
    EXPECT_TRUE(app->waitForScene("soruDetaySayfa"));
    return app;
}

// The same question on its CEVAP page, with the answer's photo and the report button.
std::unique_ptr<WindowHarness> openAnswer()
{
    auto app = openQuestion();
    app->click("cevapBtn");
    // The page counts as in place once its x is within half a unit of the content area's left
    // edge. The report button is awaited too, because a case tabs to it.
    const double pageX = app->platform().stage->actualContentArea().x;
    EXPECT_TRUE(app->waitFor([&] {
        const DisplayObject* page = app->find("cevapSayfasi");
        return page && std::abs(page->x() - pageX) < 0.5 && app->find("sikayetEtBtn") != nullptr;
    }));
    // Drops any drawn focus left from getting here, so the caller's Tab presses start without a
    // ring.
    KeyboardFocus::clear();
    return app;
}

// A native field holding the keyboard wins over the drawn ring; with neither, the result is null.
// The pointer can be compared directly with what find returns.
const DisplayObject* keyboardTarget(WindowHarness& app)
{
    if (NativeField* f = app.platform().natives->keyboardFocus())
        return f;
    const auto ring = KeyboardFocus::drawnFocus(*app.platform().stage);
    return ring ? ring->object : nullptr;
}

// Climbs the parent chain, and the layer itself counts as inside. A null object gives false, so a
// wait on this goes on while nothing has the focus.
bool isInside(const DisplayObject* object, const Group* layer)
{
    for (const DisplayObject* o = object; o; o = o->parent())
        if (o == layer)
            return true;
    return false;
}

TEST(AccessibleDialogs, EveryOverlayIsADialogTheKeyboardGoesIntoAndComesBackFrom)
{
    // Each case builds its own window through open, so no focus or overlay carries over from the
    // case before.
    struct Case {
        const char* opener;
        const char* title;
        std::function<std::unique_ptr<WindowHarness>()> open;
    } cases[] = {
        {"sehirSecGroup", "Şehir Seçin", openProfile},
        {"sifreDegistirBtn", "Şifre Değiştir", openProfile},
        {"sikayetEtBtn", "RAPOR ET", openAnswer},
        {"cevapZoomSayfaGit", "Fotoğraf", openAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        auto app = c.open();
        // At most 30 Tabs, so an unreachable opener fails the assertion below instead of looping
        // forever. Settling after each key lets the focus move before it is compared.
        for (int i = 0; i < 30 && keyboardTarget(*app) != app->find(c.opener); ++i) {
            QTest::keyClick(app->focusWidget(), Qt::Key_Tab);
            app->settle();
        }
        ASSERT_EQ(keyboardTarget(*app), app->find(c.opener))
            << "Tab never reached the opener; at " << (keyboardTarget(*app) ? keyboardTarget(*app)->id() : "nothing");
        QTest::keyClick(app->focusWidget(), Qt::Key_Space);
        // The overlay can already be set while its transition runs, so both conditions are awaited
        // before its contents are read.
        ASSERT_TRUE(app->waitFor([&] {
            return app->platform().screens->overlay() && !app->platform().screens->isTransitioning();
        })) << "nothing opened";
        ASSERT_TRUE(app->waitForStill());
        const Group* layer = app->platform().screens->overlay()->view();

        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&app->window());
        QAccessibleInterface* dialog = nullptr;
        for (int i = 0; i < root->childCount(); ++i) {
            QAccessibleInterface* child = root->child(i);
            if (child->role() == QAccessible::Dialog) {
                // Checked before the assignment, so a second dialog among the children is
                // reported.
                EXPECT_EQ(dialog, nullptr) << "two dialogs";
                dialog = child;
            } else if (!child->object()) {
                // A child without a QObject is a drawn control, and none may be listed next to the
                // dialog. Children backed by a widget are let through.
                ADD_FAILURE() << "read beside the dialog: " << child->text(QAccessible::Name).toStdString();
            }
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->text(QAccessible::Name).toStdString(), c.title);
        EXPECT_TRUE(dialog->state().modal);
        EXPECT_GT(dialog->childCount(), 0);
        ASSERT_TRUE(app->waitFor([&] { return isInside(keyboardTarget(*app), layer); }))
            << "the focus did not go into the dialog";
        // keyboardTarget reports a native field first, which would mask a ring still drawn under
        // the overlay, so the ring is checked separately. No ring is fine when a field has the
        // focus.
        if (const auto ring = KeyboardFocus::drawnFocus(*app->platform().stage)) {
            EXPECT_TRUE(isInside(ring->object, layer)) << "the ring is on " << ring->object->id() << " under it";
        }

        QTest::keyClick(app->focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(app->waitFor([&] { return app->platform().screens->overlay() == nullptr; })) << "still open";
        // The focus may return later than the overlay goes, so it gets its own wait.
        EXPECT_TRUE(app->waitFor([&] { return keyboardTarget(*app) == app->find(c.opener); }))
            << "the focus did not go back to the opener";
    }
}

} // namespace
} // namespace kv::test
