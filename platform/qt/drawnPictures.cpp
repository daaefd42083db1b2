#include "platform/qt/drawnPictures.h"

#include "platform/qt/fileStamp.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

constexpr char kMagic[8] = {'K', 'V', 'D', 'R', 'A', 'W', 'N', '2'};

// The start of a stored picture; the source's path (UTF-8, pathBytes long) follows, and the rows of
// pixels start at kPixelsAt (a page boundary, from when they were mapped: the format stays).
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
constexpr std::int64_t kPixelsAt = 4096;

// read(2) or write(2) again until all `bytes` are through; false on an error or at the end of the file.
template <typename Byte, typename Transfer>
bool whole(Transfer transfer, int fd, Byte* p, std::size_t bytes)
{
    while (bytes > 0) {
        const ssize_t n = transfer(fd, p, bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, void* to, std::size_t bytes)
{
    return whole(::read, fd, static_cast<char*>(to), bytes);
}

bool writeAll(int fd, const void* from, std::size_t bytes)
{
    return whole(::write, fd, static_cast<const char*>(from), bytes);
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
    const std::optional<FileStamp> stamp = fileStampOf(source);
    if (!stamp)
        return {};
    const FileDescriptor file{::open(fileFor(source).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return {};
    Header h{};
    if (!readAll(file.fd, &h, sizeof h) || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 ||
        h.width != static_cast<std::uint32_t>(size.width()) || h.height != static_cast<std::uint32_t>(size.height()) ||
        h.sourceSize != stamp->size || h.sourceMtimeNs != stamp->mtimeNs ||
        h.pathBytes != static_cast<std::uint32_t>(path.size()))
        return {};
    const std::int64_t pixelBytes = std::int64_t{h.width} * h.height * 4;
    struct stat st {};
    if (h.pathBytes > kPixelsAt - sizeof h || ::fstat(file.fd, &st) != 0 || st.st_size != kPixelsAt + pixelBytes)
        return {};
    QByteArray storedPath(static_cast<qsizetype>(h.pathBytes), Qt::Uninitialized);
    if (!readAll(file.fd, storedPath.data(), h.pathBytes) || storedPath != path)
        return {};
    // Read, not mapped: a mapping of a file that is cut while its picture is shown ends the process
    // (SIGBUS) at the next repaint, and the picture is small (a few megabytes, read from the page cache
    // in about a millisecond).
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull() || picture.bytesPerLine() != size.width() * 4 ||
        ::lseek(file.fd, kPixelsAt, SEEK_SET) != kPixelsAt ||
        !readAll(file.fd, picture.bits(), static_cast<std::size_t>(pixelBytes)))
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
    const std::optional<FileStamp> stamp = fileStampOf(source);
    if (!stamp || !QDir().mkpath(m_directory))
        return false;
    const QByteArray path = source.toUtf8();
    if (path.size() > kPixelsAt - static_cast<qsizetype>(sizeof(Header)))
        return false;
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.width = static_cast<std::uint32_t>(pixels.width());
    h.height = static_cast<std::uint32_t>(pixels.height());
    h.sourceSize = stamp->size;
    h.sourceMtimeNs = stamp->mtimeNs;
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
        QByteArray head(kPixelsAt, '\0');
        std::memcpy(head.data(), &h, sizeof h);
        std::memcpy(head.data() + sizeof h, path.constData(), h.pathBytes);
        written = writeAll(file.fd, head.constData(), head.size());
        for (int y = 0; written && y < pixels.height(); ++y)
            written = writeAll(file.fd, pixels.constScanLine(y), static_cast<std::size_t>(pixels.width()) * 4);
    }
    if (!written || ::rename(part.constData(), target.constData()) != 0) {
        ::unlink(part.constData());
        return false;
    }
    forgetGoneSources();
    return true;
}

void DrawnPictures::forgetGoneSources() const
{
    // An asset folder that moved (a build tree removed, an install elsewhere) would leave its pictures
    // here for ever; so would a store of an older format.
    const QDir dir(m_directory);
    for (const QString& name : dir.entryList({"*.px"}, QDir::Files)) {
        const QByteArray file = dir.filePath(name).toLocal8Bit();
        bool keep = false;
        if (const FileDescriptor fd{::open(file.constData(), O_RDONLY | O_CLOEXEC)}; fd.fd >= 0) {
            Header h{};
            if (readAll(fd.fd, &h, sizeof h) && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 &&
                h.pathBytes <= kPixelsAt - sizeof h) {
                QByteArray path(static_cast<qsizetype>(h.pathBytes), Qt::Uninitialized);
                keep = readAll(fd.fd, path.data(), h.pathBytes) && fileStampOf(QString::fromUtf8(path));
            }
        }
        if (!keep)
            ::unlink(file.constData());
    }
}

} // namespace kv
