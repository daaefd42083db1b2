/*
 * Opens the notification list from the home's side menu with scripted rows and checks how the rows
 * look, what a tap offers and where the "Git" button leads. openList() covers the usual path:
 * home, scripted answer, menu, list. The tests then find rows by ids numbered from 1, while the
 * scripted data is indexed from 0. Following a notification ends in another scene, so those tests
 * script what that scene needs before pressing the button.
 */
#include "app/globals.h"
#include "platform/display/shapes.h"
#include "tests/screens/home/homeFixture.h"

namespace kv::test {
namespace {

// Lists the root first and then its children depth first. The pointers are borrowed from the
// display tree and hold only while it is unchanged.
std::vector<const DisplayObject*> descendants(const DisplayObject& root)
{
    std::vector<const DisplayObject*> out{&root};
    // Only groups have children; the kind check is what makes the static cast valid.
    if (root.kind() == ObjectKind::Group)
        for (const auto& child : static_cast<const Group&>(root).children())
            for (const auto* d : descendants(*child))
                out.push_back(d);
    return out;
}

const DisplayObject& row(AppHarness& app, int n)
{
    // Throwing on a missing row lets callers use the reference without a null check, and the
    // message names the row.
    auto* found = app.platform().stage->findById("bildirim-" + std::to_string(n));
    if (!found)
        throw std::runtime_error("no row " + std::to_string(n));
    return *found;
}

std::unique_ptr<AppHarness> openList(const std::string& role, const nlohmann::json& rows)
{
    auto app = startHome(role);
    // Scripted before the list is opened, because opening it sends the request.
    app->service().answer("user/notification/list", nlohmann::json{{"data", rows}});
    app->tap("yanMenuBtn");
    app->advance(300);
    app->tap("bildirimlerBtn");
    // EXPECT is used since ASSERT returns without a value, which does not compile in a function
    // that returns the harness.
    EXPECT_TRUE(app->waitForScene("bildirimlerSayfa"));
    app->advance(100);
    return app;
}

// The rows differ on purpose: the first is unread and points to a question, the second is read
// with no target, the third is read and points to the teacher's pool. "unread" is sent as text,
// not as a number.
const nlohmann::json kRows = nlohmann::json::parse(R"([
  {"title":"Sorunuz cevaplandı","content":"Matematik sorunuz cevaplandı.","createdDateAgo":"5 dakika önce",
   "unread":"1","dataContent":{"gotoPage":"question","questionID":"42"}},
  {"title":"Hoş geldiniz","content":"Kovalen'e hoş geldiniz.","createdDateAgo":"2 gün önce","unread":"0",
   "dataContent":null},
  {"title":"Havuzda yeni soru","content":"Havuzda yeni soru var.","createdDateAgo":"1 saat önce","unread":"0",
   "dataContent":{"gotoPage":"teacherPoll","questionID":""}}
])");

TEST(BildirimlerSayfa, RowsShowReadStateAndTouchWithoutGapsAndTwoSeparators)
{
    auto app = openList("3", kRows);
    struct Expect {
        std::string icon, font;
    } expected[] = {{"images/bildirimlerSayfa/bildirimicon.png", "fonts/Roboto-Regular.ttf"},
                    {"images/bildirimlerSayfa/bildirimiconPasif.png", "fonts/Roboto-Light.ttf"},
                    {"images/bildirimlerSayfa/bildirimiconPasif.png", "fonts/Roboto-Light.ttf"}};
    int separators = 0;
    // The first row sets the start, and each later top must equal the previous top plus the
    // previous height. With a top of 200 and a height of 90, the next row would be expected at
    // 290; a gap or overlap above 0.5 fails.
    double expectedTop = row(*app, 1).contentBounds().y;
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const auto& r = row(*app, n);
        EXPECT_NEAR(r.contentBounds().y, expectedTop, 0.5);
        expectedTop += r.contentBounds().height;
        bool iconFound = false;
        for (const auto* o : descendants(r)) {
            // Only the first row is unread, so it alone expects the active icon and the regular
            // font.
            if (o->kind() == ObjectKind::Image && static_cast<const ImageObject*>(o)->path() == expected[n - 1].icon)
                iconFound = true;
            if (o->kind() == ObjectKind::Text && static_cast<const TextObject*>(o)->text() == kRows[n - 1]["title"]) {
                EXPECT_EQ(static_cast<const TextObject*>(o)->style().font, expected[n - 1].font);
            }
            if (o->id() == "bildirimAyrac")
                ++separators;
        }
        EXPECT_TRUE(iconFound);
    }
    // One fewer than the rows, so separators stand between rows and do not frame the list.
    EXPECT_EQ(separators, 2);
    EXPECT_EQ(app->requests("user/notification/list")[0].method, "GET");
}

