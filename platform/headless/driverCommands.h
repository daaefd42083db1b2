#pragma once
// The driver's command table and the small helpers its commands share. Each command reads its fields
// from the JSON object, acts on the session and returns the fields of its reply besides "ok"; a failure
// is thrown as a DriverError and answered as {"ok":false,"error":...}.

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace kv {

class DisplayObject;
class HeadlessSession;
struct Point;

struct DriverError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using DriverCommand = nlohmann::json (*)(HeadlessSession&, const nlohmann::json&);
using DriverCommandTable = std::map<std::string, DriverCommand>;

void addLookingCommands(DriverCommandTable& table);
void addActingCommands(DriverCommandTable& table);

// --- fields of a command ---
[[nodiscard]] std::string stringField(const nlohmann::json& cmd, const char* name);
[[nodiscard]] std::optional<std::string> optionalString(const nlohmann::json& cmd, const char* name);
[[nodiscard]] double numberField(const nlohmann::json& cmd, const char* name, std::optional<double> fallback = {});
[[nodiscard]] bool boolField(const nlohmann::json& cmd, const char* name, bool fallback);

// The topmost effectively visible object with the command's "id"; throws when there is none.
[[nodiscard]] DisplayObject& visibleObject(HeadlessSession& session, const nlohmann::json& cmd);
// The centre of the visible part of an effectively visible object.
[[nodiscard]] Point visibleCentre(HeadlessSession& session, const DisplayObject& obj);

} // namespace kv
