#pragma once
// The device handshake (POST token): sent by the splash screen, resent from its own completion after a
// network failure (one request in flight at a time): at once for the first three failures, then once a
// second while the failure lasts. Its answer is stored and routed.

#include "app/serviceAnswer.h"

#include <string>

namespace kv {

void sendHandshake();

// Where an answer leads; nothing when it cannot be acted on at all.
enum class HandshakeRoute { Welcome, StudentHome, TeacherHome };

// Stores token, userInfo, Auth, the file, meta and the photo settings; returns the route. An answer that
// is not a JSON object or has no text Authorization is not acted on and gives nothing (console line).
[[nodiscard]] std::optional<HandshakeRoute> applyHandshakeAnswer(const nlohmann::json& answer);
// Applies and then changes screen (cross-fade 400 ms).
void handleHandshakeAnswer(const ServiceAnswer& answer);

} // namespace kv
