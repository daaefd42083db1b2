// The driver in-process on the demo screen: what a person does and what the driver reports.

#include "demoFixture.h"

#include "platform/core/errors.h"
#include "platform/device/camera.h"
#include "platform/display/stage.h"
#include "platform/native/natives.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <fstream>
#include <set>

using nlohmann::json;

namespace kv::demo {
namespace {

// The press is checked twice, in the log and in the label the screen draws, so a press that is
// counted but never shown still fails. The label reads "Basıldı: 0" on a fresh screen and must
// read "Basıldı: 1" after one tap.
TEST(HeadlessDriver, TapPressesTheTopmostObjectAtTheCentre)
{
    DemoRun run;
    run.ok({{"cmd", "tap"}, {"id", "okBtn"}});
    EXPECT_EQ(demoLog().okPresses, 1);
    EXPECT_EQ(run.ok({{"cmd", "find"}, {"id", "sayac"}})["text"], "Basıldı: 1");

    // Under an overlay the button is still there, but the overlay's blocker takes the touch.
    run.ok({{"cmd", "tap"}, {"id", "overlayBtn"}});
    // Time in the demo is virtual, so the overlay gets its time to appear from this command.
    // Without it the next tap could come before the blocker is in place.
    run.ok({{"cmd", "advance"}, {"ms", 300}});
    run.ok({{"cmd", "tap"}, {"id", "okBtn"}});
    // The count is still the 1 from the first tap, which shows that the second one ended at the
    // blocker.
    EXPECT_EQ(demoLog().okPresses, 1);
}

// Runs find and tap over the same table, so the two commands cannot drift apart: whatever find
// calls visible must be tappable, and whatever it calls invisible must be refused.
TEST(HeadlessDriver, FindAndTapFollowEffectiveVisibility)
{
    DemoRun run;
    const struct {
        const char* id;
        bool visible;
    } cases[] = {
        {"okBtn", true},      {"gizliBtn", false}, // hidden
        {"seffafBtn", false},                      // alpha 0
        {"disariBtn", false},                      // outside the content area
        {"satir-5", true},                         // last row inside the list's window
        {"satir-6", false},                        // clipped away by the list's window
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const json found = run.ok({{"cmd", "find"}, {"id", c.id}});
        // An object that cannot be seen is still found; what changes is the visible flag. An
        // unknown id, as at the end of this test, is the case that gives found false.
        EXPECT_EQ(found["found"], true);
        EXPECT_EQ(found["visible"], c.visible);
        // Sent with send because a refusal is an expected answer for four of the six cases.
        const json tapped = run.send({{"cmd", "tap"}, {"id", c.id}});
        EXPECT_EQ(tapped["ok"], c.visible) << tapped.dump();
    }
    EXPECT_EQ(run.ok({{"cmd", "find"}, {"id", "yokBtn"}})["found"], false);
}

// Compares the whole list, so it checks what is left out as well as the order. The rows stop at
// "Satır 5" because the sixth is clipped by the list's window.
TEST(HeadlessDriver, TextsReadTopToBottomThenLeftToRight)
{
    DemoRun run;
    const json texts = run.ok({{"cmd", "texts"}})["texts"];
    const std::vector<std::string> expected{"Demo Sayfası", "Tamam",      "Basıldı: 0", "Satır 1", "Satır 2",
                                            "Satır 3",      "Satır 4",    "Satır 5",    "Birinci", "İkinci",
                                            "Uyarı Göster", "Pencere Aç", "İleri"};
    EXPECT_EQ(texts.get<std::vector<std::string>>(), expected);

    // A text is enough to aim a tap. The last event proves that the touch landed on the second tab
    // and not on its neighbour "Birinci", which comes just before it in the reading order.
    run.ok({{"cmd", "tapText"}, {"text", "İkinci"}});
    EXPECT_EQ(demoLog().events.back(), "tab2");
    // A text missing from the list above cannot be tapped either, so the command fails and presses
    // nothing.
    EXPECT_EQ(run.send({{"cmd", "tapText"}, {"text", "Gizli"}})["ok"], false);
}

// A touch that starts on a row can become a press or a scroll. The row's position shows that the
// list moved, and the empty tap log shows that the same touch did not count as a press as well.
TEST(HeadlessDriver, DragOnARowScrollsTheListInsteadOfPressingIt)
{
    DemoRun run;
    // Element 1 of the bounds is the vertical position; an upward drag makes it smaller.
    const double before = run.ok({{"cmd", "find"}, {"id", "satir-3"}})["bounds"][1];
    run.ok({{"cmd", "drag"}, {"id", "satir-3"}, {"dy", -150}, {"ms", 300}, {"steps", 10}});
    // Two seconds of virtual time let the list come to rest before its position is read again.
    run.ok({{"cmd", "advance"}, {"ms", 2000}});
    const double after = run.ok({{"cmd", "find"}, {"id", "satir-3"}})["bounds"][1];
    // The finger moves 150 units, but the test asks for more than 100, which leaves room for
    // travel the list does not follow one to one.
    EXPECT_LT(after, before - 100);
    EXPECT_TRUE(demoLog().rowTaps.empty());
    EXPECT_EQ(run.ok({{"cmd", "find"}, {"id", "satir-1"}})["visible"], false);

    // Row 6 was outside the window before the drag and can be tapped now. The log holds exactly
    // this tap, so the earlier drag neither pressed a row nor left the list unable to take
    // presses.
    run.ok({{"cmd", "tap"}, {"id", "satir-6"}});
    EXPECT_EQ(demoLog().rowTaps, std::vector<int>{6});
}

// The edit count follows what is typed, not what is kept: a character the limit turns away still
// counts as an edit.
TEST(HeadlessDriver, TypingSendsOneEditPerCharacterAndTheFieldKeepsItsByteLimit)
{
    // The mixed case has nine one-byte letters and a two-byte one, 9 + 2 = 11 bytes against a
    // limit of 10, so the last letter is dropped whole and nine bytes remain, after ten edits. The
    // pasted twelve letters are cut to ten in a single edit.
    const struct {
        const char* name;
        json command;
        std::string text;
        int edits;
    } cases[] = {
        {"ascii", {{"text", "Ali"}}, "Ali", 3},
        // Seven two-byte letters against a 10-byte limit: five fit, none is cut in half.
        {"turkish letters", {{"text", "şşşşşşş"}}, "şşşşş", 7},
        {"mixed cut at a boundary", {{"text", "abcdefghiş"}}, "abcdefghi", 10},
        {"paste is one edit", {{"text", "abcdefghijkl"}, {"paste", true}}, "abcdefghij", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run for each case gives an empty field and a log that starts from zero; otherwise
        // the edit counts of the cases would add up.
        DemoRun run;
        // The table is const, so the command is copied before the name and the field id are added
        // to it.
        json cmd = c.command;
        cmd["cmd"] = "type";
        cmd["id"] = "adText";
        run.ok(cmd);
        const json field = run.ok({{"cmd", "field"}, {"id", "adText"}});
        EXPECT_EQ(field["text"], c.text);
        EXPECT_EQ(field["focused"], true);
        EXPECT_EQ(field["placeholder"], "AD SOYAD");
        EXPECT_EQ(demoLog().editingEvents, c.edits);
        // Editing begins once however many characters follow, and no end is logged because the
        // field keeps the focus.
        EXPECT_EQ(demoLog().events, std::vector<std::string>{"adText:began"});
    }
}

// Follows one field through two type commands and a submit, then a second field through a blur,
// because both commands must take the focus away.
TEST(HeadlessDriver, ClearEmptiesTheFieldInOneEditThenSubmitAndBlurEndEditing)
{
    DemoRun run;
    run.ok({{"cmd", "type"}, {"id", "adText"}, {"text", "xyz"}});
    run.ok({{"cmd", "type"}, {"id", "adText"}, {"text", "ab"}, {"clear", true}});
    EXPECT_EQ(run.ok({{"cmd", "field"}, {"id", "adText"}})["text"], "ab");
    // Three edits for "xyz", one for the clearing and two for "ab", six in all. Clearing character
    // by character would give eight.
    EXPECT_EQ(demoLog().editingEvents, 3 + 1 + 2);

    // The command names no field; it acts on the one that has the focus.
    run.ok({{"cmd", "submit"}});
    EXPECT_EQ(run.ok({{"cmd", "field"}, {"id", "adText"}})["focused"], false);
    // The second type command adds no second began, since the field never lost the focus in
    // between. The submission is reported before the end of editing, and code that listens to both
    // may depend on that order.
    EXPECT_EQ(demoLog().events, (std::vector<std::string>{"adText:began", "adText:submitted", "adText:ended"}));
    EXPECT_EQ(run.send({{"cmd", "submit"}})["ok"], false); // nothing has the focus now

    run.ok({{"cmd", "type"}, {"id", "aciklamaText"}, {"text", "Not"}});
    run.ok({{"cmd", "blur"}});
    // Leaving the field does not discard its text, and find reports it just as field does.
    EXPECT_EQ(run.ok({{"cmd", "find"}, {"id", "aciklamaText"}})["text"], "Not");
    EXPECT_EQ(run.ok({{"cmd", "field"}, {"id", "aciklamaText"}})["focused"], false);
}

// Button numbers start at 1: "İptal" is the second button and is reported as 2, the same number
// the index form of the command takes.
TEST(HeadlessDriver, AlertIsAnsweredByButtonTextOrIndex)
{
    DemoRun run;
    EXPECT_EQ(run.send({{"cmd", "alert"}, {"index", 1}})["ok"], false); // none open yet
    run.ok({{"cmd", "tap"}, {"id", "alertBtn"}});
    const json alerts = run.ok({{"cmd", "state"}})["alerts"];
    // Stops the test here if the count is wrong, because the next line reads element 0.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], (json{{"title", "Uyarı"}, {"message", "Emin misiniz?"}, {"buttons", {"Tamam", "İptal"}}}));
    // A label that is not on the alert is refused and leaves it open, so the right answer can
    // still be given afterwards.
    EXPECT_EQ(run.send({{"cmd", "alert"}, {"button", "Belki"}})["ok"], false);
    run.ok({{"cmd", "alert"}, {"button", "İptal"}});
    EXPECT_EQ(demoLog().alertAnswer, 2);
    EXPECT_TRUE(run.ok({{"cmd", "state"}})["alerts"].empty());

    run.ok({{"cmd", "tap"}, {"id", "alertBtn"}});
    // The alert has two buttons, so index 3 is out of range. It must stay open after this, or the
    // next command would have nothing to answer.
    EXPECT_EQ(run.send({{"cmd", "alert"}, {"index", 3}})["ok"], false);
    run.ok({{"cmd", "alert"}, {"index", 1}});
    EXPECT_EQ(demoLog().alertAnswer, 1);
}

// An open alert is modal: a finger anywhere behind it reaches nothing, and the driver says why.
TEST(HeadlessDriver, ATouchUnderAnOpenAlertReachesNothingBehindIt)
{
    DemoRun run;
    run.ok({{"cmd", "tap"}, {"id", "alertBtn"}});
    // The whole reply is compared, so a refusal for some other reason, such as an invisible
    // target, does not pass.
    const json covered = {{"ok", false}, {"error", "covered by an alert"}};
    // Covers the ways a touch can be sent: by id, by text, as a raw point and as a drag. "Tamam"
    // is also the label of an alert button, yet tapText must not answer the alert with it.
    const json attempts[] = {
        {{"cmd", "tap"}, {"id", "alertBtn"}},
        {{"cmd", "tap"}, {"id", "okBtn"}},
        {{"cmd", "tapText"}, {"text", "Tamam"}},
        {{"cmd", "touch"}, {"phase", "began"}, {"x", 100}, {"y", 170}},
        {{"cmd", "drag"}, {"id", "okBtn"}, {"dx", 0}, {"dy", 50}},
    };
    for (const json& attempt : attempts)
        EXPECT_EQ(run.send(attempt), covered) << attempt.dump();
    EXPECT_EQ(run.ok({{"cmd", "state"}})["alerts"].size(), 1u); // no second alert stacked on the first
    EXPECT_EQ(demoLog().okPresses, 0);

    run.ok({{"cmd", "alert"}, {"button", "Tamam"}});
    run.ok({{"cmd", "tap"}, {"id", "okBtn"}}); // once it is answered, the screen takes touches again
    EXPECT_EQ(demoLog().okPresses, 1);
}

// An open alert is on top of the keyboard too: the back key is its cancel button, and the screen under it
// hears no key (its back key would leave it behind the alert).
TEST(HeadlessDriver, TheBackKeyUnderAnOpenAlertIsItsCancelButton)
{
    DemoRun run;
    int screenKeys = 0;
    // The listener counts and consumes whatever it hears, so a key that leaks past the alert shows
    // up in the count.
    run.platform().stage->addKeyListener([&](const KeyEvent&) {
        ++screenKeys;
        return true;
    });
    run.ok({{"cmd", "tap"}, {"id", "alertBtn"}});
    // Both phases are reported as consumed although the screen's listener hears neither: the alert
    // itself takes them.
    EXPECT_EQ(run.ok({{"cmd", "key"}, {"name", "deleteBack"}})["consumed"], json::array({true, true}));
    EXPECT_EQ(run.ok({{"cmd", "state"}})["alerts"].size(), 1u) << "only the back key answers an alert";
    run.ok({{"cmd", "key"}, {"name", "back"}});
    EXPECT_EQ(demoLog().alertAnswer, 2) << "İptal";
    EXPECT_TRUE(run.ok({{"cmd", "state"}})["alerts"].empty());
    EXPECT_EQ(screenKeys, 0);
    run.ok({{"cmd", "key"}, {"name", "back"}});
    // One key command without a phase sends a press and a release, hence two calls for one back
    // key.
    EXPECT_EQ(screenKeys, 2) << "with the alert gone, keys reach the screen again";
}

// The offline banner is part of what a person reads: in the state and among the texts while it shows.
TEST(HeadlessDriver, TheOfflineBannerIsInTheStateAndAmongTheTexts)
{
    DemoRun run;
    EXPECT_EQ(run.ok({{"cmd", "state"}})["banner"], nullptr);
    run.platform().natives->setBanner("Bağlantı yok, yeniden deneniyor…");
    EXPECT_EQ(run.ok({{"cmd", "state"}})["banner"], "Bağlantı yok, yeniden deneniyor…");
    const auto texts = run.ok({{"cmd", "texts"}})["texts"].get<std::vector<std::string>>();
    // Calling front() on an empty vector is undefined, so the test must stop here if there are no
    // texts.
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Bağlantı yok, yeniden deneniyor…"); // across the top of the screen
    run.platform().natives->setBanner(std::nullopt);
    EXPECT_EQ(run.ok({{"cmd", "state"}})["banner"], nullptr);
    const auto after = run.ok({{"cmd", "texts"}})["texts"].get<std::vector<std::string>>();
    EXPECT_EQ(std::count(after.begin(), after.end(), "Bağlantı yok, yeniden deneniyor…"), 0);
}

TEST(HeadlessDriver, OverlayShowsAndHidesWithItsHooksInOrder)
{
    DemoRun run;
    run.ok({{"cmd", "tap"}, {"id", "overlayBtn"}});
    // Lets the overlay finish appearing; the log must hold "overlay:shown" before the closing
    // hook.
    run.ok({{"cmd", "advance"}, {"ms", 300}});
    EXPECT_EQ(run.ok({{"cmd", "state"}})["overlay"], "demoOverlay");
    const auto texts = run.ok({{"cmd", "texts"}})["texts"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Kapat"), texts.end()); // the overlay's texts join the screen's

    run.ok({{"cmd", "tap"}, {"id", "kapatBtn"}});
    EXPECT_EQ(demoLog().events.back(), "hook:overlayHide"); // at once, before the overlay has gone
    run.ok({{"cmd", "advance"}, {"ms", 400}});
    EXPECT_EQ(run.ok({{"cmd", "state"}})["overlay"], nullptr);
    // The exact list fixes the order: the return hook comes last, after the time given for hiding,
    // while the hide hook had already run at the tap.
    EXPECT_EQ(demoLog().events,
              (std::vector<std::string>{"overlay:open", "overlay:shown", "hook:overlayHide", "hook:overlayReturn"}));
    // Once closed, the overlay's button is gone from the scene, not merely invisible, so found
    // itself is false.
    EXPECT_EQ(run.ok({{"cmd", "find"}, {"id", "kapatBtn"}})["found"], false);
}

// The transition takes 400 ms. The test stops at 390, when the new screen must not have been
// reported yet, then passes the mark with 30 more, so the clock reads 420.
TEST(HeadlessDriver, TransitionEndsAfterItsTimeInVirtualTime)
{
    DemoRun run;
    run.ok({{"cmd", "tap"}, {"id", "ileriBtn"}});
    run.ok({{"cmd", "advance"}, {"ms", 390}});
    // A negative time means the next screen has not been shown yet.
    EXPECT_LT(demoLog().nextShownAt, 0);
    const json now = run.ok({{"cmd", "advance"}, {"ms", 30}})["now"];
    EXPECT_EQ(now, 420);
    EXPECT_GE(demoLog().nextShownAt, 400);
    // The end is noticed at a frame step, so it may come up to one frame, about 16.7 ms, after 400
    // but not before it.
    EXPECT_LE(demoLog().nextShownAt, 400 + 1000.0 / 60);
    const json state = run.ok({{"cmd", "state"}});
    EXPECT_EQ(state["scene"], "demoNext");
    EXPECT_EQ(state["previous"], "demoPage");
    EXPECT_EQ(run.ok({{"cmd", "texts"}})["texts"], json({"İkinci Sayfa"}));
}

// Checks the picture by its content and not against a stored image, so small differences in
// drawing do not break the test.
TEST(HeadlessDriver, ScreenshotHasTheDevicePixelSizeAndShowsTheScene)
{
    DemoRun run(540, 960);
    // Puts typed text into a field first, so the picture is taken of a screen in use.
    run.ok({{"cmd", "type"}, {"id", "adText"}, {"text", "Ali"}});
    const std::string path = demoResourceDir() + "/shot.png";
    run.ok({{"cmd", "screenshot"}, {"path", path}});
    QImage shot(QString::fromStdString(path));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(540, 960));
    std::set<QRgb> colours;
    bool teal = false;
    // Looks at every fourth pixel both ways, 135 by 240 samples, which is enough to meet any large
    // area of colour.
    for (int y = 0; y < shot.height(); y += 4) {
        for (int x = 0; x < shot.width(); x += 4) {
            const QRgb c = shot.pixel(x, y);
            colours.insert(c);
            teal = teal || (qRed(c) == 40 && qGreen(c) == 183 && qBlue(c) == 175);
        }
    }
    // A blank or nearly flat picture would have only a few colours, so more than 20 shows that a
    // scene was really drawn.
    EXPECT_GT(colours.size(), 20u);
    EXPECT_TRUE(teal);
    EXPECT_EQ(run.send({{"cmd", "screenshot"}, {"path", "/nonexistent-dir/x.png"}})["ok"], false);
}

// The answer has one entry for each phase sent, the press before the release. The listener takes
// only the release, which gives false then true; with a phase named in the command there is a
// single entry.
TEST(HeadlessDriver, KeysAnswerWhetherEachPhaseWasConsumed)
{
    DemoRun run;
    EXPECT_EQ(run.ok({{"cmd", "key"}, {"name", "back"}})["consumed"], json({false, false}));
    run.platform().stage->addKeyListener([](const KeyEvent& e) { return e.phase == KeyPhase::Up; });
    EXPECT_EQ(run.ok({{"cmd", "key"}, {"name", "back"}})["consumed"], json({false, true}));
    EXPECT_EQ(run.ok({{"cmd", "key"}, {"name", "a"}, {"phase", "up"}})["consumed"], json({true}));
}

TEST(HeadlessDriver, ThrowReachesTheUnhandledErrorListenerAndTheLoopGoesOn)
{
    DemoRun run;
    std::vector<std::string> messages;
    // Catches the message instead of letting the error go further, so the test can compare it.
    setUnhandledErrorListener([&](const std::string& message, const std::string&) {
        messages.push_back(message);
        return true;
    });
    run.ok({{"cmd", "throw"}, {"message", "boom"}});
    EXPECT_EQ(messages, std::vector<std::string>{"boom"});
    run.ok({{"cmd", "advance"}, {"ms", 100}});
    // A press that still arrives after the error proves that the loop, the clock and the touch
    // path all survived it.
    run.ok({{"cmd", "tap"}, {"id", "okBtn"}});
    EXPECT_EQ(demoLog().okPresses, 1);
}

TEST(HeadlessDriver, PushIdsAndUrlsReachTheAppCallbacks)
{
    // Declared before the run, so they are destroyed after it: the callbacks registered below hold
    // references to them.
    std::vector<json> received;
    std::string ids, url;
    DemoRun run(720, 1280, [&] {
        platform().push->init("app", "sender", [&](const std::string& m, const json& data, bool active) {
            received.push_back({m, data, active});
        });
        platform().push->setIdsAvailable([&](const std::string& user, const std::optional<std::string>& token) {
            // Writes a missing token as a visible word, so that no token cannot be mistaken for an
            // empty one.
            ids = user + "/" + token.value_or("<none>");
        });
        platform().system.setUrlListener([&](const std::string& u) { url = u; });
    });
    run.ok({{"cmd", "push"}, {"message", "Cevap geldi"}, {"data", {{"gotoPage", "question"}, {"questionID", "7"}}}});
    // Null data must arrive as null and not as an empty object. The first push gives no active
    // flag and is delivered as active, so the flag has to be sent here to get false.
    run.ok({{"cmd", "push"}, {"message", "Boş"}, {"data", nullptr}, {"active", false}});
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], json({"Cevap geldi", {{"gotoPage", "question"}, {"questionID", "7"}}, true}));
    EXPECT_EQ(received[1], json({"Boş", nullptr, false}));
    run.ok({{"cmd", "pushIds"}, {"userId", "player-1"}, {"token", nullptr}});
    EXPECT_EQ(ids, "player-1/<none>");
    run.ok({{"cmd", "openUrl"}, {"url", "kovalen://x?12345,5551234567"}});
    EXPECT_EQ(url, "kovalen://x?12345,5551234567");
    // The data may be an object or null, as above; a bare string is refused.
    EXPECT_EQ(run.send({{"cmd", "push"}, {"data", "metin"}})["ok"], false);
}

TEST(HeadlessDriver, CameraCaptureWaitsForTheDriversAnswer)
{
    DemoRun run;
    std::vector<CaptureResult> results;
    // Appends each result, so the size of the vector tells how many times the callback has run.
    const auto capture = [&](CaptureSource source) {
        run.platform().camera->capture(source, "soruResmi1.jpg", [&](const CaptureResult& r) { results.push_back(r); });
    };
    // With no capture waiting there is nothing to answer, so the command fails.
    EXPECT_EQ(run.send({{"cmd", "camera"}, {"result", "cancelled"}})["ok"], false);
    capture(CaptureSource::Library);
    EXPECT_EQ(run.ok({{"cmd", "state"}})["capture"], (json{{"source", "library"}, {"file", "soruResmi1.jpg"}}));
    // A full second passes without a result: the capture does not complete by itself.
    run.ok({{"cmd", "advance"}, {"ms", 1000}});
    EXPECT_TRUE(results.empty());

    const std::string photo = demoResourceDir() + "/photo.jpg";
    std::ofstream(photo, std::ios::binary) << "not really a jpeg";
    // A source that does not exist is refused and the capture stays open, so the next line can
    // still complete it.
    EXPECT_EQ(run.send({{"cmd", "camera"}, {"result", "completed"}, {"source", "/nonexistent.jpg"}})["ok"], false);
    run.ok({{"cmd", "camera"}, {"result", "completed"}, {"source", photo}});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].completed);
    // The result names the file the caller asked for, in the temporary folder, and not the
    // driver's source path. The contents are compared next, which shows that the photo's bytes
    // were carried over as they are.
    EXPECT_EQ(results[0].path, run.platform().files->path("soruResmi1.jpg", BaseDir::Temporary));
    EXPECT_EQ(run.platform().files->readText("soruResmi1.jpg", BaseDir::Temporary), "not really a jpeg");
    EXPECT_EQ(run.ok({{"cmd", "state"}})["capture"], nullptr);

    capture(CaptureSource::Camera);
    run.ok({{"cmd", "camera"}, {"result", "cancelled"}});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[1].completed);
}