TEST(BildirimlerSayfa, EmptyListSaysSo)
{
    auto app = openList("3", nlohmann::json::array());
    const auto texts = app->driver({{"cmd", "texts"}})["texts"];
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Görüntülenecek bildirim bulunamadı."), texts.end());
    EXPECT_FALSE(app->find("bildirim-1")["found"].get<bool>());
}

TEST(BildirimlerSayfa, OnlyARowWithATargetOffersGit)
{
    auto app = openList("3", kRows);
    // Row 2 has a null dataContent and offers only "Kapat"; row 1 has a target and also gets
    // "Git".
    app->tap("bildirim-2");
    auto alerts = app->alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["title"], "Hoş geldiniz");
    EXPECT_EQ(alerts[0]["message"], "Kovalen'e hoş geldiniz.");
    EXPECT_EQ(alerts[0]["buttons"], nlohmann::json({"Kapat"}));
    app->pressAlert("Kapat");
    app->tap("bildirim-1");
    EXPECT_EQ(app->alerts().at(0)["buttons"], nlohmann::json({"Kapat", "Git"}));
    app->pressAlert("Kapat");
    EXPECT_EQ(app->scene(), "bildirimlerSayfa");
}

TEST(BildirimlerSayfa, GitHandsAQuestionToTheStudentHome)
{
    auto app = openList("3", kRows);
    // The path carries the questionID of row 1. It must be scripted before "Git" is pressed, as
    // that leads to the request.
    app->service().answer(
        "question/get/42",
        nlohmann::json{{"status", 1}, {"data", {{"questionID", "42"}, {"studentData", {{"name", "A"}}}}}});
    app->tap("bildirim-1");
    app->pressAlert("Git");
    EXPECT_TRUE(app->waitForScene("soruDetaySayfa", 3000));
    // One request exactly: handing the question over must not fetch it twice.
    EXPECT_EQ(app->requests("question/get/42").size(), 1u);
}

TEST(BildirimlerSayfa, GitHandsThePoolToTheTeacherHome)
{
    auto app = openList("2", kRows);
    app->tap("bildirim-3");
    app->pressAlert("Git");
    EXPECT_TRUE(app->waitForScene("sorularimListOgretmen", 3000));
    // The kind of list is kept in shared state, so the scene name is not enough to show that the
    // pool was asked for.
    EXPECT_EQ(globalVars().sayfaTipi, "poll");
}

TEST(BildirimlerSayfa, FailedListStaysEmptyAndBackReturnsHome)
{
    // Goes through the menu by hand, because openList() would script a successful list over the
    // failing one.
    auto app = startHome("2");
    app->service().answer("user/notification/list", [](const RecordedRequest&) {
        return CannedAnswer{200, "", "application/json", true};
    });
    app->tap("yanMenuBtn");
    app->advance(300);
    app->tap("bildirimlerBtn");
    ASSERT_TRUE(app->waitForScene("bildirimlerSayfa"));
    app->advance(200);
    // The failure is silent: no alert, no rows, and the indicator must not be left running.
    EXPECT_TRUE(app->alerts().empty());
    EXPECT_FALSE(app->state()["activity"].get<bool>());
    EXPECT_FALSE(app->find("bildirim-1")["found"].get<bool>());
    EXPECT_EQ(app->driver({{"cmd", "key"}, {"name", "back"}})["consumed"], nlohmann::json({true, true}));
    EXPECT_TRUE(app->waitForScene("homePageOgretmen"));
}

} // namespace
} // namespace kv::test
