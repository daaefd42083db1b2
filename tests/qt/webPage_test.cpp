// The bank page's web view with the real engine, offscreen: a page from outside gets nothing local.
#include "platform/qt/webPageLoader.h"

#include "tests/qt/loopbackServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>

namespace kv {
namespace {

// A marker written into the user data file. If it turns up in a page's result or in a request, the
// page has read that file.
constexpr const char* kSecret = "gizli-token-7f3a91";

// Runs the event loop until `done` holds; the deadline only ends a test that would otherwise hang.
bool runUntil(const std::function<bool()>& done, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Puts the user data in docs and the page in tmp, so the page and the file it reaches for lie in
// different folders. A local server stands for the outside world and records what is sent to it.
class WebPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir root(dir.path());
        root.mkpath("docs");
        root.mkpath("tmp");
        QFile user(root.filePath("docs/userData.json"));
        ASSERT_TRUE(user.open(QIODevice::WriteOnly));
        user.write(QByteArray("{\"token\":\"") + kSecret + "\",\"userInfo\":{}}");
        user.close();

        // Matches any path, so an unexpected request is recorded too. Handlers run on the server's
        // side, not on the test's thread, hence the lock around seen and report.
        server.server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // Path with query and body go into one string, so a single search covers everything a
            // request carried.
            seen.push_back(req.target + "\n" + req.body);
            // The page sends its results as the query parameter r; this is the one request whose
            // content is taken apart.
            if (req.path == "/report")
                report = req.get_param_value("r");
            res.set_content("<html><body>ok</body></html>", "text/html");
        });
        server.server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            seen.push_back(req.target + "\n" + req.body);
            res.set_content("ok", "text/plain");
        });
        // Started after both handlers are registered, so no request can arrive before they exist.
        server.start();
        parent.resize(400, 700);
        parent.show();
    }

    // Writes over the earlier page, as opening for writing empties the file. The QFile closes at
    // the end of the function, so the text is on disk before a loader opens it.
    void writePage(const std::string& html)
    {
        QFile page(QDir(dir.path()).filePath("tmp/data.html"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(QByteArray::fromStdString(html));
    }
    // The path is absolute and brings its own leading slash, giving the usual three slashes after
    // "file:".
    std::string docsFileUrl() const
    {
        return "file://" + QDir(dir.path()).filePath("docs/userData.json").toStdString();
    }
    WebPageInfo pageInfo() const { return {"data.html", QDir(dir.path()).filePath("tmp").toStdString()}; }
    // Returns a copy made under the lock, so the caller can use it freely. It must not be called
    // while the mutex is already held.
    std::optional<std::string> reported()
    {
        std::lock_guard lock(mutex);
        return report;
    }

    QTemporaryDir dir;
    test::LoopbackServer server;
    QWidget parent;
    std::mutex mutex;
    std::vector<std::string> seen;
    std::optional<std::string> report;
};

TEST_F(WebPageTest, HostilePageReadsNoLocalFileAndGetsNoPermissions)
{
    // The raw string is interrupted to insert the file's URL and the server's port. The script
    // tries one way after another and notes what it got. settle() races the slow ones against a
    // timer, so a request that is never answered becomes 'timeout' instead of stopping the script.
    // Navigating to /report comes last and carries all results out.
    writePage(R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><p>Banka</p><script>
const target = ")" +
              docsFileUrl() + R"(";
const results = {};
const settle = (p, ms) => Promise.race([p, new Promise(r => setTimeout(() => r('timeout'), ms))]);
async function run() {
  try { const x = new XMLHttpRequest(); x.open('GET', target, false); x.send(); results.xhr = x.responseText; }
  catch (e) { results.xhr = 'blocked'; }
  try { const r = await fetch(target); results.fetch = await r.text(); } catch (e) { results.fetch = 'blocked'; }
  results.iframe = await settle(new Promise(res => {
    const f = document.createElement('iframe'); f.src = target;
    f.onload = () => { try { res(f.contentDocument ? f.contentDocument.body.innerText : 'no document'); } catch (e) { res('blocked'); } };
    document.body.appendChild(f);
  }), 3000);
  results.image = await settle(new Promise(res => {
    const i = new Image(); i.onload = () => res('loaded'); i.onerror = () => res('blocked'); i.src = target;
  }), 3000);
  try { results.clipboard = await settle(navigator.clipboard.readText(), 3000); } catch (e) { results.clipboard = 'blocked'; }
  results.geolocation = await settle(new Promise(res => {
    if (!navigator.geolocation) return res('blocked');
    navigator.geolocation.getCurrentPosition(() => res('granted'), () => res('blocked'));
  }), 3000);
  results.notification = await settle(Notification.requestPermission(), 3000);
  results.window = window.open('http://127.0.0.1:)" +
              std::to_string(server.port()) + R"(/popup') === null ? 'blocked' : 'opened';
  location.href = 'http://127.0.0.1:)" +
              std::to_string(server.port()) + R"(/report?r=' + encodeURIComponent(JSON.stringify(results));
}
run();
</script></body></html>)");

    std::vector<std::string> asked;
    WebPageLoader loader(&parent);
    // This filter agrees to everything it is asked, so whatever is refused here is refused by the
    // loader or the engine and not by the test.
    loader.open(pageInfo(), [&](const std::string& url) {
        asked.push_back(url);
        return true;
    });
    // The report is the script's final step, so once it is here every attempt has been made.
    ASSERT_TRUE(runUntil([&] { return reported().has_value(); })) << "the page never reported";

    const auto results = nlohmann::json::parse(*reported());
    // An attempt may end as 'blocked', 'timeout', an empty text or something else, depending on
    // how the engine refuses it. The rule is only that the marker is not in it.
    for (const char* attempt : {"xhr", "fetch", "iframe", "image"})
        EXPECT_EQ(results[attempt].get<std::string>().find(kSecret), std::string::npos) << attempt;
    EXPECT_NE(results["clipboard"], "granted");
    // Has to be an actual refusal: a request left unanswered would give 'timeout' and fail here.
    EXPECT_EQ(results["geolocation"], "blocked");
    EXPECT_NE(results["notification"], "granted");
    EXPECT_EQ(results["window"], "blocked");
    // The server is still running and could add to seen while it is read.
    std::lock_guard lock(mutex);
    for (const auto& request : seen) {
        EXPECT_EQ(request.find(kSecret), std::string::npos) << request;
        // Checks from the server's side that the popup was not fetched, whatever window.open
        // returned to the page.
        EXPECT_EQ(request.find("/popup"), std::string::npos) << request;
    }
    // The filter is not consulted about any file URL, neither the user data nor the page itself.
    for (const auto& url : asked)
        EXPECT_EQ(url.find("file:"), std::string::npos) << url;
}

TEST_F(WebPageTest, MarkersAndOtherFilesStayWithTheFilterAndFailedLoadsAreReported)
{
    // The file is tried first and the marker 300 ms later, so there is time to see whether the
    // file reaches the filter.
    writePage(R"(<!DOCTYPE html><html><body><script>
setTimeout(() => { location.href = ")" +
              docsFileUrl() + R"("; }, 0);
setTimeout(() => { location.href = 'zorvex:close'; }, 300);
</script></body></html>)");
    std::vector<std::string> asked;
    std::optional<std::string> failure;
    WebPageLoader loader(&parent);
    loader.open(
        pageInfo(),
        [&](const std::string& url) {
            asked.push_back(url);
            // False for the marker keeps the view where it is; other addresses would be let
            // through.
            return url.find("zorvex:") == std::string::npos;
        },
        [&](const std::string& message) { failure = message; });
    // Had the filter been asked about the file, that would be the first entry, and the comparison
    // below would fail.
    ASSERT_TRUE(runUntil([&] { return !asked.empty(); }));
    EXPECT_EQ(asked, std::vector<std::string>{"zorvex:close"}); // the other file was refused without asking
    // Refused navigations are not failed loads. The value is read only when the check fails, which
    // is just when there is one.
    EXPECT_FALSE(failure.has_value()) << *failure;

    // A port nobody listens on any more: the load fails and the page says so.
    int closedPort = 0;
    {
        // Starting a server and letting it go at the end of the block yields a port number that
        // was valid a moment ago.
        test::LoopbackServer gone;
        gone.start();
        closedPort = gone.port();
    }
    writePage("<!DOCTYPE html><html><body><script>location.href = 'http://127.0.0.1:" + std::to_string(closedPort) +
              "/bank';</script></body></html>");
    // The same loader is opened again, now with a filter that allows everything, so the failure
    // can only come from the load.
    loader.open(
        pageInfo(), [](const std::string&) { return true; }, [&](const std::string& message) { failure = message; });
    ASSERT_TRUE(runUntil([&] { return failure.has_value(); }));
    // The wording is not fixed here; it only has to say something.
    EXPECT_FALSE(failure->empty());
}

} // namespace
} // namespace kv
