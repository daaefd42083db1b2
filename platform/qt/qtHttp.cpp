#include "platform/qt/qtHttp.h"

#include "platform/core/errors.h"
#include "platform/core/scheduler.h"
#include "platform/device/system.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaEnum>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>

namespace kv {

namespace {
// The reply's own error text can quote the whole URL with its query; the code's name says enough.
std::string describe(QNetworkReply::NetworkError code)
{
    if (code == QNetworkReply::OperationCanceledError)
        return "no answer in time";
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
    return key ? key : "network error " + std::to_string(static_cast<int>(code));
}
// Errors of the connection itself (refused, closed mid-answer, TLS, time-out) as opposed to the ones Qt
// derives from an HTTP status, whose body is still the service's answer.
bool isTransportFailure(QNetworkReply::NetworkError code)
{
    return (code > QNetworkReply::NoError && code < QNetworkReply::ContentAccessDenied)
        || code == QNetworkReply::ProtocolFailure;
}

} // namespace

QtHttp::QtHttp(Scheduler& scheduler, Delivery delivery, Console* console, const std::string& extraCaFile,
               Timeouts timeouts)
    : m_scheduler(scheduler), m_delivery(delivery), m_console(console), m_timeouts(timeouts),
      m_nam(new QNetworkAccessManager(this)), m_extraCaFile(extraCaFile)
{
    m_nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void QtHttp::applyTls(QNetworkRequest& request)
{
    // Without an extra CA a request keeps Qt's default TLS set-up, which Qt builds only when a TLS
    // connection needs it: reading the system's certificates and loading the TLS library would
    // otherwise cost every start, though the first requests may well be plain HTTP.
    if (m_extraCaFile.empty())
        return;
    if (!m_ssl) {
        m_ssl = QSslConfiguration::defaultConfiguration();
        const auto certs = QSslCertificate::fromPath(QString::fromStdString(m_extraCaFile), QSsl::Pem);
        if (certs.isEmpty() && m_console)
            m_console->write("extra CA certificate not loaded: " + m_extraCaFile);
        m_ssl->addCaCertificates(certs);
    }
    request.setSslConfiguration(*m_ssl);
}

QtHttp::~QtHttp()
{
    for (auto& [id, p] : m_pending) {
        if (p.reply) {
            p.reply->disconnect(this);
            p.reply->abort();
            p.reply->deleteLater();
        }
    }
}

void QtHttp::send(HttpRequest request, Completion done)
{
    const QUrl url(QString::fromStdString(request.url));
    QNetworkRequest req(url);
    applyTls(req);
    req.setTransferTimeout(m_timeouts.requestMs);
    for (const auto& [name, value] : request.headers)
        req.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    const QByteArray method = QByteArray::fromStdString(request.method);
    QNetworkReply* reply = request.body.empty() && method == "GET"
        ? m_nam->get(req)
        : m_nam->sendCustomRequest(req, method, QByteArray::fromStdString(request.body));
    start(reply, std::move(done), request.method, url.path().toStdString(), nullptr);
}

void QtHttp::download(const std::string& urlText, const std::string& path, Completion done)
{
    const QUrl url(QString::fromStdString(urlText));
    QNetworkRequest req(url);
    applyTls(req);
    req.setTransferTimeout(m_timeouts.downloadMs);
    auto file = std::make_unique<QSaveFile>(QString::fromStdString(path));
    if (!file->open(QIODevice::WriteOnly)) {
        ++m_inFlight;
        HttpResponse r;
        r.networkError = true;
        r.errorText = "cannot write " + QFileInfo(QString::fromStdString(path)).fileName().toStdString();
        const std::uint64_t id = m_nextId++;
        m_pending[id] = Pending{nullptr, std::move(done), nullptr, "GET", url.path().toStdString()};
        answer(id, std::move(r));
        return;
    }
    QNetworkReply* reply = m_nam->get(req);
    QSaveFile* raw = file.get();
    const std::uint64_t id = start(reply, std::move(done), "GET", url.path().toStdString(), std::move(file));
    connect(reply, &QNetworkReply::readyRead, this, [this, id, reply, raw] {
        if (m_pending.count(id))
            raw->write(reply->readAll());
    });
}

std::uint64_t QtHttp::start(QNetworkReply* reply, Completion done, std::string method, std::string path,
                            std::unique_ptr<QSaveFile> file)
{
    const std::uint64_t id = m_nextId++;
    ++m_inFlight;
    m_pending[id] = Pending{reply, std::move(done), std::move(file), std::move(method), std::move(path)};
    connect(reply, &QNetworkReply::finished, this, [this, id] { finished(id); });
    return id;
}

void QtHttp::finished(std::uint64_t id)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    Pending& p = it->second;
    QNetworkReply* reply = p.reply;
    HttpResponse r;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        r.status = status.toInt();
        if (p.file) {
            // Only a whole 2xx body replaces the target; anything else leaves it as it was.
            const bool whole = reply->error() == QNetworkReply::NoError && r.status >= 200 && r.status < 300;
            if (whole) {
                p.file->write(reply->readAll());
                if (!p.file->commit()) {
                    r.networkError = true;
                    r.errorText = "download could not be saved";
                }
            } else {
                p.file->cancelWriting();
                p.file->commit();
                if (isTransportFailure(reply->error())) {
                    r.networkError = true;
                    r.errorText = describe(reply->error());
                }
            }
        } else if (isTransportFailure(reply->error())) {
            // A status line arrived but the body did not: the answer is incomplete, not an answer.
            r.networkError = true;
            r.errorText = describe(reply->error());
        } else {
            r.body = reply->readAll().toStdString();
        }
    } else {
        r.networkError = true;
        r.errorText = describe(reply->error());
        if (p.file) {
            p.file->cancelWriting();
            p.file->commit();
        }
    }
    reply->deleteLater();
    p.reply = nullptr;
    answer(id, std::move(r));
}

