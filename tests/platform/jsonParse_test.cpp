// The one parser for outside JSON: what a text may cost to parse is bounded by its depth and by the
// number of values in it, so an answer within the network's 16 MB cap stays within about 128 MB.

#include "platform/core/jsonParse.h"
#include "tests/support/processMemory.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace kv {
namespace {

// Under AddressSanitizer freed memory waits in a quarantine and every allocation carries redzones: the
// peaks below hold for the default build, and the sanitizer build checks the rest.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeaksHold = false;
#else
constexpr bool kPeaksHold = true;
#endif

// `count` copies of `element` between `open` and `close`, separated by commas.
std::string listOf(const std::string& element, std::size_t count, char open = '[', char close = ']')
{
    std::string text(1, open);
    text.reserve(count * (element.size() + 1) + 2);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += element;
    }
    text += close;
    return text;
}

TEST(JsonParse, SixteenMegabytesOfAnyShapeCostAtMostAHundredAndTwentyEightMegabytes)
{
    constexpr std::size_t kCap = 16u << 20;
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"16 MB of empty objects", listOf("{}", kCap / 3)},
        {"16 MB of empty arrays", listOf("[]", kCap / 3)},
        {"16 MB of one-digit numbers", listOf("0", kCap / 2)},
        {"16 MB of nulls in objects", listOf("{\"a\":null,\"b\":null}", kCap / 20)},
        {"16 MB of empty strings", listOf("\"\"", kCap / 3)},
        // Each element an object and a comma, or two objects and a comma: the most that may be parsed.
        {"the most empty objects allowed", listOf("{}", kMaxJsonValues / 2 - 1)},
        {"the most one-member objects allowed", listOf("{\"a\":{}}", kMaxJsonValues / 3 - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each text in a fresh child, so what earlier ones left to the allocator hides nothing.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            test::resetPeakMemory();
            const long idleKb = test::memoryKiB("VmRSS");
            const bool parsed = !parseJson(c.text).is_discarded();
            const long overMb = (test::memoryKiB("VmHWM") - idleKb) / 1024;
            std::cout << "[ figure ] " << c.name << ": " << overMb << " MB over idle, "
                      << (parsed ? "parsed" : "refused") << std::endl;
            ::_exit(static_cast<int>(std::min(overMb, 255L)));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (kPeaksHold) {
            EXPECT_LE(WEXITSTATUS(status), 128) << "MB over idle";
        }
    }
}

TEST(JsonParse, TextsWithinTheLimitsParseAndOthersAreRefused)
{
    const std::string big(15u << 20, 'x'); // one long string is one value
    struct Case {
        const char* name;
        std::string text;
        bool parses;
    } cases[] = {
        {"an answer", R"({"status":1,"data":[{"questionID":"1","file":"a.jpg"},{"questionID":"2"}]})", true},
        {"a long string", "{\"photo\":\"" + big + "\"}", true},
        {"values at the limit", listOf("0", kMaxJsonValues - 1), true},
        {"values past the limit", listOf("0", kMaxJsonValues + 1), false},
        {"members past the limit", listOf("\"k\":0", kMaxJsonValues + 1, '{', '}'), false},
        {"commas inside strings count nothing", "[\"" + std::string(2 * kMaxJsonValues, ',') + "\"]", true},
        {"depth at the limit", std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'), true},
        {"depth past the limit", std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']'), false},
        {"not JSON", "{\"a\":", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!parseJson(c.text).is_discarded(), c.parses);
    }
}

} // namespace
} // namespace kv
