// The keyboard over what is on top: Tab stays inside an open picker or dialog, the picker's list follows
// the arrow keys, Return and typed letters, and Escape is the back key of whatever is on top (an overlay,
// the image viewer, the voice dialog, an alert), never reaching the screen under a dialog as well.
#include "tests/window/windowFixture.h"

#include "app/globals.h"
#include "platform/access/keyboardFocus.h"
#include "platform/display/group.h"
#include "platform/native/nativeField.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "platform/qt/qtWindow.h"
#include "screens/questions/sesKaydetDialog.h"
#include "tests/support/testPhotos.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

namespace kv::test {
namespace {

// The 81 cities in the order of their plates, as county/list gives them.
const char* const kCities[] = {
    "Adana",     "Adıyaman",  "Afyonkarahisar", "Ağrı",    "Amasya",     "Ankara",        "Antalya",    "Artvin",
    "Aydın",     "Balıkesir", "Bilecik",        "Bingöl",  "Bitlis",     "Bolu",          "Burdur",     "Bursa",
    "Çanakkale", "Çankırı",   "Çorum",          "Denizli", "Diyarbakır", "Edirne",        "Elazığ",     "Erzincan",
    "Erzurum",   "Eskişehir", "Gaziantep",      "Giresun", "Gümüşhane",  "Hakkari",       "Hatay",      "Isparta",
    "Mersin",    "İstanbul",  "İzmir",          "Kars",    "Kastamonu",  "Kayseri",       "Kırklareli", "Kırşehir",
    "Kocaeli",   "Konya",     "Kütahya",        "Malatya", "Manisa",     "Kahramanmaraş", "Mardin",     "Muğla",
    "Muş",       "Nevşehir",  "Niğde",          "Ordu",    "Rize",       "Sakarya",       "Samsun",     "Siirt",
    "Sinop",     "Sivas",     "Tekirdağ",       "Tokat",   "Trabzon",    "Tunceli",       "Şanlıurfa",  "Uşak",
    "Van",       "Yozgat",    "Zonguldak",      "Aksaray", "Bayburt",    "Karaman",       "Kırıkkale",  "Batman",
    "Şırnak",    "Bartın",    "Ardahan",        "Iğdır",   "Yalova",     "Karabük",       "Kilis",      "Osmaniye",
    "Düzce"};

// Opens the home window and goes on to the profile editor with the city and class lists already
// answered. It returns a value, so it can use only EXPECT: a failed ASSERT returns without one and
// would not compile here.
std::unique_ptr<WindowHarness> openProfile()
{
    auto app = openHomeWindow();
    nlohmann::json cities = nlohmann::json::array();
    int id = 1;
    // Ids count up from 1 in list order and are sent as strings: Adana gets "1" and Ankara, the
    // sixth, "6". Moving a name in kCities changes its id.
    for (const char* name : kCities)
        cities.push_back({{"name", name}, {"countyID", std::to_string(id++)}});
    app->service().answer("county/list", cities);
    app->service().answer("class/list", nlohmann::json::array({{{"className", "8. Sınıf"}, {"classID", "8"}}}));
    app->platform().screens->gotoScreen("profileEditPage");
    EXPECT_TRUE(app->waitForScene("profileEditPage"));
    EXPECT_TRUE(app->waitForStill()); // the city list arrives
    return app;
}

// An overlay is already set while it is still coming in, so the end of the transition is asked for
// too. Keys and clicks sent earlier could meet a moving picker.
bool overlayIsUp(WindowHarness& app)
{
    return app.platform().screens->overlay() != nullptr && !app.platform().screens->isTransitioning();
}

void openOverlayWith(WindowHarness& app, const std::string& opener)
{
    app.click(opener);
    ASSERT_TRUE(app.waitFor([&] { return overlayIsUp(app); })) << opener << " opened nothing";
    ASSERT_TRUE(app.waitForStill());
}

// Climbs from the object through its parents. The layer counts as inside itself, and a null object
// gives false.
bool isInside(const DisplayObject* object, const Group* layer)
{
    for (const DisplayObject* o = object; o; o = o->parent())
        if (o == layer)
            return true;
    return false;
}

// What has the keyboard now: the focused field, else the object with the ring.
const DisplayObject* keyboardTarget(WindowHarness& app)
{
    // A native field goes before the ring, so that one target is reported even if a ring is drawn
    // as well. Null means that neither has the keyboard.
    if (NativeField* f = app.platform().natives->keyboardFocus())
        return f;
    const auto ring = KeyboardFocus::drawnFocus(*app.platform().stage);
    return ring ? ring->object : nullptr;
}

// Gives the name of the ringed object, not its id: picker entries are told apart by the city they
// show. Without a ring it is empty, which matches no city.
std::string ringName(WindowHarness& app)
{
    const auto ring = KeyboardFocus::drawnFocus(*app.platform().stage);
    return ring ? ring->name : "";
}

// The focus widget is looked up anew at each press, since the key before may have moved the focus
// or closed what had it.
void press(WindowHarness& app, Qt::Key key)
{
    QTest::keyClick(app.focusWidget(), key);
    app.settle();
}

// The key code is 0 and the letter travels only as the event's text, which lets the test send
// letters such as ş. The release looks up the focus widget again, as the press may have moved the
// focus.
void typeLetter(WindowHarness& app, const QString& letter)
{
    QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, letter);
    QCoreApplication::sendEvent(app.focusWidget(), &down);
    QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, letter);
    QCoreApplication::sendEvent(app.focusWidget(), &up);
    app.settle();
}

