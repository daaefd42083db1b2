/*
 * Exercises file storage on a real disk, then image and text objects and the analytics recorder.
 * All but the text measuring test start by building a TestPlatform, whose Files maps a name and a
 * base directory to a real path. Tests use that path to plant damaged files, links and pipes
 * behind the store's back, then check what comes back through load, readText or list. Exact
 * listings and lookups of missing files hold only if a new platform starts with none of those
 * names. Console lines and recorded analytics are drained by the call that takes them, so the
 * order of those checks matters.
 */
#include "platform/device/consoleAnalytics.h"
#include "platform/device/files.h"

#include "testPlatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace kv {

using test::TestPlatform;

TEST(Files, StoreRoundTripIsPrivateAndLeavesNoTemporaryFile)
{
    TestPlatform t;
    Files& files = *t.p.files;
    const nlohmann::json record = {{"token", "x"}, {"userInfo", {{"adSoyad", "Ayşe Yılmaz"}, {"creditBalance", 3}}}};
    ASSERT_TRUE(files.save(record, "userData.json"));
    ASSERT_TRUE(files.save(record, "userData.json")); // over an existing file too
    EXPECT_EQ(files.load("userData.json"), record);

    struct stat st {};
    ASSERT_EQ(::stat(files.path("userData.json", BaseDir::Documents).c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving only the permissions to
    // compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Comparing the whole listing, not just looking for the name, makes a temporary file left in
    // this directory by either save fail the test.
    EXPECT_EQ(files.list(BaseDir::Documents), (std::vector<std::string>{"userData.json"}));
}

TEST(Files, LoadGivesNothingForMissingOrDamagedFiles)
{
    TestPlatform t;
    Files& files = *t.p.files;
    EXPECT_FALSE(files.load("userData.json").has_value());
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
    // closed before load reads it.
    std::ofstream(files.path("userData.json", BaseDir::Documents)) << "{\"token\": \"ab"; // cut short
    EXPECT_FALSE(files.load("userData.json").has_value());
}

TEST(Files, ListExistsRemoveAndRead)
{
    TestPlatform t;
    Files& files = *t.p.files;
    // Each file holds its own name as text, which lets the later read prove that it got the right
    // file. The names are written out of order, while the listing is expected sorted.
    for (const char* name : {"soruResmi1.jpg", "soruResmi2.jpg", "cevapSesi.wav"})
        ASSERT_TRUE(files.writeTextAtomic(name, BaseDir::Temporary, name));
    EXPECT_EQ(files.list(BaseDir::Temporary),
              (std::vector<std::string>{"cevapSesi.wav", "soruResmi1.jpg", "soruResmi2.jpg"}));
    EXPECT_TRUE(files.exists("cevapSesi.wav", BaseDir::Temporary));
    EXPECT_FALSE(files.exists("cevapSesi.wav", BaseDir::Documents));
    EXPECT_EQ(files.readText("soruResmi2.jpg", BaseDir::Temporary), std::optional<std::string>("soruResmi2.jpg"));
    EXPECT_TRUE(files.remove("soruResmi1.jpg", BaseDir::Temporary));
    // Removing the same name again reports false: true means that a file really went.
    EXPECT_FALSE(files.remove("soruResmi1.jpg", BaseDir::Temporary));
    EXPECT_FALSE(files.readText("soruResmi1.jpg", BaseDir::Temporary).has_value());
}

// The app's own files are read only as what they should be: a regular file of a sane size, reached
// without a link, opened without blocking. A 400 MB userData.json stalled the start for seconds at
// 1.26 GB, a link to /dev/zero read gigabytes, and a FIFO hung the start.
TEST(Files, OnlyARegularFileOfASaneSizeIsReadAndNothingBlocks)
{
    TestPlatform t;
    Files& files = *t.p.files;
    const auto at = [&](const char* name) { return files.path(name, BaseDir::Documents); };
    ASSERT_TRUE(files.writeTextAtomic("userData.json", BaseDir::Documents, "{\"token\":\"x\"}"));
    ASSERT_EQ(::symlink(at("userData.json").c_str(), at("linked.json").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", at("zero.json").c_str()), 0);
    // Nobody ever writes to this pipe, so a plain blocking open for reading would wait forever.
    ASSERT_EQ(::mkfifo(at("fifo.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(at("folder.json").c_str(), 0700), 0);
    // Sparse: as large as said, and quick to make.
    const std::pair<const char*, std::size_t> sparse[] = {
        {"atTheCap.json", kMaxOwnFileBytes}, {"pastTheCap.json", kMaxOwnFileBytes + 1}, {"huge.json", 400u << 20}};
    for (const auto& [name, bytes] : sparse) {
        std::ofstream(at(name)).close();
        // Truncating an empty file upwards sets its length without writing the bytes.
        ASSERT_EQ(::truncate(at(name).c_str(), static_cast<off_t>(bytes)), 0);
    }
    // `bytes` is the length of the text expected back, or nullopt for a refusal. For
    // userData.json, {"token":"x"} is 13 characters.
    struct Case {
        const char* name;
        std::optional<std::size_t> bytes;
    } cases[] = {
        {"userData.json", 13},
        {"linked.json", std::nullopt},
        {"zero.json", std::nullopt},
        {"fifo.json", std::nullopt},
        {"folder.json", std::nullopt},
        {"atTheCap.json", kMaxOwnFileBytes},
        {"pastTheCap.json", std::nullopt},
        {"huge.json", std::nullopt},
        {"missing.json", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const auto text = files.readText(c.name, BaseDir::Documents);
        const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(text ? std::optional(text->size()) : std::nullopt, c.bytes);
        // Catches slow reads only. The time is taken after readText returns, so a read that blocks
        // forever hangs the test instead of failing here.
        EXPECT_LT(ms, 1000);
        if (std::string(c.name) == "huge.json")
            std::cout << "[ figure ] a 400 MB userData.json refused in " << ms << " ms\n";
    }
    EXPECT_EQ(files.load("userData.json"), (nlohmann::json{{"token", "x"}}));
    EXPECT_FALSE(files.load("fifo.json"));
}

TEST(Files, WriteIntoAMissingDirectoryCreatesIt)
{
    TestPlatform t;
    // Two levels, fresh and docs, are absent under the documents directory, so creating just the
    // last one would not be enough.
    Files files(t.p.files->dir(BaseDir::Resource), t.p.files->dir(BaseDir::Documents) + "/fresh/docs", "");
    EXPECT_TRUE(files.save({{"a", 1}}, "sehirler.json"));
    EXPECT_EQ(files.load("sehirler.json"), (nlohmann::json{{"a", 1}}));
}

TEST(ImageObject, MissingFileKeepsRequestedSizeOrPlaceholderAndIsReportedOnce)
{
    TestPlatform t;
    auto* sized = t.stage().add<ImageObject>("images/yok.png", 300, 200);
    auto* natural = t.stage().add<ImageObject>("images/yok.png");
    EXPECT_EQ(sized->contentSize().width, 300);
    EXPECT_EQ(natural->contentSize().width, 100);
    EXPECT_EQ(natural->contentSize().height, 100);
    // Two objects asked for the same missing path, yet one line is expected. Taking it here also
    // empties the console for the check below.
    EXPECT_EQ(t.console().takeLines().size(), 1u);

    // These three letters are no real image, so the silence expected below depends on the file
    // being present, not on its being decodable.
    std::ofstream(t.p.files->path("images_ok.png", BaseDir::Resource)) << "png";
    t.stage().add<ImageObject>("images_ok.png", 10, 10);
    EXPECT_TRUE(t.console().takeLines().empty());
}

TEST(TextObject, FallbackMeasureWrapsByWords)
{
    struct Case {
        const char* text;
        double wrap;
        double width, lines;
    } cases[] = {
        {"Merhaba", 0, 7 * 11, 1},
        {"Şule", 0, 4 * 11, 1}, // letters, not bytes
        {"bir iki\nüç", 0, 7 * 11, 2},
        {"bir iki üç dört beş altı", 100, 100, 3}, // 11 a letter: "bir iki", "üç dört", "beş altı"
        {"uzunuzunuzunkelime x", 100, 100, 2},     // a word wider than the line keeps a line of its own
        {"", 0, 0, 1},
    };
    for (const Case& c : cases) {
        TextObject text(c.text, TextStyle{.size = 20}, c.wrap);
        EXPECT_DOUBLE_EQ(text.contentSize().width, c.width) << c.text;
        EXPECT_DOUBLE_EQ(text.contentSize().height, c.lines * 24) << c.text;
    }
}

TEST(RecordingAnalytics, TakesWhatCameSinceTheLastCall)
{
    TestPlatform t;
    RecordingAnalytics a;
    a.logScreen("/girisYap");
    a.logEvent({"userAction", "KrediPaket", "10 Kredi"});
    EXPECT_EQ(a.takeScreens(), (std::vector<std::string>{"/girisYap"}));
    const auto events = a.takeEvents();
    // Stops the test here if the count is wrong, since indexing an empty vector below would be
    // undefined.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "10 Kredi");
    EXPECT_TRUE(a.takeScreens().empty());
    // One console line for the screen and one for the event; taking the records does not take
    // these lines.
    EXPECT_EQ(t.console().takeLines().size(), 2u);
}

} // namespace kv
