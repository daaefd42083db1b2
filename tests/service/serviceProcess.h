#pragma once
// Starts kovalen-service as a child process on a free loopback port and talks to it like the client.
#include <httplib.h>
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <sys/types.h>

namespace kv::test {

inline const char* const kKey = "TestkeyabcdefghijklmN";
inline const char* const kSecret = "AB12CD-EF34GH-IJ56KL-MN78OP-QR90S-TU12VW";

class ServiceProcess {
public:
    // dir holds the database, its files and the console log.
    explicit ServiceProcess(std::string dir, bool seed = true);
    ~ServiceProcess();
    void start();
    void stop();

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] pid_t pid() const { return m_pid; }
    // A field of the process's /proc status in kB (VmRSS, VmHWM).
    [[nodiscard]] std::size_t memoryKiB(const std::string& field) const;
    [[nodiscard]] std::string log() const;
    // The last code the service printed for the phone ("SMS <phone>: ... <code>").
    [[nodiscard]] std::string lastCodeFor(const std::string& phone) const;
    [[nodiscard]] std::string dbPath() const { return m_dir + "/kovalen.db"; }

private:
    std::string m_dir;
    bool m_seed;
    int m_port = 0;
    pid_t m_pid = -1;
};

// A client device: its own token, headers like the client's.
class Device {
public:
    explicit Device(int port);
    void handshake();
    void login(const std::string& phone, const std::string& password);

    nlohmann::json post(const std::string& path, const std::string& formBody);
    nlohmann::json get(const std::string& path);
    nlohmann::json upload(const std::string& path, const httplib::MultipartFormDataItems& parts,
                          const httplib::Headers& extra = {});
    httplib::Result raw(const std::string& method, const std::string& path, const std::string& body,
                        const httplib::Headers& headers);

    std::string token;
    httplib::Client http;
    httplib::Headers headers() const;
};

[[nodiscard]] std::string formEncode(const std::string& value);
// A small valid JPEG made with Qt.
[[nodiscard]] std::string jpegBytes();
[[nodiscard]] std::string wavBytes();

} // namespace kv::test
