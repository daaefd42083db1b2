/*
 * Gives the driver a stream on the original standard output while descriptor 1 leads to stderr.
 * FdBuffer gathers characters in memory until a flush writes them to the saved descriptor.
 */
#include "platform/headless/replyStream.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>
#include <unistd.h>

namespace kv {

class ReplyStream::FdBuffer : public std::streambuf {
public:
    explicit FdBuffer(int fd) : m_fd(fd) {}

protected:
    int overflow(int c) override
    {
        if (c == traits_type::eof())
            return traits_type::not_eof(c);
        m_pending.push_back(static_cast<char>(c));
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        m_pending.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override
    {
        std::size_t done = 0;
        while (done < m_pending.size()) {
            // write may take only part of the data or be interrupted by a signal, so the loop
            // carries on from done.
            const ssize_t n = ::write(m_fd, m_pending.data() + done, m_pending.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return -1;
            done += static_cast<std::size_t>(n);
        }
        m_pending.clear();
        return 0;
    }

private:
    int m_fd;
    std::string m_pending;
};

ReplyStream::ReplyStream()
{
    // Text still buffered here would otherwise come out on stderr after the switch.
    std::cout.flush();
    std::fflush(stdout);
    m_savedStdout = ::dup(STDOUT_FILENO);
    // If dup fails, replies go straight to descriptor 1 and nothing is redirected.
    const int fd = m_savedStdout >= 0 ? m_savedStdout : STDOUT_FILENO;
    if (m_savedStdout >= 0)
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
    m_buffer = std::make_unique<FdBuffer>(fd);
    m_stream = std::make_unique<std::ostream>(m_buffer.get());
}

ReplyStream::~ReplyStream()
{
    // Replies are flushed while the saved descriptor is still open.
    m_stream->flush();
    std::cout.flush();
    std::fflush(stdout);
    if (m_savedStdout >= 0) {
        ::dup2(m_savedStdout, STDOUT_FILENO);
        ::close(m_savedStdout);
    }
}

} // namespace kv
