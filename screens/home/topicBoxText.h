#pragma once
// The topic box of both question lists, the student's and the teacher's, shows the chosen topic this way:
// a name longer than 28 bytes gives its longest beginning of at most 27 bytes (never inside a letter) and
// "...". The box's own fit then shrinks what is left to its width.

#include <string>

namespace kv {

[[nodiscard]] std::string topicBoxText(const std::string& topic);

} // namespace kv
