/*
 * Looks at the folder once with lstat and returns the first objection found, going from its kind
 * to its owner to its mode.
 */
#include "platform/device/privateFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

std::optional<std::string> whyNotPrivate(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::string("cannot be read (") + std::strerror(errno) + ")";
    if (S_ISLNK(st.st_mode))
        return "is a symbolic link";
    if (!S_ISDIR(st.st_mode))
        return "is not a directory";
    if (st.st_uid != ::getuid())
        return "belongs to another user";
    // Masks the group and other bits: 0750 leaves 050 and is refused.
    if ((st.st_mode & 077) != 0)
        return "is open to other users (mode must be 0700)";
    return std::nullopt;
}

} // namespace kv
