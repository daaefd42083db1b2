#include "platform/qt/qtHttp.h"

#include "platform/device/system.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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
    return (code > QNetworkReply::NoError && code < QNetworkReply::ContentAccessDenied) ||
           code == QNetworkReply::ProtocolFailure;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const int defaultPort = a.scheme().compare("https", Qt::CaseInsensitive) == 0 ? 443 : 80;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort) == b.port(defaultPort);
}

// Every request asks for the answer as it is sent: Qt would otherwise ask for gzip and inflate it inside
// the reply, where a few kilobytes become gigabytes before the client counts a byte (and Qt's own check
// of the ratio leaves the reply unfinished). A far side that compresses anyway is counted as it sends.
void askForPlainBodies(QNetworkRequest& request)
{
    request.setRawHeader("Accept-Encoding", "identity");
}

// Qt fills in a language list from the system's locale and a browser's name when a request has none, on
// every request (a poll goes out 2,400 times an hour): the app speaks Turkish whatever the locale, and
// says what it is, in fewer bytes.
void sayWhoAsks(QNetworkRequest& request)
{
    request.setRawHeader("Accept-Language", "tr");
    request.setRawHeader("User-Agent", "kovalen");
}

// The answers kept for a 304 are those of the few addresses polled over and over, each a small record.
constexpr std::size_t kValidatedAnswers = 8;
constexpr std::size_t kValidatedBytes = 16 * 1024;

