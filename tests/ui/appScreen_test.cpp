/*
 * Checks what screens share, namely the back key, header button, password field rules and overlay
 * handling, by opening a small probe screen inside the running application. SetUp() waits for
 * homePage and then starts a 400 ms slide to the probe without waiting for it to end. Each test
 * therefore begins mid-slide, and all but the one about keys during the slide first wait for
 * probeScreen. Input goes in through the harness, and recorded actions are read back from
 * globals().
 */
#include "app/globals.h"
#include "platform/native/nativeField.h"
#include "platform/platform.h"
#include "tests/support/appHarness.h"
#include "ui/appScreen.h"
#include "ui/headerBar.h"
#include "ui/textFieldRules.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// A sub-screen with the frame, a header and one password field limited to 30 bytes.
class ProbeScreen : public AppScreen {
public:
    ProbeScreen() : AppScreen("/probe") {}
    using AppScreen::visibleAc;
    using AppScreen::visibleKapat;
    // Null until onCreate() has run.
    NativeField* field = nullptr;

protected:
    void onCreate(Group& view, const nlohmann::json&) override
    {
        buildHeaderBar(view, {.onBack = [this] { geriBtnReleased(); }});
        field = view.add<TextField>(400, 60);
        field->setId("sifreText");
        field->setPosition(360, 400);
        FieldRules rules;
        rules.label = "ŞİFRE";
        rules.password = true;
        rules.maxBytes = 30;
        rules.actionName = "sifreText";
        applyFieldRules(*field, std::move(rules));
    }
};

class AppScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        HarnessOptions o;
        o.handshake = loggedInAs("3");
        o.registerExtra = [](ScreenManager& s) {
            s.registerScreen("probeScreen", [] { return std::make_unique<ProbeScreen>(); });
        };
        app = std::make_unique<AppHarness>(o);
        app->start();
        ASSERT_TRUE(app->waitForScene("homePage"));
        app->driver({{"cmd", "analytics"}});
        platform().screens->gotoScreen("probeScreen", {Effect::SlideFromRight, 400, nlohmann::json::object()});
    }
    ProbeScreen& probe() { return *static_cast<ProbeScreen*>(platform().screens->find("probeScreen")); }
    // Without a phase the driver sends a press and a release, so "consumed" holds two entries;
    // with "down" or "up" it holds one.
    nlohmann::json key(const std::string& name, const char* phase = nullptr)
    {
        nlohmann::json c = {{"cmd", "key"}, {"name", name}};
        if (phase)
            c["phase"] = phase;
        return app->driver(c);
    }
    std::unique_ptr<AppHarness> app;
};

TEST_F(AppScreenTest, BackKeyReturnsHomeAndIsConsumed)
{
    ASSERT_TRUE(app->waitForScene("probeScreen"));
    EXPECT_EQ(key("back")["consumed"], nlohmann::json::array({true, true}));
    EXPECT_TRUE(app->waitForScene("homePage"));
    EXPECT_NE(globals().actions.getActions().find("backKey"), std::string::npos);
}

TEST_F(AppScreenTest, AnotherKeyLeavesTheNextBackPressUnconsumed)
{
    ASSERT_TRUE(app->waitForScene("probeScreen"));
    key("a");
    // After another key the press of back passes through unconsumed, but the release is still
    // taken, and the screen goes home all the same.
    EXPECT_EQ(key("back", "down")["consumed"], nlohmann::json::array({false}));
    EXPECT_EQ(key("back", "up")["consumed"], nlohmann::json::array({true}));
    EXPECT_TRUE(app->waitForScene("homePage"));
}

TEST_F(AppScreenTest, KeysWhileBuildingDoNothing)
{
    ASSERT_FALSE(probe().isActive()); // still sliding in
    key("back");
    EXPECT_TRUE(app->waitForScene("probeScreen"));
    // 600 ms outlasts the 400 ms slide, so a back press that was merely put off until the screen
    // became active would show here.
    app->advance(600);
    EXPECT_EQ(app->scene(), "probeScreen");
    EXPECT_EQ(globals().actions.getActions().find("backKey"), std::string::npos);
}

TEST_F(AppScreenTest, BackButtonRecordsAndGoesHome)
{
    ASSERT_TRUE(app->waitForScene("probeScreen"));
    app->tap("geriBtn");
    EXPECT_TRUE(app->waitForScene("homePage"));
    EXPECT_NE(globals().actions.getActions().find("geriBtn"), std::string::npos);
    const auto analytics = app->driver({{"cmd", "analytics"}});
    EXPECT_EQ(std::count(analytics["screens"].begin(), analytics["screens"].end(), "/probe"), 1);
}

TEST_F(AppScreenTest, PasswordFieldShowsItsLabelMasksAndCutsAtTheByteLimit)
{
    ASSERT_TRUE(app->waitForScene("probeScreen"));
    auto field = app->driver({{"cmd", "field"}, {"id", "sifreText"}});
    EXPECT_EQ(field["text"], "ŞİFRE");
    EXPECT_EQ(field["secure"], false);

    // The limit counts bytes. Each "ş" takes two in UTF-8, so sixteen make 32 and the field keeps
    // 30, which is fifteen whole letters; a limit in characters would let all sixteen through.
    std::string sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen += "ş";
    app->type("sifreText", sixteen);
    field = app->driver({{"cmd", "field"}, {"id", "sifreText"}});
    EXPECT_EQ(field["text"], sixteen.substr(0, 30));
    EXPECT_EQ(field["secure"], true);

    // An emptied field goes back to its label once it loses focus, and the label is shown
    // unmasked.
    app->driver({{"cmd", "type"}, {"id", "sifreText"}, {"text", ""}, {"clear", true}});
    app->driver({{"cmd", "blur"}});
    field = app->driver({{"cmd", "field"}, {"id", "sifreText"}});
    EXPECT_EQ(field["text"], "ŞİFRE");
    EXPECT_EQ(field["secure"], false);
    EXPECT_NE(globals().actions.getActions().find("sifreText"), std::string::npos);
}

TEST_F(AppScreenTest, NativeFieldsHideUnderAnOverlayAndComeBack)
{
    ASSERT_TRUE(app->waitForScene("probeScreen"));
    probe().visibleKapat();
    EXPECT_TRUE(probe().isOverlayOpen());
    app->advance(250);
    EXPECT_FALSE(probe().field->isVisible());
    // Coming back is checked without advancing time: the field must be visible at full alpha at
    // once.
    probe().visibleAc();
    EXPECT_TRUE(probe().field->isVisible());
    EXPECT_DOUBLE_EQ(probe().field->alpha(), 1);
}

TEST_F(AppScreenTest, FieldsFadeOutWhenTheScreenHides)
{
    ASSERT_TRUE(app->waitForScene("probeScreen"));
    NativeField* f = probe().field;
    platform().screens->gotoScreen("homePage", {Effect::SlideFromLeft, 400, nlohmann::json::object()});
    // A fade that waited for the slide to end at 400 ms would still read 1 here.
    app->advance(250);
    EXPECT_DOUBLE_EQ(f->alpha(), 0); // 200 ms fade, while the 400 ms slide still runs
}

} // namespace
} // namespace kv::test
