#pragma once
// Shared by the answering tests: the homes' fixture (startHome, isShown), a teacher signed in with a
// scripted pool question, and a reader for the multipart answers the screen uploads.

#include "platform/navigation/screenManager.h"
#include "tests/screens/home/homeFixture.h"

#include <optional>
#include <string>
#include <vector>

namespace kv::test {

// One part of a multipart/form-data body, as an independent reader sees it.
struct UploadedPart {
    std::string name, fileName, contentType, value;
};

inline std::vector<UploadedPart> multipartParts(const RecordedRequest& request)
{
    std::vector<UploadedPart> parts;
    const std::string type = request.header("Content-Type").value_or("");
    const auto at = type.find("boundary=");
    if (at == std::string::npos)
        return parts;
    const std::string delimiter = "--" + type.substr(at + 9);
    const std::string& body = request.body;
    std::size_t pos = body.find(delimiter);
    while (pos != std::string::npos) {
        pos += delimiter.size();
        if (body.compare(pos, 2, "--") == 0)
            break;
        pos += 2; // CRLF
        const auto headersEnd = body.find("\r\n\r\n", pos);
        const auto next = body.find("\r\n" + delimiter, headersEnd);
        if (headersEnd == std::string::npos || next == std::string::npos)
            break;
        const std::string headers = body.substr(pos, headersEnd - pos);
        UploadedPart part;
        const auto quoted = [&headers](const std::string& key) {
            const auto k = headers.find(key + "=\"");
            if (k == std::string::npos)
                return std::string();
            const auto start = k + key.size() + 2;
            return headers.substr(start, headers.find('"', start) - start);
        };
        part.name = quoted("name");
        part.fileName = quoted("filename");
        if (const auto ct = headers.find("Content-Type: "); ct != std::string::npos)
            part.contentType = headers.substr(ct + 14, headers.find("\r\n", ct) == std::string::npos
                                                            ? std::string::npos
                                                            : headers.find("\r\n", ct) - ct - 14);
        part.value = body.substr(headersEnd + 4, next - headersEnd - 4);
        parts.push_back(std::move(part));
        pos = next + 2;
    }
    return parts;
}

inline const UploadedPart* partNamed(const std::vector<UploadedPart>& parts, const std::string& name)
{
    for (const auto& p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

inline std::vector<std::string> partNames(const std::vector<UploadedPart>& parts)
{
    std::vector<std::string> names;
    for (const auto& p : parts)
        names.push_back(p.name);
    return names;
}

} // namespace kv::test