// What has arrived appended to body, while body stays within max bytes; false (body as it was) past it.
bool takeWithin(QNetworkReply& reply, std::string& body, std::int64_t max)
{
    const auto room = max - static_cast<std::int64_t>(body.size());
    const QByteArray bytes =
        reply.read(std::min<qint64>(room + 1, reply.bytesAvailable())); // read() sizes its buffer first
    if (bytes.size() > room)
        return false;
    body.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

// What Qt holds of an answer before the client takes it: the client reads on every readyRead, so an
// answer's memory is what the client kept (at most the limit) plus this.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// A body that can be read once only. Qt sends a request again by itself when its connection closes
// before any answer; it can do that only by reading the body again, and for this device it cannot
// (QNetworkReply::ContentReSendError), so the request ends as a network error.
class OnceBody : public QIODevice {
public:
    OnceBody(QByteArray bytes, QObject* parent) : QIODevice(parent), m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    [[nodiscard]] bool isSequential() const override { return true; }
    [[nodiscard]] qint64 bytesAvailable() const override { return m_bytes.size() - m_at + QIODevice::bytesAvailable(); }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_bytes.size() - m_at);
        std::memcpy(data, m_bytes.constData() + m_at, static_cast<std::size_t>(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

} // namespace

// The file a download is written to until it is whole. mkstemp makes it beside the target with O_EXCL,
// so a link planted under its name is never followed; rename puts it over the target, replacing a link
// there rather than writing where it points; anything short of commit() removes it.
class PartFile {
public:
    explicit PartFile(std::string target) : m_target(std::move(target)) {}
    ~PartFile() { cancel(); }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool open()
    {
        const auto slash = m_target.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : m_target.substr(0, slash);
        const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
        std::string pattern = folder + "/." + name + ".part-XXXXXX";
        m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (m_fd < 0)
            return false;
        m_part = pattern;
        return true;
    }
    void write(const QByteArray& bytes)
    {
        const char* p = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0 && m_fd >= 0 && !m_failed) {
            const ssize_t n = ::write(m_fd, p, static_cast<size_t>(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_failed = true;
                break;
            }
            p += n;
            left -= n;
        }
    }
    bool commit()
    {
        if (m_fd < 0)
            return false;
        const bool ok = !m_failed && ::close(m_fd) == 0;
        m_fd = -1;
        if (!ok || ::rename(m_part.c_str(), m_target.c_str()) != 0) {
            ::unlink(m_part.c_str());
            m_part.clear();
            return false;
        }
        m_part.clear();
        return true;
    }
    void cancel()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (!m_part.empty())
            ::unlink(m_part.c_str());
        m_part.clear();
    }

private:
    std::string m_target, m_part;
    int m_fd = -1;
    bool m_failed = false;
};

QtHttp::QtHttp(EventThread thread, Delivery delivery, Console* console, const std::string& extraCaFile,
               Timeouts timeouts)
    : m_thread(std::move(thread)), m_delivery(delivery), m_console(console), m_timeouts(timeouts),
      m_nam(new QNetworkAccessManager(this)), m_extraCaFile(extraCaFile)
{
    // Each redirect is checked in guard(): only the request's own origin is followed.
    m_nam->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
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
    askForPlainBodies(req);
    sayWhoAsks(req);
    // The key of a plain GET's kept answer: the address and every header (the token among them), so an
    // answer is only ever given again for the very request it answered.
    std::string validated;
    const bool plainGet = request.method == "GET" && request.body.empty() && !request.atMostOnce;
    if (plainGet)
        validated = request.url;
    for (const auto& [name, value] : request.headers) {
        req.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        if (plainGet)
            validated += "\n" + name + ": " + value;
    }
    if (auto kept = m_validated.find(validated); plainGet && kept != m_validated.end())
        req.setRawHeader("If-None-Match", QByteArray::fromStdString(kept->second.tag));
    const QByteArray method = QByteArray::fromStdString(request.method);
    QNetworkReply* reply = nullptr;
    if (request.atMostOnce) {
        // Streamed straight from the device (no copy Qt could send again), so the length goes ahead.
        req.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        req.setHeader(QNetworkRequest::ContentLengthHeader, static_cast<qint64>(request.body.size()));
        auto* body = new OnceBody(QByteArray::fromStdString(request.body), this);
        reply = m_nam->sendCustomRequest(req, method, body);
        body->setParent(reply);
    } else {
        reply = request.body.empty() && method == "GET"
                    ? m_nam->get(req)
                    : m_nam->sendCustomRequest(req, method, QByteArray::fromStdString(request.body));
    }
    const std::uint64_t id = start(reply, std::move(done), request.method, url.path().toStdString(), nullptr);
    m_pending[id].validated = std::move(validated);
    guard(id, reply, m_timeouts.maxAnswerBytes, m_timeouts.requestTotalMs);
    if (request.uploadProgress) {
        // On the event thread like a completion; Qt reports far more often than a person can read. The
        // whole is the body's own length: for a body read once Qt knows only what it has read so far.
        const auto whole = static_cast<qint64>(request.body.size());
        connect(
            reply, &QNetworkReply::uploadProgress, this,
            [this, progress = std::move(request.uploadProgress), whole, last = -1](qint64 sent, qint64 total) mutable {
                if (whole <= 0 || (sent == 0 && total == 0)) // (0, 0): Qt's word that it is over
                    return;
                const int percent = static_cast<int>(std::min(sent, whole) * 100 / whole);
                if (percent == last)
                    return;
                last = percent;
                if (m_wake && m_delivery == Delivery::Immediate)
                    m_wake();
                m_thread.post([this, progress, sent = std::min(sent, whole), whole] {
                    m_thread.guarded("upload progress", [&] { progress(sent, whole); });
                });
            });
    }
    connect(reply, &QNetworkReply::readyRead, this, [this, id, reply] {
        auto it = m_pending.find(id);
        if (it == m_pending.end())
            return;
        if (!takeWithin(*reply, it->second.body, m_timeouts.maxAnswerBytes))
            refuse(id, "answer too large");
    });
}

void QtHttp::download(const std::string& urlText, const std::string& path, Completion done)
{
    const QUrl url(QString::fromStdString(urlText));
    QNetworkRequest req(url);
    applyTls(req);
    req.setTransferTimeout(m_timeouts.downloadMs);
    askForPlainBodies(req);
    sayWhoAsks(req);
    auto file = std::make_unique<PartFile>(path);
    if (!file->open()) {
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
    PartFile* raw = file.get();
    const std::uint64_t id = start(reply, std::move(done), "GET", url.path().toStdString(), std::move(file));
    guard(id, reply, m_timeouts.maxDownloadBytes, m_timeouts.downloadTotalMs);
    connect(reply, &QNetworkReply::readyRead, this, [this, id, reply, raw] {
        auto it = m_pending.find(id);
        if (it == m_pending.end())
            return;
        const QByteArray bytes = reply->readAll();
        it->second.received += bytes.size();
        if (it->second.received > m_timeouts.maxDownloadBytes) {
            refuse(id, "download too large");
            return;
        }
        raw->write(bytes);
    });
}

void QtHttp::guard(std::uint64_t id, QNetworkReply* reply, std::int64_t maxBytes, int totalMs)
{
    // Qt hands the read buffer to its network thread only once the request has started: a GET starts
    // inside get(), a request with a body at the next turn of the event loop, where a size set now
    // would reach nothing (a 10 GB answer to a POST was read whole, 13-17 GB at its peak). Set it
    // now and again just after that turn (queued behind the start).
    reply->setReadBufferSize(kReadBufferBytes);
    QMetaObject::invokeMethod(
        reply, [reply] { reply->setReadBufferSize(kReadBufferBytes); }, Qt::QueuedConnection);
    // Counted as the bytes arrive, whether or not the client has read them yet.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, id, maxBytes](qint64 received, qint64) {
        if (received > maxBytes)
            refuse(id, "answer too large");
    });
    const QUrl origin = reply->request().url();
    connect(reply, &QNetworkReply::redirected, this, [this, id, reply, origin](const QUrl& to) {
        if (sameOrigin(origin, origin.resolved(to)))
            Q_EMIT reply->redirectAllowed();
        else
            refuse(id, "redirect to another origin refused");
    });
    // A promised length above the limit ends the answer before its body is read at all.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, id, reply, maxBytes] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            refuse(id, "answer too large");
    });
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this, id] { refuse(id, "no whole answer in time"); });
    deadline->start(totalMs);
}

