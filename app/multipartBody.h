#pragma once
// multipart/form-data bodies (RFC 7578) for the photo and recording uploads: file parts and field parts
// in the order they were added. Files are read when the body is built, so the upload carries the file
// as it is at sending time.

#include <optional>
#include <string>
#include <vector>

namespace kv {

class MultipartBody {
public:
    MultipartBody();
    explicit MultipartBody(std::string boundary); // a fixed boundary, for tests

    // path: absolute path of the file to send; fileName: the name the service sees.
    MultipartBody& addFile(std::string name, std::string path, std::string contentType, std::string fileName);
    MultipartBody& addField(std::string name, std::string value);

    [[nodiscard]] const std::string& boundary() const { return m_boundary; }
    [[nodiscard]] std::string contentType() const; // multipart/form-data; boundary=...
    // The whole body, or nothing when a file cannot be read (missingFile names it).
    [[nodiscard]] std::optional<std::string> build(std::string* missingFile = nullptr) const;

private:
    struct Part {
        std::string name, value; // value: the text of a field, the path of a file
        bool isFile = false;
        std::string contentType, fileName;
    };
    std::string m_boundary;
    std::vector<Part> m_parts;
};

} // namespace kv
