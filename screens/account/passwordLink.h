#pragma once
// The password link kovalen://<anything>?<PIN>,<phone>[,...]: the two values the new-password panel
// sends. A link without "kovalen://", the "?" or the "," carries no values and is not acted on.

#include <optional>
#include <string>

namespace kv {

struct PasswordLink {
    std::string pin;
    std::string phone;
};

[[nodiscard]] std::optional<PasswordLink> parsePasswordLink(const std::string& url);

} // namespace kv