void QtHttp::refuse(std::uint64_t id, std::string why)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end() || !it->second.reply || !it->second.refusal.empty())
        return;
    it->second.refusal = std::move(why);
    it->second.reply->abort(); // finished() follows, and reports the refusal
}

std::uint64_t QtHttp::start(QNetworkReply* reply, Completion done, std::string method, std::string path,
                            std::unique_ptr<PartFile> file)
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
    if (!p.refusal.empty()) {
        r.networkError = true;
        r.errorText = p.refusal;
        if (p.file)
            p.file->cancel();
    } else if (status.isValid()) {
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
                p.file->cancel();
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
            if (takeWithin(*reply, p.body, m_timeouts.maxAnswerBytes)) {
                r.body = std::move(p.body);
                keepValidated(p.validated, *reply, r);
            } else {
                r.networkError = true;
                r.errorText = "answer too large";
            }
        }
    } else {
        r.networkError = true;
        r.errorText = describe(reply->error());
        if (p.file)
            p.file->cancel();
    }
    reply->deleteLater();
    p.reply = nullptr;
    answer(id, std::move(r));
}

void QtHttp::keepValidated(const std::string& key, const QNetworkReply& reply, HttpResponse& response)
{
    if (key.empty())
        return;
    auto kept = m_validated.find(key);
    if (response.status == 304 && kept != m_validated.end()) {
        // Not modified since the kept answer: that answer, as it came.
        response.status = 200;
        response.body = kept->second.body;
        return;
    }
    const QByteArray tag = reply.rawHeader("ETag");
    const bool keep = response.status == 200 && !tag.isEmpty() && response.body.size() <= kValidatedBytes;
    if (!keep) {
        if (kept != m_validated.end())
            m_validated.erase(kept);
        return;
    }
    if (kept == m_validated.end() && m_validated.size() >= kValidatedAnswers)
        m_validated.erase(m_validated.begin());
    m_validated[key] = Validated{tag.toStdString(), response.body};
}

void QtHttp::answer(std::uint64_t id, HttpResponse response)
{
    auto node = m_pending.extract(id);
    if (node.empty())
        return;
    Pending& p = node.mapped();
    if (m_console) {
        const std::string line =
            "HTTP " + p.method + " " + p.path + " -> " +
            (response.networkError ? "network error (" + response.errorText + ")" : std::to_string(response.status));
        // An answer with a success status is what happens all the time; a person reads only the others. A
        // request that got no answer at all is the app's to tell, once for a service that went away, not
        // once per retry here as well.
        if (response.networkError || (response.status >= 200 && response.status < 300))
            m_console->writeRoutine(line);
        else
            m_console->write(line);
    }
    if (m_delivery == Delivery::Stepped) {
        m_ready.emplace_back(std::move(p.done), std::move(response));
        return;
    }
    if (m_wake)
        m_wake();
    m_thread.post([this, done = std::move(p.done), response = std::move(response)]() mutable {
        complete(std::move(done), std::move(response));
    });
}

void QtHttp::complete(Completion done, HttpResponse response)
{
    --m_inFlight;
    if (done)
        m_thread.guarded("network completion", [&] { done(response); });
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
        const auto quitWhenDone = [&] {
            if (allAnswered() || clock.elapsed() >= maxMsEach)
                loop.quit();
        };
        // Answers arrive through finished(), connected first: the wait ends as soon as the last one is
        // in, without waiting out a poll period (a test session waits for thousands of answers). The
        // poll stays for answers that come another way (a refusal, a download's own end).
        for (auto id : waiting)
            if (QNetworkReply* reply = m_pending[id].reply)
                connect(reply, &QNetworkReply::finished, &loop, quitWhenDone);
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, quitWhenDone);
        poll.start(1);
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
                it->second.file->cancel();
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