TEST(HeadlessDriver, WebPageNavigationIsAskedOfTheFilter)
{
    DemoRun run;
    EXPECT_EQ(run.send({{"cmd", "web"}, {"navigate", "https://bank/x"}})["ok"], false);
    Natives& natives = *run.platform().natives;
    // The filter returns whether the page may go to the address. On an address containing the
    // marker it also closes the page itself, from inside the callback, so closing there has to
    // work.
    natives.showWebPage({"data.html", "/tmp"}, [&](const std::string& url) {
        if (url.find("zorvex:") == std::string::npos)
            return true;
        natives.closeWebPage();
        return false;
    });
    EXPECT_EQ(run.ok({{"cmd", "state"}})["webPage"], (json{{"file", "data.html"}, {"dir", "/tmp"}}));
    const json stay = run.ok({{"cmd", "web"}, {"navigate", "https://bank/3d"}});
    EXPECT_EQ(stay["allowed"], true);
    EXPECT_EQ(stay["closed"], false);
    // The marker sits in the middle of this address; the filter searches the whole string, so its
    // place does not matter.
    const json done = run.ok({{"cmd", "web"}, {"navigate", "https://bank/zorvex:success"}});
    EXPECT_EQ(done["allowed"], false);
    // Refusing and closing are separate answers: allowed is what the filter returned, closed says
    // whether the page is gone.
    EXPECT_EQ(done["closed"], true);
}

