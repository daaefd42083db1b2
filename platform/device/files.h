#pragma once
// The app's directories and a small file store. Paths handed out are absolute; names given in are plain
// file names (or resource paths such as "images/logo.png" for the resource directory).

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kv {

enum class BaseDir { Resource, Documents, Temporary };

// The largest file of the app's own it reads (a record, the settings, a text of the resources); none
// comes near it.
inline constexpr std::size_t kMaxOwnFileBytes = 16u << 20;

// The whole file at path when it is a regular file of at most maxBytes, reached without following a
// link at its name and opened without blocking (a FIFO or a device is refused, never waited on).
[[nodiscard]] std::optional<std::string> readOwnFile(const std::string& path, std::size_t maxBytes = kMaxOwnFileBytes);

class Files {
public:
    Files(std::string resourceDir, std::string documentsDir, std::string temporaryDir);

    [[nodiscard]] const std::string& dir(BaseDir d) const;
    [[nodiscard]] std::string path(const std::string& name, BaseDir d) const;

    [[nodiscard]] bool exists(const std::string& name, BaseDir d) const; // can be opened for reading
    [[nodiscard]] std::vector<std::string> list(BaseDir d) const;        // plain file names
    bool remove(const std::string& name, BaseDir d) const;
    // readOwnFile() of the file.
    [[nodiscard]] std::optional<std::string> readText(const std::string& name, BaseDir d) const;

    // Writes the whole file at once: a temporary file in the same directory, renamed over the old one,
    // created readable by the user only. A crash never leaves half a file. Synced to the disk unless the
    // caller says a file lost to a crash costs nothing (it is written again, the same, when missing);
    // such a file may then be found empty.
    enum class Sync { Durable, NotNeeded };
    bool writeTextAtomic(const std::string& name, BaseDir d, const std::string& text, Sync sync = Sync::Durable) const;

    // JSON file store in the documents directory. load() gives nothing for a missing or unreadable file.
    bool save(const nlohmann::json& record, const std::string& name) const;
    [[nodiscard]] std::optional<nlohmann::json> load(const std::string& name) const;

private:
    std::string m_resource, m_documents, m_temporary;
};

} // namespace kv
