/*
 * Scans the raw text once, tracking only nesting and a value count, and passes it to the JSON
 * library when both stay within the limits.
 */
#include "platform/core/jsonParse.h"

#include <nlohmann/json.hpp>

namespace kv {

bool beyondJsonLimits(std::string_view text, int maxDepth, long maxValues)
{
    int depth = 0;
    // Starts at one for the outermost value. "[1,2]" comes to 3: one here, one for the bracket,
    // one for the comma.
    long values = 1;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth || ++values > maxValues)
                return true;
        } else if (c == ',') {
            if (++values > maxValues)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

nlohmann::json parseJson(std::string_view text, int maxDepth, long maxValues)
{
    if (beyondJsonLimits(text, maxDepth, maxValues))
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

} // namespace kv
