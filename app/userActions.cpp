/*
 * Keeps a bounded trail of action names: a new one goes to the back, the oldest drops off the
 * front, and getActions joins them on request.
 */
#include "app/userActions.h"

#include "app/globals.h"

namespace kv {

void UserActions::addAction(const std::string& name)
{
    m_names.push_back(name);
    while (m_names.size() > kMaxEntries)
        m_names.pop_front();
}

std::string UserActions::getActions() const
{
    std::string out;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (i > 0)
            out += " >> ";
        out += m_names[i];
    }
    return out;
}

void addAction(const std::string& name)
{
    globals().actions.addAction(name);
}

} // namespace kv
