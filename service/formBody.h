#pragma once
// Decoding of application/x-www-form-urlencoded bodies ("+" is a space, %XX a byte).
#include <map>
#include <optional>
#include <string>

namespace kv {

class FormBody {
public:
    // Returns nothing when the body is not well formed (a broken %XX escape).
    [[nodiscard]] static std::optional<FormBody> parse(const std::string& body);
    [[nodiscard]] static std::optional<std::string> decode(const std::string& text);

    [[nodiscard]] bool has(const std::string& key) const { return m_values.count(key) > 0; }
    [[nodiscard]] std::string get(const std::string& key) const;
    void set(const std::string& key, std::string value) { m_values[key] = std::move(value); }
    [[nodiscard]] const std::map<std::string, std::string>& values() const { return m_values; }

private:
    std::map<std::string, std::string> m_values;
};

} // namespace kv
