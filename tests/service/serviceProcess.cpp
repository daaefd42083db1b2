#include "serviceProcess.h"

#include <nlohmann/json.hpp>

#include <QBuffer>
#include <QImage>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kv::test {

namespace {
// Binding with port 0 makes the kernel choose a free port, and getsockname() reads the choice
// back. The socket is closed so that the child can bind the same number.
int freeLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}
} // namespace

ServiceProcess::ServiceProcess(std::string dir, bool seed) : m_dir(std::move(dir)), m_seed(seed) {}
ServiceProcess::~ServiceProcess()
{
    stop();
}

void ServiceProcess::start()
{
    m_port = freeLoopbackPort();
    std::string port = std::to_string(m_port), db = dbPath(), logFile = m_dir + "/console.log";
    m_pid = fork();
    if (m_pid == 0) {
        // Append mode keeps the output of earlier runs, so after a restart log() returns the text
        // of both.
        int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<const char*> args{KV_SERVICE_EXE,   "--port", port.c_str(),        "--db", db.c_str(), "--dev",
                                      "--consumer-key", kKey,     "--consumer-secret", kSecret};
        if (m_seed)
            args.push_back("--seed");
        args.push_back(nullptr);
        execv(KV_SERVICE_EXE, const_cast<char* const*>(args.data()));
        // Reached only when execv() fails. _exit() ends the child without running the exit
        // handlers or flushing the stdio buffers it inherited from the test process.
        _exit(127);
    }
    httplib::Client probe("127.0.0.1", m_port);
    // Up to 100 tries with 30 ms pauses, so at least 3 s before giving up. Whatever HTTP answer
    // arrives counts as started, even a refusal, since the probe sends no consumer pair.
    for (int i = 0; i < 100; ++i) {
        if (probe.Get("/api/class/list"))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    throw std::runtime_error("kovalen-service did not start: " + log());
}

void ServiceProcess::stop()
{
    // The pid is -1 before start() and after stop(), so the destructor does nothing after an
    // explicit stop().
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    // Waiting for the exit reaps the child and ensures it has let go of the database before a
    // restart or the removal of the directory.
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

std::string ServiceProcess::log() const
{
    std::ifstream in(m_dir + "/console.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t ServiceProcess::memoryKiB(const std::string& field) const
{
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stoul(line.substr(field.size() + 1));
    return 0;
}

std::string ServiceProcess::lastCodeFor(const std::string& phone) const
{
    // The lazy skip stays on the phone's line and stops at 5 or 6 digits followed by a comma or
    // the line end: "SMS 555: kod 12345," gives 12345.
    std::regex line("SMS " + phone + ": [^\\n]*?([0-9]{5,6})(,|\\n)");
    std::string text = log(), code;
    // Later matches overwrite earlier ones, so the newest code wins; without a match the result is
    // empty.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        code = (*it)[1];
    return code;
}

Device::Device(int port) : http("127.0.0.1", port)
{
    http.set_read_timeout(20);
}

httplib::Headers Device::headers() const
{
    httplib::Headers h{{"CONSUMERKEY", kKey}, {"CONSUMERSECRET", kSecret}};
    // Before the handshake there is no token, and the Auth header is left out rather than sent
    // empty.
    if (!token.empty())
        h.emplace("Auth", token);
    return h;
}

void Device::handshake()
{
    auto answer = post("token", "device=" + formEncode(R"({"uuid":"izinyok","model":"test","platform":"Linux"})"));
    token = answer.at("Authorization");
}

void Device::login(const std::string& phone, const std::string& password)
{
    if (token.empty())
        handshake();
    auto answer = post("user/login", "mobilePhone=" + phone + "&password=" + formEncode(password));
    if (answer.value("status", 0) != 1)
        throw std::runtime_error("login failed: " + answer.dump());
}

// Sends exactly the headers given, so a test can leave out or falsify the consumer pair. Methods
// other than GET go out as a form POST, and GET ignores the body.
httplib::Result Device::raw(const std::string& method, const std::string& path, const std::string& body,
                            const httplib::Headers& h)
{
    if (method == "GET")
        return http.Get(("/api/" + path).c_str(), h);
    return http.Post(("/api/" + path).c_str(), h, body, "application/x-www-form-urlencoded");
}

nlohmann::json Device::post(const std::string& path, const std::string& formBody)
{
    auto res = raw("POST", path, formBody, headers());
    if (!res)
        throw std::runtime_error("no answer from " + path);
    // A bare 404 body would parse as a number; it is turned into the string "404" so that callers
    // can compare it with json("404").
    return res->body == "404" ? nlohmann::json("404") : nlohmann::json::parse(res->body);
}

nlohmann::json Device::get(const std::string& path)
{
    auto res = raw("GET", path, "", headers());
    if (!res)
        throw std::runtime_error("no answer from " + path);
    return res->body == "404" ? nlohmann::json("404") : nlohmann::json::parse(res->body);
}

nlohmann::json Device::upload(const std::string& path, const httplib::MultipartFormDataItems& parts,
                              const httplib::Headers& extra)
{
    auto sent = headers();
    sent.insert(extra.begin(), extra.end());
    auto res = http.Post(("/api/" + path).c_str(), sent, parts);
    if (!res)
        throw std::runtime_error("no answer from " + path);
    return nlohmann::json::parse(res->body);
}

std::string formEncode(const std::string& value)
{
    std::string out;
    char buf[4];
    // The unsigned type keeps bytes above 127 from turning negative in isalnum() and in the hex
    // output: "ı" in UTF-8 becomes %C4%B1.
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_')
            out += static_cast<char>(c);
        else if (c == ' ')
            out += '+';
        else {
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string jpegBytes()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(40, 183, 175));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string wavBytes()
{
    std::string wav = "RIFF";
    auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav += static_cast<char>((v >> (8 * i)) & 255);
    };
    auto le16 = [&](std::uint16_t v) {
        wav += static_cast<char>(v & 255);
        wav += static_cast<char>(v >> 8);
    };
    std::uint32_t samples = 800;
    // The RIFF size counts what follows it: 36 header bytes plus 800 samples of 2 bytes, 1636. At
    // 8000 samples per second this is 0.1 s of silence.
    le32(36 + samples * 2);
    wav += "WAVEfmt ";
    le32(16);
    le16(1);
    le16(1);
    le32(8000);
    le32(16000);
    le16(2);
    le16(16);
    wav += "data";
    le32(samples * 2);
    wav += std::string(samples * 2, '\0');
    return wav;
}

} // namespace kv::test
