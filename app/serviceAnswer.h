#pragma once
// One completed service request, as response handlers read it. Decoding never throws: a body that is
// not JSON leaves `json` empty, and the envelope helpers give nothing for missing or mistyped fields, so
// a handler that acts only on status() == 1 or 0 never acts on a malformed answer.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace kv {

struct ServiceAnswer {
    bool networkError = false; // no answer received
    int httpStatus = 0;
    std::string body;
    bool is404 = false;                 // the body is exactly "404": an empty result
    std::optional<nlohmann::json> json; // the decoded body; empty when it is not JSON

    [[nodiscard]] static ServiceAnswer fromBody(int httpStatus, std::string body);
    [[nodiscard]] static ServiceAnswer failed();

    // Envelope: status 1 or 0 (a number, or a string holding one); nothing for any other value.
    [[nodiscard]] std::optional<int> status() const;
    [[nodiscard]] bool succeeded() const { return status() == 1; }
    [[nodiscard]] bool refused() const { return status() == 0; }
    [[nodiscard]] std::string message() const;                   // "" when absent
    [[nodiscard]] std::optional<std::string> firstError() const; // first text of `errors`
    // The decoded record, or an empty object when the body was not a JSON object.
    [[nodiscard]] const nlohmann::json& record() const;
    // `data`, or null when absent.
    [[nodiscard]] const nlohmann::json& data() const;
};

} // namespace kv
