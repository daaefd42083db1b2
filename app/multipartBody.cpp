/*
 * Collects form parts and joins them into one request body with a boundary fixed at construction.
 * The add calls only record names, texts and paths; build() reads the files and can be called
 * again, with the same boundary each time. contentType() announces that same boundary, so header
 * and body have to come from the same object.
 */
#include "app/multipartBody.h"

#include "app/randomText.h"

#include <fstream>
#include <sstream>

namespace kv {

namespace {

std::string randomBoundary()
{
    return "----KovalenBoundary" + randomText("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 24);
}

// Quotes in names would end the quoted string early; RFC 7578 leaves escaping to percent-encoding.
std::string quoted(const std::string& s)
{
    // A name a"b becomes a%22b; a percent sign already in the name stays as it is.
    std::string out;
    for (const char c : s) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // An empty file gives an empty string, not nullopt: only a file that cannot be opened counts
    // as missing.
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

MultipartBody::MultipartBody() : m_boundary(randomBoundary()) {}

MultipartBody::MultipartBody(std::string boundary) : m_boundary(std::move(boundary)) {}

MultipartBody& MultipartBody::addFile(std::string name, std::string path, std::string contentType, std::string fileName)
{
    m_parts.push_back({std::move(name), std::move(path), true, std::move(contentType), std::move(fileName)});
    return *this;
}

MultipartBody& MultipartBody::addField(std::string name, std::string value)
{
    m_parts.push_back({std::move(name), std::move(value), false, {}, {}});
    return *this;
}

std::string MultipartBody::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

std::optional<std::string> MultipartBody::build(std::string* missingFile) const
{
    std::string body;
    for (const auto& part : m_parts) {
        // Each part opens with two dashes before the boundary. These are not part of the boundary,
        // so contentType() leaves them out.
        body += "--" + m_boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + quoted(part.name) + "\"";
        if (part.isFile) {
            const auto content = readFile(part.value);
            if (!content) {
                if (missingFile)
                    *missingFile = part.value;
                // What was joined so far is dropped with the local body, so the caller gets no
                // half-built upload.
                return std::nullopt;
            }
            body += "; filename=\"" + quoted(part.fileName) + "\"\r\n";
            body += "Content-Type: " + part.contentType + "\r\n\r\n";
            body += *content;
        } else {
            body += "\r\n\r\n" + part.value;
        }
        body += "\r\n";
    }
    // The two dashes after the boundary mark the end of the body; without parts this line is the
    // whole body.
    body += "--" + m_boundary + "--\r\n";
    return body;
}

} // namespace kv
