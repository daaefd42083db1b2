/*
 * Holds one long-lived HTTP request open to a server-sent events channel and turns its "ids" and
 * "notification" events into callbacks. Received bytes go from readStream line by line through
 * handleLine to dispatchEvent, which hands the result to post. m_reply is set while a request is
 * open and keeps a second one from starting. When it is cleared, the single-shot timer calls
 * connectStream again after m_reconnectMs. Nothing is requested until setChannel receives a
 * non-empty address.
 */
#include "platform/qt/ssePushClient.h"

#include "platform/core/jsonParse.h"
#include "platform/device/system.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace kv {

SsePushClient::SsePushClient(EventThread thread, Console* console, const std::string& extraCaFile, int reconnectMs,
                             qsizetype maxEventBytes)
    : m_thread(std::move(thread)), m_console(console), m_reconnectMs(reconnectMs), m_maxEventBytes(maxEventBytes),
      m_extraCaFile(extraCaFile), m_reconnect(new QTimer(this))
{
    m_reconnect->setSingleShot(true);
    connect(m_reconnect, &QTimer::timeout, this, &SsePushClient::connectStream);
}

SsePushClient::~SsePushClient()
{
    // abort() emits finished, so the signals are cut first; otherwise streamEnded would run on a
    // half-destroyed object and start the timer again.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
}

void SsePushClient::init(const std::string&, const std::string&, Received onReceived)
{
    m_onReceived = std::move(onReceived);
}

void SsePushClient::setIdsAvailable(IdsAvailable cb)
{
    // An ids event handled before this is set is not replayed; only the player id from it is kept.
    m_onIds = std::move(cb);
}

void SsePushClient::sendTag(const std::string&, const std::string&)
{
    // The development channel addresses devices by player id only; tags have nowhere to go.
}

void SsePushClient::setChannelHeaders(std::map<std::string, std::string> headers)
{
    m_headers = std::move(headers);
}

// With a stream already open, the new address is only stored and takes effect at the next connect.
// While a reconnect is pending this connects at once, and the timer's later call finds m_reply set
// and returns.
void SsePushClient::setChannel(const std::string& url)
{
    m_channel = url;
    if (!m_channel.empty() && !m_reply)
        connectStream();
}

void SsePushClient::connectStream()
{
    if (m_channel.empty() || m_reply)
        return;
    QUrl url(QString::fromStdString(m_channel));
    // The id learned from an earlier ids event goes along on reconnect. Any playerId already in
    // the address is removed first, so the query never carries two.
    if (!m_playerId.empty()) {
        QUrlQuery query(url);
        query.removeAllQueryItems("playerId");
        query.addQueryItem("playerId", QString::fromStdString(m_playerId));
        url.setQuery(query);
    }
    QNetworkRequest req(url);
    // The network stack and TLS set-up are made on the first connection: most starts have no channel.
    if (!m_nam)
        m_nam = new QNetworkAccessManager(this);
    if (!m_extraCaFile.empty()) {
        // Read from the file once and reused for later connects; the extra certificates are added
        // to the default ones, not put in their place.
        if (!m_ssl) {
            m_ssl = QSslConfiguration::defaultConfiguration();
            m_ssl->addCaCertificates(QSslCertificate::fromPath(QString::fromStdString(m_extraCaFile), QSsl::Pem));
        }
        req.setSslConfiguration(*m_ssl);
    }
    req.setRawHeader("Accept", "text/event-stream");
    for (const auto& [name, value] : m_headers)
        req.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    // The channel is the one the settings name; the consumer pair goes nowhere else.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A line or event cut off by the previous stream's end must not run into the first line of
    // this one.
    m_buffer.clear();
    m_event.clear();
    m_data.clear();
    m_reply = m_nam->get(req);
    // Qt holds at most this much unread; the rest waits in the socket until readStream takes it.
    m_reply->setReadBufferSize(256 * 1024);
    connect(m_reply, &QNetworkReply::readyRead, this, &SsePushClient::readStream);
    connect(m_reply, &QNetworkReply::finished, this, &SsePushClient::streamEnded);
}

