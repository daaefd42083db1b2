#include "service.h"

#include "devPage.h"
#include "schema.h"
#include "secrets.h"
#include "seeder.h"

#include <fcntl.h>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {
// The key of the stored one-time code hashes, made once beside the database (mode 0600). A copy of the
// database alone cannot be searched for the codes it holds.
std::string loadOrMakeCodeKey(const std::string& path)
{
    if (std::ifstream in(path); in) {
        std::string key;
        std::getline(in, key);
        if (key.size() >= 32)
            return key;
    }
    std::string key = secrets::randomHex(32);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, key.data(), key.size()) != static_cast<ssize_t>(key.size())) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("cannot write " + path);
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    return key;
}

// Another user of the machine must not read the database (live reset PINs and tokens were read out
// of a 0644 file), its journal, the code key or the uploads.
void closeToOthers(const ServiceConfig& config)
{
    for (const std::string& file :
         {config.dbPath, config.dbPath + "-wal", config.dbPath + "-shm", config.dbPath + ".key"})
        ::chmod(file.c_str(), 0600);
    ::chmod(config.filesDir.c_str(), 0700);
}
} // namespace

Service::Service(ServiceConfig config) : m_config(std::move(config)), m_server(m_config.limits)
{
    if (m_config.filesDir.empty())
        m_config.filesDir = m_config.dbPath + ".files";
}

bool Service::start(std::ostream& out)
{
    // A little above the upload limit, so that a file of exactly 10 MB still fits with its multipart framing.
    // Answers are small; without this, delayed acknowledgements add tens of milliseconds to each one.
    m_server.set_tcp_nodelay(true);
    m_server.set_payload_max_length(MediaStore::kMaxUploadBytes + 256 * 1024);
    // Runs once the header is in and before any body is read: a request the service would refuse anyway
    // costs no upload, and /dev/ answers only the names this machine uses for itself.
    m_server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // httplib would inflate a compressed body whole, before any limit (2 GB from 3 kB); no client of
        // this service compresses what it sends.
        if (std::string encoding = req.get_header_value("Content-Encoding");
            !encoding.empty() && encoding != "identity") {
            res.status = 415;
            Api::refuse(res, "Sıkıştırılmış istek gövdesi kabul edilmiyor.");
            GuardedServer::closeAfterThisRequest();
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path.rfind("/api/", 0) == 0 && !m_api->consumerPairMatches(req)) {
            res.status = 401;
            Api::refuse(res, "Uygulama doğrulanamadı.");
            GuardedServer::closeAfterThisRequest(); // its body, if any, was never read
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path.rfind("/dev/", 0) == 0 && !isOwnHost(req.get_header_value("Host"))) {
            res.status = 403;
            res.set_content("Bu adres yalnızca bu bilgisayardan açılabilir.", "text/plain; charset=utf-8");
            GuardedServer::closeAfterThisRequest();
            return httplib::Server::HandlerResponse::Handled;
        }
        // Only a signed-in device uploads files; anybody else sends a form at most, and a body over that
        // is refused on its header instead of being read (32 bodies of 10 MB held 726 MB afterwards).
        std::size_t cap = bodyCapFor(req);
        GuardedServer::limitBodyOfThisRequest(cap);
        if (announcedBodyBytes(req) > cap) {
            res.status = 413;
            Api::refuse(res,
                        req.is_multipart_form_data() ? "Dosya 10 MB'tan büyük olamaz." : "Gönderilen istek çok büyük.");
            GuardedServer::closeAfterThisRequest();
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty())
            return;
        std::string error = res.status == 413   ? "Dosya 10 MB'tan büyük olamaz."
                            : res.status == 404 ? "Bu adreste bir işlem yok."
                                                : "İstek işlenemedi.";
        if (req.path.rfind("/api/", 0) == 0 || res.status == 413)
            Api::refuse(res, error);
    });

    int port = m_config.port;
    if (port == 0)
        port = m_server.bind_to_any_port(m_config.host);
    else if (!m_server.bind_to_port(m_config.host, port))
        port = -1;
    if (port <= 0)
        return false;
    m_config.port = port;

    // Everything the service creates from here on is for its own user only.
    ::umask(077);
    closeToOthers(m_config);
    m_config.codeKey = loadOrMakeCodeKey(m_config.dbPath + ".key");
    m_db = std::make_unique<Database>(m_config.dbPath);
    createSchema(*m_db);
    m_media = std::make_unique<MediaStore>(m_config.filesDir, m_config.baseUrl());
    m_push = std::make_unique<PushHub>(*m_db, m_config.maxPushListeners,
                                       [this](const httplib::Request& req) { return m_api->consumerPairMatches(req); });
    m_api = std::make_unique<Api>(*m_db, *m_media, *m_push, m_config);
    m_api->mount(m_server);
    m_server.set_mount_point("/files", m_config.filesDir);
    m_server.set_file_extension_and_mimetype_mapping("wav", "audio/wav");
    m_server.set_file_extension_and_mimetype_mapping("mp3", "audio/mpeg");
    m_server.set_file_extension_and_mimetype_mapping("jpg", "image/jpeg");
    if (m_config.dev) {
        m_push->mount(m_server);
        m_devKey = secrets::randomHex(16);
        mountDevPage(m_server, *m_api, m_devKey);
    }

    bool seeded = false;
    if (m_config.seed) {
        Seeder seeder(*m_db, *m_media);
        seeded = seeder.seed();
        if (m_config.seedQuestions > 0)
            seeder.addQuestions(m_config.seedQuestions);
    }

    out << "kovalen-service listening on " << m_config.baseUrl() << "/api/\n";
    out << "  database " << m_config.dbPath << ", files " << m_config.filesDir << "\n";
    if (m_config.dev) {
        out << "  push channel (pushUrl): " << m_config.baseUrl() << "/dev/push\n";
        out << "  admin page: " << m_config.baseUrl() << "/dev/?key=" << m_devKey << "\n";
    }
    if (m_config.seed) {
        out << (seeded ? "  demo data created.\n" : "  demo data already present.\n");
        out << "  Sign in with (telefon / şifre):\n"
               "    öğrenci   5550000001 / ogrenci123 (8. Sınıf, 20 kredi at first)\n"
               "    öğretmen  5550000002 / ogretmen123 (Matematik, Fen Bilimleri)\n"
               "    öğretmen  5550000003 / ogretmen123 (Türkçe, İngilizce, Matematik)\n";
        out << "  Unused prepaid codes:\n";
        for (const auto& code : Seeder(*m_db, *m_media).unusedPrepaidCodes())
            out << "    " << code << "\n";
        out << "  Test card (any holder, a future expiry, any 3-digit code): 4111 1111 1111 1111\n";
    }
    out.flush();
    return true;
}

