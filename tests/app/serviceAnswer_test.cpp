/*
 * A table of raw bodies goes through ServiceAnswer::fromBody and what the accessors return is
 * compared with the expected reading. The second test covers the body 404, which is flagged by its
 * exact text.
 */
#include "app/serviceAnswer.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(ServiceAnswer, EnvelopeReadWithoutTrustingTheBody)
{
    // Status is read from 0, 1 and the text "1", while 2 and true give no status at all. isJson
    // tells just that the body parsed, so [1,2,3] counts as JSON although it has no envelope.
    struct Case {
        const char* body;
        std::optional<int> status;
        std::string message;
        std::optional<std::string> firstError;
        bool isJson;
    } cases[] = {
        {R"({"status":1,"message":"Tamam oldu"})", 1, "Tamam oldu", std::nullopt, true},
        {R"({"status":0,"errors":["Şifre hatalı","ikinci"]})", 0, "", "Şifre hatalı", true},
        {R"({"status":"1"})", 1, "", std::nullopt, true},
        {R"({"status":2,"message":"x"})", std::nullopt, "x", std::nullopt, true},
        {R"({"status":true})", std::nullopt, "", std::nullopt, true},
        {R"({"status":0,"errors":"not a list"})", 0, "", std::nullopt, true},
        {R"({"status":0,"errors":[5]})", 0, "", std::nullopt, true},
        {R"({"message":{"nested":1}})", std::nullopt, "", std::nullopt, true},
        {R"([1,2,3])", std::nullopt, "", std::nullopt, true},
        {"<html>502 Bad Gateway</html>", std::nullopt, "", std::nullopt, false},
        {"", std::nullopt, "", std::nullopt, false},
        {R"({"status":1,)", std::nullopt, "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto a = ServiceAnswer::fromBody(200, c.body);
        EXPECT_EQ(a.status(), c.status) << c.body;
        EXPECT_EQ(a.message(), c.message) << c.body;
        EXPECT_EQ(a.firstError(), c.firstError) << c.body;
        EXPECT_EQ(a.json.has_value(), c.isJson) << c.body;
        EXPECT_FALSE(a.is404);
    }
}

TEST(ServiceAnswer, ExactBody404IsAnEmptyResult)
{
    EXPECT_TRUE(ServiceAnswer::fromBody(200, "404").is404);
    // The text 404 would parse as a JSON number, yet json stays empty for it.
    EXPECT_FALSE(ServiceAnswer::fromBody(200, "404").json);
    // The match is on the whole body, so a trailing space or the quotes of a JSON string already
    // make it an ordinary answer.
    EXPECT_FALSE(ServiceAnswer::fromBody(200, "404 ").is404);
    EXPECT_FALSE(ServiceAnswer::fromBody(200, "\"404\"").is404);
}

} // namespace
} // namespace kv
