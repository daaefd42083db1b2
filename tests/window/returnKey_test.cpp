// Return in a form's last field presses the form's main button once: one request, one answer, one alert.
#include "tests/window/windowFixture.h"

#include "platform/native/nativeField.h"
#include "platform/platform.h"

#include <QTest>

namespace kv::test {
namespace {

std::unique_ptr<WindowHarness> openWelcome()
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    auto app = std::make_unique<WindowHarness>(options);
    app->start();
    EXPECT_TRUE(app->waitForScene("welcomePage"));
    return app;
}

void typeInto(WindowHarness& app, const std::string& id, const std::string& text)
{
    app.platform().natives->setKeyboardFocus(app.field(id));
    app.settle();
    QTest::keyClicks(app.focusWidget(), QString::fromStdString(text));
    app.settle();
}

TEST(ReturnKey, InTheLastFieldOfTheLoginSendsOneRequest)
{
    auto app = openWelcome();
    app->service().answer("user/login", nlohmann::json{{"status", 0}, {"errors", {"Şifre hatalı"}}});
    typeInto(*app, "telNoText", "5550000001");
    typeInto(*app, "sifreText", "yanlis");
    QTest::keyClick(app->focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(app->waitFor([&] { return !app->platform().natives->openAlerts().empty(); }));
    QTest::qWait(300); // a second request would have been answered by now
    EXPECT_EQ(app->requests("user/login").size(), 1u);
    EXPECT_EQ(app->platform().natives->openAlerts().size(), 1u);
}

TEST(ReturnKey, InTheForgottenPasswordFieldSendsOneRequest)
{
    auto app = openWelcome();
    app->service().answer("user/password/reset", nlohmann::json{{"status", 1}, {"message", "Gönderildi"}});
    app->click("girisBtnEtkiAlan");
    QTest::qWait(700);
    app->click("sifremiUnuttumBtn");
    QTest::qWait(700);
    typeInto(*app, "telNoTextSifremiUnuttum", "5550000001");
    QTest::keyClick(app->focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(app->waitFor([&] { return !app->requests("user/password/reset").empty(); }));
    QTest::qWait(300);
    EXPECT_EQ(app->requests("user/password/reset").size(), 1u);
}

} // namespace
} // namespace kv::test
