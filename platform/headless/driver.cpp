/*
 * Answers JSON commands by looking up the handler named in "cmd" and running it on the session.
 * serve feeds execute one parsed line at a time and writes each reply before reading the next.
 * Handler exceptions become failure replies, so a failed command leaves the loop running. The quit
 * command is handled in execute itself and sets the flag that ends the loop.
 */
#include "platform/headless/driver.h"

#include "platform/core/jsonParse.h"
#include "platform/headless/driverCommands.h"
#include "platform/headless/headlessSession.h"
#include "platform/headless/sceneQuery.h"

#include <istream>
#include <ostream>
#include <string>

namespace kv {

namespace {

const DriverCommandTable& commands()
{
    // Built on first use and shared by later calls, read-only from then on.
    static const DriverCommandTable table = [] {
        DriverCommandTable t;
        addLookingCommands(t);
        addActingCommands(t);
        return t;
    }();
    return table;
}

nlohmann::json failure(const std::string& error)
{
    return {{"ok", false}, {"error", error}};
}

} // namespace

Driver::Driver(HeadlessSession& session) : m_session(session) {}

Driver::~Driver() = default;

nlohmann::json Driver::execute(const nlohmann::json& command)
{
    if (!command.is_object())
        return failure("a command is a JSON object");
    const auto cmd = command.find("cmd");
    if (cmd == command.end() || !cmd->is_string())
        return failure("missing cmd");
    const std::string name = cmd->get<std::string>();
    if (name == "quit") {
        m_quit = true;
        return {{"ok", true}};
    }
    const auto it = commands().find(name);
    if (it == commands().end())
        return failure("unknown command: " + name);
    try {
        nlohmann::json reply = it->second(m_session, command);
        nlohmann::json answer = {{"ok", true}};
        // The handler's fields are merged over "ok", so a field of the same name would replace it.
        // A reply that is not an object adds nothing.
        if (reply.is_object())
            answer.update(reply);
        return answer;
    } catch (const DriverError& e) {
        // This type and the JSON exception both derive from std::exception, so their handlers must
        // stay ahead of the general one to keep their own wording.
        return failure(e.what());
    } catch (const nlohmann::json::exception& e) {
        return failure(std::string("bad field in ") + name + ": " + e.what());
    } catch (const std::exception& e) {
        return failure(name + " failed: " + e.what());
    } catch (...) {
        return failure(name + " failed");
    }
}

int Driver::serve(std::istream& in, std::ostream& out)
{
    std::string line;
    // The flag is tested before reading, so after a quit the loop does not block waiting for
    // another line.
    while (!m_quit && std::getline(in, line)) {
        nlohmann::json reply;
        const auto parsed = parseJson(line);
        if (parsed.is_discarded())
            reply = failure("malformed JSON line");
        else
            reply = execute(parsed);
        // Invalid UTF-8 in an app text is replaced, so one bad string never ends the session.
        out << reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        // Flushed per reply, since a driver may wait for the answer before sending its next
        // command.
        out.flush();
    }
    return 0;
}

} // namespace kv
