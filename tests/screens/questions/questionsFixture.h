#pragma once
// Shared by the answering tests: the homes' fixture (startHome, isShown) and the names of the parts of an
// upload, in the order they were sent.

#include "platform/navigation/screenManager.h"
#include "tests/screens/home/homeFixture.h"

#include <string>
#include <vector>

namespace kv::test {

inline std::vector<std::string> partNames(const RecordedRequest& request)
{
    std::vector<std::string> names;
    for (const auto& p : request.parts)
        names.push_back(p.name);
    return names;
}

} // namespace kv::test
