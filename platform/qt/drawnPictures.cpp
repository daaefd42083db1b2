#include "platform/qt/drawnPictures.h"

#include <QDir>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

constexpr char kMagic[8] = {'K', 'V', 'D', 'R', 'A', 'W', 'N', '1'};

// The start of a stored picture; the source's path (UTF-8, pathBytes long) and the rows of pixels
// follow, nothing between them.
struct Header {
    char magic[8];
    std::uint32_t width;
    std::uint32_t height;
    std::int64_t sourceSize;
    std::int64_t sourceMtimeNs;
    std::uint32_t pathBytes;
    std::uint32_t reserved;
};
static_assert(sizeof(Header) == 40);

constexpr std::int64_t kMaxSide = 16384;

struct SourceStamp {
    std::int64_t size = -1;
    std::int64_t mtimeNs = 0;
};

bool stampOf(const QByteArray& path, SourceStamp& stamp)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return false;
    stamp.size = st.st_size;
    stamp.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// read(2) until `bytes` have come or the file ends.
bool readAll(int fd, void* to, std::size_t bytes)
{
    auto* p = static_cast<char*>(to);
    while (bytes > 0) {
        const ssize_t n = ::read(fd, p, bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const void* from, std::size_t bytes)
{
    const auto* p = static_cast<const char*>(from);
    while (bytes > 0) {
        const ssize_t n = ::write(fd, p, bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

struct FileDescriptor {
    int fd;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// A stable name for a path whatever Qt's hashing of the day: FNV-1a over its bytes.
QString nameOf(const QByteArray& path)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : path) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return QString::number(h, 16).rightJustified(16, '0') + ".px";
}

} // namespace

DrawnPictures::DrawnPictures(QString directory) : m_directory(std::move(directory)) {}

QString DrawnPictures::fileFor(const QString& source) const
{
    return m_directory + '/' + nameOf(source.toUtf8());
}

QImage DrawnPictures::load(const QString& source, const QSize& size) const
{
    if (size.isEmpty() || size.width() > kMaxSide || size.height() > kMaxSide)
        return {};
    const QByteArray path = source.toUtf8();
    SourceStamp stamp;
    if (!stampOf(source.toLocal8Bit(), stamp))
        return {};
    const FileDescriptor file{::open(fileFor(source).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return {};
    Header h{};
    if (!readAll(file.fd, &h, sizeof h) || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 ||
        h.width != static_cast<std::uint32_t>(size.width()) || h.height != static_cast<std::uint32_t>(size.height()) ||
        h.sourceSize != stamp.size || h.sourceMtimeNs != stamp.mtimeNs ||
        h.pathBytes != static_cast<std::uint32_t>(path.size()))
        return {};
    const std::int64_t pixelBytes = std::int64_t{h.width} * h.height * 4;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || st.st_size != static_cast<std::int64_t>(sizeof h) + h.pathBytes + pixelBytes)
        return {};
    QByteArray storedPath(static_cast<qsizetype>(h.pathBytes), Qt::Uninitialized);
    if (!readAll(file.fd, storedPath.data(), h.pathBytes) || storedPath != path)
        return {};
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull() || picture.bytesPerLine() != size.width() * 4)
        return {};
    if (!readAll(file.fd, picture.bits(), static_cast<std::size_t>(pixelBytes)))
        return {};
    return picture;
}

bool DrawnPictures::save(const QString& source, const QImage& picture) const
{
    if (picture.isNull() || picture.width() > kMaxSide || picture.height() > kMaxSide)
        return false;
    const QImage pixels = picture.format() == QImage::Format_ARGB32_Premultiplied
                              ? picture
                              : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    SourceStamp stamp;
    if (!stampOf(source.toLocal8Bit(), stamp) || !QDir().mkpath(m_directory))
        return false;
    const QByteArray path = source.toUtf8();
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.width = static_cast<std::uint32_t>(pixels.width());
    h.height = static_cast<std::uint32_t>(pixels.height());
    h.sourceSize = stamp.size;
    h.sourceMtimeNs = stamp.mtimeNs;
    h.pathBytes = static_cast<std::uint32_t>(path.size());

    // Written aside and renamed over: a reader sees the old picture or the whole new one. No fsync: a
    // file cut short by a crash fails the size check and is drawn from the source again.
    const QByteArray target = fileFor(source).toLocal8Bit();
    const QByteArray part = target + ".part" + QByteArray::number(static_cast<qint64>(::getpid()));
    bool written = false;
    {
        const FileDescriptor file{::open(part.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
        if (file.fd < 0)
            return false;
        written = writeAll(file.fd, &h, sizeof h) && writeAll(file.fd, path.constData(), h.pathBytes);
        for (int y = 0; written && y < pixels.height(); ++y)
            written = writeAll(file.fd, pixels.constScanLine(y), static_cast<std::size_t>(pixels.width()) * 4);
    }
    if (!written || ::rename(part.constData(), target.constData()) != 0) {
        ::unlink(part.constData());
        return false;
    }
    return true;
}

} // namespace kv
