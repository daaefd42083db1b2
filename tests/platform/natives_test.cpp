/*
 * Checks alerts, notices, the web page filter and text fields on a platform without a real
 * backend. Each test shows something through natives() or puts a field on the stage, then plays
 * the user's part with calls such as answerAlert, requestNavigation or userEdit, and compares what
 * the callbacks recorded. Time moves when a test calls advance, and posted work runs when the
 * scheduler is told to.
 */
#include "platform/native/nativeField.h"

#include "testPlatform.h"

#include <gtest/gtest.h>

namespace kv {

using test::TestPlatform;

namespace {

std::vector<std::string> phasesOf(const std::vector<EditEvent>& events)
{
    // Indexed by the number of the phase, so the names must keep the order of the enumerators and
    // cover them all: a phase numbered 4 would read past the array.
    static const char* names[] = {"Began", "Editing", "Ended", "Submitted"};
    std::vector<std::string> out;
    for (const auto& e : events)
        out.push_back(names[static_cast<int>(e.phase)]);
    return out;
}

} // namespace

TEST(Alerts, OpenOldestFirstAnsweredAfterRemoval)
{
    TestPlatform t;
    auto& n = t.natives();
    std::vector<int> answers;
    // No real count in this test is 99, so a callback that never ran cannot pass for one that saw
    // a single open alert.
    std::size_t openWhileCalled = 99;
    const auto first = n.showAlert("Uyarı", "bir", {"Tamam", "İptal"}, [&](int i) {
        answers.push_back(i);
        // Two alerts are open when the first is answered, so 1 here means it left the list before
        // its callback ran; 2 would mean it left afterwards.
        openWhileCalled = n.openAlerts().size();
    });
    const auto second = n.showAlert("Hata", "iki", {"Tamam"});
    ASSERT_EQ(n.openAlerts().size(), 2u);
    EXPECT_EQ(n.openAlerts()[0].id, first);
    EXPECT_EQ(n.openAlerts()[1].title, "Hata");

    EXPECT_FALSE(n.answerAlert(first, 3)); // no third button
    // Buttons count from 1, so 0 is refused like 3. A refused answer leaves the alert open for the
    // valid one below.
    EXPECT_FALSE(n.answerAlert(first, 0));
    EXPECT_TRUE(n.answerAlert(first, 2));
    EXPECT_EQ(answers, (std::vector<int>{2}));
    EXPECT_EQ(openWhileCalled, 1u);
    EXPECT_FALSE(n.answerAlert(first, 1)); // already gone

    n.cancelAlert(second);
    EXPECT_TRUE(n.openAlerts().empty());
}

TEST(Alerts, TheBackKeysButtonIsTheOnlyOneOrTheOneThatOnlyCloses)
{
    struct Case {
        std::vector<std::string> buttons;
        // Number of the expected button, counted from 1, or 0 when none fits: with two buttons
        // that both do something there is no choice to make for the user.
        int cancel;
    } cases[] = {
        {{"Tamam"}, 1},
        {{"Evet", "İptal"}, 2},
        {{"Kredi Yükle", "Vazgeç"}, 2},
        {{"Kapat", "Git"}, 1},
        {{"Iptal", "Kameradan", "Galeriden"}, 1},
        {{"Sesli Cevap", "Kameradan Resim", "Galeriden Resim", "İptal"}, 4},
        {{"Kameradan", "Galeriden"}, 0},
    };
    TestPlatform t;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buttons.front());
        t.natives().showAlert("Uyarı", "?", c.buttons);
        // The alerts are never answered and pile up, so the one just shown is the last.
        EXPECT_EQ(t.natives().openAlerts().back().cancelButton, c.cancel);
    }
}

TEST(Alerts, AnErrorInTheCallbackReachesTheListener)
{
    TestPlatform t;
    std::string reported;
    // TestPlatform's destructor sets an empty listener again, so the test does not have to.
    setUnhandledErrorListener([&](const std::string& m, const std::string&) {
        reported = m;
        return true;
    });
    const auto id = t.natives().showAlert("Bilgi", "x", {"Tamam"}, [](int) { throw std::runtime_error("alert boom"); });
    // The answer counts as given although the callback throws; the exception stops short of the
    // caller and its text goes to the listener.
    EXPECT_TRUE(t.natives().answerAlert(id, 1));
    EXPECT_EQ(reported, "alert boom");
}