TEST(ModalKeys, TabNeverLeavesAnOpenPickerOrDialog)
{
    for (const char* opener : {"sehirSecGroup", "sifreDegistirBtn"}) {
        SCOPED_TRACE(opener);
        auto app = openProfile();
        openOverlayWith(*app, opener);
        const Group* layer = app->platform().screens->overlay()->view();
        int insideCount = 0;
        for (int i = 0; i < 24; ++i) {
            // Two steps forward and one back, so both directions are tried: the 24 presses are 16
            // Tabs and 8 Backtabs, a net 8 steps forward. That crosses the end of a dialog with
            // few controls.
            press(*app, i % 3 == 2 ? Qt::Key_Backtab : Qt::Key_Tab);
            const DisplayObject* target = keyboardTarget(*app);
            // This has to stop the test, because the checks below read the target's id.
            ASSERT_NE(target, nullptr) << "Tab " << i << " put the keyboard nowhere";
            EXPECT_TRUE(isInside(target, layer)) << "Tab " << i << " reached " << target->id() << " behind the overlay";
            insideCount += isInside(target, layer);
            // The dimming backdrop is no control: Return on it would press whatever lies at its centre.
            EXPECT_EQ(target->id().find("Background"), std::string::npos) << "Tab " << i << " stopped on the backdrop";
        }
        EXPECT_EQ(insideCount, 24);
    }
}

TEST(PickerKeys, ArrowKeysMoveTheSelectionAndReturnPicksIt)
{
    auto app = openProfile();
    openOverlayWith(*app, "sehirSecGroup");
    press(*app, Qt::Key_Down);
    EXPECT_EQ(ringName(*app), "Adana") << "the first Down selects the first entry";
    press(*app, Qt::Key_Down);
    press(*app, Qt::Key_Down);
    press(*app, Qt::Key_Down);
    // One Down has selected Adana, three more pass Adıyaman and Afyonkarahisar to reach Ağrı, and
    // Up steps back to Afyonkarahisar.
    press(*app, Qt::Key_Up);
    EXPECT_EQ(ringName(*app), "Afyonkarahisar");
    app->screenshot("picker-with-a-keyboard-selection");
    press(*app, Qt::Key_Return);
    ASSERT_TRUE(app->waitFor([&] { return app->platform().screens->overlay() == nullptr; })) << "Return picked nothing";
    // The pick is read from the shared globals once the overlay has gone, so this checks what the
    // screen beneath receives and not only what the ring showed.
    EXPECT_EQ(globalVars().pickerSecimText, "Afyonkarahisar");
}

