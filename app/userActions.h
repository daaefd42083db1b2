#pragma once
// The user-action trail: the last 15 action names, oldest first, attached to every error report.

#include <deque>
#include <string>

namespace kv {

class UserActions {
public:
    static constexpr std::size_t kMaxEntries = 15;

    void addAction(const std::string& name);
    // The names oldest first joined by " >> "; "" for an empty trail.
    [[nodiscard]] std::string getActions() const;
    [[nodiscard]] std::size_t size() const { return m_names.size(); }

private:
    std::deque<std::string> m_names;
};

// Shorthand for globals().actions.addAction(name), the call every control makes.
void addAction(const std::string& name);

} // namespace kv
