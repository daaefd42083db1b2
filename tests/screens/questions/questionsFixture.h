#pragma once
// Shared by the answering tests: the homes' fixture (startHome, isShown) and the names of the parts of an
// upload.

#include "platform/navigation/screenManager.h"
#include "tests/screens/home/homeFixture.h"

#include <set>
#include <string>

namespace kv::test {

inline std::set<std::string> partNames(const RecordedRequest& request)
{
    std::set<std::string> names;
    for (const auto& p : request.parts)
        names.insert(p.name);
    return names;
}

} // namespace kv::test
