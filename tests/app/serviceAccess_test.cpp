#include "app/globals.h"
#include "app/serviceAccess.h"
#include "tests/support/appHarness.h"
#include "tests/support/fileBytes.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>

namespace kv::test {
namespace {

TEST(ServiceAccess, OneNetworkErrorAlertAtATime)
{
    HarnessOptions o;
    o.handshake = loggedOut();
    AppHarness app(o);
    app.start();
    for (int i = 0; i < 10; ++i)
        networkErrorKont();
    auto alerts = app.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["title"], "İnternet Hatası!");
    EXPECT_EQ(alerts[0]["message"], "Bağlantı problemli nedeni ile işlem gerçekleşemiyor. Lütfen tekrar deneyin.");
    app.pressAlert("Tamam");
    EXPECT_TRUE(app.alerts().empty());
    networkErrorKont();
    EXPECT_EQ(app.alerts().size(), 1u);
}

TEST(ServiceAccess, ImagesAreFetchedOncePerLocalName)
{
    HarnessOptions o;
    o.handshake = loggedOut();
    AppHarness app(o);
    app.service().answerFile("question/05/photo.jpg", "JPEGDATA");
    app.start();
    app.advance(100);
    app.service().clearRequests();

    const std::string url = app.service().filesUrl() + "question/05/photo.jpg";
    std::optional<std::string> got;
    downloadImage(url, kMarkerQuestion, [&](const std::optional<std::string>& p) { got = p; });
    app.advance(100);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::filesystem::path(*got), app.tempDir() / "indirilen" / "05-photo.jpg");
    EXPECT_EQ(app.requests().size(), 1u);
    EXPECT_FALSE(app.requests()[0].header("CONSUMERSECRET")); // image URLs get no service headers

    got.reset();
    downloadImage(url, kMarkerQuestion, [&](const std::optional<std::string>& p) { got = p; });
    EXPECT_TRUE(got); // from the cache, at once
    EXPECT_EQ(app.requests().size(), 1u);

    bool called = false;
    downloadImage(app.service().filesUrl() + "question/..", kMarkerQuestion, [&](const std::optional<std::string>& p) {
        called = true;
        EXPECT_FALSE(p);
    });
    app.advance(100);
    EXPECT_TRUE(called);
    EXPECT_EQ(app.requests().size(), 1u);
}

TEST(ServiceAccess, ADownloadNamedLikeOneOfTheAppsOwnFilesLeavesThatFileAlone)
{
    HarnessOptions o;
    o.handshake = loggedOut();
    AppHarness app(o);
    app.service().answerFile("question/soruResmi1.jpg", "FROM-THE-SERVICE");
    app.start();
    app.advance(100);
    std::ofstream(app.tempDir() / "soruResmi1.jpg") << "THE-STUDENTS-PHOTO"; // the photo about to be sent
    std::optional<std::string> got;
    downloadImage(app.service().filesUrl() + "question/soruResmi1.jpg", kMarkerQuestion,
                  [&](const std::optional<std::string>& p) { got = p; });
    app.advance(100);
    ASSERT_TRUE(got);
    EXPECT_EQ(test::fileBytes(app.tempDir() / "soruResmi1.jpg"), "THE-STUDENTS-PHOTO");
    EXPECT_EQ(test::fileBytes(*got), "FROM-THE-SERVICE");
}

// Every test process runs its own scripted service on a port of its own; one that is switched off must
// not let another test's service take its port and answer its requests.
TEST(ScriptedServiceTest, SwitchedOffItRefusesConnectionsAndKeepsItsPort)
{
    ScriptedService service;
    service.answerFile("a.txt", "A");
    httplib::Client client("127.0.0.1", service.port());
    // Off before it has served anything: no closed connection lingers on the port to keep it taken.
    service.setReachable(false);
    EXPECT_FALSE(client.Get("/files/a.txt"));
    // A plain bind, as the system's choice of a free port for another process tests a port.
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(service.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_NE(::bind(other, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << "the port was free";
    ::close(other);

    service.setReachable(true);
    const auto back = client.Get("/files/a.txt");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->body, "A");
}

TEST(ServiceAccess, QueueDownloadsOneAfterAnotherAndStopsAtAFailure)
{
    HarnessOptions o;
    o.handshake = loggedOut();
    AppHarness app(o);
    app.service().answerFile("competition/a.png", "A");
    app.service().answerFile("competition/c.png", "C");
    app.start();
    app.advance(100);
    // Start-up requests of the welcome screen may still be on their way; only the queue's count.
    const auto downloads = [&] {
        std::size_t n = 0;
        for (const auto& r : app.requests())
            n += r.path.rfind("/files/competition/", 0) == 0;
        return n;
    };

    std::vector<std::string> done;
    DownloadQueue queue;
    for (const char* name : {"a.png", "missing.png", "c.png"})
        queue.add(
            app.service().filesUrl() + "competition/" + name, kMarkerCompetition,
            [&done, name](const std::optional<std::string>& p) { done.push_back(name + std::string(p ? "" : "!")); });
    // One at a time: the first download may already be on its way (the network thread sends it at once),
    // the others wait for it.
    EXPECT_LE(downloads(), 1u);
    app.advance(200);
    EXPECT_EQ(done, (std::vector<std::string>{"a.png", "missing.png!"}));
    EXPECT_EQ(downloads(), 2u);
    EXPECT_TRUE(queue.isStopped());
    EXPECT_FALSE(std::filesystem::exists(app.tempDir() / "c.png"));
}

TEST(ServiceAccess, MalformedAnswersReachHandlersAsNothingToActOn)
{
    HarnessOptions o;
    o.handshake = loggedOut();
    AppHarness app(o);
    app.service().answerText("class/list", "404");
    app.service().answerText("contact", "<html>Bad gateway</html>");
    app.start();
    // Two requests in flight at once complete in the order their answers arrive, so keep them apart.
    std::optional<ServiceAnswer> classes, contact;
    getPath("class/list", [&](const ServiceAnswer& a) { classes = a; });
    postForm("contact", {{"message", "a&b"}}, [&](const ServiceAnswer& a) { contact = a; });
    app.advance(100);
    ASSERT_TRUE(classes && contact);
    EXPECT_TRUE(classes->is404);
    EXPECT_FALSE(contact->json);
    EXPECT_FALSE(contact->status());
    EXPECT_EQ(app.requests("contact")[0].formValue("message"), "a&b");
}

} // namespace
} // namespace kv::test