TEST(Natives, NoticeClearsItselfAndOnlyTheLatestCounts)
{
    TestPlatform t;
    t.natives().showNotice("Kaydedildi", 1000);
    t.advance(600);
    // Shown at about 600 ms, this one lasts until about 1600: it must still be there at 1200 and
    // be gone at 1700.
    t.natives().showNotice("Gönderildi", 1000);
    t.advance(600); // the first notice's time is up, but it is no longer on screen
    EXPECT_EQ(t.natives().notice(), std::optional<std::string>("Gönderildi"));
    t.advance(500);
    EXPECT_FALSE(t.natives().notice().has_value());
}

TEST(Natives, WebPageNavigationFilter)
{
    TestPlatform t;
    EXPECT_FALSE(t.natives().requestNavigation("https://bank/x")); // no page open
    std::vector<std::string> asked;
    t.natives().showWebPage({"data.html", "/tmp"}, [&](const std::string& url) {
        asked.push_back(url);
        if (url.find("zorvex:close") != std::string::npos) {
            // The page is closed from inside its own filter, so requestNavigation must cope with
            // the page going away while the filter is still running.
            t.natives().closeWebPage();
            return false;
        }
        return true;
    });
    EXPECT_TRUE(t.natives().requestNavigation("https://bank/3d"));
    EXPECT_FALSE(t.natives().requestNavigation("https://x/zorvex:close"));
    EXPECT_FALSE(t.natives().webPage().has_value());
    // Two and not three: the request made before a page was open had no filter to ask.
    EXPECT_EQ(asked.size(), 2u);
}

TEST(NativeField, FocusMovesWithBeganAndEnded)
{
    TestPlatform t;
    std::vector<EditEvent> a, b;
    auto* fa = t.stage().add<TextField>(400, 60);
    auto* fb = t.stage().add<TextBox>(400, 200);
    fa->setListener([&](const EditEvent& e) { a.push_back(e); });
    fb->setListener([&](const EditEvent& e) { b.push_back(e); });

    fa->userBegan();
    EXPECT_TRUE(fa->isFocused());
    // Moving the focus by code ends the edit in fa and begins one in fb, so both listeners hear
    // the same pair of phases as for a user's tap.
    t.natives().setKeyboardFocus(fb);
    EXPECT_FALSE(fa->isFocused());
    EXPECT_TRUE(fb->isFocused());
    t.natives().setKeyboardFocus(nullptr);
    EXPECT_EQ(phasesOf(a), (std::vector<std::string>{"Began", "Ended"}));
    EXPECT_EQ(phasesOf(b), (std::vector<std::string>{"Began", "Ended"}));
    EXPECT_EQ(t.natives().keyboardFocus(), nullptr);

    fb->userBegan();
    fb->removeSelf();
    // Lets a removal that finishes in posted work complete before the checks; fb must not be used
    // after this.
    t.scheduler().runPosted();
    EXPECT_EQ(t.natives().keyboardFocus(), nullptr); // a dead field holds no focus
    EXPECT_EQ(NativeField::all(), (std::vector<NativeField*>{fa}));
}

TEST(NativeField, UserEditsEmitSetTextDoesNot)
{
    TestPlatform t;
    std::vector<EditEvent> events;
    auto* f = t.stage().add<TextField>(400, 60);
    f->setListener([&](const EditEvent& e) { events.push_back(e); });
    const auto before = NativeField::generation();
    f->setText("TELEFON NUMARASI");
    EXPECT_TRUE(events.empty());
    // A text set by code raises no event, yet the generation grows, so the change can still be
    // noticed.
    EXPECT_GT(NativeField::generation(), before);

    // The arguments are the whole new text and the characters typed. The old text comes from the
    // field itself: first the one given to setText, then 5.
    f->userEdit("5", "5");
    f->userEdit("55", "5");
    f->userSubmitted();
    ASSERT_EQ(phasesOf(events), (std::vector<std::string>{"Editing", "Editing", "Submitted"}));
    EXPECT_EQ(events[0].oldText, "TELEFON NUMARASI");
    EXPECT_EQ(events[1].oldText, "5");
    EXPECT_EQ(events[1].text, "55");
    EXPECT_EQ(events[1].newCharacters, "5");
    EXPECT_EQ(events[1].target, f);

    f->setEditable(false);
    f->userEdit("555", "5");
    // The edit to 555 was dropped because the field is not editable.
    EXPECT_EQ(f->text(), "55");
}

} // namespace kv
