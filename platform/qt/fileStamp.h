#pragma once
// A file's size and modification time: the cheap sign that it was written again since it was read
// (a photo taken anew under the same name, a new asset set under a stored picture).

#include <QFile>
#include <QString>

#include <cstdint>
#include <optional>

#include <sys/stat.h>

namespace kv {

struct FileStamp {
    std::int64_t size = -1;
    std::int64_t mtimeNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// nullopt when the file cannot be looked at (gone, no access).
[[nodiscard]] inline std::optional<FileStamp> fileStampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileStamp{st.st_size, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

} // namespace kv
