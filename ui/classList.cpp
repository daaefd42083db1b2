/*
 * Turns a class service answer into parallel name and identifier lists, dropping unusable entries
 * one by one instead of refusing the whole answer.
 */
#include "ui/classList.h"

#include "app/jsonRead.h"
#include "app/serviceAnswer.h"

namespace kv {

ClassList parseClassList(const ServiceAnswer& answer)
{
    ClassList classes;
    if (answer.networkError || answer.is404 || !answer.json)
        return classes;
    const nlohmann::json& list = answer.json->is_array() ? *answer.json : arrayOf(answer.record(), "data");
    for (const auto& entry : list) {
        const std::string name = textOf(entry, "className");
        const nlohmann::json* id = field(entry, "classID");
        // Skipping before either push keeps both lists the same length, so an index means the same
        // class in each.
        if (name.empty() || !id || id->is_null() || id->is_structured())
            continue;
        classes.names.push_back(name);
        classes.ids.push_back(*id);
    }
    return classes;
}

} // namespace kv