void SsePushClient::readStream()
{
    if (!m_reply)
        return;
    m_buffer += m_reply->readAll();
    qsizetype nl;
    // Bytes after the last newline stay in m_buffer until a later read completes the line.
    while (m_reply && (nl = m_buffer.indexOf('\n')) >= 0) {
        QByteArray line = m_buffer.left(nl);
        m_buffer.remove(0, nl + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        handleLine(line);
    }
    // By now m_buffer holds just an unfinished line and m_data the event collected so far. Each is
    // measured on its own: with a limit of 1000, 900 bytes in both still pass.
    if (m_reply && (m_buffer.size() > m_maxEventBytes || m_data.size() > m_maxEventBytes))
        dropOversized();
}

void SsePushClient::dropOversized()
{
    if (m_console)
        m_console->write("push: event above " + std::to_string(m_maxEventBytes) + " bytes, channel dropped");
    m_buffer.clear();
    m_data.clear();
    m_event.clear();
    QNetworkReply* reply = m_reply;
    // Disconnected before abort(), whose finished signal would otherwise enter streamEnded.
    // deleteLater() is needed because this can run inside the reply's own readyRead signal.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    m_reply = nullptr;
    m_reconnect->start(m_reconnectMs);
}

void SsePushClient::handleLine(const QByteArray& line)
{
    // A blank line ends an event.
    if (line.isEmpty()) {
        dispatchEvent();
        return;
    }
    if (line.startsWith(':'))
        return;
    const qsizetype colon = line.indexOf(':');
    const QByteArray field = colon < 0 ? line : line.left(colon);
    QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
    // Just one space after the colon belongs to the syntax: "data:  x" with two spaces gives " x".
    if (value.startsWith(' '))
        value.remove(0, 1);
    if (field == "event") {
        m_event = value;
    } else if (field == "data") {
        // Several data lines form one value: "data: a" then "data: b" gives "a\nb".
        if (!m_data.isEmpty())
            m_data += '\n';
        m_data += value;
    }
}

void SsePushClient::dispatchEvent()
{
    const QByteArray event = m_event.isEmpty() ? QByteArray("message") : m_event;
    const std::string data = m_data.toStdString();
    m_event.clear();
    m_data.clear();
    // Other event names, including the default "message", are dropped before their data is parsed.
    if (event != "ids" && event != "notification")
        return;
    const nlohmann::json j = parseJson(data);
    if (!j.is_object()) {
        if (m_console)
            m_console->write("push: malformed " + event.toStdString() + " event ignored");
        return;
    }
    if (event == "ids") {
        const auto user = j.find("userId");
        if (user == j.end() || !user->is_string())
            return;
        m_playerId = user->get<std::string>();
        std::optional<std::string> token;
        if (const auto t = j.find("pushToken"); t != j.end() && t->is_string())
            token = t->get<std::string>();
        post([this, id = m_playerId, token] {
            if (m_onIds)
                m_onIds(id, token);
        });
        return;
    }
    // A notification with a missing or non-string message is still delivered, with empty text;
    // additionalData that is not an object becomes {}.
    std::string message;
    if (const auto m = j.find("message"); m != j.end() && m->is_string())
        message = m->get<std::string>();
    nlohmann::json extra = nlohmann::json::object();
    if (const auto d = j.find("additionalData"); d != j.end() && d->is_object())
        extra = *d;
    post([this, message, extra] {
        if (m_onReceived)
            m_onReceived(message, extra, true);
    });
}

void SsePushClient::streamEnded()
{
    if (!m_reply)
        return;
    readStream();
    // The channel follows the service: while the service is away it fails on every try, and the app
    // already says once that the service went away.
    if (m_console && m_reply->error() != QNetworkReply::NoError)
        m_console->writeRoutine("push: channel closed (error " + std::to_string(static_cast<int>(m_reply->error())) +
                                "), reconnecting");
    m_reply->deleteLater();
    m_reply = nullptr;
    // The delay is the same after a clean end and after an error, and does not grow with repeated
    // failures.
    m_reconnect->start(m_reconnectMs);
}

void SsePushClient::post(std::function<void()> fn)
{
    if (m_wake)
        m_wake();
    // The task carries its own copies of guarded and fn, since it may run after this call has
    // returned.
    m_thread.post([guarded = m_thread.guarded, fn = std::move(fn)] { guarded("push", fn); });
}

} // namespace kv
