#pragma once
// The whole service: database, files, push channel and HTTP server, started and stopped as one.
#include "api.h"
#include "database.h"
#include "guardedServer.h"
#include "mediaStore.h"
#include "pushHub.h"
#include "serviceConfig.h"

#include <httplib.h>

#include <iosfwd>
#include <memory>

namespace kv {

class Service {
public:
    explicit Service(ServiceConfig config);
    // Binds the port (0 picks a free one) and prepares the data; false when the port cannot be bound.
    [[nodiscard]] bool start(std::ostream& out);
    // Serves until stop() is called from another thread.
    void serve();
    void stop();
    [[nodiscard]] const ServiceConfig& config() const { return m_config; }
    // Host headers that name this service as this machine knows it (for /dev/).
    [[nodiscard]] bool isOwnHost(const std::string& host) const;

private:
    // The forms of the pages outside /api/ (the bank's confirmation, the admin page) are small.
    static constexpr std::size_t kMaxPageFormBytes = 64 * 1024;
    // The most of a body this request may send: the whole body limit for a signed-in device's /api/ call,
    // a form for anyone else.
    [[nodiscard]] std::size_t bodyCapFor(const httplib::Request& req);
    [[nodiscard]] static std::size_t announcedBodyBytes(const httplib::Request& req);

    ServiceConfig m_config;
    std::string m_devKey; // opens /dev/; made at each start and printed in the page's link
    std::unique_ptr<Database> m_db;
    std::unique_ptr<MediaStore> m_media;
    std::unique_ptr<PushHub> m_push;
    std::unique_ptr<Api> m_api;
    GuardedServer m_server;
};

} // namespace kv
