#pragma once
// The automation driver: one JSON command in, one JSON reply out ({"ok":true,...} or
// {"ok":false,"error":...}). The command set is the project's automation protocol (docs/automation.md).
// Nothing here includes Qt.

#include <nlohmann/json_fwd.hpp>

#include <iosfwd>
#include <memory>

namespace kv {

class HeadlessSession;

class Driver {
public:
    explicit Driver(HeadlessSession& session);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Runs one command and answers it. Never throws: every failure is an {"ok":false} reply.
    nlohmann::json execute(const nlohmann::json& command);

    // Reads one command per line from in and writes one reply per line to out, until end of input or
    // a quit command. Malformed lines are answered and skipped. Returns the process exit code.
    int serve(std::istream& in, std::ostream& out);

    // Whether a quit command has been executed.
    [[nodiscard]] bool quitRequested() const { return m_quit; }

private:
    HeadlessSession& m_session;
    bool m_quit = false;
};

} // namespace kv
