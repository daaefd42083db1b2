// The development service's reading of multipart/form-data bodies (photo and voice uploads): the HTTP
// library's parser, reached as the service reaches it, through a real server on the loopback interface,
// and the parts read as the service's common checks read them (text parts into the form).

#include "formBody.h"
#include "fuzzInput.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr char kBoundary[] = "kovalen-boundary";

class UploadServer {
public:
    UploadServer()
    {
        m_server.set_payload_max_length(16u << 20);
        m_server.Post("/upload", [](const httplib::Request& req, httplib::Response& res) {
            kv::FormBody form;
            std::size_t bytes = 0;
            for (const auto& [name, part] : req.files) {
                bytes += part.content.size();
                if (part.filename.empty())
                    form.set(name, part.content);
            }
            if (bytes > req.body.size() + 16 * 1024 * 1024)
                __builtin_trap(); // the parts never hold more than what came
            res.set_content(std::to_string(form.values().size()), "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            std::abort();
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~UploadServer()
    {
        m_server.stop();
        m_thread.join();
    }
    UploadServer(const UploadServer&) = delete;
    UploadServer& operator=(const UploadServer&) = delete;

    // Sends the body as an upload and reads the whole answer. The client ends the connection with a
    // reset, so that a long run leaves no port waiting (TIME_WAIT) and never runs out of them.
    void upload(const char* body, std::size_t size) const
    {
        const int fd = connected();
        std::string request = "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Content-Type: multipart/form-data; boundary=" +
                              std::string(kBoundary) + "\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
        request.append(body, size);
        for (std::size_t sent = 0; sent < request.size();) {
            const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        std::string answer;
        char buffer[4096];
        for (ssize_t n; !whole(answer) && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(n));
        const linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(fd);
    }

private:
    int connected() const
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int attempt = 0; attempt < 2000; ++attempt) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                return fd;
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::abort(); // the server is gone
    }
    // Whether the answer's header and as much body as it announces have come.
    static bool whole(const std::string& answer)
    {
        const auto end = answer.find("\r\n\r\n");
        if (end == std::string::npos)
            return false;
        const auto at = answer.find("Content-Length: ");
        const std::size_t length = at < end ? std::stoul(answer.substr(at + 16)) : 0;
        return answer.size() >= end + 4 + length;
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static UploadServer server;
    server.upload(reinterpret_cast<const char*>(data), size);
    return 0;
}
