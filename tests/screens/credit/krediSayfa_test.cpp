/*
 * Runs the credit shop screen in a whole app against a scripted service and checks its layout, the
 * hand-over to payment, what is kept between visits and how failures end. Shop starts one app per
 * instance; a test scripts the answers first and then calls open, because the screen asks for its
 * list on entry. Replies and pictures arrive as the harness clock advances, and results are read
 * back as bounds, requests, analytics events and console lines. The balance and the stored package
 * list live in globalVars, outside the screen, so they outlast a visit.
 */
#include "tests/screens/credit/creditFixture.h"

namespace kv::test {
namespace {

struct Shop {
    std::unique_ptr<AppHarness> app = startStudent();

    // One promotion and three packages, their pictures served but for `missing`.
    void scriptOffers(const std::string& missing = "")
    {
        auto& s = app->service();
        s.answerFile("creditpackages/promo.png", assetBytes(*app, kWidePicture));
        // A tile equal to `missing` gets no scripted file, so its download fails. The name must
        // match in full, folder included, as in "2026/p20.png".
        for (const char* tile : {"p5.png", "p10.png", "2026/p20.png"})
            if (tile != missing)
                s.answerFile(std::string("creditpackages/") + tile, assetBytes(*app, kTilePicture));
        s.answer("credit/package/list", nlohmann::json{{"status", 1},
                                                       {"promotions", {offer(*app, "9", 50, "promo.png")}},
                                                       {"packages",
                                                        {offer(*app, "1", 5, "p5.png"), offer(*app, "2", 10, "p10.png"),
                                                         offer(*app, "3", 20, "2026/p20.png")}}});
    }
    bool open()
    {
        (void)app->analyticsScreens(); // start counting from this visit
        const bool there = app->openScreen("krediSayfa");
        // Lets the list and then the pictures arrive; the elements of the offers exist only after
        // that.
        app->advance(500);
        return there;
    }
    // Four numbers in the order left, top, width, height, which the row checks below rely on.
    std::vector<double> bounds(const std::string& id)
    {
        std::vector<double> b;
        const nlohmann::json found = app->find(id);
        for (const auto& v : found["bounds"])
            b.push_back(v.get<double>());
        return b;
    }
};

TEST(KrediSayfa, OffersStandInRowsUnderTheBannerAndTheSecondVisitAsksNothing)
{
    Shop shop;
    shop.scriptOffers();
    globalVars().kalanKredi.clear(); // as before any home had read the balance
    ASSERT_TRUE(shop.open());
    auto& app = *shop.app;
    EXPECT_EQ(app.text("kalanKredi"), "0");
    EXPECT_EQ(app.analyticsScreens(), std::vector<std::string>{"/krediSayfa"});

    const auto banner = shop.bounds("promosyonBanner");
    const auto promo = shop.bounds("paket-9");
    const auto p1 = shop.bounds("paket-1"), p2 = shop.bounds("paket-2"), p3 = shop.bounds("paket-3");
    // Pictures load in list order, so a complete third package means the earlier offers are there
    // to be indexed as well.
    ASSERT_EQ(p3.size(), 4u);
    EXPECT_NEAR(promo[1], banner[1] + banner[3] + 20, 0.5);
    EXPECT_NEAR(promo[2], 720 / 1.1, 0.5);
    // 720 / 2.25 = 320 per tile. Two tiles and the gap of 20 take 660, which leaves 30 on each
    // side: the first starts at 30, the second ends at 690, and 30 + 690 = 720.
    EXPECT_NEAR(p1[2], 720 / 2.25, 0.5);
    EXPECT_EQ(p1[1], p2[1]); // packages 1 and 2 share a row
    EXPECT_LT(p1[0], p2[0]);
    EXPECT_EQ(p3[0], p1[0]); // package 3 opens the next row, on the left
    EXPECT_NEAR(p3[1], p1[1] + p1[3] + 20, 0.5);
    EXPECT_NEAR(p2[0] - (p1[0] + p1[2]), 20, 0.5);
    EXPECT_NEAR(p1[0] + (p2[0] + p2[2]), 720, 0.5); // symmetric about the centre

    app.tap("paket-2");
    ASSERT_TRUE(app.waitForScene("odemeSayfa"));
    const auto events = app.driver({{"cmd", "analytics"}})["events"];
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(),
              (nlohmann::json{{"category", "userAction"}, {"action", "KrediPaket"}, {"label", "10 Kredi"}}));
    EXPECT_NE(globals().actions.getActions().find("krediPaketGit"), std::string::npos);

