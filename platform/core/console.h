#pragma once
// One diagnostic line to the installed console, or to stderr while none is installed (early start-up,
// tests of single pieces). Never a password, PIN, card data or token.

#include <string>

namespace kv {

void consoleLine(const std::string& line);

} // namespace kv
