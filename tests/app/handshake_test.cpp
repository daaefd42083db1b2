#include "app/globals.h"
#include "app/multipartBody.h"
#include "app/serviceAccess.h"
#include "tests/support/appHarness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace kv::test {
namespace {

// Parse exceptions are turned off, so a missing or malformed file yields a discarded value here
// instead of a throw.
nlohmann::json readJson(const std::filesystem::path& p)
{
    std::ifstream in(p);
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(Handshake, AFirstRunFileFoundEmptyAfterACrashIsAFirstRunAgain)
{
    // The first run's record is written without waiting for the disk: a crash may leave it empty.
    AppHarness app;
    std::filesystem::create_directories(app.dataDir());
    std::ofstream(app.dataDir() / "userData.json").flush();
    app.start();
    ASSERT_TRUE(app.waitForScene("homePage"));
    const auto first = app.requests("token");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(first[0].header("oldToken"));
    EXPECT_EQ(readJson(app.dataDir() / "userData.json")["token"], "tok-handshake");
}

TEST(Handshake, FirstRunCreatesTheFileAndSecondRunSendsItsToken)
{
    AppHarness app;
    app.start();
    ASSERT_TRUE(app.waitForScene("homePage"));

    // Created before the handshake with an empty token, private to the user, then replaced by the answer.
    const auto file = app.dataDir() / "userData.json";
    ASSERT_TRUE(std::filesystem::exists(file));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // 0077 masks the permission bits of group and others: mode 0600 leaves 0, while 0644 would
    // leave 0044.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    auto first = app.requests("token");
    ASSERT_EQ(first.size(), 1u);
    // The empty token in the new file must not go out as an empty header; the header has to be
    // absent.
    EXPECT_FALSE(first[0].header("oldToken"));
    EXPECT_FALSE(first[0].header("Auth"));
    EXPECT_EQ(first[0].header("CONSUMERKEY"), app.settings().consumerKey);
    // A missing field becomes empty text, which parses to a discarded value and fails the
    // is_object check rather than throwing.
    const auto device = nlohmann::json::parse(first[0].formValue("device").value_or(""), nullptr, false);
    ASSERT_TRUE(device.is_object());
    for (const char* key : {"appVersionString", "uuid", "model", "name", "platform", "platformVersion"})
        EXPECT_TRUE(device.contains(key)) << key;
    EXPECT_EQ(device["uuid"], "izinyok"); // the machine id never leaves the machine
    EXPECT_EQ(readJson(file)["token"], "tok-handshake");

    // Every later request carries the answer's token as Auth: form requests and uploads alike.
    app.advance(3100);
    const auto polls = app.requests("user/meta/check");
    ASSERT_FALSE(polls.empty());
    EXPECT_EQ(polls.back().header("Auth"), "tok-handshake");
    const auto photo = app.tempDir() / "question.jpg";
    std::ofstream(photo) << "jpeg";
    app.service().answer("question/post", nlohmann::json{{"status", 1}, {"message", "ok"}});
    // Stays empty until the callback has run, so comparing it with 1 also proves that an answer
    // arrived. The callback holds a reference to it, so it must outlive the request.
    std::optional<int> uploadStatus;
    MultipartBody body;
    body.addFile("file", photo.string(), "image/jpeg", "question.jpg").addField("classLectureID", "1");
    uploadMultipart("question/post", body, [&](const ServiceAnswer& a) { uploadStatus = a.status(); });
    app.advance(100);
    EXPECT_EQ(uploadStatus, 1);
    const auto uploads = app.requests("question/post");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].header("Auth"), "tok-handshake");
    EXPECT_EQ(uploads[0].header("CONSUMERSECRET"), app.settings().consumerSecret);
    EXPECT_FALSE(uploads[0].header("oldToken"));
    // A multipart type names the boundary between the parts, so the header must be the one
    // belonging to this very body.
    EXPECT_EQ(uploads[0].header("Content-Type"), body.contentType());

    // Second launch: the stored token goes out as oldToken.
    app.service().clearRequests();
    app.service().answer("token", loggedInAs("2", "tok-second"));
    app.restart();
    ASSERT_TRUE(app.waitForScene("homePageOgretmen"));
    // The recorded requests were cleared before the restart, so the single one counted here
    // belongs to the second launch.
    const auto second = app.requests("token");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].header("oldToken"), "tok-handshake");
    EXPECT_EQ(readJson(file)["token"], "tok-second");
    EXPECT_EQ(globalVars().statu, "ogretmen");
}