void Service::serve()
{
    m_server.listen_after_bind();
}

void Service::stop()
{
    if (m_push)
        m_push->shutdown();
    m_server.stop();
    m_server.shutdownWorkers();
}

std::size_t Service::bodyCapFor(const httplib::Request& req)
{
    if (req.path.rfind("/api/", 0) != 0)
        return kMaxPageFormBytes;
    // Only a body larger than a form needs the database to tell who sends it.
    bool large = announcedBodyBytes(req) > Api::kMaxFormBytes || req.has_header("Transfer-Encoding");
    return large && m_api->signedIn(req) ? m_config.limits.maxBodyBytes
                                         : std::min(Api::kMaxFormBytes, m_config.limits.maxBodyBytes);
}

std::size_t Service::announcedBodyBytes(const httplib::Request& req)
{
    std::string length = req.get_header_value("Content-Length");
    if (length.empty() || length.size() > 18 || length.find_first_not_of("0123456789") != std::string::npos)
        return 0; // none, or one httplib refuses itself
    return static_cast<std::size_t>(std::stoull(length));
}

bool Service::isOwnHost(const std::string& host) const
{
    // A page of another site reaches this port through a name of its own that resolves here (DNS
    // rebinding); its requests carry that name.
    const std::string port = ":" + std::to_string(m_config.port);
    for (const std::string& name :
         {std::string("127.0.0.1"), std::string("localhost"), std::string("[::1]"), m_config.host})
        if (host == name + port)
            return true;
    return false;
}

} // namespace kv
