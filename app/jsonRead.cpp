/*
 * Turns fields of parsed JSON into plain C++ values, with a default where the field is absent or
 * has an unusable type. The keyed accessors go through field(), which first checks that j is an
 * object, and then test the type before they read the value, so the library's type errors are not
 * reached. objectOf(), arrayOf() and elementOf() return references, either into the document
 * passed in or to a constant kept here, so the result must not outlive that document.
 */
#include "app/jsonRead.h"

#include <charconv>
#include <cmath>

namespace kv {

namespace {
// Defaults for the accessors that return references: a local value would be gone once the call
// returns.
const nlohmann::json kEmptyObject = nlohmann::json::object();
const nlohmann::json kEmptyArray = nlohmann::json::array();
const nlohmann::json kNull;
} // namespace

const nlohmann::json* field(const nlohmann::json& j, std::string_view key)
{
    if (!j.is_object())
        return nullptr;
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

std::string idText(const nlohmann::json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return value.dump();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // A float without a fraction is written as an integer, so 12.0 gives "12", the same text
        // as the integer 12. The bound keeps the cast within long long; 12.5 goes to dump() and
        // gives "12.5".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return std::to_string(static_cast<long long>(d));
        return value.dump();
    }
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    return "";
}

std::string textOf(const nlohmann::json& j, std::string_view key, std::string fallback)
{
    const auto* f = field(j, key);
    // A null field counts as missing and gives the fallback, but an empty string is a value and
    // comes back as "".
    if (!f || f->is_null() || f->is_object() || f->is_array())
        return fallback;
    return idText(*f);
}

std::optional<long long> wholeNumberOf(const nlohmann::json& j, std::string_view key)
{
    const auto* f = field(j, key);
    if (!f)
        return std::nullopt;
    if (f->is_number_integer())
        return f->get<long long>();
    if (f->is_number_float()) {
        const double d = f->get<double>();
        // The range is tested before the cast, since converting a double beyond long long is
        // undefined; 9e18 lies just below 2^63. So 3.0 gives 3 and 3.5 gives nothing.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e18)
            return static_cast<long long>(d);
        return std::nullopt;
    }
    if (f->is_string()) {
        const auto& s = f->get_ref<const std::string&>();
        long long v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // from_chars stops at the first character that does not fit, so end must be the end of the
        // text: "12a" stops after two characters and is refused. A number too large for long long
        // sets ec.
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty())
            return v;
    }
    return std::nullopt;
}

std::optional<double> numberOf(const nlohmann::json& j, std::string_view key)
{
    const auto* f = field(j, key);
    if (!f)
        return std::nullopt;
    if (f->is_number())
        return f->get<double>();
    if (f->is_string()) {
        const auto& s = f->get_ref<const std::string&>();
        double v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // from_chars also reads "inf" and "nan", which isfinite refuses; "1e3" gives 1000.
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty() && std::isfinite(v))
            return v;
    }
    return std::nullopt;
}

const nlohmann::json& objectOf(const nlohmann::json& j, std::string_view key)
{
    const auto* f = field(j, key);
    return f && f->is_object() ? *f : kEmptyObject;
}

const nlohmann::json& arrayOf(const nlohmann::json& j, std::string_view key)
{
    const auto* f = field(j, key);
    return f && f->is_array() ? *f : kEmptyArray;
}

nlohmann::json fieldOr(const nlohmann::json& j, std::string_view key, nlohmann::json fallback)
{
    const auto* f = field(j, key);
    // The result is a copy, so it may outlive j. A field holding null is returned as null, not
    // replaced by fallback.
    return f ? *f : std::move(fallback);
}

std::string idOf(const nlohmann::json& j, std::string_view key)
{
    const auto* f = field(j, key);
    return f ? idText(*f) : std::string();
}

const nlohmann::json& elementOf(const nlohmann::json& j, std::size_t i)
{
    // The index is checked first because operator[] on a const array does not check it.
    return j.is_array() && i < j.size() ? j[i] : kNull;
}

bool flagOf(const nlohmann::json& j, std::string_view key)
{
    const auto* f = field(j, key);
    if (!f)
        return false;
    if (f->is_boolean())
        return f->get<bool>();
    // An empty optional is not equal to 1, so null, "true" and 2 give false, while 1.0 gives true.
    return wholeNumberOf(j, key) == 1;
}

} // namespace kv
