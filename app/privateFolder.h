#pragma once
// Folders only this user can reach. A shared place such as /tmp lets anyone create a name first: a folder
// another user made, left open to all, or with links planted in it, would let them read or replace what
// the app writes there. A folder is used only when lstat shows a directory itself (not a link) owned by
// this user with no access for anyone else.

#include "platform/device/privateFolder.h" // whyNotPrivate

#include <optional>
#include <string>

namespace kv {

struct PrivateFolder {
    std::string path;
    std::string error;  // set when there is no usable folder
    bool fresh = false; // made by mkdtemp for this run: remove it at the end
};

// The folder at path, made (mode 0700) when missing, and checked. Our own folder that others could read
// but not write is closed to them first (a folder made with the default umask).
[[nodiscard]] PrivateFolder privateFolderAt(const std::string& path);
// A new folder parent/prefixXXXXXX made by mkdtemp, which no one else can have made first.
[[nodiscard]] PrivateFolder freshPrivateFolder(const std::string& parent, const std::string& prefix);
// The temporary directory of a run: the given one, else "kovalen" under runtimeDir (the user's own
// XDG_RUNTIME_DIR) when there is one, else a fresh one under tmpDir.
[[nodiscard]] PrivateFolder temporaryFolder(const std::optional<std::string>& given, const std::string& runtimeDir,
                                            const std::string& tmpDir);

} // namespace kv