TEST(PickerKeys, ATypedLetterJumpsToTheFirstCityStartingWithItWhereverItIsInTheList)
{
    // The list is in plate order, not alphabetical, so k finds Kars before Kahramanmaraş, which
    // stands further down. A small i means the dotted İ and must pass over Isparta. Only two
    // cities start with Ş, so a third press comes round to Şanlıurfa. The capital D shows that
    // case does not matter.
    struct Case {
        QString typed;
        std::vector<std::string> selected; // after one, two, ... presses of the letter
    } cases[] = {
        {"k", {"Kars", "Kastamonu"}},
        {"i", {"İstanbul", "İzmir"}},
        {"ş", {"Şanlıurfa", "Şırnak", "Şanlıurfa"}},
        {"D", {"Denizli"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each letter gets a new window, because a repeated letter moves on from the current
        // selection and one left by the case before would shift the result.
        auto app = openProfile();
        openOverlayWith(*app, "sehirSecGroup");
        for (const auto& expected : c.selected) {
            typeLetter(*app, c.typed);
            EXPECT_EQ(ringName(*app), expected);
        }
        press(*app, Qt::Key_Return);
        ASSERT_TRUE(app->waitFor([&] { return app->platform().screens->overlay() == nullptr; }))
            << "Return on a city far down the list picked nothing (not scrolled into view?)";
        // Return takes the city of the last press: after three times ş that is Şanlıurfa again,
        // not Şırnak.
        EXPECT_EQ(globalVars().pickerSecimText, c.selected.back());
    }
}

TEST(Overlays, NoFieldShowsOverTheLecturePickerAndItsLastRowTakesTheClick)
{
    auto app = openHomeWindow();
    nlohmann::json lectures = nlohmann::json::array();
    const std::vector<std::string> names = {"Matematik", "Fizik", "Kimya", "Biyoloji", "Türkçe", "Tarih", "Coğrafya"};
    // The ids run from 16 to 22, so Coğrafya, the seventh and last, has 22.
    for (std::size_t i = 0; i < names.size(); ++i)
        lectures.push_back({{"lectureName", names[i]}, {"classLectureID", std::to_string(16 + i)}});
    app->service().answer("class/8/lecture/list", lectures);
    app->click("yeniSoruIconBtn");
    ASSERT_TRUE(app->waitForScene("newQuestionPage"));
    // The note box is a widget of its own, so the drawn picker cannot cover it and it has to be
    // hidden while the picker is up. This pointer is used again after the picker closes, so the
    // test counts on the same widget being shown again, not a new one.
    QWidget* note = app->fieldWidget("aciklamaText");
    ASSERT_TRUE(note && note->isVisible());
    openOverlayWith(*app, "dersSecBtn");
    EXPECT_FALSE(note->isVisible()) << "the note box is drawn over the picker";
    // Rows are numbered from 1, so this is the last of the seven.
    app->click("pickerItem-7");
    ASSERT_TRUE(app->waitFor([&] { return app->platform().screens->overlay() == nullptr; }))
        << "the click on the last row went to a field over it";
    EXPECT_EQ(globalVars().pickerSecimText, "Coğrafya");
    EXPECT_TRUE(app->waitFor([&] { return note->isVisible(); })) << "the note box did not come back";
}

TEST(EscapeKey, ClosesWhateverIsOnTop)
{
    struct Case {
        const char* what;
        std::function<void(WindowHarness&)> open;
    } cases[] = {
        {"the image viewer",
         [](WindowHarness& app) {
             const std::filesystem::path photo =
                 writeJpeg((app.dataDir().parent_path() / "goruntu.jpg").string(), 600, 800);
             // The viewer takes the photo as two parameters, the file name and its folder, so the
             // path is split here.
             app.platform().screens->showOverlay("imageViewer", {Effect::SlideUp,
                                                                 300,
                                                                 {{"dosyaAdi", photo.filename().string()},
                                                                  {"dosyaYolu", photo.parent_path().string()}}});
         }},
        {"the voice dialog", [](WindowHarness&) { openSesKaydetDialog({}); }},
        {"the city picker", [](WindowHarness& app) { app.click("sehirSecGroup"); }},
    };
    for (const auto& c : cases) {
        // Backspace is held to the same rule as Escape. With three things to open and two keys
        // there are six runs, each in a window of its own, so an overlay that stays open in one
        // cannot spoil the next.
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Backspace}) {
            SCOPED_TRACE(std::string(c.what) + (key == Qt::Key_Escape ? " Escape" : " Backspace"));
            auto app = openProfile();
            c.open(*app);
            ASSERT_TRUE(app->waitFor([&] { return overlayIsUp(*app); }));
            ASSERT_TRUE(app->waitForStill());
            press(*app, key);
            // An EXPECT, so that a failure here does not end the remaining runs.
            EXPECT_TRUE(app->waitFor([&] { return app->platform().screens->overlay() == nullptr; }, 2000))
                << "still open";
            // A key that also reached the screen would start going back, so the screen is named
            // only after everything has come to rest.
            ASSERT_TRUE(app->waitForStill());
            EXPECT_EQ(app->platform().screens->currentName(), "profileEditPage") << "the key went on to the screen";
        }
    }
}

