// Whatever a service sends, the app must not crash and must not act on an answer it cannot read. The
// bodies are the JSON parser test suite's cases (tests/data/jsontestsuite): broken JSON, deep nesting,
// odd encodings, and valid JSON that is not the record the handler expects.

#include "app/globals.h"
#include "tests/support/appHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kv::test {
namespace {

std::vector<std::string> suiteBodies()
{
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(KV_TEST_DATA_DIR "/jsontestsuite/test_parsing"))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> bodies;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        bodies.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bodies;
}

TEST(HostileAnswers, NoSuiteCaseIsActedOnAsAHandshakeOrAMetadataRecord)
{
    const std::vector<std::string> bodies = suiteBodies();
    ASSERT_GT(bodies.size(), 300u);

    HarnessOptions o;
    o.handshake = nullptr;
    AppHarness app(o);
    std::size_t nextHandshake = 0, nextMeta = 0;
    app.service().answer("token", [&](const RecordedRequest&) {
        return CannedAnswer{200, bodies[nextHandshake++ % bodies.size()]};
    });
    app.service().answer("user/meta/check", [&](const RecordedRequest&) {
        return CannedAnswer{200, bodies[nextMeta++ % bodies.size()]};
    });
    app.start();

    // The splash screen asks again every few seconds after an answer it cannot read, and the metadata
    // poll runs every 3000 ms: every case reaches both handlers.
    for (int i = 0; i < 400 && (nextHandshake < bodies.size() || nextMeta < bodies.size()); ++i)
        app.advance(3000);

    EXPECT_GE(nextHandshake, bodies.size());
    EXPECT_GE(nextMeta, bodies.size());
    EXPECT_EQ(app.scene(), "splashPage");
    EXPECT_FALSE(globals().headers.count("Auth"));
    EXPECT_TRUE(globalVars().meta.empty());
    EXPECT_TRUE(app.alerts().empty());

    // A readable answer still goes through afterwards.
    app.service().answer("token", loggedOut());
    EXPECT_TRUE(app.waitForScene("welcomePage", 5000));
}

} // namespace
} // namespace kv::test
