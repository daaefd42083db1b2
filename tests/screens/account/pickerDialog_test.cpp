/*
 * Drives the class picker of the registration form through touches, drags and keys, and checks
 * what it selects, when it closes and what it leaves behind. A test starts the app with a class
 * list of a chosen length, opens the picker through the registration panel, and then reads the
 * overlay name, the bounds of entries and the global selection. The harness moves time on by hand,
 * so the advances after a tap decide whether an animation has finished.
 */
#include "app/globals.h"
#include "platform/access/keyboardFocus.h"
#include "tests/screens/account/welcomeFixture.h"

namespace kv::test {
namespace {

using PickerDialog = WelcomeTest;

// Ids start at 101 so that they differ from the row numbers: classes(8) gives "1. Sınıf" with 101
// up to "8. Sınıf" with 108.
nlohmann::json classes(int n)
{
    auto list = nlohmann::json::array();
    for (int i = 1; i <= n; ++i)
        list.push_back({{"className", std::to_string(i) + ". Sınıf"}, {"classID", 100 + i}});
    return list;
}

// The final ASSERT leaves just this helper; a calling test carries on after the failure.
void openClassPicker(AppHarness& app)
{
    app.tap("kayitOlBtnEtkiAlan");
    app.advance(400);
    app.tap("sinifSecText");
    app.advance(500);
    ASSERT_EQ(app.state()["overlay"], "pickerDialog.pickerDialog");
}

double top(AppHarness& app, const std::string& id)
{
    return app.find(id)["bounds"][1].get<double>();
}

TEST_F(PickerDialog, WindowShowsSevenEntriesWholeAndScrollsEight)
{
    // Seven entries fill 630 units, 90 each. Eight would need 720, but the window stops at 700, so
    // the list has to move.
    struct Case {
        int entries;
        double windowHeight;
        bool scrolls;
    } cases[] = {{7, 630, false}, {8, 700, true}};
    for (const auto& c : cases) {
        startApp(options(), classes(c.entries));
        openClassPicker(app());
        EXPECT_EQ(app().find("pickerList")["bounds"][3].get<double>(), c.windowHeight) << c.entries;
        const double before = top(app(), "pickerItem-1");
        app().driver({{"cmd", "drag"}, {"id", "pickerItem-2"}, {"dx", 0}, {"dy", -150}, {"ms", 300}, {"steps", 10}});
        app().advance(100);
        // A touch that slides more than 10 units chooses nothing, whether or not the list can move.
        EXPECT_EQ(app().state()["overlay"], "pickerDialog.pickerDialog") << c.entries;
        EXPECT_EQ(top(app(), "pickerItem-1") < before, c.scrolls) << c.entries;
    }
}

TEST_F(PickerDialog, ChoiceNeedsTheTouchToEndOnTheEntryItBeganOn)
{
    startApp();
    openClassPicker(app());
    const auto first = app().find("pickerItem-1")["bounds"];
    const auto second = app().find("pickerItem-2")["bounds"];
    const double x = first[0].get<double>() + first[2].get<double>() / 2;
    // 45 units down is the middle of a 90 unit entry, so the touch starts well inside the first
    // entry and ends well inside the second.
    const double y1 = first[1].get<double>() + 45, y2 = second[1].get<double>() + 45;
    app().driver({{"cmd", "touch"}, {"phase", "began"}, {"x", x}, {"y", y1}});
    app().driver({{"cmd", "touch"}, {"phase", "moved"}, {"x", x}, {"y", y2}});
    app().driver({{"cmd", "touch"}, {"phase", "ended"}, {"x", x}, {"y", y2}});
    app().advance(100);
    EXPECT_EQ(app().state()["overlay"], "pickerDialog.pickerDialog");

    app().tap("pickerItem-3");
    app().advance(100);
    // The dialog's parts go at once; the overlay fades for 400 ms.
    EXPECT_FALSE(isVisible("pickerItem-1"));
    app().advance(500);
    EXPECT_TRUE(app().state()["overlay"].is_null());
    EXPECT_EQ(text("sinifSecText"), "7. Sınıf");
    // The id comes from the class, not the row: the third entry of the default list has id 7.
    EXPECT_EQ(globalVars().pickerSecimID, 7);
}

TEST_F(PickerDialog, ArrowsAndTypedCharactersMoveTheSelectionIntoView)
{
    startApp(options(), classes(20));
    openClassPicker(app());
    // With nothing focused this gives an empty string, which matches no step and so fails the
    // comparison.
    const auto selected = [] {
        const DisplayObject* ring = KeyboardFocus::focusedIdentity();
        return ring ? ring->id() : std::string();
    };
    const auto shownInTheList = [&](const std::string& id) {
        const auto list = app().find("pickerList")["bounds"], entry = app().find(id)["bounds"];
        return entry[1].get<double>() >= list[1].get<double>() - 0.5 &&
               entry[1].get<double>() + entry[3].get<double>() <= list[1].get<double>() + list[3].get<double>() + 0.5;
    };
    // "up" on the first entry stays there. Typing "2" goes to the next entry whose name begins
    // with it: from 1 to 2, then 20, then round to 2 again. Entry 20 lies far below the window, so
    // reaching it also proves the scrolling.
    struct Step {
        const char* key;
        const char* selects;
    } steps[] = {{"down", "pickerItem-1"}, {"down", "pickerItem-2"}, {"up", "pickerItem-1"}, {"up", "pickerItem-1"},
                 {"2", "pickerItem-2"},    {"2", "pickerItem-20"},   {"2", "pickerItem-2"},  {"down", "pickerItem-3"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.key) + " -> " + s.selects);
        app().key(s.key);
        EXPECT_EQ(selected(), s.selects);
        EXPECT_TRUE(shownInTheList(s.selects));
    }
    EXPECT_EQ(app().state()["overlay"], "pickerDialog.pickerDialog") << "the keys chose nothing by themselves";
}

TEST_F(PickerDialog, KeysCloseAtOnceAndClearAnEarlierChoice)
{
    struct Case {
        const char* platform;
        const char* key;
        bool closes;
    } cases[] = {{"Linux", "deleteBack", true}, {"Android", "back", true}, {"Linux", "back", false}};
    for (const auto& c : cases) {
        startApp(options(c.platform));
        openClassPicker(app());
        // A first choice is made and the picker opened again, so that there is an earlier
        // selection for the key to clear.
        app().tap("pickerItem-1");
        app().advance(900);
        app().tap("sinifSecText");
        app().advance(500);
        const auto reply = app().driver({{"cmd", "key"}, {"name", c.key}});
        // The picker consumes the key even where it does not close, as with "back" on Linux.
        EXPECT_EQ(reply["consumed"], nlohmann::json({true, true})) << c.key;
        // No time passes here, so a close that waited for a fade would still show the overlay.
        app().advance(0);
        EXPECT_EQ(app().state()["overlay"].is_null(), c.closes) << c.platform << " " << c.key;
        if (c.closes) {
            EXPECT_EQ(globalVars().pickerSecimText, "");
            EXPECT_EQ(text("sinifSecText"), "5. Sınıf"); // the earlier choice stays on the screen
        }
    }
}

TEST_F(PickerDialog, EmptyClassListShowsOnlyTheTitle)
{
    startApp(options(), nullptr);
    openClassPicker(app());
    // The default of true makes a reply without "found" fail the test instead of passing it.
    EXPECT_FALSE(app().find("pickerItem-1").value("found", true));
    EXPECT_TRUE(isVisible("pickerTitle"));
    touchAt(360, 640); // where a list would be
    app().advance(500);
    EXPECT_TRUE(app().state()["overlay"].is_null());
    EXPECT_EQ(text("sinifSecText"), "SINIF");
}

} // namespace
} // namespace kv::test
