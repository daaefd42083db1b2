/*
 * Reads typed fields out of a command and resolves the object it names, reporting bad input as
 * DriverError. In the field readers null counts as missing, and a value of the wrong type is an
 * error even where a fallback exists. Pointer commands use visibleObject to find a target and
 * visibleCentre to get the point to touch.
 */
#include "platform/headless/driverCommands.h"

#include "platform/display/stage.h"
#include "platform/headless/headlessSession.h"
#include "platform/headless/sceneQuery.h"

using nlohmann::json;

namespace kv {

std::string stringField(const json& cmd, const char* name)
{
    const auto it = cmd.find(name);
    if (it == cmd.end() || it->is_null())
        throw DriverError(std::string("missing ") + name);
    if (!it->is_string())
        throw DriverError(std::string(name) + " must be a string");
    return it->get<std::string>();
}

std::optional<std::string> optionalString(const json& cmd, const char* name)
{
    const auto it = cmd.find(name);
    if (it == cmd.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw DriverError(std::string(name) + " must be a string");
    return it->get<std::string>();
}

double numberField(const json& cmd, const char* name, std::optional<double> fallback)
{
    const auto it = cmd.find(name);
    if (it == cmd.end() || it->is_null()) {
        // Tests whether a fallback was given, not its value, so a fallback of 0 works.
        if (fallback)
            return *fallback;
        throw DriverError(std::string("missing ") + name);
    }
    if (!it->is_number())
        throw DriverError(std::string(name) + " must be a number");
    return it->get<double>();
}

bool boolField(const json& cmd, const char* name, bool fallback)
{
    const auto it = cmd.find(name);
    if (it == cmd.end() || it->is_null())
        return fallback;
    if (!it->is_boolean())
        throw DriverError(std::string(name) + " must be true or false");
    return it->get<bool>();
}

DisplayObject& visibleObject(HeadlessSession& session, const json& cmd)
{
    const std::string id = stringField(cmd, "id");
    Stage& stage = session.stage();
    if (DisplayObject* obj = topmostWithId(stage, id, stage, true))
        return *obj;
    // The second search only picks the error text, telling a hidden object from an unknown id.
    if (topmostWithId(stage, id, stage, false))
        throw DriverError("object " + id + " is not visible");
    throw DriverError("no object with id " + id);
}

Point visibleCentre(HeadlessSession& session, const DisplayObject& obj)
{
    // Being found as visible is not enough: with no visible part on the stage there is no point to
    // touch, hence the second check. If only x 60 to 100 of an object shows, the centre is at 80.
    const auto part = visiblePart(obj, session.stage());
    if (!part)
        throw DriverError("object " + obj.id() + " is not visible");
    return part->center();
}

} // namespace kv
