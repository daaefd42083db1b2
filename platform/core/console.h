#pragma once
// One diagnostic line to the installed console, or to stderr while none is installed (early start-up,
// tests of single pieces). Never a password, PIN, card data or token.

#include <string>

namespace kv {

void consoleLine(const std::string& line);
// The same for a line of what happens all the time when all is well (a poll answered as usual): the
// driver and --verbose get it, the console a person reads does not.
void routineConsoleLine(const std::string& line);

} // namespace kv
