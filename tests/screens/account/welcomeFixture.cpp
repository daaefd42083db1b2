#include "tests/screens/account/welcomeFixture.h"

#include "platform/navigation/screenManager.h"

#include <algorithm>

namespace kv::test {

namespace {

class StandInScreen : public Screen {
public:
    void create(Group&, const nlohmann::json&) override {}
};

} // namespace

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
    o.registerExtra = [](ScreenManager& screens) {
        for (const char* home : {"homePage", "homePageOgretmen"})
            if (!screens.isRegistered(home))
                screens.registerScreen(home, [] { return std::make_unique<StandInScreen>(); });
    };
    return o;
}

void WelcomeTest::startApp(HarnessOptions o, const nlohmann::json& classes)
{
    m_app.reset(); // one harness at a time
    m_app = std::make_unique<AppHarness>(std::move(o));
    if (classes.is_null())
        m_app->service().answerText("class/list", "404");
    else
        m_app->service().answer("class/list", classes);
    m_app->start();
    ASSERT_TRUE(m_app->waitForScene("welcomePage", 3000));
    m_app->advance(600);
    (void)analyticsScreens();
}

std::string WelcomeTest::fieldText(const std::string& id)
{
    const auto reply = m_app->driver({{"cmd", "field"}, {"id", id}});
    EXPECT_TRUE(reply.value("ok", false)) << id;
    return reply.value("text", std::string());
}

bool WelcomeTest::isVisible(const std::string& id)
{
    const auto reply = m_app->find(id);
    return reply.value("found", false) && reply.value("visible", false);
}

std::string WelcomeTest::text(const std::string& id)
{
    return m_app->find(id).value("text", std::string());
}

nlohmann::json WelcomeTest::topAlert()
{
    const auto alerts = m_app->alerts();
    if (alerts.empty()) {
        ADD_FAILURE() << "no alert open";
        return nlohmann::json::object();
    }
    return alerts.back();
}

void WelcomeTest::fill(const std::string& id, const std::string& value)
{
    m_app->type(id, value);
    m_app->driver({{"cmd", "blur"}});
}

void WelcomeTest::touchAt(double x, double y)
{
    m_app->driver({{"cmd", "touch"}, {"phase", "began"}, {"x", x}, {"y", y}});
    m_app->driver({{"cmd", "touch"}, {"phase", "ended"}, {"x", x}, {"y", y}});
}

void WelcomeTest::tapAndSettle(const std::string& id)
{
    m_app->tap(id);
    m_app->advance(400);
}

std::vector<std::string> WelcomeTest::analyticsScreens()
{
    return m_app->driver({{"cmd", "analytics"}}).value("screens", std::vector<std::string>{});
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
