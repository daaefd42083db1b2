#pragma once
#include "database.h"

namespace kv {
// Creates every table and index the service uses when they are missing (first start on a new file).
void createSchema(Database& db);
} // namespace kv