void QtHttp::answer(std::uint64_t id, HttpResponse response)
{
    auto node = m_pending.extract(id);
    if (node.empty())
        return;
    Pending& p = node.mapped();
    if (m_console) {
        m_console->write("HTTP " + p.method + " " + p.path + " -> "
                         + (response.networkError ? "network error (" + response.errorText + ")"
                                                  : std::to_string(response.status)));
    }
    if (m_delivery == Delivery::Stepped) {
        m_ready.emplace_back(std::move(p.done), std::move(response));
        return;
    }
    if (m_wake)
        m_wake();
    m_scheduler.post([this, done = std::move(p.done), response = std::move(response)]() mutable {
        complete(std::move(done), std::move(response));
    });
}

void QtHttp::complete(Completion done, HttpResponse response)
{
    --m_inFlight;
    if (done)
        guarded("network completion", [&] { done(response); });
}

int QtHttp::awaitInFlight(int maxMsEach)
{
    std::vector<std::uint64_t> waiting;
    for (const auto& [id, p] : m_pending)
        waiting.push_back(id);
    auto allAnswered = [&] {
        for (auto id : waiting)
            if (m_pending.count(id))
                return false;
        return true;
    };
    if (!allAnswered()) {
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (allAnswered() || clock.elapsed() >= maxMsEach)
                loop.quit();
        });
        poll.start(1);
        // Answers arrive through finished(); the poll ends the wait as soon as the last one is in.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        for (auto id : waiting) {
            auto it = m_pending.find(id);
            if (it == m_pending.end())
                continue;
            if (QNetworkReply* reply = it->second.reply) {
                reply->disconnect(this);
                reply->abort();
                reply->deleteLater();
                it->second.reply = nullptr;
            }
            if (it->second.file)
                it->second.file->cancelWriting();
            HttpResponse r;
            r.networkError = true;
            r.errorText = "no answer in time";
            answer(id, std::move(r));
        }
    }
    return static_cast<int>(m_ready.size());
}

void QtHttp::deliverReady()
{
    while (!m_ready.empty()) {
        auto [done, response] = std::move(m_ready.front());
        m_ready.pop_front();
        complete(std::move(done), std::move(response));
    }
}

} // namespace kv
