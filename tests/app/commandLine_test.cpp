/*
 * Checks how parseCommandLine turns an argument list into either options or an error text. Each
 * test goes through parse(), which builds the argc/argv pair, and then reads the result's options
 * or its error.
 */
#include "app/commandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

CommandLineResult parse(std::vector<const char*> args)
{
    // The program name takes slot 0 as in a real argv, so parse({}) still passes one argument. No
    // null pointer follows the last one, so the parser has to stop at the count.
    args.insert(args.begin(), "kovalen");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, ReadsOptionsAndThePositionalUrl)
{
    const auto r = parse({"--headless", "--drive", "--settings", "s.json", "--data-dir", "d", "--temp-dir", "t",
                          "--platform", "Android", "--screen", "1080x1920", "kovalen://x?1,2"});
    // Stops the test here on a refusal, since the lines below dereference options.
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_TRUE(r.options->headless);
    EXPECT_TRUE(r.options->drive);
    EXPECT_EQ(r.options->settingsFile, "s.json");
    EXPECT_EQ(r.options->platformName, "Android");
    EXPECT_EQ(r.options->screenWidth, 1080);
    EXPECT_EQ(r.options->screenHeight, 1920);
    EXPECT_EQ(r.options->launchUrl, "kovalen://x?1,2");
}

TEST(CommandLine, DriveWithoutHeadlessDrivesTheWindow)
{
    const auto r = parse({"--drive"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_TRUE(r.options->drive);
    EXPECT_FALSE(r.options->headless);
}

TEST(CommandLine, InspectStartsTheInspectorOnlyWhenAskedFor)
{
    EXPECT_FALSE(parse({}).options->inspect);
    EXPECT_TRUE(parse({"--inspect"}).options->inspect);
}

TEST(CommandLine, RefusesWhatItCannotUse)
{
    // In turn: an option without its value, a size without the x, a zero width, an unknown option
    // and a second positional argument.
    for (const auto& args : std::vector<std::vector<const char*>>{
             {"--settings"}, {"--screen", "720"}, {"--screen", "0x10"}, {"--bogus"}, {"a", "b"}}) {
        const auto r = parse(args);
        EXPECT_FALSE(r.options) << args.front();
        EXPECT_FALSE(r.error.empty());
    }
}

} // namespace
} // namespace kv