// A home page needs both a valid loggedIn and a known role: 3 leads to homePage, 2 to
// homePageOgretmen. Role 9, a loggedIn of 7 or a missing userInfo ends at welcomePage.
TEST(Handshake, RoutesByLoggedInAndRole)
{
    struct Case {
        nlohmann::json answer;
        const char* scene;
    } cases[] = {
        {loggedOut(), "welcomePage"},
        {loggedInAs("3"), "homePage"},
        {loggedInAs("2"), "homePageOgretmen"},
        {[] {
             auto a = loggedInAs("9");
             return a;
         }(),
         "welcomePage"}, // unknown role
        {[] {
             auto a = loggedInAs("3");
             a["loggedIn"] = 7;
             return a;
         }(),
         "welcomePage"},
        {[] {
             auto a = loggedInAs("3");
             a.erase("userInfo");
             return a;
         }(),
         "welcomePage"},
    };
    for (const auto& c : cases) {
        HarnessOptions o;
        o.handshake = c.answer;
        AppHarness app(o);
        app.start();
        EXPECT_TRUE(app.waitForScene(c.scene)) << c.answer.dump() << " reached " << app.scene();
    }
}

TEST(Handshake, StoresMetaAndPhotoSettings)
{
    HarnessOptions o;
    o.handshake = loggedInAs("3");
    // Only a size is given, so photoSize comes from the answer while photoQuality must be 0.9
    // without being named in it.
    o.handshake["image"] = {{"size", 640}};
    AppHarness app(o);
    app.start();
    ASSERT_TRUE(app.waitForScene("homePage"));
    EXPECT_EQ(globals().photoSize, 640);
    EXPECT_DOUBLE_EQ(globals().photoQuality, 0.9);
    EXPECT_EQ(globalVars().meta["userID"], "101");
    EXPECT_EQ(globals().userData["userInfo"]["userGroupID"], "3");
    EXPECT_EQ(globals().headers["Auth"], "tok-handshake");
}

// The photo size is the short edge a photo is scaled to: one that no picture can have (or no int can
// hold: 3e9 was cast unchecked, and the upload then failed) leaves the default.
TEST(Handshake, AnOutOfRangePhotoSizeLeavesTheDefault)
{
    struct Case {
        nlohmann::json size;
        int photoSize;
    } cases[] = {
        {640, 640}, {16384, 16384}, {3e9, 300}, {1e308, 300}, {16385, 300}, {-5, 300}, {0, 300}, {"abc", 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.dump());
        HarnessOptions o;
        o.handshake = loggedInAs("3");
        o.handshake["image"] = {{"size", c.size}};
        AppHarness app(o);
        app.start();
        ASSERT_TRUE(app.waitForScene("homePage"));
        EXPECT_EQ(globals().photoSize, c.photoSize);
    }
}

int handshakeFailures(AppHarness& app)
{
    int failures = 0;
    for (const auto& line : app.consoleLines())
        failures += line.starts_with("token: ağ hatası");
    return failures;
}

TEST(Handshake, NetworkFailureIsResentAtOnceThreeTimesThenOnceASecond)
{
    AppHarness app;
    app.service().setReachable(false);
    app.start();
    app.advance(200);
    EXPECT_EQ(handshakeFailures(app), 4); // the first attempt and three resent at once
    // A closed port answers at once; resending from the completion alone made about one attempt per
    // frame step here (and thousands a second on the real window).
    app.advance(10000);
    EXPECT_EQ(app.scene(), "splashPage");
    // Ten seconds at one attempt a second add about 10 to the first 4. One more or less is
    // accepted, giving 13 to 15, as the first paused attempt need not fall on a whole second.
    EXPECT_GE(handshakeFailures(app), 4 + 9);
    EXPECT_LE(handshakeFailures(app), 4 + 11);
    app.service().setReachable(true);
    EXPECT_TRUE(app.waitForScene("homePage", 3000));
    // Only the attempt that got through is recorded, and its success ends the resending.
    EXPECT_EQ(app.requests("token").size(), 1u);
}

TEST(Handshake, UnreadableAnswerIsNotActedOn)
{
    HarnessOptions o;
    o.handshake = nullptr;
    AppHarness app(o);
    app.service().answerText("token", "<html>oops</html>");
    app.start();
    app.advance(1000);
    EXPECT_EQ(app.scene(), "splashPage");
    // Still one request after a full second: unlike a network failure, an unreadable answer is not
    // followed by immediate resends.
    EXPECT_EQ(app.requests("token").size(), 1u);
    EXPECT_FALSE(globals().headers.count("Auth"));
    app.service().answer("token", loggedOut());
    app.advance(2500); // asked again after a pause
    EXPECT_TRUE(app.waitForScene("welcomePage"));
}

} // namespace
} // namespace kv::test
