/*
 * Turns calls for a path into HTTP requests and hands each outcome to a handler as a
 * ServiceAnswer. Forms, lookups and uploads differ in method, headers and body, then meet in
 * send(), which reports to the connection banner whether the service was reached before the
 * handler runs. The calls below them build on postForm() and getPath() and use the answer for the
 * global meta or for console lines. The network alert stands apart and keeps its open state in
 * globals().
 */
#include "app/serviceAccess.h"

#include "app/connectionBanner.h"
#include "app/globals.h"
#include "app/jsonRead.h"
#include "platform/platform.h"

namespace kv {

namespace {

// path is copied into the callback because the answer comes after the caller's string may be gone.
// An empty handler is allowed: the banner still hears the outcome.
void send(HttpRequest request, const std::string& path, AnswerHandler handler)
{
    platform().http->send(std::move(request), [path, handler = std::move(handler)](const HttpResponse& r) {
        if (r.networkError) {
            // Every request fails while the service is away: the console says so once, not once a poll.
            serviceReached(false);
            routineConsoleLine("Ağ hatası: " + path + (r.errorText.empty() ? "" : " (" + r.errorText + ")"));
            if (handler)
                handler(ServiceAnswer::failed());
            return;
        }
        // An answer with an HTTP error status counts as reached too; only networkError means that
        // the service is away.
        serviceReached(true);
        if (handler)
            handler(ServiceAnswer::fromBody(r.status, r.body));
    });
}

// A one-line summary of an answer for the console: the envelope's status and message, never the body.
std::string summary(const ServiceAnswer& a)
{
    // Without an answer there is no status or message to read. Otherwise a refusal reads like
    // "HTTP 200, status 0, " and its message, with absent pieces left out.
    if (a.networkError)
        return "ağ hatası";
    const auto status = a.status();
    std::string s = "HTTP " + std::to_string(a.httpStatus);
    if (status)
        s += ", status " + std::to_string(*status);
    if (const auto m = a.message(); !m.empty())
        s += ", " + m;
    return s;
}

} // namespace

void postForm(const std::string& path, const FormFields& fields, AnswerHandler handler, Resend resend)
{
    HttpRequest request;
    request.method = "POST";
    request.atMostOnce = resend == Resend::Never;
    request.url = globals().apiUrl + path;
    request.headers = requestHeaders();
    request.body = formEncode(fields);
    send(std::move(request), path, std::move(handler));
}

void getPath(const std::string& path, AnswerHandler handler)
{
    HttpRequest request;
    request.method = "GET";
    request.url = globals().apiUrl + path;
    request.headers = requestHeaders();
    send(std::move(request), path, std::move(handler));
}

void uploadMultipart(const std::string& path, const MultipartBody& body, AnswerHandler handler,
                     std::function<void(int percent)> progress, RequestKey* key)
{
    std::string missing;
    auto built = body.build(&missing);
    if (!built) {
        consoleLine("Yükleme gönderilmedi: dosya okunamadı: " + missing);
        // Posted rather than called here, so the handler runs after uploadMultipart() has
        // returned, as it does for a real answer. ServiceRequest::send() relies on this: it
        // switches the indicator on after this call, and a handler run at once would switch it off
        // too early.
        platform().scheduler.post([handler = std::move(handler)] {
            if (handler)
                handler(ServiceAnswer::failed());
        });
        return;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = globals().apiUrl + path;
    request.headers = uploadHeaders(body);
    // The digest needs the finished body, so it is taken before the body is moved into the
    // request. Leaving out the boundary lets a rebuilt body with the same parts keep its key.
    if (key)
        request.headers[kRequestKeyHeader] = key->forContent(contentDigest(*built, body.boundary()));
    request.body = std::move(*built);
    request.atMostOnce = true;
    if (progress)
        request.uploadProgress = [progress = std::move(progress)](std::int64_t sent, std::int64_t total) {
            // Multiplying first keeps the percentage in whole numbers: 1500 of 6000 bytes gives
            // 25, while 1500 / 6000 would already be 0.
            progress(static_cast<int>(sent * 100 / total));
        };
    send(std::move(request), path, std::move(handler));
}

void getMeta()
{
    pollSent();
    getPath("user/meta/check", [](const ServiceAnswer& a) {
        // Reported before any return, so a failed poll is counted as well as an answered one.
        serviceAnswered(!a.networkError);
        if (a.networkError)
            return; // already on the console
        // field() gives nullptr for a JSON value that is not an object, so a list or a bare number
        // ends in the same branch as a missing userID.
        const auto* userID = a.json ? field(*a.json, "userID") : nullptr;
        if (!userID || userID->is_null()) {
            routineConsoleLine("user/meta/check: userID yok, meta değişmedi"); // every poll while signed out
            return;
        }
        // The whole record takes the place of the old meta; fields the new answer lacks do not
        // survive.
        globalVars().meta = *a.json;
    });
}

void sendError(const std::string& message, const std::string& trace)
{
    postForm("error/app", {{"errorMessage", message}, {"errorTrace", trace}},
             [](const ServiceAnswer& a) { consoleLine("error/app: " + summary(a)); });
}

void pushKaydet(const std::string& pushUserID, const std::string& pushToken)
{
    postForm("user/setpushtoken", {{"pushUserID", pushUserID}, {"pushToken", pushToken}}, [](const ServiceAnswer& a) {
        // Sent on every entry to a home: only a refusal is news.
        if (a.succeeded())
            routineConsoleLine("user/setpushtoken: " + summary(a));
        else
            consoleLine("user/setpushtoken: " + summary(a));
    });
}

void networkErrorKont()
{
    auto& g = globals();
    // g.alert is set while the alert is open, so a run of failures shows one. The button callback
    // resets it; without that no later failure could show the alert again.
    if (g.alert)
        return;
    g.alert = platform().natives->showAlert(
        "İnternet Hatası!", "Bağlantı problemli nedeni ile işlem gerçekleşemiyor. Lütfen tekrar deneyin.", {"Tamam"},
        [](int) { globals().alert.reset(); });
}

} // namespace kv
