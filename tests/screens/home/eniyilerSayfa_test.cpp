/*
 * Tests the teacher's monthly ranking screen: the picture banner, the rows under it, reloading by
 * pulling down and the way back. Ranking starts the home screen, scripts the answer and the
 * picture files, then taps through to the ranking, which sends its request as it opens. Everything
 * scripted must therefore be ready before that tap, and a test adds its own preparation through
 * the before hook. The tests then read the display objects directly and count the requests. Cases
 * with broken bodies or no network build the app themselves.
 */
#include "app/imageDownload.h"
#include "platform/device/files.h"
#include "platform/display/shapes.h"
#include "tests/screens/home/homeFixture.h"
#include "tests/support/accessibleScene.h"
#include "ui/slideView.h"

#include <fstream>
#include <sstream>

namespace kv::test {
namespace {

// Real pictures of known sizes from the asset set: 720 x 100 and 80 x 80.
constexpr const char* kWidePicture = "images/anaSayfaButtonBar.png";
// The same picture serves as the first place's medal in the rows.
constexpr const char* kSquarePicture = "images/siralamaSayfa/birinciIcon.png";

// Reads the file unchanged, in binary mode, so that the served pictures can be decoded. A file
// that cannot be opened gives an empty string, not an error.
std::string assetBytes(AppHarness& app, const std::string& resource)
{
    std::ifstream in(app.platform().files->path(resource, BaseDir::Resource), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A null listOrder leaves the key out altogether instead of sending null. The score is passed as
// JSON so that a row can carry it as a number or as text.
nlohmann::json entry(nlohmann::json listOrder, const std::string& name, nlohmann::json score, bool self = false)
{
    nlohmann::json e{{"nameSurname", name}, {"score", std::move(score)}, {"isSelfStat", self}};
    if (!listOrder.is_null())
        e["listOrder"] = std::move(listOrder);
    return e;
}

// One row for each kind the screen must handle: first place with a number, the person's own row
// with its score as text, and a row without a place.
const nlohmann::json kList = nlohmann::json::array(
    {entry(1, "Zeynep Demir", 42), entry(2, "Ahmet Kaya", "31", true), entry(nullptr, "Can Ak", 0)});

// Takes the answer by value, because the constructor rewrites the picture addresses in it and the
// shared constants must stay as they are.
struct Ranking {
    std::unique_ptr<AppHarness> app;

    // The teacher home, then the ranking screen with `answer` scripted and the pictures served.
    explicit Ranking(nlohmann::json answer, const std::function<void(AppHarness&)>& before = {})
    {
        app = startHome("2");
        // The files' address is known only once the app runs, so the constants hold relative paths
        // and are completed here. Answers without an image or awards pass through untouched.
        const std::string files = app->service().filesUrl();
        for (const char* key : {"image"})
            if (answer.contains(key))
                answer[key] = files + answer[key].get<std::string>();
        if (answer.contains("awards"))
            for (auto& award : answer["awards"])
                award["image"] = files + award["image"].get<std::string>();
        app->service().answerFile("competition/main.png", assetBytes(*app, kWidePicture));
        app->service().answerFile("competition/2026/award1.png", assetBytes(*app, kSquarePicture));
        app->service().answerFile("competition/award2.png", assetBytes(*app, kWidePicture));
        app->service().answer("competition/teacher/monthly", answer);
        // Runs after the usual scripting, so it can replace any of it, and before the tap that
        // opens the screen.
        if (before)
            before(*app);
        // Forgets what the home screen asked for; the counts in the tests then cover this screen
        // alone.
        app->service().clearRequests();
        app->tap("siralamaGroup");
        EXPECT_TRUE(app->waitForScene("eniyilerSayfa"));
        // Time for the ranking answer and then the pictures to arrive.
        app->advance(200);
    }

    DisplayObject* find(const std::string& id) const { return app->platform().stage->findById(id); }
    double listTop() const { return find("siralamaList")->contentBounds().y; }
    // Measured from the top of the list's content, so scrolling does not change the result. The
    // row must exist, as the lookup is not checked for null.
    double rowTop(int n) const { return find("siralama-" + std::to_string(n))->contentBounds().y - listTop(); }
    std::vector<std::string> fileRequests() const
    {
        std::vector<std::string> out;
        // The ranking request has "competition/" in its path too, so it is left out by name and
        // only the picture requests remain, in the order they were sent.
        for (const auto& r : app->requests())
            if (r.path.find("competition/") != std::string::npos && r.path != "competition/teacher/monthly")
                out.push_back(r.path);
        return out;
    }
    bool activity() const { return app->state()["activity"].get<bool>(); }
};

// Three pictures in all, the competition's and two awards'. One award path has a folder in it,
// which tests how the local name is formed.
const nlohmann::json kWithPictures = {
    {"status", 1},
    {"list", kList},
    {"image", "competition/main.png"},
    {"awards", {{{"image", "competition/2026/award1.png"}}, {{"image", "competition/award2.png"}}}}};

TEST(EniyilerSayfa, BannerOfThePicturesInOrderAndTheRowsUnderIt)
{
    Ranking r(kWithPictures);
    EXPECT_EQ(r.app->requests("competition/teacher/monthly").size(), 1u);
    EXPECT_EQ(r.fileRequests().size(), 3u);
    auto* banner = dynamic_cast<SlideView*>(r.find("siralamaBanner"));
    ASSERT_NE(banner, nullptr);
    ASSERT_EQ(banner->pageCount(), 3);
    // Pages count from 1 while children count from 0. The cast relies on the image being the first
    // child of its page.
    const auto picture = [&](int n) { return static_cast<ImageObject*>(banner->page(n).child(0))->path(); };
    EXPECT_EQ(picture(1), "indirilen/main.png");
    EXPECT_EQ(picture(2), "indirilen/2026-award1.png"); // the local name: "/" after the marker becomes "-"
    EXPECT_EQ(picture(3), "indirilen/award2.png");
    EXPECT_DOUBLE_EQ(banner->frameHeight(), 100); // the first picture at the screen's width
    // Row 1 starts 225 units below the list's top and row 2 at 415, a step of 190.
    EXPECT_NEAR(r.rowTop(1), 100 + 125, 0.5);
    EXPECT_NEAR(r.rowTop(2) - r.rowTop(1), 170 + 20, 0.5);
    EXPECT_FALSE(r.activity());
    // The picture must also lie on disk under its local name, since that is how a later visit
    // finds it.
    EXPECT_TRUE(std::filesystem::exists(r.app->tempDir() / kDownloadFolder / "2026-award1.png"));
}

// A screen reader reads the banner's page by the picture it shows: the competition's, then each award's.
TEST(EniyilerSayfa, TheBannerIsNamedByThePictureItShows)
{
    Ranking r(kWithPictures);
    // Joins the names of the readable nodes whose id begins with "slide-". If a page beside the
    // screen were readable too, its name would be added and the comparison would fail.
    const auto bannerName = [&] {
        const auto nodes = readScene(*r.app);
        // Each reading also checks that no control on the screen lacks a name.
        EXPECT_EQ(unnamedControls(nodes), std::vector<std::string>{});
        std::string shown; // the page that shows; the others lie beside the screen
        for (const AccessibleNode& n : nodes)
            shown += n.object->id().rfind("slide-", 0) == 0 ? n.name : "";
        return shown;
    };
    EXPECT_EQ(bannerName(), "Yarışma resmi, 1 / 3");
    auto* banner = dynamic_cast<SlideView*>(r.find("siralamaBanner"));
    ASSERT_NE(banner, nullptr);
    banner->nextImage();
    // Lets the slide finish, so that only the new page is in view.
    r.app->advance(600);
    EXPECT_EQ(bannerName(), "Ödül resmi, 2 / 3");
    banner->nextImage();
    r.app->advance(600);
    EXPECT_EQ(bannerName(), "Ödül resmi, 3 / 3");
}

TEST(EniyilerSayfa, RowsShowTheMedalTheOwnRowAndMixedScores)
{
    Ranking r(kWithPictures);
    EXPECT_TRUE(r.app->driver({{"cmd", "texts"}})["texts"].size() > 0);
    // Collects the row's own text children in the order they were added: place, name, score and
    // "Puan". The first row has a medal instead of a place, so its indices are one lower.
    const auto texts = [&](int n) {
        std::vector<const TextObject*> out;
        auto* row = static_cast<Group*>(r.find("siralama-" + std::to_string(n)));
        for (const auto& child : row->children())
            if (child->kind() == ObjectKind::Text)
                out.push_back(static_cast<const TextObject*>(child.get()));
        return out;
    };
    // First place: the medal instead of a number.
    auto* first = static_cast<Group*>(r.find("siralama-1"));
    bool medal = false;
    for (const auto& child : first->children())
        medal = medal || (child->kind() == ObjectKind::Image &&
                          static_cast<ImageObject*>(child.get())->path() == "images/siralamaSayfa/birinciIcon.png");
    EXPECT_TRUE(medal);
    ASSERT_EQ(texts(1).size(), 3u); // name, score, "Puan"
    EXPECT_EQ(texts(1)[1]->text(), "42");

    // The own row is teal with white name and score; its place stays black.
    auto* own = static_cast<RectShape*>(r.find("kendiSiralama"));
    // The coloured shape exists only for the entry marked as the person's own, and must sit inside
    // that entry's row, here the second.
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->parent(), r.find("siralama-2"));
    EXPECT_EQ(*own->fill(), Color::rgb255(40, 183, 175));
    const auto row2 = texts(2);
    ASSERT_EQ(row2.size(), 4u);
    EXPECT_EQ(row2[0]->text(), "2");
    EXPECT_EQ(row2[0]->style().color, (Color{0, 0, 0, 1}));
    EXPECT_EQ(row2[1]->text(), "Ahmet Kaya");
    EXPECT_EQ(row2[2]->text(), "31"); // a score sent as text
    // Index 0, the place, is left out because it stays black.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(row2[static_cast<std::size_t>(i)]->style().color, (Color{1, 1, 1, 1}));

    // A row without listOrder has an empty place and is still drawn.
    ASSERT_EQ(texts(3).size(), 4u);
    EXPECT_EQ(texts(3)[0]->text(), "");
    EXPECT_EQ(texts(3)[1]->text(), "Can Ak");
    EXPECT_EQ(r.find("siralama-4"), nullptr);
}

TEST(EniyilerSayfa, WithoutPicturesTheRowsStartAtTheTop)
{
    // An empty awards array and a missing one must behave alike; the null value stands for leaving
    // the key out.
    for (const nlohmann::json& awards : {nlohmann::json::array(), nlohmann::json()}) {
        nlohmann::json answer{{"status", 1}, {"list", kList}};
        if (!awards.is_null())
            answer["awards"] = awards;
        Ranking r(answer);
        EXPECT_EQ(r.find("siralamaBanner"), nullptr);
        // Far above the 225 that the first row gets under a banner, so no empty space is left for
        // one.
        EXPECT_LT(r.rowTop(1), 40);
        EXPECT_TRUE(r.fileRequests().empty());
        EXPECT_FALSE(r.activity());
    }
}

TEST(EniyilerSayfa, AFailedPictureEndsTheLoadingAndTheRowsAreStillDrawn)
{
    nlohmann::json answer = kWithPictures;
    // No file is scripted for this path, so the download fails after the main picture has already
    // arrived.
    answer["awards"][0]["image"] = "competition/missing.png";
    Ranking r(answer);
    EXPECT_EQ(r.fileRequests().size(), 2u); // main, then the missing one; the third is not fetched
    // One failure gives up the whole banner, even though the main picture was loaded.
    EXPECT_EQ(r.find("siralamaBanner"), nullptr);
    ASSERT_NE(r.find("siralama-1"), nullptr);
    EXPECT_LT(r.rowTop(1), 40);
    EXPECT_FALSE(r.activity());
}

TEST(EniyilerSayfa, APictureAddressWithoutTheMarkerIsSkipped)
{
    nlohmann::json answer = kWithPictures;
    // Without "competition/" in the address no local name can be formed. Unlike a failed download,
    // this drops only the one picture: two of the three pages remain.
    answer["awards"][0]["image"] = "elsewhere/award1.png";
    Ranking r(answer);
    auto* banner = dynamic_cast<SlideView*>(r.find("siralamaBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->pageCount(), 2);
    EXPECT_FALSE(r.activity());
}

TEST(EniyilerSayfa, APictureAlreadyInTheTemporaryDirectoryIsNotDownloaded)
{
    Ranking r(kWithPictures, [](AppHarness& app) {
        // The hook puts the file where a download would have stored it, under the same local name
        // and before the screen opens.
        std::filesystem::create_directories(app.tempDir() / kDownloadFolder);
        std::ofstream(app.tempDir() / kDownloadFolder / "main.png", std::ios::binary) << assetBytes(app, kWidePicture);
    });
    // Only the two award pictures are asked for, yet the banner below still has all three pages.
    EXPECT_EQ(r.fileRequests().size(), 2u);
    auto* banner = dynamic_cast<SlideView*>(r.find("siralamaBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->pageCount(), 3);
}

TEST(EniyilerSayfa, MalformedAnswersLeaveAnEmptyScreenWithoutTheIndicator)
{
    // One body is not JSON, two are valid JSON but not an object, and the last is an object whose
    // fields have the wrong types.
    for (const char* body : {"404", "not json", "[1,2]", R"({"status":1,"list":"x","image":5,"awards":{}})"}) {
        SCOPED_TRACE(body);
        // Ranking is not used because these bodies go out as raw text.
        auto app = startHome("2");
        app->service().answerText("competition/teacher/monthly", body);
        app->tap("siralamaGroup");
        ASSERT_TRUE(app->waitForScene("eniyilerSayfa"));
        app->advance(200);
        // The indicator must stop on a bad answer too, not only on a good one.
        EXPECT_FALSE(app->state()["activity"].get<bool>());
        EXPECT_EQ(app->platform().stage->findById("siralama-1"), nullptr);
        EXPECT_EQ(app->platform().stage->findById("siralamaBanner"), nullptr);
    }
}

TEST(EniyilerSayfa, PullingDownReloadsOnceAndKeepsTheBanner)
{
    Ranking r(kWithPictures);
    // Kept to show later that the banner is the same object and was not rebuilt by the reload.
    auto* banner = r.find("siralamaBanner");
    const double firstRowTop = r.rowTop(1);
    // Pulled by less than 150 units (the content follows the finger at half its pace past the top).
    r.app->driver({{"cmd", "drag"}, {"x", 360}, {"y", 700}, {"dx", 0}, {"dy", 280}, {"ms", 300}, {"steps", 10}});
    r.app->advance(500);
    EXPECT_EQ(r.app->requests("competition/teacher/monthly").size(), 1u);

    nlohmann::json changed = kWithPictures;
    changed["list"] = nlohmann::json::array({entry(1, "Ahmet Kaya", 55, true)});
    r.app->service().answer("competition/teacher/monthly", changed);
    // 400 units pull the content by 200, past the limit, and the list is asked for exactly once
    // more.
    r.app->driver({{"cmd", "drag"}, {"x", 360}, {"y", 600}, {"dx", 0}, {"dy", 400}, {"ms", 300}, {"steps", 10}});
    r.app->advance(500);
    EXPECT_EQ(r.app->requests("competition/teacher/monthly").size(), 2u);
    EXPECT_EQ(r.find("siralamaBanner"), banner);
    EXPECT_EQ(r.fileRequests().size(), 3u); // the pictures are not loaded again
    EXPECT_NEAR(r.rowTop(1), firstRowTop, 0.5);
    // The new list has one row, so the old second and third must be removed and not left under it.
    EXPECT_EQ(r.find("siralama-2"), nullptr);
    EXPECT_NE(r.find("kendiSiralama"), nullptr);
    EXPECT_FALSE(r.activity());
}

TEST(EniyilerSayfa, SidewaysDragPagesTheBannerAndVerticalDragScrollsTheList)
{
    Ranking r(kWithPictures);
    auto* banner = dynamic_cast<SlideView*>(r.find("siralamaBanner"));
    ASSERT_NE(banner, nullptr);
    // Dragging to the left brings the next page, and the opposite drag below brings the first one
    // back.
    r.app->driver({{"cmd", "drag"}, {"id", "slide-1"}, {"dx", -200}, {"dy", 0}, {"ms", 200}, {"steps", 8}});
    r.app->advance(500);
    EXPECT_EQ(banner->imgNum(), 2);
    r.app->driver({{"cmd", "drag"}, {"id", "slide-2"}, {"dx", 200}, {"dy", 0}, {"ms", 200}, {"steps", 8}});
    r.app->advance(500);
    EXPECT_EQ(banner->imgNum(), 1);

    // A mostly vertical drag that starts on the banner moves the list and leaves the page in place.
    r.app->driver({{"cmd", "drag"}, {"id", "slide-1"}, {"dx", -20}, {"dy", 120}, {"ms", 200}, {"steps", 8}});
    EXPECT_EQ(banner->imgNum(), 1);
    EXPECT_FALSE(banner->isFocus(1));
    r.app->advance(500);
    // 360 is the middle of the 720-wide screen: the page has not kept any of the 20 units of
    // sideways movement.
    EXPECT_DOUBLE_EQ(banner->page(1).x(), 360);
}

TEST(EniyilerSayfa, BackAndNetworkError)
{
    Ranking r(kWithPictures);
    r.app->tap("geriBtn");
    EXPECT_TRUE(r.app->waitForScene("homePageOgretmen"));

    // A second app, because the network has to be down before the screen opens and asks for the
    // ranking.
    auto app = startHome("2");
    app->service().setReachable(false);
    app->tap("siralamaGroup");
    ASSERT_TRUE(app->waitForScene("eniyilerSayfa"));
    app->advance(200);
    EXPECT_FALSE(app->state()["activity"].get<bool>());
    EXPECT_EQ(app->platform().stage->findById("siralama-1"), nullptr);
    // The network returns before leaving, so the way home is tested with a service that answers.
    app->service().setReachable(true);
    const auto back = app->driver({{"cmd", "key"}, {"name", "back"}});
    EXPECT_EQ(back["consumed"], nlohmann::json::array({true, true}));
    EXPECT_TRUE(app->waitForScene("homePageOgretmen"));
}

} // namespace
} // namespace kv::test
