/*
 * Puts the real app on the welcome screen with a scripted service and walks it through
 * registration for the tests built on this fixture. startApp creates the harness and has to run
 * before any other helper, since they all work on it. reachSmsPanelByRegistering builds on
 * fillRegistration and adds the accepted answer and the button presses.
 */
#include "tests/screens/account/welcomeFixture.h"

#include "platform/navigation/screenManager.h"

#include <algorithm>

namespace kv::test {

nlohmann::json WelcomeTest::classList()
{
    return nlohmann::json::array({{{"className", "5. Sınıf"}, {"classID", 5}},
                                  {{"className", "6. Sınıf"}, {"classID", 6}},
                                  {{"className", "7. Sınıf"}, {"classID", 7}}});
}

HarnessOptions WelcomeTest::options(const std::string& platformName)
{
    HarnessOptions o;
    o.platformName = platformName;
    o.handshake = loggedOut();
    return o;
}

void WelcomeTest::startApp(HarnessOptions o, const nlohmann::json& classes)
{
    // Without the reset, the new harness would be constructed while the old one still exists,
    // because assignment destroys the old object last.
    m_app.reset(); // one harness at a time
    m_app = std::make_unique<AppHarness>(std::move(o));
    if (classes.is_null())
        m_app->service().answerText("class/list", "404");
    else
        m_app->service().answer("class/list", classes);
    m_app->start();
    // A failing ASSERT leaves only this function; the calling test carries on.
    ASSERT_TRUE(m_app->waitForScene("welcomePage", 3000));
    // Reading the analytics list also empties it, so tests see only the screens they cause
    // themselves.
    m_app->advance(600);
    (void)analyticsScreens();
}

void WelcomeTest::fillRegistration(const std::vector<std::string>& leaveEmpty)
{
    const auto wanted = [&](const std::string& name) {
        return std::find(leaveEmpty.begin(), leaveEmpty.end(), name) == leaveEmpty.end();
    };
    tapAndSettle("kayitOlBtnEtkiAlan");
    if (wanted("adSoyadText"))
        fill("adSoyadText", "Ayşe Yılmaz");
    if (wanted("gsmNoText"))
        fill("gsmNoText", "5551112233");
    if (wanted("sinifSecText")) {
        tapAndSettle("sinifSecText");
        m_app->tap("pickerItem-2");
        m_app->advance(900);
    }
    if (wanted("sifreTextRegister"))
        fill("sifreTextRegister", "gizli123");
    if (wanted("sifreTextRegister2"))
        fill("sifreTextRegister2", "gizli123");
    // Accepting the contract raises an alert, which must be dismissed before the form can be used
    // further.
    if (wanted("kullanimSozlesmesiBtn")) {
        m_app->tap("kullanimSozlesmesiBtn");
        m_app->pressAlert("Tamam");
    }
}

void WelcomeTest::reachSmsPanelByRegistering()
{
    m_app->service().answer("user/register", nlohmann::json{{"status", 1}, {"message", "Kayıt tamam"}});
    fillRegistration();
    m_app->tap("registerBtn");
    m_app->advance(100);
    ASSERT_EQ(topAlert().value("title", ""), "Tebrikler");
    m_app->pressAlert("Tamam");
    m_app->advance(400);
}

} // namespace kv::test
