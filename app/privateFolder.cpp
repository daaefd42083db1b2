/*
 * Finds or makes a directory and reports the result as a PrivateFolder, whose error text is empty
 * on success. temporaryFolder() picks the place; a fixed path goes through making, closing and
 * checking, in that order, while a mkdtemp folder is new and skips the check.
 */
#include "app/privateFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// Our own folder that others could only read is closed to them; one they could write into may hold
// whatever they put there, and is refused.
void closeIfOnlyReadable(const std::string& path)
{
    // Mode 0755 & 022 is 0, so the folder becomes 0700; 0775 leaves 020 and is not touched. lstat
    // keeps a link from passing as a directory.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 022) == 0)
        ::chmod(path.c_str(), 0700);
}

} // namespace

PrivateFolder privateFolderAt(const std::string& path)
{
    PrivateFolder f;
    f.path = path;
    // EEXIST also comes for a file or a link of that name; whyNotPrivate() below decides about
    // those.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        f.error = "cannot create the directory " + path + " (" + std::strerror(errno) + ")";
        return f;
    }
    closeIfOnlyReadable(path);
    if (const auto why = whyNotPrivate(path))
        f.error = "the directory " + path + " " + *why;
    return f;
}

PrivateFolder freshPrivateFolder(const std::string& parent, const std::string& prefix)
{
    PrivateFolder f;
    // mkdtemp replaces the six X in place, so pattern holds the real path afterwards.
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        f.error = "cannot create a directory in " + parent + " (" + std::strerror(errno) + ")";
        return f;
    }
    f.path = pattern;
    f.fresh = true;
    return f;
}

PrivateFolder temporaryFolder(const std::optional<std::string>& given, const std::string& runtimeDir,
                              const std::string& tmpDir)
{
    if (given)
        return privateFolderAt(*given);
    if (!runtimeDir.empty() && !whyNotPrivate(runtimeDir))
        return privateFolderAt(runtimeDir + "/kovalen");
    return freshPrivateFolder(tmpDir, "kovalen-" + std::to_string(::getuid()) + "-");
}

} // namespace kv
