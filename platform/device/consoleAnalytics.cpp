/*
 * Writes each analytics call to the routine console, and keeps screens and events in two separate
 * lists in order of arrival. Taking one list empties it and leaves the other alone; until it is
 * taken, a list keeps growing.
 */
#include "platform/device/consoleAnalytics.h"

#include "platform/core/console.h"

namespace kv {

void RecordingAnalytics::init(const std::string& appName, const std::string& /*trackingId*/)
{
    // The tracking identifier is a deployment setting; it stays out of the console.
    routineConsoleLine("analytics: init " + appName);
}

void RecordingAnalytics::logScreen(const std::string& name)
{
    routineConsoleLine("analytics: screen " + name);
    m_screens.push_back(name);
}

void RecordingAnalytics::logEvent(const AnalyticsEvent& e)
{
    routineConsoleLine("analytics: event " + e.category + " / " + e.action + " / " + e.label);
    m_events.push_back(e);
}

std::vector<std::string> RecordingAnalytics::takeScreens()
{
    std::vector<std::string> out;
    // The swap hands over the entries without copying and leaves the member empty for the next
    // round.
    out.swap(m_screens);
    return out;
}

std::vector<AnalyticsEvent> RecordingAnalytics::takeEvents()
{
    std::vector<AnalyticsEvent> out;
    out.swap(m_events);
    return out;
}

} // namespace kv
