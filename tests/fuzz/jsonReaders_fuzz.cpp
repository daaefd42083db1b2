// The readers of JSON from outside: the parser with its limits, a service answer's envelope, and every
// accessor the screens read answers with, over each field and element of what parsed.

#include "app/jsonRead.h"
#include "app/serviceAnswer.h"
#include "fuzzInput.h"
#include "platform/core/jsonParse.h"

#include <string>
#include <string_view>

namespace {

void readEveryWay(const nlohmann::json& j, int depth)
{
    using namespace kv;
    for (const std::string_view key : {"status", "data", "questionID", "image", "size", "userInfo", "", "0"}) {
        (void)field(j, key);
        (void)textOf(j, key);
        (void)wholeNumberOf(j, key);
        (void)numberOf(j, key);
        (void)objectOf(j, key);
        (void)arrayOf(j, key);
        (void)fieldOr(j, key);
        (void)idOf(j, key);
        (void)flagOf(j, key);
    }
    (void)idText(j);
    (void)elementOf(j, 0);
    (void)elementOf(j, 1u << 31);
    if (depth > 8 || !j.is_structured())
        return;
    for (const auto& [key, value] : j.items()) {
        (void)field(j, key);
        readEveryWay(value, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json parsed = kv::parseJson(text);
    if (!parsed.is_discarded()) {
        readEveryWay(parsed, 0);
        try {
            (void)parsed.dump(); // a value that parsed can be written again (or refuses: bad UTF-8)
        } catch (const nlohmann::json::exception&) {
        }
    }
    const kv::ServiceAnswer answer = kv::ServiceAnswer::fromBody(200, text);
    (void)answer.status();
    (void)answer.message();
    (void)answer.firstError();
    readEveryWay(answer.record(), 0);
    readEveryWay(answer.data(), 0);
    return 0;
}