TEST(EscapeKey, AnswersAConfirmationWithItsCancelButtonAndGoesNoFurther)
{
    auto app = openProfile();
    int pressed = 0;
    // The callback gets the button's place counted from 1, so İptal is 2, and 0 still means that
    // no answer came. It writes to a local by reference, so the alert has to be answered before
    // the test ends.
    app->platform().natives->showAlert("Uyarı", "Emin misiniz?", {"Evet", "İptal"}, [&](int b) { pressed = b; });
    ASSERT_TRUE(app->waitFor([&] { return app->openDialog() != nullptr; }));
    // Press and release are sent apart because the alert closes on the press. A keyClick would
    // give both halves to the dialog and miss a release that lands on the screen beneath.
    QTest::keyPress(app->openDialog(), Qt::Key_Escape);
    app->settle();
    // The key's release goes to whatever has the keyboard once the alert has closed.
    QTest::keyRelease(app->focusWidget(), Qt::Key_Escape);
    app->settle();
    EXPECT_EQ(pressed, 2) << "Escape did not cancel the confirmation";
    EXPECT_TRUE(app->platform().natives->openAlerts().empty());
    ASSERT_TRUE(app->waitForStill());
    EXPECT_EQ(app->platform().screens->currentName(), "profileEditPage") << "the Escape went on to the screen";
}

TEST(EscapeKey, InTheFileChooserClosesOnlyTheChooser)
{
    auto app = openHomeWindow();
    app->service().answer("class/8/lecture/list",
                          nlohmann::json::parse(R"([{"lectureName":"Matematik","classLectureID":"16"}])"));
    app->click("yeniSoruIconBtn");
    ASSERT_TRUE(app->waitForScene("newQuestionPage"));
    app->click("fotoCerceve");
    ASSERT_TRUE(app->waitFor([&] { return app->openDialog() != nullptr; }));
    // The photo frame first opens an alert that asks for the source; the file chooser comes only
    // after this button.
    QWidget* galeriden = app->alertButton(QStringLiteral("Galeriden"));
    ASSERT_NE(galeriden, nullptr);
    QTest::mouseClick(galeriden, Qt::LeftButton);
    // A QPointer turns null when its dialog is deleted, so the wait below can accept a chooser
    // that was destroyed as well as one that was only hidden.
    QPointer<QFileDialog> chooser = app->waitForFileChooser();
    ASSERT_NE(chooser, nullptr);
    QTest::keyPress(chooser.data(), Qt::Key_Escape);
    ASSERT_TRUE(app->waitFor([&] { return !chooser || !chooser->isVisible(); }));
    // The key's release goes to whatever has the keyboard once the chooser has closed.
    QTest::keyRelease(app->focusWidget(), Qt::Key_Escape);
    app->settle();
    ASSERT_TRUE(app->waitForStill());
    // An Escape that went further would show in one of two ways: as an alert opened by the
    // question screen, or as a change of screen. Both are checked after the scene is still.
    EXPECT_TRUE(app->platform().natives->openAlerts().empty()) << "the screen took the Escape too";
    EXPECT_EQ(app->platform().screens->currentName(), "newQuestionPage");
}

} // namespace
} // namespace kv::test
