#pragma once
// A stand-in for the Kovalen service in behaviour tests: a real HTTP server on a free loopback port, on
// its own thread, answering each path with a canned body or a lambda, and recording every request.
// Paths are given without the "/api/" prefix (for example "user/login"); an unscripted path answers
// with the envelope {"status":0,"errors":["unscripted"]}.

#include "app/formEncoding.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kv::test {

// One part of a multipart/form-data body, in the order it was sent.
struct RecordedPart {
    std::string name, fileName, contentType, value;
};

struct RecordedRequest {
    std::string method;
    std::string path;                           // without "/api/"
    std::map<std::string, std::string> headers; // names as sent
    std::string body;
    FormFields form;                 // decoded when the body is form-encoded
    std::vector<RecordedPart> parts; // a multipart body, part by part (its body is then empty)

    [[nodiscard]] const RecordedPart* part(const std::string& name) const; // the first of that name

    [[nodiscard]] std::optional<std::string> header(const std::string& name) const; // case-insensitive
    [[nodiscard]] std::optional<std::string> formValue(const std::string& key) const;
};

struct CannedAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    // Promise a body and close the connection before it: a cut-off answer.
    bool dropConnection = false;
};

class ScriptedService {
public:
    using Responder = std::function<CannedAnswer(const RecordedRequest&)>;

    // The name of the server's threads.
    static constexpr const char* kThreadName = "kv-scripted";

    ScriptedService();
    ~ScriptedService(); // stops the server

    // Base URL the client uses: http://127.0.0.1:PORT/api/
    [[nodiscard]] std::string apiUrl() const;
    [[nodiscard]] int port() const;
    // Base for files the service hands out: http://127.0.0.1:PORT/files/
    [[nodiscard]] std::string filesUrl() const;

    void answer(const std::string& path, nlohmann::json body);        // canned JSON
    void answerText(const std::string& path, std::string body);       // canned text (e.g. "404")
    void answer(const std::string& path, Responder responder);        // computed per request
    void answerFile(const std::string& filesPath, std::string bytes); // GET /files/<filesPath>
    void clear(const std::string& path);
    // Off: the port refuses connections (every request fails as a network error); on: serving again on
    // the same port.
    void setReachable(bool on);

    // Requests to a path (without "/api/"), oldest first; all requests when path is "".
    [[nodiscard]] std::vector<RecordedRequest> requests(const std::string& path = "") const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Handshake answers: loggedIn 1 with a user record of that role ("3" or "2"), or loggedIn 0.
[[nodiscard]] nlohmann::json loggedInAs(const std::string& role, const std::string& token = "tok-handshake");
[[nodiscard]] nlohmann::json loggedOut(const std::string& token = "tok-handshake");

} // namespace kv::test
