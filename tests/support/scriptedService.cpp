#include "tests/support/scriptedService.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv::test {

namespace {

bool iequals(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::optional<std::string> RecordedRequest::header(const std::string& name) const
{
    for (const auto& [k, v] : headers) {
        if (iequals(k, name))
            return v;
    }
    return std::nullopt;
}

const RecordedPart* RecordedRequest::part(const std::string& name) const
{
    for (const auto& p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

std::optional<std::string> RecordedRequest::formValue(const std::string& key) const
{
    for (const auto& [k, v] : form) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

struct ScriptedService::Impl {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::map<std::string, Responder> responders;
    std::map<std::string, std::string> files;
    std::vector<RecordedRequest> requests;
    // While unreachable, a socket bound to the port but not listening: a connection to it is refused,
    // as to a closed port, and the port stays ours. Let go, it is free for the next test process that
    // asks for any port; the server that binds it there receives this test's requests, and coming
    // back on the port (the server socket allows a shared port) would share them with it.
    int reservation = -1;

    void reservePort()
    {
        reservation = ::socket(AF_INET, SOCK_STREAM, 0);
        if (reservation < 0)
            return;
        // The same sharing option as the server's own socket, so that the connections it has just
        // closed, still waiting out their last packets on the port, do not stand in the way.
        int yes = 1;
        ::setsockopt(reservation, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(reservation, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
            releasePort();
    }
    void releasePort()
    {
        if (reservation >= 0)
            ::close(reservation);
        reservation = -1;
    }

    void handle(const httplib::Request& req, httplib::Response& res, std::vector<RecordedPart> parts = {})
    {
        RecordedRequest r;
        r.parts = std::move(parts);
        r.method = req.method;
        r.path = req.path.rfind("/api/", 0) == 0 ? req.path.substr(5) : req.path;
        for (const auto& [k, v] : req.headers)
            r.headers[k] = v;
        r.body = req.body;
        const auto ct = r.header("Content-Type");
        if (ct && ct->rfind("application/x-www-form-urlencoded", 0) == 0)
            r.form = formDecode(r.body);

        Responder responder;
        std::optional<std::string> file;
        {
            std::lock_guard lock(mutex);
            requests.push_back(r);
            if (req.path.rfind("/files/", 0) == 0) {
                if (auto it = files.find(req.path.substr(7)); it != files.end())
                    file = it->second;
            } else if (auto it = responders.find(r.path); it != responders.end()) {
                responder = it->second;
            }
        }
        if (req.path.rfind("/files/", 0) == 0) {
            if (file)
                res.set_content(*file, "application/octet-stream");
            else
                res.status = 404;
            return;
        }
        CannedAnswer a = responder ? responder(r) : CannedAnswer{200, R"({"status":0,"errors":["unscripted"]})"};
        if (a.dropConnection) {
            // Promise a body and close the connection before sending it: the client gets no answer.
            res.set_content_provider(64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        res.status = a.status;
        res.set_content(a.body, a.contentType.c_str());
    }
};

ScriptedService::ScriptedService() : m(std::make_unique<Impl>())
{
    setReachable(true);
}

ScriptedService::~ScriptedService()
{
    setReachable(false);
    m->releasePort();
}

void ScriptedService::setReachable(bool on)
{
    if (!on) {
        if (m->server)
            m->server->stop();
        if (m->thread.joinable())
            m->thread.join();
        m->server.reset();
        if (m->port != 0 && m->reservation < 0)
            m->reservePort();
        return;
    }
    if (m->server)
        return;
    m->releasePort();
    m->server = std::make_unique<httplib::Server>();
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { m->handle(req, res); };
    m->server->Get(".*", handler);
    // POST reads its own body, so that a multipart upload is recorded part by part in its order.
    m->server->Post(".*",
                    [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                        if (!req.is_multipart_form_data()) {
                            httplib::Request copy = req;
                            reader([&](const char* data, size_t n) {
                                copy.body.append(data, n);
                                return true;
                            });
                            m->handle(copy, res);
                            return;
                        }
                        std::vector<RecordedPart> parts;
                        reader(
                            [&](const httplib::MultipartFormData& head) {
                                parts.push_back({head.name, head.filename, head.content_type, {}});
                                return true;
                            },
                            [&](const char* data, size_t n) {
                                if (!parts.empty())
                                    parts.back().value.append(data, n);
                                return true;
                            });
                        m->handle(req, res, std::move(parts));
                    });
    // One request per connection: stopping never waits for an idle keep-alive connection to time out.
    m->server->set_keep_alive_max_count(1);
    if (m->port == 0) {
        m->port = m->server->bind_to_any_port("127.0.0.1");
    } else {
        // Back on the same port (the client keeps its base URL); the old socket may linger briefly.
        for (int i = 0; i < 200 && !m->server->bind_to_port("127.0.0.1", m->port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m->thread = std::thread([server = m->server.get()] {
        // Named, and its workers with it (they inherit the name), so that a test can tell the app's own
        // threads from the service's.
        pthread_setname_np(pthread_self(), kThreadName);
        server->listen_after_bind();
    });
    // The socket is bound and listening already; wait only for the accept loop to start.
    while (!m->server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string ScriptedService::apiUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m->port) + "/api/";
}

int ScriptedService::port() const
{
    return m->port;
}

std::string ScriptedService::filesUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m->port) + "/files/";
}

void ScriptedService::answer(const std::string& path, nlohmann::json body)
{
    auto text = body.dump();
    answer(path, [text](const RecordedRequest&) { return CannedAnswer{200, text}; });
}

void ScriptedService::answerText(const std::string& path, std::string body)
{
    answer(path, [body](const RecordedRequest&) { return CannedAnswer{200, body, "text/plain"}; });
}

void ScriptedService::answer(const std::string& path, Responder responder)
{
    std::lock_guard lock(m->mutex);
    m->responders[path] = std::move(responder);
}

void ScriptedService::answerFile(const std::string& filesPath, std::string bytes)
{
    std::lock_guard lock(m->mutex);
    m->files[filesPath] = std::move(bytes);
}

void ScriptedService::clear(const std::string& path)
{
    std::lock_guard lock(m->mutex);
    m->responders.erase(path);
}

std::vector<RecordedRequest> ScriptedService::requests(const std::string& path) const
{
    std::lock_guard lock(m->mutex);
    if (path.empty())
        return m->requests;
    std::vector<RecordedRequest> out;
    for (const auto& r : m->requests) {
        if (r.path == path)
            out.push_back(r);
    }
    return out;
}

void ScriptedService::clearRequests()
{
    std::lock_guard lock(m->mutex);
    m->requests.clear();
}

nlohmann::json loggedInAs(const std::string& role, const std::string& token)
{
    const bool student = role == "3";
    nlohmann::json meta = {{"userID", student ? "101" : "202"}, {"creditBalance", "5"},
                           {"waitingQuestionCount", 1},         {"answeredQuestionCount", 2},
                           {"solvedQuestionCount", 3},          {"notificationUnreadCount", 0}};
    if (student)
        meta["class"] = {{"className", "8. Sınıf"}, {"classID", "8"}};
    else
        meta["classLecture"] = nlohmann::json::array({{{"classLectureID", "11"}}, {{"classLectureID", "12"}}});
    return {{"Authorization", token},
            {"loggedIn", 1},
            {"userInfo",
             {{"userGroupID", role},
              {"nameSurname", student ? "Ayşe Yılmaz" : "Mehmet Öğretmen"},
              {"mobilePhone", student ? "5551234567" : "5557654321"},
              {"tcKimlik", ""},
              {"county", {{"name", ""}, {"countyID", ""}}},
              {"genderText", ""},
              {"gender", ""},
              {"meta", meta}}}};
}

nlohmann::json loggedOut(const std::string& token)
{
    return {{"Authorization", token}, {"loggedIn", 0}, {"userInfo", nlohmann::json::object()}};
}

} // namespace kv::test
