/*
 * Exercises the signed-out start screen: its sliding tabs, the back key, the input limits, the
 * password label and the bar that switches between forms. A test starts the app, sends taps or
 * keys through the harness, moves time on and reads back positions, field states and two logs, the
 * analytics screens and the action trail. Reading the analytics screens also empties them, so each
 * check covers what happened since the previous read, while the action trail keeps growing.
 */
#include "app/globals.h"
#include "tests/screens/account/welcomeFixture.h"
#include "tests/support/releaseChecks.h"

namespace kv::test {
namespace {

using WelcomePage = WelcomeTest;

double leftEdge(AppHarness& app, const std::string& id)
{
    return app.find(id)["bounds"][0].get<double>();
}

TEST_F(WelcomePage, TabsSlideInFromTheSideOfTheirNumber)
{
    startApp();
    app().tap("tab3");
    // 90 ms falls in the middle of the slide and the further 200 ms lies past its end, so these
    // two advances bracket the animation.
    app().advance(90);
    EXPECT_GT(leftEdge(app(), "hakkindaScroll"), 0); // coming in from the right
    app().advance(200);
    EXPECT_EQ(leftEdge(app(), "hakkindaScroll"), 0);

    app().tap("tab2");
    app().advance(90);
    EXPECT_LT(leftEdge(app(), "nasilCalisirScroll"), 0); // from the left
    EXPECT_GT(leftEdge(app(), "hakkindaScroll"), 0);     // tab 3 leaves to the right
    app().advance(200);
    EXPECT_EQ(leftEdge(app(), "nasilCalisirScroll"), 0);
    EXPECT_EQ(analyticsScreens(), (std::vector<std::string>{"/hakkinda", "/nasilCalisir"}));

    app().tap("tab1");
    app().advance(300);
    EXPECT_TRUE(isVisible("telNoText"));
    // The two names read above are gone from the log, and returning to the first tab adds none.
    EXPECT_TRUE(analyticsScreens().empty());
}

TEST_F(WelcomePage, BackKeyKeepsTheAppOpenOnlyWhereThePlatformWouldCloseIt)
{
    struct Case {
        const char* platform;
        bool consumed;
    } cases[] = {{"Android", true}, {"Linux", false}, {"iPhone OS", false}};
    for (const auto& c : cases) {
        startApp(options(c.platform));
        // Typing gives the field focus, which shows what the key did: a consumed "back" takes the
        // focus away, an ignored one leaves it.
        app().type("telNoText", "555");
        const auto reply = app().driver({{"cmd", "key"}, {"name", "back"}});
        EXPECT_EQ(reply["consumed"], nlohmann::json({c.consumed, c.consumed})) << c.platform;
        EXPECT_EQ(app().scene(), "welcomePage") << c.platform;
        EXPECT_EQ(app().driver({{"cmd", "field"}, {"id", "telNoText"}}).value("focused", true), !c.consumed)
            << c.platform;
        // An ordinary letter key is left unconsumed on each of these platforms.
        EXPECT_EQ(app().driver({{"cmd", "key"}, {"name", "a"}})["consumed"], nlohmann::json({false, false}));
    }
}

TEST_F(WelcomePage, FieldsCutTypingToTheirByteLimits)
{
    const std::string sh = "ş"; // two bytes
    std::string sixteenSh, fifteenSh;
    for (int i = 0; i < 16; ++i)
        sixteenSh += sh;
    fifteenSh = sixteenSh.substr(0, 30);
    // Limits count bytes but cut between letters. Sixteen "ş" are 32 bytes and 15 of them fill the
    // limit of 30. With an "a" in front, the fifteenth "ş" would take bytes 30 and 31, so it is
    // dropped whole and 29 bytes remain.
    struct Case {
        const char* id;
        std::string typed, kept;
    } cases[] = {
        {"telNoText", "555000000123", "55500000012"},
        {"sifreText", sixteenSh, fifteenSh},
        {"sifreText", "a" + fifteenSh, "a" + fifteenSh.substr(0, 28)},
        {"gsmNoText", "555111223344", "55511122334"},
        {"sifreTextRegister", sixteenSh, fifteenSh},
        {"kodText", "123456", "12345"},
        {"telNoTextSifremiUnuttum", "555000000123", "55500000012"},
        {"yeniSifreTekrarText", std::string(31, 'x'), std::string(30, 'x')},
        {"adSoyadText", std::string(51, 'x'), std::string(50, 'x')},
    };
    startApp();
    for (const auto& c : cases) {
        app().driver({{"cmd", "type"}, {"id", c.id}, {"text", c.typed}, {"clear", true}});
        EXPECT_EQ(fieldText(c.id), c.kept) << c.id;
        app().driver({{"cmd", "blur"}});
    }
}

TEST_F(WelcomePage, PasswordFieldShowsItsLabelPlainAndMasksTypedText)
{
    startApp();
    auto field = app().driver({{"cmd", "field"}, {"id", "sifreText"}});
    // The label is the text of the empty field itself, so masking must be off or the label would
    // be unreadable.
    EXPECT_EQ(field["text"], "ŞİFRE");
    EXPECT_FALSE(field["secure"].get<bool>());
    app().type("sifreText", "abc");
    EXPECT_TRUE(app().driver({{"cmd", "field"}, {"id", "sifreText"}})["secure"].get<bool>());
    // Emptying the field and leaving it must undo both changes: the label returns and the masking
    // ends.
    app().driver({{"cmd", "type"}, {"id", "sifreText"}, {"text", ""}, {"clear", true}});
    app().driver({{"cmd", "blur"}});
    field = app().driver({{"cmd", "field"}, {"id", "sifreText"}});
    EXPECT_EQ(field["text"], "ŞİFRE");
    EXPECT_FALSE(field["secure"].get<bool>());
}

TEST_F(WelcomePage, PanelSwitchesLogTheirNames)
{
    startApp();
    tapAndSettle("kayitOlBtnEtkiAlan");
    tapAndSettle("girisBtnEtkiAlan");
    tapAndSettle("sifremiUnuttumBtn");
    tapAndSettle("girisBtnEtkiAlan");
    // Four taps give three names, since opening the forgotten password panel logs no screen. The
    // action trail below records all four.
    EXPECT_EQ(analyticsScreens(), (std::vector<std::string>{"/kayitOl", "/girisYap", "/girisYap"}));
    EXPECT_EQ(globals().actions.getActions(),
              "kayitOlBtnEtkiAlan >> girisBtnEtkiAlan >> sifremiUnuttumBtn >> girisBtnEtkiAlan");
}

// A half of the bottom bar switches the form only when the finger lifts over the half it went down on:
// slid onto the other half, it switches to neither.
TEST_F(WelcomePage, ABottomBarHalfActsOnlyWhenReleasedOverIt)
{
    startApp();
    // The width of one half is the distance to the same spot on the other half, so the finger
    // surely ends there.
    const double half = app().find("kayitOlBtnEtkiAlan")["bounds"][2].get<double>();
    app().pressAndMove("kayitOlBtnEtkiAlan", -half, 0); // onto "GİRİŞ"
    app().advance(300);
    EXPECT_EQ(globals().actions.getActions(), "");

    // The condition relies on the trail still being empty, as just checked. The single entry
    // afterwards shows that the bar acted once.
    expectActsOnlyWhenReleasedOverIt(app(), "kayitOlBtnEtkiAlan",
                                     [] { return !globals().actions.getActions().empty(); });
    EXPECT_EQ(globals().actions.getActions(), "kayitOlBtnEtkiAlan");
    EXPECT_EQ(analyticsScreens(), (std::vector<std::string>{"/kayitOl"}));
}

} // namespace
} // namespace kv::test
