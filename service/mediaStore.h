#pragma once
// Uploaded and generated files under the service's data folder, and the absolute URLs they are served at.
#include <cstddef>
#include <optional>
#include <string>

namespace kv {

enum class MediaKind { Photo, Sound };

class MediaStore {
public:
    static constexpr std::size_t kMaxUploadBytes = 10 * 1024 * 1024;

    MediaStore(std::string rootDir, std::string baseUrl);

    // What the bytes really are, whatever name or content type the upload claimed.
    [[nodiscard]] static bool looksLikeJpeg(const std::string& bytes);
    [[nodiscard]] static std::optional<std::string> soundExtension(const std::string& bytes);

    // Stores bytes under <folder>/<year>/<month>/<random>.<ext>; returns the path relative to the root.
    [[nodiscard]] std::string store(const std::string& folder, const std::string& extension, const std::string& bytes);
    // A JPEG copy whose longer edge is at most maxEdge; empty when the photo cannot be decoded.
    [[nodiscard]] std::string storeThumbnail(const std::string& relativePhoto, int maxEdge);
    void remove(const std::string& relativePath);

    [[nodiscard]] std::string url(const std::string& relativePath) const;
    [[nodiscard]] std::string absolute(const std::string& relativePath) const;
    [[nodiscard]] const std::string& root() const { return m_root; }

private:
    std::string m_root;
    std::string m_baseUrl;
};

} // namespace kv
