/*
 * Keeps the request headers in globals().headers and derives the smaller upload set from them on
 * demand.
 */
#include "app/headerSet.h"

#include "app/globals.h"
#include "app/multipartBody.h"

namespace kv {

void startHeaderSet(const std::string& consumerKey, const std::string& consumerSecret)
{
    // Replaces the whole map, so tokens from an earlier start do not remain.
    globals().headers = {
        {"CONSUMERKEY", consumerKey},
        {"CONSUMERSECRET", consumerSecret},
        {"Content-Type", "application/x-www-form-urlencoded"},
    };
}

void setOldToken(const std::string& token)
{
    globals().headers["oldToken"] = token;
}

void setAuthToken(const std::string& token)
{
    globals().headers["Auth"] = token;
}

const std::map<std::string, std::string>& requestHeaders()
{
    return globals().headers;
}

std::map<std::string, std::string> uploadHeaders(const MultipartBody& body)
{
    const auto& h = globals().headers;
    std::map<std::string, std::string> out;
    // Names not in the set yet are left out, so an upload before the handshake answer carries no
    // Auth.
    for (const char* name : {"CONSUMERKEY", "CONSUMERSECRET", "Auth"}) {
        if (const auto it = h.find(name); it != h.end())
            out[name] = it->second;
    }
    out["Content-Type"] = body.contentType();
    return out;
}

} // namespace kv
