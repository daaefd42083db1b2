/*
 * Describes one service request step by step, sends it and sorts its answer to the matching
 * handler. get(), post() and upload() fix the kind, and the chained setters fill in the handling.
 * send() moves that handling into the callback given to the transport, so an object is meant for
 * one send and its setters have to come first. When the answer arrives, the callback switches the
 * indicator off, settles the request key and lets handle() choose.
 */
#include "app/serviceRequest.h"

#include "app/serviceAccess.h"
#include "platform/platform.h"

namespace kv {

ServiceRequest ServiceRequest::get(std::string path)
{
    return ServiceRequest(Kind::Get, std::move(path));
}

ServiceRequest ServiceRequest::post(std::string path, FormFields fields)
{
    ServiceRequest r(Kind::Post, std::move(path));
    r.m_fields = std::move(fields);
    return r;
}

ServiceRequest ServiceRequest::upload(std::string path, MultipartBody body)
{
    ServiceRequest r(Kind::Upload, std::move(path));
    r.m_multipart = std::move(body);
    return r;
}

ServiceRequest& ServiceRequest::guardedBy(const LifeGuard& life)
{
    m_handling.life = life.watch();
    return *this;
}

ServiceRequest& ServiceRequest::onlyWhile(std::function<bool()> wanted)
{
    m_handling.wanted = std::move(wanted);
    return *this;
}

ServiceRequest& ServiceRequest::onSuccess(Handler handler)
{
    m_handling.success = std::move(handler);
    return *this;
}

ServiceRequest& ServiceRequest::onRefusal(Handler handler)
{
    m_handling.refusal = std::move(handler);
    return *this;
}

ServiceRequest& ServiceRequest::refusalTitle(std::string title)
{
    m_handling.refusalTitle = std::move(title);
    return *this;
}

ServiceRequest& ServiceRequest::onOther(Handler handler)
{
    m_handling.other = std::move(handler);
    return *this;
}

// Sets three handlers at once, so a later onSuccess(), onRefusal() or onOther() replaces its
// share, while an earlier one is lost. Network errors do not come here; they need
// onNetworkError().
ServiceRequest& ServiceRequest::onAnswer(const Handler& handler)
{
    m_handling.success = handler;
    m_handling.refusal = handler;
    m_handling.other = handler;
    return *this;
}

ServiceRequest& ServiceRequest::onNetworkError(std::function<void()> handler)
{
    m_handling.networkError = std::move(handler);
    return *this;
}

ServiceRequest& ServiceRequest::withoutIndicator()
{
    m_handling.indicator = false;
    return *this;
}

ServiceRequest& ServiceRequest::sentAtMostOnce()
{
    m_resend = Resend::Never;
    return *this;
}

ServiceRequest& ServiceRequest::keyedBy(std::shared_ptr<RequestKey> key)
{
    m_key = std::move(key);
    return *this;
}

ServiceRequest& ServiceRequest::named(std::string name)
{
    m_handling.name = std::move(name);
    return *this;
}

void ServiceRequest::send()
{
    if (m_handling.name.empty())
        m_handling.name = m_path;
    // Copied now because m_handling is moved from in the next statement, and the flag is needed
    // twice after that.
    const bool indicator = m_handling.indicator;
    // The shared key is captured so that it lives until the answer, even when the screen that
    // owned it is gone.
    AnswerHandler done = [h = std::move(m_handling), key = m_key](const ServiceAnswer& answer) {
        if (h.indicator)
            platform().natives->setActivityIndicator(false);
        // Done before handle(), which may return early: an accepted upload uses up its key even if
        // nobody waits for the answer. A refusal or a lost answer keeps the key for the next try.
        if (key && answer.succeeded())
            key->forget();
        handle(h, answer);
    };
    switch (m_kind) {
    case Kind::Get:
        getPath(m_path, std::move(done));
        break;
    case Kind::Post:
        postForm(m_path, m_fields, std::move(done), m_resend);
        break;
    case Kind::Upload:
        // Photos and recordings take a while on a phone's link: the indicator says how much has gone.
        uploadMultipart(
            m_path, *m_multipart, std::move(done),
            indicator ? std::function<void(int)>([](int percent) { platform().natives->setActivityProgress(percent); })
                      : std::function<void(int)>(),
            m_key.get());
        break;
    }
    if (indicator)
        platform().natives->setActivityIndicator(true);
}

void ServiceRequest::handle(const Handling& h, const ServiceAnswer& answer)
{
    // Comes first because the handlers may refer to an owner that no longer exists; even the alert
    // for a refusal is skipped then.
    if (h.life && !h.life->alive())
        return;
    // Tested before wanted, so the network error handler runs even when the answer itself would no
    // longer be wanted.
    if (answer.networkError) {
        // The request's own layer has told the console already (once for a service gone away).
        routineConsoleLine(h.name + ": ağ hatası");
        if (h.networkError)
            h.networkError();
        return;
    }
    if (h.wanted && !h.wanted())
        return;
    if (answer.succeeded()) {
        if (h.success)
            h.success(answer);
        return;
    }
    if (answer.refused()) {
        if (h.refusal) {
            h.refusal(answer);
            return;
        }
        // Without a refusal handler the user sees the first error text; an answer without one
        // gives an alert with the title and an empty message.
        platform().natives->showAlert(h.refusalTitle, answer.firstError().value_or(""), {"Tamam"});
        return;
    }
    // Reached when the status is neither 1 nor 0, for example when the body is not JSON.
    if (h.other) {
        h.other(answer);
        return;
    }
    consoleLine(h.name + ": anlaşılmayan cevap (HTTP " + std::to_string(answer.httpStatus) + ")");
}

} // namespace kv
