#pragma once
// The header set every request to the service carries, kept in globals().headers: the consumer key and
// secret from the settings, the form content type, then the stored token as oldToken until the handshake
// answers and its token as Auth from then on. Only this file writes the set; requests read it as it is
// when they are sent.

#include <map>
#include <string>

namespace kv {

class MultipartBody;

// Start-up: the consumer pair and the form content type, nothing else.
void startHeaderSet(const std::string& consumerKey, const std::string& consumerSecret);
// The token of the previous run, offered to the handshake.
void setOldToken(const std::string& token);
// The token the handshake gave; every later request signs with it.
void setAuthToken(const std::string& token);

// The set as a form or GET request sends it.
[[nodiscard]] const std::map<std::string, std::string>& requestHeaders();
// What an upload carries: the consumer pair and Auth of the set, the body's own Content-Type, no oldToken.
[[nodiscard]] std::map<std::string, std::string> uploadHeaders(const MultipartBody& body);

} // namespace kv
