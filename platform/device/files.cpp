/*
 * Turns names into paths under three base directories and reads or writes whole files there. A
 * record travels through save(), which serialises it and hands the text to writeTextAtomic();
 * load() brings it back through readText(), readOwnFile() and the bounded JSON parser. File errors
 * come back as false or an empty result. The object holds just the three directory strings, so the
 * state shared between calls is on the disk.
 */
#include "platform/device/files.h"

#include "platform/core/jsonParse.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace fs = std::filesystem;

namespace {

// write() may take only part of the bytes: if 4 of 10 go out, the next round starts at the fifth
// with 6 left. An interrupting signal means trying again, not failure.
bool writeAll(int fd, const std::string& text)
{
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// A rename is a change to the directory, so it may be lost in a crash until the directory itself
// is synced. This is best effort: the new file is already in place, and a failure here is not
// reported.
void syncDirectory(const fs::path& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::optional<std::string> readOwnFile(const std::string& path, std::size_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> text;
    struct stat st {};
    // Checked on the open descriptor, not the path, so the file tested is the one read even if its
    // name is replaced meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) <= maxBytes) {
        // Counted again as it is read: the file may grow in between.
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(st.st_size));
        char chunk[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            // The error test must come first: cast to an unsigned size, -1 would become a huge
            // number.
            if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > maxBytes)
                break;
            // Only reaching the end of the file fills the result, so a read error or an oversized
            // file never yields partial text.
            if (n == 0) {
                text = std::move(bytes);
                break;
            }
            bytes.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return text;
}

Files::Files(std::string resourceDir, std::string documentsDir, std::string temporaryDir)
    : m_resource(std::move(resourceDir)), m_documents(std::move(documentsDir)), m_temporary(std::move(temporaryDir))
{
}

const std::string& Files::dir(BaseDir d) const
{
    switch (d) {
    case BaseDir::Resource:
        return m_resource;
    case BaseDir::Documents:
        return m_documents;
    case BaseDir::Temporary:
        return m_temporary;
    }
    return m_resource;
}

std::string Files::path(const std::string& name, BaseDir d) const
{
    const std::string& base = dir(d);
    if (base.empty())
        return name;
    return (fs::path(base) / name).string();
}

bool Files::exists(const std::string& name, BaseDir d) const
{
    const std::string p = path(name, d);
    std::error_code ec;
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), R_OK) == 0;
}

std::vector<std::string> Files::list(BaseDir d) const
{
    std::vector<std::string> names;
    std::error_code ec;
    // A directory that cannot be opened gives an empty list. An entry that cannot be examined is
    // skipped, since a successful increment clears ec again.
    for (fs::directory_iterator it(dir(d), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Files::remove(const std::string& name, BaseDir d) const
{
    std::error_code ec;
    return fs::remove(path(name, d), ec);
}

std::optional<std::string> Files::readText(const std::string& name, BaseDir d) const
{
    return readOwnFile(path(name, d));
}

bool Files::writeTextAtomic(const std::string& name, BaseDir d, const std::string& text, Sync sync) const
{
    // The temporary file goes in the target's own folder because rename() cannot move a file
    // across file systems.
    const fs::path target = path(name, d);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);

    // mkstemp creates the file with mode 0600 whatever the umask, so the record is never readable by others.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    const bool durable = sync == Sync::Durable;
    // The data is synced before the rename; otherwise a crash could leave the new name pointing at
    // missing content.
    const bool written = writeAll(fd, text) && (!durable || ::fsync(fd) == 0);
    // Closed even when writing failed, and its result counts, since some file systems report a
    // write error only here.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(pattern.c_str(), target.c_str()) != 0) {
        ::unlink(pattern.c_str());
        return false;
    }
    if (durable)
        syncDirectory(folder);
    return true;
}

bool Files::save(const nlohmann::json& record, const std::string& name) const
{
    std::string text;
    try {
        text = record.dump();
    } catch (const nlohmann::json::exception&) {
        return false; // text that is not UTF-8 cannot go into a JSON file
    }
    return writeTextAtomic(name, BaseDir::Documents, text);
}

std::optional<nlohmann::json> Files::load(const std::string& name) const
{
    const auto text = readText(name, BaseDir::Documents);
    if (!text)
        return std::nullopt;
    auto parsed = parseJson(*text);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

} // namespace kv
