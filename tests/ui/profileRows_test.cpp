// The identity number and city rows the profile screen and the payment screen's profile step share,
// hosted by a probe screen in the real app on the headless backend.
#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/userDataFile.h"
#include "platform/platform.h"
#include "tests/support/appHarness.h"
#include "ui/appScreen.h"
#include "ui/cityRow.h"
#include "ui/identityRow.h"
#include "ui/pickerDialog.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv::test {
namespace {

// A bare screen that does for the two rows what a hosting screen must do: build them from its
// params, open the picker for the city row and pass the picker's closing on to both. The rows are
// public so that tests can read their state directly.
class RowsProbe : public AppScreen {
public:
    RowsProbe() : AppScreen("/rows") {}
    std::unique_ptr<IdentityRow> identity;
    std::unique_ptr<CityRow> city;
    void pickerHide() override
    {
        city->takePickerChoice();
        identity->showField();
    }
    // Clears the flag that the openPicker callback tests. Without this the picker could be opened
    // once and then never again on this screen.
    void pickerReturn() override { setOverlayOpen(false); }

protected:
    void onCreate(Group& view, const nlohmann::json& params) override
    {
        identity =
            std::make_unique<IdentityRow>(view, IdentityRowOptions{.x = 80, .y = 300, .stored = textOf(params, "tc")});
        city = std::make_unique<CityRow>(view, CityRowOptions{.x = 80,
                                                              .y = 420,
                                                              .storedName = textOf(params, "city"),
                                                              .openPicker = [this](const PickerRequest& r) {
                                                                  // A second tap while the picker is up is dropped, so
                                                                  // two dialogs are not opened over each other. The
                                                                  // flag is set before the dialog opens for the same
                                                                  // reason.
                                                                  if (isOverlayOpen())
                                                                      return;
                                                                  setOverlayOpen(true);
                                                                  openPickerDialog(r, 300);
                                                              }});
    }
};

// One countyID is a number and the others are strings, so the tests cover both forms of the
// identifier.
const nlohmann::json kCities = nlohmann::json::array({{{"name", "Adana"}, {"countyID", "1"}},
                                                      {{"name", "Ankara"}, {"countyID", 6}},
                                                      {{"name", "İzmir"}, {"countyID", "35"}}});

class ProfileRows : public testing::Test {
protected:
    // The harness is only built here, not started, so a test can still write files and set the
    // service's answers before open() runs the app. The explicit reset matters because the
    // assignment alone would build the new harness before destroying the old one.
    void SetUp() override
    {
        HarnessOptions o;
        o.registerExtra = [](ScreenManager& s) {
            s.registerScreen("rowsProbe", [] { return std::make_unique<RowsProbe>(); });
        };
        app.reset(); // one harness at a time
        app = std::make_unique<AppHarness>(o);
    }
    // Waits for the home page first, so the jump to the probe is not mixed up with the app's own
    // start. A failed assertion here leaves only this helper, not the test that called it.
    void open(nlohmann::json params = nlohmann::json::object())
    {
        app->start();
        ASSERT_TRUE(app->waitForScene("homePage"));
        platform().screens->gotoScreen("rowsProbe", {Effect::None, 0, std::move(params)});
        ASSERT_TRUE(app->waitForScene("rowsProbe"));
    }
    // Must be called before open(), because the city row looks for the stored file when the screen
    // is created.
    void writeCitiesFile(const std::string& text) { std::ofstream(app->dataDir() / kCitiesFile) << text; }
    // The cast is unchecked and the pointer is used at once, so call this only after open() has
    // brought the probe screen up.
    RowsProbe& probe() { return *static_cast<RowsProbe*>(platform().screens->find("rowsProbe")); }
    std::string fieldText(const std::string& id)
    {
        return app->driver({{"cmd", "field"}, {"id", id}}).value("text", "");
    }
    std::unique_ptr<AppHarness> app;
};

TEST_F(ProfileRows, CitiesFromTheStoredFileAskNothingAndTheChoiceSetsLabelAndId)
{
    writeCitiesFile(kCities.dump());
    open();
    app->advance(100);
    // A usable file on disk makes the request needless: the row is ready at once and still has no
    // city chosen.
    EXPECT_TRUE(app->requests("county/list").empty());
    EXPECT_FALSE(probe().city->isLoading());
    EXPECT_EQ(app->find("sehirSecGroup").value("visible", false), true);
    EXPECT_TRUE(probe().city->isUnchosen());

    app->tap("sehirSecGroup");
    app->advance(700);
    EXPECT_EQ(app->state()["overlay"], kPickerDialog);
    EXPECT_TRUE(app->find("pickerItem-3")["visible"].get<bool>());
    // Picker items count from 1, so item 2 is Ankara. The choice reaches the row through the
    // probe's pickerHide, once the picker has had time to close.
    app->tap("pickerItem-2");
    app->advance(700);
    EXPECT_EQ(probe().city->labelText(), "Ankara");
    // Ankara's identifier is the number 6 in the list, and idText turns it into the text "6".
    EXPECT_EQ(idText(probe().city->selectedID()), "6");
    EXPECT_NE(globals().actions.getActions().find("sehirSecGroup"), std::string::npos);
}

TEST_F(ProfileRows, CitiesFromTheServiceAreSavedAndAWrongShapeIsNot)
{
    // Only an array whose records have a name is accepted and written to disk. The body 404 is
    // valid JSON, a plain number, so parsing alone is not enough to tell a list from an error.
    struct Case {
        const char* name;
        std::string body;
        bool saved;
        std::size_t entries;
    } cases[] = {
        {"list", kCities.dump(), true, 3},
        {"404", "404", false, 0},
        {"object", R"({"status":1,"data":[]})", false, 0},
        {"record without name", R"([{"countyID":"1"}])", false, 0},
        {"not json", "<html>", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand to give each case a new app. The first case saves a city file, and if it
        // were still there the next case would read it and send no request.
        SetUp();
        app->service().answerText("county/list", c.body);
        open();
        app->advance(100);
        // Any answer that arrives ends the loading, even a useless one; the next test shows that a
        // lost connection does not.
        EXPECT_FALSE(probe().city->isLoading());
        EXPECT_EQ(probe().city->cities().names.size(), c.entries);
        EXPECT_EQ(std::filesystem::exists(app->dataDir() / kCitiesFile), c.saved);
        // With no cities to choose from, a tap gives one alert and the picker stays closed.
        if (c.entries == 0) {
            app->tap("sehirSecGroup");
            ASSERT_EQ(app->alerts().size(), 1u);
            EXPECT_EQ(app->alerts()[0]["message"], CityRow::kNotLoaded);
            EXPECT_EQ(app->state()["overlay"], nullptr);
        }
    }
}

TEST_F(ProfileRows, NetworkErrorKeepsTheSpinnerAndADamagedFileIsAskedAgain)
{
    // The file holds valid JSON but an object in place of a list, so it is treated like a missing
    // file and the service is asked once.
    writeCitiesFile("{\"not\":\"a list\"}");
    app->service().answer("county/list", [](const RecordedRequest&) {
        CannedAnswer cut;
        cut.dropConnection = true;
        return cut;
    });
    open();
    app->advance(100);
    EXPECT_EQ(app->requests("county/list").size(), 1u);
    EXPECT_TRUE(probe().city->isLoading());
    // A tap while the list is still loading is answered with an alert as well, not with an empty
    // picker.
    app->tap("sehirSecGroup");
    ASSERT_EQ(app->alerts().size(), 1u);
    EXPECT_EQ(app->alerts()[0]["title"], "Uyarı");
}

TEST_F(ProfileRows, AListArrivingAfterTheScreenWasLeftIsStillSaved)
{
    app->service().answer("county/list", kCities);
    open();
    // The screen is left before the clock is moved on, so the answer must be saved without relying
    // on the row being on show.
    platform().screens->gotoScreen("homePage", {Effect::None, 0, nlohmann::json::object()});
    app->advance(100);
    // Reading back through loadCities also proves that the saved file passes the check made at the
    // next start. The comparison is exact, so the numeric countyID must still be a number.
    const auto stored = loadCities();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, kCities);
}

TEST_F(ProfileRows, IdentityFieldShowsTheLabelCutsToElevenBytesAndMirrors)
{
    writeCitiesFile(kCities.dump());
    open();
    // Two objects share the place: a plain text shows the label or the stored number, and the real
    // field stays hidden until that text is tapped.
    EXPECT_EQ(app->find("tcNoTextGecici")["text"], IdentityRow::kLabel);
    EXPECT_FALSE(app->find("tcNoText")["visible"].get<bool>());
    app->tap("tcNoTextGecici");
    EXPECT_TRUE(app->driver({{"cmd", "field"}, {"id", "tcNoText"}})["focused"].get<bool>());
    EXPECT_EQ(fieldText("tcNoText"), ""); // the label went when editing began
    app->type("tcNoText", "1234567890");
    EXPECT_FALSE(probe().identity->isComplete());
    // Typing adds to what is there: ten digits and two more make twelve, and the last is cut off
    // to leave eleven.
    app->type("tcNoText", "12");
    EXPECT_EQ(fieldText("tcNoText"), "12345678901");
    // The row's own text object must follow the field after the cut, not hold the twelve digits
    // that were typed.
    EXPECT_EQ(probe().identity->text().text(), "12345678901");
    EXPECT_TRUE(probe().identity->isComplete());
    app->driver({{"cmd", "submit"}});
    EXPECT_FALSE(app->driver({{"cmd", "field"}, {"id", "tcNoText"}})["focused"].get<bool>());
    EXPECT_NE(globals().actions.getActions().find("tcNoText"), std::string::npos);

    // When an emptied field loses focus the label is put back into the field itself, so the
    // field's text is not the number. value() tells the two apart and gives an empty string here.
    app->tap("tcNoText");
    app->driver({{"cmd", "type"}, {"id", "tcNoText"}, {"text", ""}, {"clear", true}});
    app->driver({{"cmd", "blur"}});
    EXPECT_EQ(fieldText("tcNoText"), IdentityRow::kLabel);
    EXPECT_EQ(probe().identity->value(), "");
}

TEST_F(ProfileRows, StoredValuesAreShownAndTheIdentifierStartsEmpty)
{
    writeCitiesFile(kCities.dump());
    // Only the city's name is stored, and Bursa is not even in the list. The row shows the name
    // but has no identifier until the user picks a city.
    open({{"tc", "10000000146"}, {"city", "Bursa"}});
    EXPECT_EQ(app->find("tcNoTextGecici")["text"], "10000000146");
    EXPECT_EQ(probe().identity->value(), "10000000146");
    EXPECT_EQ(probe().city->labelText(), "Bursa");
    EXPECT_EQ(idText(probe().city->selectedID()), "");
}

} // namespace
} // namespace kv::test
