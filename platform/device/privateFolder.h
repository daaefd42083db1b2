#pragma once
// Whether a folder is this user's alone. A shared place such as /tmp lets anyone create a name first: a
// folder another user made, left open to all, or with links planted in it, would let them read or
// replace what the app writes there (or listen where the app looks for its own window).

#include <optional>
#include <string>

namespace kv {

// Why the folder at path may not be used, or nothing when it is private: lstat shows a directory itself
// (not a link) owned by this user with no access for anyone else.
[[nodiscard]] std::optional<std::string> whyNotPrivate(const std::string& path);

} // namespace kv