TEST(HeadlessDriver, WebPageLoadErrorReachesTheErrorHandler)
{
    DemoRun run;
    // Without an open page there is nobody to hear the error, so the command fails.
    EXPECT_EQ(run.send({{"cmd", "webError"}})["ok"], false);
    Natives& natives = *run.platform().natives;
    std::string heard;
    natives.showWebPage(
        {"data.html", "/tmp"}, [](const std::string&) { return true; },
        [&](const std::string& message) {
            heard = message;
            natives.closeWebPage();
        });
    // The page is reported closed because the handler closed it.
    EXPECT_EQ(run.ok({{"cmd", "webError"}, {"message", "net::ERR_CONNECTION_REFUSED"}})["closed"], true);
    EXPECT_EQ(heard, "net::ERR_CONNECTION_REFUSED");
}

TEST(HeadlessDriver, BackendsCanBeMadeOneAfterAnother)
{
    // Each pass destroys its backend before the next one starts. A count of 1 every time shows
    // that no press is carried over from the run before.
    for (int i = 0; i < 3; ++i) {
        DemoRun run;
        run.ok({{"cmd", "tap"}, {"id", "okBtn"}});
        EXPECT_EQ(run.ok({{"cmd", "state"}})["scene"], "demoPage");
        EXPECT_EQ(demoLog().okPresses, 1);
    }
    // The last run has ended by now, and no pointer to its platform may stay installed.
    EXPECT_EQ(installedPlatform(), nullptr);
}

} // namespace
} // namespace kv::demo
