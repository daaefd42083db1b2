#pragma once
// Start-up of the application on the installed platform, and the application-wide services it starts:
// the push callbacks, the unhandled-error report with its restart alert and the metadata poll.

#include "app/settings.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace kv {

class ScreenManager;

// Registers the screens of the application core (splashPage, refresh).
void registerAppScreens(ScreenManager& screens);

// Runs the start-up steps once, in order: analytics, globals, the development-service warning, headers,
// push, the clean-up of old question photos, the launch link and first screen, the unhandled-error
// listener, and the first metadata poll 3000 ms later. The screens must be registered before.
void startApplication(const Settings& settings);

// The push client's callbacks (also called by tests through the driver's push commands).
void DidReceiveRemoteNotification(const std::string& message, const nlohmann::json& data, bool active);
void IdsAvailable(const std::string& userId, const std::optional<std::string>& token);

// The unhandled-error listener: reports to the service and offers the restart; returns the alternating
// handled flag.
bool onUnhandledError(const std::string& message, const std::string& trace);
// The report text: current and previous screen, the trail and the message, in HTML markup.
[[nodiscard]] std::string buildErrorReport(const std::string& currentScene, const std::string& previousScene,
                                           const std::string& trail, const std::string& message);

} // namespace kv
