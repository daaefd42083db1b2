#pragma once
// How a screen talks to the service. One request, written as what should happen to its answer:
//
//     ServiceRequest::post("user/login", {{"mobilePhone", phone}, {"password", password}})
//         .guardedBy(m_life)                                  // nothing below runs once the panel is gone
//         .onSuccess([this](const ServiceAnswer& a) { enter(a); })
//         .onRefusal([this](const ServiceAnswer& a) { explain(a); }) // default: an alert, see below
//         .send();
//
// What every request does, so that no screen writes it again:
//  - the activity indicator goes on after sending and off first thing when the answer arrives (even when
//    the owner is gone), unless withoutIndicator(); for an upload it shows how much has gone ("%42");
//  - no answer at all (network error): a console line "<path>: ağ hatası", then onNetworkError if set;
//  - status 1: onSuccess; status 0: onRefusal, or else an alert titled refusalTitle ("Uyarı") with the
//    first error and one "Tamam" button;
//  - anything else (no envelope, not JSON, a "404" body): onOther, or else a console line with the HTTP
//    status. The body is never printed.

#include "app/formEncoding.h"
#include "app/multipartBody.h"
#include "app/requestKey.h"
#include "app/serviceAccess.h"
#include "app/serviceAnswer.h"
#include "platform/core/lifeGuard.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kv {

class ServiceRequest {
public:
    using Handler = std::function<void(const ServiceAnswer&)>;

    [[nodiscard]] static ServiceRequest get(std::string path);
    [[nodiscard]] static ServiceRequest post(std::string path, FormFields fields);
    [[nodiscard]] static ServiceRequest upload(std::string path, MultipartBody body);

    // The handlers run only while the guard has not ended.
    ServiceRequest& guardedBy(const LifeGuard& life);
    // Asked after the guard (and after a network error was logged): false drops the answer quietly, as
    // when the screen is still alive but no longer the one on top.
    ServiceRequest& onlyWhile(std::function<bool()> wanted);
    ServiceRequest& onSuccess(Handler handler);
    ServiceRequest& onRefusal(Handler handler);
    // Title of the default refusal alert (the first error under it).
    ServiceRequest& refusalTitle(std::string title);
    ServiceRequest& onOther(Handler handler);
    // The same handler for every answer that arrived, whatever its envelope (a list shown as it is).
    ServiceRequest& onAnswer(const Handler& handler);
    ServiceRequest& onNetworkError(std::function<void()> handler);
    ServiceRequest& withoutIndicator();
    // Never sent again by the network stack on its own (a purchase); uploads always are so.
    ServiceRequest& sentAtMostOnce();
    // An upload that creates something: it carries the key's Idempotency-Key for its content, so a
    // second press after a lost answer is known to the service as the same; the key is forgotten once
    // the service took it (status 1).
    ServiceRequest& keyedBy(std::shared_ptr<RequestKey> key);
    // The name in console lines; the path by default.
    ServiceRequest& named(std::string name);

    // Sends it; the request object may go away at once.
    void send();

private:
    enum class Kind { Get, Post, Upload };
    ServiceRequest(Kind kind, std::string path) : m_kind(kind), m_path(std::move(path)) {}

    struct Handling {
        std::string name;
        bool indicator = true;
        std::optional<LifeGuard::Watch> life;
        std::function<bool()> wanted;
        Handler success, refusal, other;
        std::function<void()> networkError;
        std::string refusalTitle = "Uyarı";
    };
    Resend m_resend = Resend::Allowed;
    std::shared_ptr<RequestKey> m_key;
    // What to do with one answer, after the indicator went off.
    static void handle(const Handling& h, const ServiceAnswer& answer);

    Kind m_kind;
    std::string m_path;
    FormFields m_fields;
    std::optional<MultipartBody> m_multipart;
    Handling m_handling;
};

} // namespace kv