    // Counted after the first visit has fetched the list and the pictures, so one extra request on
    // the second visit breaks the equality.
    const auto asked = app.requests().size();
    // A changed balance shows that the label is filled again on entry, although the offers are
    // reused.
    globalVars().kalanKredi = "7";
    ASSERT_TRUE(shop.open());
    EXPECT_EQ(app.requests().size(), asked); // lists kept, pictures cached: nothing is fetched
    EXPECT_TRUE(app.isShown("paket-3"));
    EXPECT_EQ(app.text("kalanKredi"), "7");
}

// Pictures are fetched one after another, promotions before packages. With p10.png failing, offers
// 9 and 1 are already placed, package 2 is dropped and the chain ends there.
TEST(KrediSayfa, AFailedPictureEndsTheLoadingAndAPromotionTapPaysLikeAPackage)
{
    Shop shop;
    shop.scriptOffers("p10.png"); // the second package's picture is missing
    ASSERT_TRUE(shop.open());
    auto& app = *shop.app;
    EXPECT_TRUE(app.isShown("paket-9"));
    EXPECT_TRUE(app.isShown("paket-1"));
    EXPECT_FALSE(app.find("paket-2")["found"].get<bool>());
    EXPECT_FALSE(app.find("paket-3")["found"].get<bool>());
    // No request at all: package 3 is absent because loading stopped before it, not because its
    // own picture failed.
    EXPECT_TRUE(app.requests("/files/creditpackages/2026/p20.png").empty());
    const auto lines = app.consoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Network error - download failed"), lines.end());

    app.tap("paket-9");
    ASSERT_TRUE(app.waitForScene("odemeSayfa"));
}

TEST(KrediSayfa, BadListsShowTheBannerAloneAndAreAskedAgain)
{
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"not json", "<html>"},
        {"no lists", R"({"status":1})"},
        {"404", "404"},
    };
    // Each body gets its own app, so the request count at the end belongs to that case alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Shop shop;
        shop.app->service().answerText("credit/package/list", c.body);
        ASSERT_TRUE(shop.open());
        EXPECT_TRUE(shop.app->isShown("promosyonBanner"));
        EXPECT_FALSE(shop.app->state()["activity"].get<bool>());
        EXPECT_EQ(globalVars().jsonPaketler, nullptr);
        // Leaving for home makes the next open a real second entry. Nothing usable was stored, so
        // each of the two visits asks once, which gives the 2 below.
        shop.app->openScreen("homePage");
        ASSERT_TRUE(shop.open());
        EXPECT_EQ(shop.app->requests("credit/package/list").size(), 2u);
    }
}

TEST(KrediSayfa, OffersWithoutPicturesAreLeftOutAndTheBannerLeadsToTheCodes)
{
    Shop shop;
    auto& app = *shop.app;
    app.service().answerFile("creditpackages/p5.png", assetBytes(app, kTilePicture));
    // The offer without an image comes first on purpose: it is skipped and package 1 after it
    // still appears, unlike a failed download, which ends the loading.
    nlohmann::json bare = offer(app, "2", 10, "x.png");
    bare.erase("image");
    app.service().answer("credit/package/list", nlohmann::json{{"promotions", nlohmann::json::array()},
                                                               {"packages", {bare, offer(app, "1", 5, "p5.png")}}});
    ASSERT_TRUE(shop.open());
    EXPECT_TRUE(app.isShown("paket-1"));
    EXPECT_FALSE(app.find("paket-2")["found"].get<bool>());

    // Reading the events also empties them, so index 0 below is the banner tap and not something
    // from opening the screen.
    app.driver({{"cmd", "analytics"}});
    app.tap("promosyonBanner");
    ASSERT_TRUE(app.waitForScene("promosyonSayfa"));
    EXPECT_EQ(app.driver({{"cmd", "analytics"}})["events"][0]["action"], "Promosyon");
}

TEST(KrediSayfa, AListArrivingAfterLeavingIsStoredAndBackGoesHome)
{
    Shop shop;
    shop.scriptOffers();
    auto& app = *shop.app;
    // Both changes go straight to the screen manager with no effect and no clock step between
    // them, so the list request is still open when the shop is left.
    app.platform().screens->gotoScreen("krediSayfa", {Effect::None, 0, nlohmann::json::object()});
    app.platform().screens->gotoScreen("homePage", {Effect::None, 0, nlohmann::json::object()});
    app.advance(300);
    ASSERT_NE(globalVars().jsonPaketler, nullptr);
    EXPECT_EQ(globalVars().jsonPaketler->size(), 3u);
    // The late list is stored for the next visit, but a screen that is gone starts no picture
    // downloads.
    EXPECT_TRUE(app.requests("/files/creditpackages/p5.png").empty());

    ASSERT_TRUE(shop.open());
    EXPECT_EQ(app.key("back")["consumed"], nlohmann::json::array({true, true}));
    EXPECT_TRUE(app.waitForScene("homePage"));
}

} // namespace
} // namespace kv::test
