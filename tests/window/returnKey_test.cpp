// Return in a form's last field presses the form's main button once: one request, one answer, one alert.
#include "tests/window/windowFixture.h"

#include "platform/native/nativeField.h"
#include "platform/platform.h"

#include <QTest>

namespace kv::test {
namespace {

// Text reaches a field the way a person's keys do: the focus is moved to the field called `id`,
// then the keys go to whichever widget holds the focus. The first settle lets the focus change
// take effect before the keys are sent. The focus stays in the field afterwards, so a test can
// press Return on app.focusWidget() straight after the last call.
void typeInto(WindowHarness& app, const std::string& id, const std::string& text)
{
    app.platform().natives->setKeyboardFocus(app.field(id));
    app.settle();
    QTest::keyClicks(app.focusWidget(), QString::fromStdString(text));
    app.settle();
}

// The scripted refusal (status 0 with an error) ends in an alert, which is the sign that the
// answer has arrived.
TEST(ReturnKey, InTheLastFieldOfTheLoginSendsOneRequest)
{
    auto app = openWelcomeWindow();
    app->service().answer("user/login", nlohmann::json{{"status", 0}, {"errors", {"Şifre hatalı"}}});
    typeInto(*app, "telNoText", "5550000001");
    typeInto(*app, "sifreText", "yanlis");
    QTest::keyClick(app->focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(app->waitFor([&] { return !app->platform().natives->openAlerts().empty(); }));
    ASSERT_TRUE(app->waitForStill()); // a second request would have been answered by now
    EXPECT_EQ(app->requests("user/login").size(), 1u);
    EXPECT_EQ(app->platform().natives->openAlerts().size(), 1u);
}

// The form is reached by two clicks, each followed by a wait until the window is still, so that
// the next click or key meets a settled screen.
TEST(ReturnKey, InTheForgottenPasswordFieldSendsOneRequest)
{
    auto app = openWelcomeWindow();
    app->service().answer("user/password/reset", nlohmann::json{{"status", 1}, {"message", "Gönderildi"}});
    app->click("girisBtnEtkiAlan");
    ASSERT_TRUE(app->waitForStill());
    app->click("sifremiUnuttumBtn");
    ASSERT_TRUE(app->waitForStill());
    typeInto(*app, "telNoTextSifremiUnuttum", "5550000001");
    QTest::keyClick(app->focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(app->waitFor([&] { return !app->requests("user/password/reset").empty(); }));
    ASSERT_TRUE(app->waitForStill());
    EXPECT_EQ(app->requests("user/password/reset").size(), 1u);
}

// Only the second password is filled in, so the form's own check stops the sending: one alert and
// no user/register request.
TEST(ReturnKey, InTheLastRegistrationFieldChecksTheFormOnce)
{
    auto app = openWelcomeWindow();
    app->click("kayitOlBtnEtkiAlan");
    ASSERT_TRUE(app->waitForStill()); // the panel slides in
    typeInto(*app, "sifreTextRegister2", "gizli123");
    QTest::keyClick(app->focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(app->waitFor([&] { return !app->platform().natives->openAlerts().empty(); }));
    ASSERT_TRUE(app->waitForStill());
    EXPECT_EQ(app->platform().natives->openAlerts().size(), 1u) << "two alerts stacked";
    EXPECT_TRUE(app->requests("user/register").empty());
}

// The panel is opened by the launch link instead of by clicks, so the link and the scripted answer
// are both set before start().
TEST(ReturnKey, InTheNewPasswordFromTheLinkSendsOneRequest)
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    options.launchUrl = "kovalen://reset?12345,5551234567";
    WindowHarness app(options);
    app.service().answer("user/password/reset/change", nlohmann::json{{"status", 0}, {"errors", {"Kod hatalı"}}});
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    // The field may not exist yet when this is first asked, hence the null test before the
    // visibility test.
    ASSERT_TRUE(app.waitFor([&] {
        NativeField* f = app.field("yeniSifreTekrarText");
        return f && f->isEffectivelyVisible();
    })) << "the new-password panel did not open";
    ASSERT_TRUE(app.waitForStill());
    typeInto(app, "yeniSifreText", "yeni1234");
    typeInto(app, "yeniSifreTekrarText", "yeni1234");
    QTest::keyClick(app.focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(app.waitFor([&] { return !app.requests("user/password/reset/change").empty(); }));
    // A second request would come after the first, so the count is taken only once the window is
    // still.
    ASSERT_TRUE(app.waitForStill());
    EXPECT_EQ(app.requests("user/password/reset/change").size(), 1u);
}

} // namespace
} // namespace kv::test
