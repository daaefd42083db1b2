// Every text that comes from the service or the user, fed a hostile long value through the screen's own
// request, stays inside its room: on its lines, inside the box it sits in, clear of what is next to it and
// on the screen. A value that fits is shown as it is.
#include "app/globals.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/display/stage.h"
#include "platform/display/textFit.h"
#include "tests/screens/home/homeFixture.h"
#include "tests/support/testPhotos.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace kv::test {
namespace {

// 47 characters each, with and without spaces, in Turkish letters.
const std::string kSpaced = "Ayşegül Nurhayat Kılıçarslan-Büyükdoğanoğulları";
// Without a space there is nowhere to wrap between words, so this value tests a single word wider
// than its room.
const std::string kSolid = "ÇağlayanŞükrüoğluİğdeliGüneşÖztürkKılıçYıldırım";
const std::string kFits = "Elif Su Kaya";

// Makes a real JPEG of the given size and returns its bytes, for screens that lay themselves out
// around a loaded photo. The file name holds only the width, so two calls with the same width
// reuse one file; each call writes it before reading it back.
std::string jpeg(AppHarness& app, int w, int h)
{
    const auto path = app.tempDir().parent_path() / ("photo" + std::to_string(w) + ".jpg");
    writeJpeg(path.string(), w, h);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// --- where a text is drawn ---

Rect unite(const Rect& a, const Rect& b)
{
    // An empty rectangle has to leave the other unchanged. Otherwise a hidden child at 0,0 would
    // stretch the bounds of its group to the origin.
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    const double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

// Looks at the object's own visibility and alpha, not at those of its parents. The callers work
// downwards from an object or compare siblings, which share their parents.
bool drawsSomething(const DisplayObject& o)
{
    if (!o.isVisible() || o.alpha() <= 0)
        return false;
    if (const auto* rect = dynamic_cast<const RectShape*>(&o)) {
        const bool filled = rect->fill() && rect->fill()->a > 0;
        const bool framed = rect->stroke() && rect->strokeWidth() > 0;
        return filled || framed; // an invisible touch area draws nothing
    }
    return true;
}

// The ink of a text: its lines as drawn, a word longer than its wrap width included; a wrapped text on
// one line only as wide as that line, where its alignment puts it.
Rect inkOf(const TextObject& text)
{
    // Box is the size the text takes up in the layout, drawn the size its lines really cover; the
    // two differ when a word is wider than the wrap width or a wrapped text is short.
    const Size box = text.contentSize();
    const Size drawn = drawnSize(text);
    double width = drawn.width;
    if (text.wrapWidth() > 0) {
        const TextObject oneLine(text.text(), text.style());
        // Less than one and a half times the height of an unwrapped line means that the text
        // stayed on one line. If a text wraps at 200 but its line is 80 wide, the ink is 80, not
        // 200. When a word sticks out of the box the full drawn width is kept, because that
        // overrun is what the checks are looking for.
        if (drawn.height < oneLine.contentSize().height * 1.5)
            width = std::max(std::min(width, oneLine.contentSize().width), drawn.width > box.width ? drawn.width : 0.0);
    }
    // Places the ink inside the box by alignment. Centred, 80 in a box of 200 starts at 60; a word
    // of 230 starts at -15 and so runs out on both sides.
    double left = 0;
    if (text.style().align == TextAlign::Center)
        left = (box.width - width) / 2;
    else if (text.style().align == TextAlign::Right)
        left = box.width - width;
    return text.contentTransform().mapBounds({left, 0, width, drawn.height});
}

// Bounds of what is visibly drawn, in the shared coordinates of the stage. A group has no extent
// of its own: it is the union of its drawn children, so hidden objects and transparent touch areas
// do not enlarge it. Clipping is not applied here, which is why inSight looks at clips separately.
Rect drawnBounds(const DisplayObject& o)
{
    if (!drawsSomething(o))
        return {};
    if (const auto* text = dynamic_cast<const TextObject*>(&o))
        return inkOf(*text);
    if (const auto* group = dynamic_cast<const Group*>(&o)) {
        Rect all;
        for (int i = 0; i < group->numChildren(); ++i)
            all = unite(all, drawnBounds(*group->child(i)));
        return all;
    }
    return o.contentBounds();
}

bool within(const Rect& outer, const Rect& inner)
{
    // Allows one unit for rounding on each side: in a box ending at 100, a text ending at 101
    // passes and one ending at 101.5 fails.
    constexpr double kSlack = 1;
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

bool overlaps(const Rect& a, const Rect& b)
{
    constexpr double kSlack = 1; // texts that touch do not overlap
    // The rectangles have to cross on both axes by more than the slack. With one ending at 100, a
    // neighbour starting at 99 only touches (99 + 1 is not below 100), while one starting at 98.5
    // overlaps.
    return a.x + kSlack < b.x + b.width && b.x + kSlack < a.x + a.width && a.y + kSlack < b.y + b.height &&
           b.y + kSlack < a.y + a.height;
}

// Names an object with its drawn position and size for the failure messages, so that a failed
// check tells which two objects met and where.
std::string describe(const DisplayObject& o)
{
    std::ostringstream s;
    const Rect r = drawnBounds(o);
    if (const auto* text = dynamic_cast<const TextObject*>(&o))
        s << "text \"" << text->text() << "\"";
    else
        s << (o.id().empty() ? "an object" : o.id());
    s << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    return s.str();
}

// The room of a text is what its siblings leave it: the smallest drawn sibling under the point the text
// is placed at is its box (a card, a frame, a row); every other drawn sibling is a neighbour it must not
// run into.
void expectInsideItsRoom(const TextObject& text, int maxLines)
{
    SCOPED_TRACE(describe(text));
    if (maxLines != kAnyLines) {
        // The huge width takes the horizontal limit out of this check, leaving just the number of
        // lines. Width is judged below, against the objects that are really there.
        EXPECT_TRUE(textFits(text, {.maxWidth = 1e9, .maxLines = maxLines})) << "more than " << maxLines << " lines";
    }
    const Rect ink = inkOf(text);
    const Rect screen = Stage::current()->actualContentArea();
    // Only left and right are checked against the screen: a row further down a scrolling list may
    // rightly lie below its edge.
    EXPECT_TRUE(ink.x >= screen.x - 1 && ink.x + ink.width <= screen.x + screen.width + 1) << "off the screen";

    const Size size = text.contentSize();
    // The point the text was positioned by, found from its anchor. A text of 200 by 40 anchored at
    // its centre has it at 100,20 in its own coordinates. This point stays put however long the
    // text grows, so it finds the right box even when the ink has run out of it.
    const Point placed = text.contentTransform().map({text.anchorX() * size.width, text.anchorY() * size.height});
    // The text has to sit in a group, since its room is defined by the siblings there.
    const Group& parent = *text.parent();
    const DisplayObject* box = nullptr;
    double boxArea = 0;
    for (int i = 0; i < parent.numChildren(); ++i) {
        const DisplayObject& other = *parent.child(i);
        const Rect r = drawnBounds(other);
        // Skips the text itself and whatever draws nothing; an invisible touch area over a row is
        // neither a box nor a neighbour.
        if (&other == &text || r.isEmpty())
            continue;
        if (r.contains(placed)) {
            // Boxes may be nested: with a background of 640 by 960 and a row of 600 by 120 under
            // the same point, the row is the tighter one and is chosen. The larger one is passed
            // over as well and not treated as a neighbour, because the text is meant to lie on it.
            if (!box || r.width * r.height < boxArea) {
                box = &other;
                boxArea = r.width * r.height;
            }
            continue;
        }
        EXPECT_FALSE(overlaps(ink, r)) << "runs into " << describe(other);
    }
    // A text placed on no sibling has no box to leave; the checks against the screen and its
    // neighbours still hold for it.
    if (box) {
        EXPECT_TRUE(within(drawnBounds(*box), ink)) << "runs out of " << describe(*box);
    }
}

// Whether a person sees the object, scrolling the lists it is in up or down if need be: a page beside
// the one shown (a tab's) is out of sight.
bool inSight(const DisplayObject& o)
{
    // The effective values include the parents, so a text in a hidden or faded-out group is not
    // counted as seen.
    if (!o.isEffectivelyVisible() || o.effectiveAlpha() <= 0)
        return false;
    const Rect r = o.contentBounds();
    const Rect screen = Stage::current()->actualContentArea();
    // Compares horizontally only. A row below the edge can be scrolled to, whereas a page parked
    // to the left or right of the shown one cannot be reached that way.
    if (r.x >= screen.x + screen.width || r.x + r.width <= screen.x)
        return false;
    // Each clipping ancestor is asked in turn, because an object can lie on the screen and still
    // be outside the window of a list or a tab that contains it.
    for (const Group* p = o.parent(); p; p = p->parent())
        if (const auto clip = p->clip()) {
            const Rect seen = p->contentTransform().mapBounds({0, 0, clip->width, clip->height});
            if (r.x >= seen.x + seen.width || r.x + r.width <= seen.x)
                return false;
        }
    return true;
}

// Every text a person can see under `root` that shows the value after `before` (or their beginning, cut).
std::vector<const TextObject*> textsShowing(const DisplayObject& root, const std::string& before,
                                            const std::string& value)
{
    std::vector<const TextObject*> found;
    // A long value may have been cut, so its first six bytes have to be enough to recognise it. In
    // both long values byte six ends a letter ("Ayşeg" and "Çağl"), so the search does not compare
    // half a letter. A value shorter than six bytes, such as "25", is used whole.
    const std::string beginning = before + value.substr(0, 6);
    std::function<void(const DisplayObject&)> walk = [&](const DisplayObject& o) {
        // A hidden group ends the search of its branch, which spares looking at texts no one can
        // see.
        if (!o.isVisible())
            return;
        if (const auto* text = dynamic_cast<const TextObject*>(&o)) {
            // The prefix match keeps rooms apart: with an empty prefix a text beginning with "Not
            // " or "Konu " is not found, so each kind can have a line limit of its own.
            if (text->text().starts_with(beginning) && inSight(o))
                found.push_back(text);
        } else if (const auto* group = dynamic_cast<const Group*>(&o)) {
            for (int i = 0; i < group->numChildren(); ++i)
                walk(*group->child(i));
        }
    };
    walk(root);
    return found;
}

// --- the screens, each reached with the value in the records it shows ---

using Opener = std::function<std::unique_ptr<AppHarness>(const std::string& value)>;

// One place on a screen where the value has to appear and the number of lines it may take there. A
// case can list several rooms over the same root when their prefixes tell the texts apart.
struct Room {
    Room(std::string id, int lines, std::string prefix = "")
        : under(std::move(id)), maxLines(lines), before(std::move(prefix))
    {
    }
    std::string under;  // the id of the object the texts are found in; "" the whole screen
    int maxLines;       // kAnyLines where the text wraps freely and its list grows with it
    std::string before; // what the screen's data puts in front of the value in this room
};

// A screen with the way to reach it. The opener receives the value, puts it in the records the
// screen will ask for, and returns the app with the screen settled, ready to be measured.
struct Case {
    std::string screen;
    Opener open;
    std::vector<Room> rooms;
    std::string fits = kFits; // an ordinary value of the field, shown as it is
};

// A note, a content: the value after a word, so that a room can tell it from a name.
std::string note(const std::string& value)
{
    // The rooms with the prefix "Not " let notes wrap freely, while a name on the same screen has
    // to stay on one line.
    return "Not " + value;
}

// A topic on a list's row, to tell it from the lecture and the status on the same row.
std::string topic(const std::string& value)
{
    // Matched by the rooms under soruKonu, where a topic may take more than one line; the other
    // texts of the row get one.
    return "Konu " + value;
}

std::unique_ptr<AppHarness> home(const std::string& role, const std::string& value)
{
    return startHome(role, {}, [&](nlohmann::json& user) { user["nameSurname"] = value; });
}

std::unique_ptr<AppHarness> homeWithMenu(const std::string& role, const std::string& value)
{
    auto app = home(role, value);
    app->tap("yanMenuBtn");
    // The slide takes 200 ms. Measuring before it ends would find the menu partly off the screen,
    // and contact, which builds on this, would have its tap ignored.
    app->advance(600);
    return app;
}

std::unique_ptr<AppHarness> notifications(const std::string& value)
{
    auto app = startHome("3");
    // The long title comes first and an ordinary notification follows, so that a first row growing
    // with its text has a neighbour it could run into.
    app->service().answer(
        "user/notification/list",
        nlohmann::json{
            {"data",
             {{{"title", value}, {"content", "İçerik"}, {"createdDateAgo", "3 dakika önce"}, {"unread", "1"}},
              {{"title", "Hoş geldin"}, {"createdDateAgo", "1 gün önce"}, {"unread", "0"}}}}});
    EXPECT_TRUE(app->openScreen("bildirimlerSayfa"));
    app->advance(300);
    return app;
}

std::unique_ptr<AppHarness> ranking(const std::string& value)
{
    auto app = startHome("2");
    // The value is in the second row, marked as the user's own, next to a score and below an
    // ordinary row. The room looks for it under siralama-2.
    app->service().answer(
        "competition/teacher/monthly",
        nlohmann::json{{"status", 1},
                       {"list",
                        {{{"listOrder", 1}, {"nameSurname", "Zeynep Demir"}, {"score", 42}, {"isSelfStat", false}},
                         {{"listOrder", 2}, {"nameSurname", value}, {"score", "31"}, {"isSelfStat", true}}}}});
    app->tap("siralamaGroup");
    EXPECT_TRUE(app->waitForScene("eniyilerSayfa"));
    app->advance(300);
    return app;
}

std::unique_ptr<AppHarness> profile(const std::string& value)
{
    // The same value serves as name, class and county, so a single search over the whole screen
    // checks all the fields that show it. The lists answered below offer the class and the county
    // under the ids the user's record refers to.
    auto app = startHome(
        "3",
        [&](nlohmann::json& meta) {
            meta["class"] = {{"className", value}, {"classID", "8"}};
        },
        [&](nlohmann::json& user) {
            user["nameSurname"] = value;
            user["county"] = {{"name", value}, {"countyID", "34"}};
        });
    app->service().answer("class/list", nlohmann::json::array({{{"className", value}, {"classID", "8"}},
                                                               {{"className", "9. Sınıf"}, {"classID", "9"}}}));
    app->service().answer("county/list", nlohmann::json::array({{{"name", value}, {"countyID", "34"}}}));
    EXPECT_TRUE(app->openScreen("profileEditPage"));
    app->advance(300);
    return app;
}

// Takes the app over and hands it back, so that calls can be nested: open a screen, open its
// picker, choose an entry. The wait lets the picker finish opening before anything is measured or
// tapped.
std::unique_ptr<AppHarness> pickerOpenedBy(std::unique_ptr<AppHarness> app, const std::string& button)
{
    app->tap(button);
    app->advance(800);
    EXPECT_NE(app->platform().stage->findById("pickerList"), nullptr) << "no picker";
    return app;
}

// The entry is the value's: after "Tüm Dersler" or "Tüm Konular" where the list begins with one.
std::unique_ptr<AppHarness> chosenInPicker(std::unique_ptr<AppHarness> app, const std::string& button, int entry = 1)
{
    app = pickerOpenedBy(std::move(app), button);
    // Entries are counted from the top of the list, starting at 1. Where the list begins with an
    // entry for all lectures or all topics, the value is second and the case passes 2.
    app->tap("pickerItem-" + std::to_string(entry));
    app->advance(900);
    return app;
}

std::unique_ptr<AppHarness> detail(const std::string& value)
{
    auto app = startHome("3");
    // One upright and one wide photo. Their widths differ, so each has a temporary file of its
    // own, and the texts are measured next to photos of both shapes.
    app->service().answerFile("question/2026/12/q1.jpg", jpeg(*app, 600, 800));
    app->service().answerFile("answer/2026/12/a1.jpg", jpeg(*app, 800, 600));
    const std::string files = app->service().filesUrl();
    // The value stands in every place where a person or the service supplies words: student,
    // topic, teacher and both notes. The parameters have the flat studentName that the detail
    // expects, not the nested studentData of the service.
    const nlohmann::json params = {{"questionID", "77"},
                                   {"file", files + "question/2026/12/q1.jpg"},
                                   {"content", note(value)},
                                   {"createdDateAgo", "2 saat önce"},
                                   {"status", "answered"},
                                   {"studentName", value},
                                   {"classLectureID", "16"},
                                   {"category", {{"catID", "52"}, {"name", value}}},
                                   {"answer",
                                    {{"answerID", "5"},
                                     {"file", files + "answer/2026/12/a1.jpg"},
                                     {"fileType", "image"},
                                     {"content", note(value)},
                                     {"answeredDateAgo", "1 saat önce"},
                                     {"teacherData", {{"teacherID", "2"}, {"nameSurname", value}}},
                                     {"like", {{"liked", false}, {"smileID", 0}}}}}};
    EXPECT_TRUE(app->openScreen("soruDetaySayfa", params));
    app->advance(700);
    return app;
}

std::unique_ptr<AppHarness> detailAnswer(const std::string& value)
{
    auto app = detail(value);
    // The answer is a second view of the same screen, with the teacher's name and a note of its
    // own, so it is measured after the switch has come to rest.
    app->tap("cevapBtn");
    app->advance(1500);
    return app;
}

// A question of the lists as the service sends it, every text of it the value.
nlohmann::json listedQuestion(AppHarness& app, const std::string& value, const std::string& status)
{
    // The row needs a picture that loads, and the same small one serves as question, thumbnail and
    // answer.
    app.service().answerFile("question/2026/12/t1.jpg", jpeg(app, 240, 180));
    const std::string thumb = app.service().filesUrl() + "question/2026/12/t1.jpg";
    return {{"questionID", "1"},
            {"status", status},
            {"statusText", value},
            {"content", note(value)},
            {"createdDateAgo", "3 dakika önce"},
            {"file", thumb},
            {"fileSmall", thumb},
            {"classLectureID", "16"},
            {"lecture", {{"lectureName", value}, {"colors", "40,183,175"}}},
            {"studentData", {{"name", value}}},
            {"category", {{"name", topic(value)}, {"catID", "52"}}},
            {"answer", {{"answerID", "4"}, {"file", thumb}, {"answeredDateAgo", "1 gün önce"}, {"fileType", "image"}}}};
}

// The list's pages: the row on the first, nothing after it.
ScriptedService::Responder onePage(const nlohmann::json& row)
{
    // The row is captured by value because the responder is called long after this function has
    // returned.
    return [row](const RecordedRequest& r) {
        // A request without a start counts as the first page. Any later page is empty; repeating
        // the row there would fill the list with copies of it as it loads on.
        const bool first = r.formValue("start").value_or("0") == "0";
        const nlohmann::json rows = first ? nlohmann::json::array({row}) : nlohmann::json::array();
        return CannedAnswer{200, nlohmann::json{{"status", 1}, {"data", rows}, {"recordsFiltered", "1"}}.dump()};
    };
}

std::unique_ptr<AppHarness> studentList(const std::string& value)
{
    auto app = startHome("3");
    app->service().answer("question/my/list", onePage(listedQuestion(*app, value, "answered")));
    app->service().answer("question/my/answered/class/lecture/list",
                          nlohmann::json::array({{{"lectureName", value}, {"classLectureID", "16"}}}));
    // Asked for by the id of the lecture, so the 16 in the path has to match the classLectureID
    // given in the lecture list and in the question.
    app->service().answer("question/my/answered/class/lecture/16/category/list",
                          nlohmann::json::array({{{"name", value}, {"catID", "52"}}}));
    // Set by hand because openScreen goes to the list without the tap on a home card that would
    // otherwise choose which questions it shows.
    globalVars().sayfaTipi = "answered";
    EXPECT_TRUE(app->openScreen("sorularimList"));
    app->advance(800);
    return app;
}

std::unique_ptr<AppHarness> teacherList(const std::string& value)
{
    // The teacher's only lecture is 16, which the topic list scripted below is keyed by.
    auto app = startHome("2", [](nlohmann::json& meta) { meta["classLecture"] = {{{"classLectureID", "16"}}}; });
    app->service().answer("question/my/list", onePage(listedQuestion(*app, value, "answered")));
    app->service().answer("question/my/answered/class/lecture/16/category/list",
                          nlohmann::json::array({{{"name", value}, {"catID", "52"}}}));
    app->service().answer("question/list/check", nlohmann::json{{"status", 1}, {"data", nlohmann::json::array()}});
    globalVars().sayfaTipi = "solved";
    app->tap("cevapSayisiGroup");
    EXPECT_TRUE(app->waitForScene("sorularimListOgretmen"));
    app->advance(800);
    return app;
}

std::unique_ptr<AppHarness> answering(const std::string& value)
{
    auto app = startHome("2");
    auto& s = app->service();
    s.answerFile("question/2026/12/q9.jpg", jpeg(*app, 600, 800));
    // Both take requests need an answer: the screen reserves the question before the panel can
    // open, as answerPanel goes on to do.
    s.answer("question/9/take", nlohmann::json{{"status", 1}, {"message", "Soru ayrıldı."}});
    s.answer("question/9/take/update", nlohmann::json{{"status", 1}});
    s.answer("class/lecture/16/category/list", nlohmann::json::array({{{"name", value}, {"catID", "52"}}}));
    const nlohmann::json params = {{"file", s.filesUrl() + "question/2026/12/q9.jpg"},
                                   {"content", note(value)},
                                   {"createdDateAgo", "5 dakika önce"},
                                   {"status", "waiting"},
                                   {"studentName", value},
                                   {"answer", nullptr},
                                   {"questionID", "9"},
                                   {"classLectureID", "16"},
                                   {"category", {{"catID", "0"}}}};
    // Opened directly with its parameters rather than through the pool, so the test depends on
    // this screen alone.
    app->platform().screens->gotoScreen("soruCevaplaSayfa", {Effect::SlideFromRight, 400, params});
    EXPECT_TRUE(app->waitForScene("soruCevaplaSayfa"));
    app->advance(600);
    return app;
}

std::unique_ptr<AppHarness> answerPanel(const std::string& value)
{
    auto app = answering(value);
    app->tap("cevapBtn");
    // The panel appears only after the teacher has confirmed taking the question.
    app->pressAlert("Evet");
    app->advance(600);
    return app;
}

std::unique_ptr<AppHarness> newQuestion(const std::string& value)
{
    auto app = startHome("3");
    // The path holds class 8, so this answer is found only while the signed-in student belongs to
    // that class.
    app->service().answer("class/8/lecture/list",
                          nlohmann::json::array({{{"lectureName", value}, {"classLectureID", "16"}}}));
    globalVars().statu = "ogrenci";
    EXPECT_TRUE(app->openScreen("newQuestionPage"));
    app->advance(300);
    return app;
}

std::unique_ptr<AppHarness> registration(const std::string& value)
{
    HarnessOptions options;
    // Registration is reached from the welcome page, which needs a signed-out handshake, so the
    // harness is built here instead of by startHome. The class list is scripted before start() and
    // is ready whenever it is asked for.
    options.handshake = loggedOut();
    auto app = std::make_unique<AppHarness>(options);
    app->service().answer("class/list", nlohmann::json::array({{{"className", value}, {"classID", 5}}}));
    app->start();
    EXPECT_TRUE(app->waitForScene("welcomePage", 3000));
    app->advance(600);
    app->tap("kayitOlBtnEtkiAlan");
    app->advance(600);
    return app;
}

std::unique_ptr<AppHarness> contact(const std::string& value)
{
    // The form prefills the user's name, so a home started with the long name is enough to bring
    // it into the field.
    auto app = homeWithMenu("3", value);
    app->tap("iletisimBtn");
    EXPECT_TRUE(app->waitForScene("iletisimSayfa"));
    app->advance(300);
    return app;
}

std::unique_ptr<AppHarness> homeWithCredit(const std::string& value)
{
    // A balance is normally a short number, but it comes from the service like any other text.
    // These cases therefore try the long values too and use "25" as the ordinary one.
    return startHome("3", [&](nlohmann::json& meta) { meta["creditBalance"] = value; });
}

std::unique_ptr<AppHarness> creditPage(const std::string& value)
{
    auto app = homeWithCredit(value);
    app->tap("krediGroup");
    EXPECT_TRUE(app->waitForScene("krediSayfa"));
    app->advance(300);
    return app;
}

std::vector<Case> cases()
{
    // Each entry gives the screen's name, its opener and its rooms, plus an ordinary value where
    // the default name would not suit. A room with an empty id searches the whole screen. Where a
    // chosen entry is put on a button, the room is that button, so the picker's own row is not
    // measured instead.
    return {
        {"student home", [](const std::string& v) { return home("3", v); }, {{"profilGroup", 1}}},
        {"teacher home", [](const std::string& v) { return home("2", v); }, {{"profilGroup", 1}}},
        {"student menu", [](const std::string& v) { return homeWithMenu("3", v); }, {{"yanMenu", 2}}},
        {"teacher menu", [](const std::string& v) { return homeWithMenu("2", v); }, {{"yanMenu", 2}}},
        {"student home credit", homeWithCredit, {{"krediGroup", 1}}, "25"},
        {"credit page", creditPage, {{"kalanKredi", 1}}, "25"},
        {"notifications", notifications, {{"bildirim-1", kAnyLines}}},
        {"monthly ranking", ranking, {{"siralama-2", 2}}},
        {"profile", profile, {{"", 1}}},
        {"profile class picker",
         [](const std::string& v) { return pickerOpenedBy(profile(v), "sinifSecGroup"); },
         {{"pickerList", 1}}},
        {"profile class chosen",
         [](const std::string& v) { return chosenInPicker(profile(v), "sinifSecGroup"); },
         {{"sinifSecGroup", 1}}},
        {"question detail", detail, {{"", 1}, {"", kAnyLines, "Not "}}},
        {"answer detail", detailAnswer, {{"", 1}, {"", kAnyLines, "Not "}}},
        {"student list", studentList, {{"soruKonu", 3, "Konu "}, {"", 1}}},
        {"student list lecture chosen",
         [](const std::string& v) { return chosenInPicker(studentList(v), "dersSecBtn", 2); },
         {{"dersSecBtn", 1}}},
        {"teacher list", teacherList, {{"soruKonu", 2, "Konu "}, {"", 1}}},
        {"teacher list topic chosen",
         [](const std::string& v) { return chosenInPicker(teacherList(v), "konuSecBtn", 2); },
         {{"konuSecBtn", 1}}},
        {"answering screen", answering, {{"", 1}, {"", kAnyLines, "Not "}}},
        {"answer panel category chosen",
         [](const std::string& v) { return chosenInPicker(answerPanel(v), "dersSecBtn"); },
         {{"dersSecBtn", 1}}},
        {"new question lecture picker",
         [](const std::string& v) { return pickerOpenedBy(newQuestion(v), "dersSecBtn"); },
         {{"pickerList", 1}}},
        {"new question lecture chosen",
         [](const std::string& v) { return chosenInPicker(newQuestion(v), "dersSecBtn"); },
         {{"dersSecBtn", 1}}},
        {"registration class chosen",
         [](const std::string& v) { return chosenInPicker(registration(v), "sinifSecText"); },
         {{"sinifSecText", 1}}},
        {"contact form", contact, {{"", 1}}},
    };
}

// The object a room names, or the whole stage.
const DisplayObject* rootOf(AppHarness& app, const std::string& id)
{
    // An unknown id gives null, which the caller has to check before searching under it.
    if (id.empty())
        return app.platform().stage.get();
    return app.platform().stage->findById(id);
}

TEST(LongTexts, StayInsideTheirRoomOnEveryScreen)
{
    for (const Case& c : cases()) {
        // Each value gets a freshly started app, so nothing chosen or loaded for the previous one
        // is left on the screen.
        for (const std::string& value : {kSpaced, kSolid, c.fits}) {
            SCOPED_TRACE(c.screen + ": " + value);
            auto app = c.open(value);
            for (const Room& room : c.rooms) {
                SCOPED_TRACE(room.under.empty() ? "the screen" : room.under);
                const DisplayObject* root = rootOf(*app, room.under);
                // A failed ASSERT ends the whole test, including the screens not yet visited,
                // because there is nothing to measure. The EXPECT checks on the room let the run
                // go on and report each overrun.
                ASSERT_NE(root, nullptr);
                // An object of its own that shows the value: its own text, or the group it is in.
                const auto texts = dynamic_cast<const TextObject*>(root)
                                       ? std::vector<const TextObject*>{static_cast<const TextObject*>(root)}
                                       : textsShowing(*root, room.before, value);
                // Without this a screen that dropped the value, or a room with a wrong prefix,
                // would pass with nothing checked.
                ASSERT_FALSE(texts.empty()) << "the value is not shown";
                for (const TextObject* text : texts) {
                    expectInsideItsRoom(*text, room.maxLines);
                    // Compares the beginning, not the whole text, since a screen may add words
                    // after the value, as in "25 Kredi". A cut or altered value fails here.
                    if (value == c.fits) {
                        EXPECT_TRUE(text->text().starts_with(room.before + value))
                            << text->text() << ": a value that fits is shown as it is";
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace kv::test
