/*
 * Turns the outcome of a request into a ServiceAnswer and reads the envelope out of it. The body
 * is decoded once, in fromBody; the readers look only at json, so a failed, "404" or undecodable
 * answer gives each of them its empty result. record() and data() return references into the
 * answer or to the constants below, so the answer must outlive what they return.
 */
#include "app/serviceAnswer.h"

#include "app/jsonRead.h"

namespace kv {

namespace {
const nlohmann::json kEmptyObject = nlohmann::json::object();
const nlohmann::json kNull;
} // namespace

ServiceAnswer ServiceAnswer::fromBody(int httpStatus, std::string body)
{
    ServiceAnswer a;
    a.httpStatus = httpStatus;
    a.body = std::move(body);
    // The text 404 is also valid JSON, a plain number, so it is set apart before parsing and json
    // stays empty.
    a.is404 = a.body == "404";
    if (!a.is404) {
        auto j = parseJson(a.body);
        if (!j.is_discarded())
            a.json = std::move(j);
    }
    return a;
}

ServiceAnswer ServiceAnswer::failed()
{
    ServiceAnswer a;
    a.networkError = true;
    return a;
}

std::optional<int> ServiceAnswer::status() const
{
    if (!json)
        return std::nullopt;
    const auto n = wholeNumberOf(*json, "status");
    if (n == 1 || n == 0)
        return static_cast<int>(*n);
    return std::nullopt;
}

std::string ServiceAnswer::message() const
{
    return json ? textOf(*json, "message") : std::string{};
}

std::optional<std::string> ServiceAnswer::firstError() const
{
    if (!json)
        return std::nullopt;
    const auto& errors = arrayOf(*json, "errors");
    if (errors.empty() || !errors.front().is_string())
        return std::nullopt;
    return errors.front().get<std::string>();
}

const nlohmann::json& ServiceAnswer::record() const
{
    return json && json->is_object() ? *json : kEmptyObject;
}

const nlohmann::json& ServiceAnswer::data() const
{
    const auto* d = json ? field(*json, "data") : nullptr;
    return d ? *d : kNull;
}

} // namespace kv
