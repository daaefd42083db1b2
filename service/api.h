#pragma once
// The /api/ endpoints: the common checks every request passes (consumer pair, form body, sign-in)
// and the records the answers share (user, metadata, question). The endpoints live in *Routes.cpp.
#include "database.h"
#include "formBody.h"
#include "mediaStore.h"
#include "pushHub.h"
#include "serviceConfig.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kv {

// "?,?,?" for an IN list of count bound values.
[[nodiscard]] std::string placeholders(std::size_t count);
// "12" or "12,15,20"; refuses anything else.
[[nodiscard]] std::vector<std::int64_t> idList(const std::string& text);

enum class Access { Anyone, SignedIn, Student, Teacher };

struct Caller {
    std::string tokenHash;              // "" when no known device token was sent
    std::optional<std::int64_t> userID; // set when the device is signed in
    std::string group;                  // "2" teacher, "3" student
};

struct Call {
    const httplib::Request& req;
    httplib::Response& res;
    FormBody form;
    Caller caller;
    httplib::MultipartFormDataMap parts; // of a multipart upload, files and plain values alike
    std::string pathId(std::size_t index = 1) const
    {
        return req.matches.size() > index ? std::string(req.matches[index]) : "";
    }
    // A part that carries a file (one with a file name), as the client sends photos and sounds.
    [[nodiscard]] bool hasFile(const std::string& name) const
    {
        auto it = parts.find(name);
        return it != parts.end() && !it->second.filename.empty();
    }
    // The bytes of a file part; call only after hasFile.
    [[nodiscard]] const std::string& fileContent(const std::string& name) const
    {
        return parts.find(name)->second.content;
    }
};

// Thrown by a handler to answer with a refusal envelope.
struct Refusal {
    std::string error;
    nlohmann::json extra = nlohmann::json::object();
};

class Api {
public:
    // The largest form body (error reports carry two values of 64 kB, percent-encoded up to three times).
    static constexpr std::size_t kMaxFormBytes = 1024 * 1024;

    Api(Database& db, MediaStore& media, PushHub& push, const ServiceConfig& config);
    void mount(httplib::Server& server);

    // Short SMS codes and reset links of the last minutes, for the /dev/ page (only with --dev).
    [[nodiscard]] std::deque<std::string> recentDevMessages();

    // The consumer pair of the request matches the service's (compared in constant time).
    [[nodiscard]] bool consumerPairMatches(const httplib::Request& req) const;
    // The request's device token names a signed-in device.
    [[nodiscard]] bool signedIn(const httplib::Request& req) { return identify(req).userID.has_value(); }

    // Shared by the routes.
    static void ok(httplib::Response& res, const std::string& message, nlohmann::json extra = nlohmann::json::object());
    // The success envelope ok() sends.
    [[nodiscard]] static nlohmann::json okBody(const std::string& message,
                                               nlohmann::json extra = nlohmann::json::object());
    // The request's Idempotency-Key ("" without one); a malformed one is refused (requestKeys.h).
    [[nodiscard]] static std::string requiredRequestKey(const Call& call);
    // The answer kept for a repeat of a request that acted (requestKeys.h), read under the lock.
    [[nodiscard]] std::optional<nlohmann::json> keptAnswerOf(std::int64_t user, const std::string& path,
                                                             const std::string& key);
    // Sends a repeat the first answer again; with --dev the console says so (never the key).
    void answerRepeat(Call& call, const std::string& path, const nlohmann::json& kept);
    static void refuse(httplib::Response& res, const std::string& error,
                       nlohmann::json extra = nlohmann::json::object());
    static void notFound(httplib::Response& res) { res.set_content("404", "application/json; charset=utf-8"); }
    static void sendJson(httplib::Response& res, const nlohmann::json& body);
    [[nodiscard]] static std::int64_t now();
    [[nodiscard]] static std::int64_t monthStart();
    [[nodiscard]] static std::string agoText(std::int64_t then);
    [[nodiscard]] static std::int64_t requireId(const std::string& text, const std::string& what);
    [[nodiscard]] static std::string statusText(const std::string& status);

    [[nodiscard]] nlohmann::json userRecord(std::int64_t userID);
    [[nodiscard]] nlohmann::json metaRecord(std::int64_t userID);
    [[nodiscard]] static std::string questionSelect();
    [[nodiscard]] nlohmann::json questionRecord(const Statement& row);
    // Gives back to the pool every question whose hold has run out. Cheap when none can have: the
    // earliest hold's end is known, so most calls run no SQL.
    void releaseExpiredHolds();
    // A hold was set to end at until; call with the database lock held.
    void holdSet(std::int64_t until);
    [[nodiscard]] int rankOf(std::int64_t teacherID);
    // Stored notification plus a push to the user's devices; never call with the database lock held.
    void notify(std::int64_t userID, const std::string& title, const std::string& content, const std::string& gotoPage,
                std::int64_t questionID);
    void devPrint(const std::string& line);

    Database& db() { return m_db; }
    MediaStore& media() { return m_media; }
    const ServiceConfig& config() const { return m_config; }

private:
    using Handler = std::function<void(Call&)>;
    void route(httplib::Server& server, const std::string& method, const std::string& path, Access access,
               Handler handler);
    [[nodiscard]] Caller identify(const httplib::Request& req);
    static void readBody(Call& call, const httplib::ContentReader& body);

    void mountAccount(httplib::Server& server);
    void mountLookups(httplib::Server& server);
    void mountQuestions(httplib::Server& server);
    void mountAnswers(httplib::Server& server);
    void mountCredits(httplib::Server& server);
    void mountMessages(httplib::Server& server);

    Database& m_db;
    MediaStore& m_media;
    PushHub& m_push;
    const ServiceConfig& m_config;
    // No hold ends before this second; 0 until the database was first looked at.
    std::atomic<std::int64_t> m_earliestHoldEnd{0};
    std::mutex m_devMutex;
    std::deque<std::string> m_devMessages;
};

} // namespace kv
