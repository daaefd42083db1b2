#pragma once
// The driver's replies own standard output: before serving, the original stdout is kept for the replies
// and file descriptor 1 is pointed at stderr, so nothing the app or a library prints can break the
// one-reply-per-line framing.

#include <memory>
#include <ostream>

namespace kv {

class ReplyStream {
public:
    ReplyStream();  // takes over standard output
    ~ReplyStream(); // gives it back
    ReplyStream(const ReplyStream&) = delete;
    ReplyStream& operator=(const ReplyStream&) = delete;

    [[nodiscard]] std::ostream& stream() { return *m_stream; }

private:
    class FdBuffer;
    int m_savedStdout = -1;
    std::unique_ptr<FdBuffer> m_buffer;
    std::unique_ptr<std::ostream> m_stream;
};

} // namespace kv
