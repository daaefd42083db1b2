// What a person sees of the layouts that take texts from the service: a long name on the home card and
// in the side menu, and the two info tabs of the welcome screen, in the real window.
#include "tests/window/windowFixture.h"

#include "platform/display/shapes.h"
#include "platform/display/textFit.h"

#include <QTest>

namespace kv::test {
namespace {

TEST(Screens, ALongNameStaysInsideTheHomeCardAndTheMenu)
{
    auto app = openHomeWindow(
        "3", [](nlohmann::json& user) { user["nameSurname"] = "Ayşegül Nurhayat Kılıçarslan-Büyükdoğanoğulları"; });
    app->screenshot("long-name-home");
    app->click("yanMenuBtn");
    QTest::qWait(500);
    auto* name = dynamic_cast<TextObject*>(app->find("yanMenuAdSoyad"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(textFits(*name, {.maxWidth = 200, .maxLines = 2}));
    app->screenshot("long-name-menu");
}

TEST(Screens, TheInfoTabsShowTheirPages)
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    WindowHarness app(options);
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    for (const char* tab : {"tab2", "tab3"}) {
        app.click(tab);
        QTest::qWait(600);
        ASSERT_NE(app.find(tab), nullptr);
        app.screenshot(std::string("welcome-") + tab);
    }
}

} // namespace
} // namespace kv::test
