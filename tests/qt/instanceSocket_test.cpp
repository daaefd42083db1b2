// Where the single-window socket lives and who may take a link from it. A start hands its launch link
// (a password-reset link carries its PIN) to whoever listens there, and ends without a window: the
// socket lives only in a folder private to the user, and the link goes only to a listener of this user.

#include "platform/qt/singleInstance.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv {
namespace {

// XDG_RUNTIME_DIR as given for the test's length, restored after.
class RuntimeDir {
public:
    explicit RuntimeDir(const std::optional<std::string>& value)
    {
        if (const char* was = std::getenv("XDG_RUNTIME_DIR"))
            m_was = was;
        if (value)
            ::setenv("XDG_RUNTIME_DIR", value->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    ~RuntimeDir()
    {
        if (m_was)
            ::setenv("XDG_RUNTIME_DIR", m_was->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    RuntimeDir(const RuntimeDir&) = delete;
    RuntimeDir& operator=(const RuntimeDir&) = delete;

private:
    std::optional<std::string> m_was;
};

// A listening socket at path that anyone may connect to, as another program would put there.
int listenAt(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::unlink(path.c_str());
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return -1;
    ::chmod(path.c_str(), 0777);
    return fd;
}

// What a listener got within ms: the bytes of its first connection, or nothing.
std::string receivedWithin(int listening, int ms)
{
    pollfd p{listening, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
        return {};
    const int c = ::accept(listening, nullptr, nullptr);
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = ::recv(c, buffer, sizeof buffer, 0)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    ::close(c);
    return got;
}

TEST(InstanceSocket, OnlyAFolderPrivateToTheUserHoldsTheSocket)
{
    QTemporaryDir dir;
    const std::string open = dir.filePath("open").toStdString(), own = dir.filePath("own").toStdString();
    ::mkdir(open.c_str(), 0777);
    ::chmod(open.c_str(), 0777);
    ::mkdir(own.c_str(), 0700);
    // Where another user could make the socket first: no runtime folder, or one open to others.
    for (const std::optional<std::string>& runtime : {std::optional<std::string>(), std::optional<std::string>(open)}) {
        SCOPED_TRACE(runtime.value_or("(unset)"));
        RuntimeDir env(runtime);
        const std::string squatted =
            runtime ? *runtime + "/kovalen.socket" : "/tmp/kovalen-" + std::to_string(::getuid()) + ".socket";
        const int squatter = listenAt(squatted);
        ASSERT_GE(squatter, 0);
        ASSERT_EQ(::listen(squatter, 4), 0);
        EXPECT_TRUE(instanceSocketPath().isEmpty());
        EXPECT_FALSE(handToRunningWindowSocket(std::string("kovalen://reset?12345,5551234567")))
            << "the start opens its own window";
        EXPECT_EQ(receivedWithin(squatter, 50), "");
        EXPECT_FALSE(InstanceListener([](const std::string&) {}).isListening());
        ::close(squatter);
        ::unlink(squatted.c_str());
    }
    RuntimeDir env(own);
    EXPECT_EQ(instanceSocketPath(), QString::fromStdString(own + "/kovalen.socket"));
    EXPECT_TRUE(InstanceListener([](const std::string&) {}).isListening());
}

TEST(InstanceSocket, ALinkGoesOnlyToAListenerOfThisUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to listen as another user";
    QTemporaryDir dir;
    const std::string own = dir.filePath("own").toStdString();
    ::mkdir(own.c_str(), 0700);
    RuntimeDir env(own);
    const std::string path = instanceSocketPath().toStdString();
    ASSERT_FALSE(path.empty());
    // Bound by this user, listening as another: the listener's credentials are those of listen().
    const int squatter = listenAt(path);
    ASSERT_GE(squatter, 0);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0 ||
            ::listen(squatter, 4) != 0)
            ::_exit(2);
        const char ready = 'r';
        (void)::write(report[1], &ready, 1);
        const std::string got = receivedWithin(squatter, 2000);
        (void)::write(report[1], got.data(), got.size());
        ::_exit(0);
    }
    ::close(report[1]);
    char ready = 0;
    ASSERT_EQ(::read(report[0], &ready, 1), 1);
    EXPECT_FALSE(handToRunningWindowSocket(std::string("kovalen://reset?12345,5551234567")))
        << "the start opens its own window";
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    ::close(squatter);
    EXPECT_EQ(got, "") << "another user's listener received the link";
}

} // namespace
} // namespace kv
