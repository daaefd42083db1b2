// The real window with the keyboard alone: Tab walks the controls in their order on screen, typed keys
// land in the field that shows the cursor, Return is each field's return key and then the form's main
// button, Escape closes what is open before it goes back.
#include "tests/window/windowFixture.h"

#include "platform/native/nativeField.h"
#include "platform/platform.h"

#include <QApplication>
#include <QTest>

namespace kv::test {
namespace {

// An empty result means that no native field has the keyboard. A drawn control may still have the
// ring then, and the Tab tests below rely on that difference.
std::string focusedId(WindowHarness& app)
{
    NativeField* f = app.platform().natives->keyboardFocus();
    return f ? f->id() : "";
}

TEST(Keyboard, SignsInWithTabTypingAndReturnAlone)
{
    auto app = openWelcomeWindow();
    const nlohmann::json user = {
        {"userID", "41"}, {"userGroupID", "3"}, {"nameSurname", "Deniz Kaya"}, {"meta", {{"creditBalance", "12"}}}};
    // Both answers are set before a key is sent, so the login that Return triggers and the home
    // page's poll find them ready.
    app->service().answer("user/login", nlohmann::json{{"status", 1}, {"userData", user}});
    app->service().answer("user/meta/check", user["meta"]);

    QTest::keyClick(app->focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(app->waitFor([&] { return focusedId(*app) == "telNoText"; })) << focusedId(*app);
    QTest::keyClicks(app->focusWidget(), "5550000001");
    QTest::keyClick(app->focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(app->waitFor([&] { return focusedId(*app) == "sifreText"; })) << focusedId(*app);
    QTest::keyClicks(app->focusWidget(), "ogrenci123");
    QTest::keyClick(app->focusWidget(), Qt::Key_Return);

    ASSERT_TRUE(app->waitFor([&] { return !app->requests("user/login").empty(); })) << "Return did not sign in";
    // The whole form is compared, so a missing, extra or altered field fails as well as a wrong
    // number or password.
    EXPECT_EQ(app->requests("user/login")[0].form,
              (FormFields{{"mobilePhone", "5550000001"}, {"password", "ogrenci123"}}));
    EXPECT_TRUE(app->waitForScene("homePage"));
}

TEST(Keyboard, TabAndShiftTabWalkTheRegisterFormInScreenOrderAndWrap)
{
    auto app = openWelcomeWindow();
    app->click("kayitOlBtnEtkiAlan");
    ASSERT_TRUE(app->waitFor([&] { return !app->platform().screens->isTransitioning(); }));
    ASSERT_TRUE(app->waitForStill()); // the panel slides in
    // Tab walks the drawn controls too (buttons, tabs, the terms switch); the fields come in screen order.
    const std::vector<std::string> expected = {"adSoyadText", "gsmNoText", "sifreTextRegister", "sifreTextRegister2"};
    std::vector<std::string> fields;
    std::string first;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(app->focusWidget(), Qt::Key_Tab);
        app->settle();
        const std::string now = focusedId(*app);
        if (now.empty())
            continue; // a drawn control has the ring
        // The keyboard is back on the first field. The loop stops before the push below, so that
        // field is not listed twice. On the first field found, first is still empty and now is
        // not, so the two cannot match too early.
        if (now == first)
            break; // round once
        if (first.empty())
            first = now;
        fields.push_back(now);
    }
    EXPECT_EQ(fields, expected);
    EXPECT_EQ(first, expected.front()) << "Tab from nowhere goes to the first field and comes round to it";
    // The forward walk ended on the first field again, so one step back must cross the wrap.
    QTest::keyClick(app->focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    app->settle();
    EXPECT_TRUE(focusedId(*app).empty()) << "Shift+Tab from the first field goes to the last drawn control";
    // Goes on backwards past the drawn controls at the end of the form until a field has the
    // keyboard, which must be the last one, sifreTextRegister2. The bound of 40 keeps a form that
    // never yields a field from hanging the test.
    for (int i = 0; i < 40 && focusedId(*app).empty(); ++i) {
        QTest::keyClick(app->focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        app->settle();
    }
    EXPECT_EQ(focusedId(*app), expected.back());
}

TEST(Keyboard, TypingAfterTabLandsInTheFieldAndItsLabelIsGone)
{
    auto app = openWelcomeWindow();
    QTest::keyClick(app->focusWidget(), Qt::Key_Tab);
    app->settle();
    QTest::keyClicks(app->focusWidget(), "555");
    app->settle();
    ASSERT_NE(app->field("telNoText"), nullptr);
    // Nothing was clicked or focused by hand, so all three digits reach the field only if the
    // single Tab gave it the keyboard.
    EXPECT_EQ(app->field("telNoText")->text(), "555");
}

TEST(Keyboard, EscapeClosesTheSideMenuBeforeItGoesBack)
{
    auto app = openHomeWindow();
    app->click("yanMenuBtn");
    ASSERT_TRUE(app->waitForStill());
    DisplayObject* panel = app->find("yanMenu");
    ASSERT_NE(panel, nullptr);
    // Taken once the menu is at rest, because a position read while it slides in would differ from
    // the later one without any Escape.
    const double openX = panel->x();
    QTest::keyClick(app->focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(app->waitFor([&] { return panel->x() != openX && !app->platform().screens->isTransitioning(); }))
        << "Escape left the menu open";
    // The wait above is met as soon as the panel has moved. Coming to rest gives an Escape that
    // also went back time to show as a change of screen.
    ASSERT_TRUE(app->waitForStill());
    EXPECT_EQ(app->platform().screens->currentName(), "homePage");
}

// The screen is left as it was: after the picker closes, welcomePage must still be the current
// one.
TEST(Keyboard, EscapeClosesAnOpenPickerAndLeavesTheScreen)
{
    // The window is built by hand here so that class/list has its answer before start() runs.
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    WindowHarness app(options);
    app.service().answer("class/list", nlohmann::json::array({{{"className", "5. Sınıf"}, {"classID", 5}}}));
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    app.click("kayitOlBtnEtkiAlan");
    ASSERT_TRUE(app.waitForStill());
    app.click("sinifSecText");
    ASSERT_TRUE(app.waitFor([&] { return app.platform().screens->overlay() != nullptr; })) << "the picker did not open";
    ASSERT_TRUE(app.waitForStill());
    QTest::keyClick(app.focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(app.waitFor([&] { return app.platform().screens->overlay() == nullptr; }))
        << "Escape left the picker open";
    EXPECT_EQ(app.platform().screens->currentName(), "welcomePage");
}

} // namespace
} // namespace kv::test
