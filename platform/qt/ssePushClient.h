#pragma once
// The desktop build's push client: a server-sent-events stream from the development service.
//
//   GET <channel>[?playerId=<id>]   Accept: text/event-stream
//   event: ids            data: {"userId":"…","pushToken":"…"}      -> ids-available callback
//   event: notification   data: {"message":"…","additionalData":{…}} -> received callback, active
//   : ping                                                            (comment, ignored)
//
// An event (or a line) above 1 MB ends the stream as a broken one: the channel cannot make the app hold
// more than that. The stream is reopened 3 s after it ends, with the player id learnt so far, so the service keeps
// addressing the same device; each further attempt that ends without a word from the service waits twice
// as long, up to a minute, so a service that is away is not asked every 3 s. The wait is on the app's
// clock (virtual time in headless mode). Callbacks go through the scheduler, so they land on the event thread at a
// step boundary in headless mode too. Without a channel the client does nothing.

#include "platform/device/push.h"
#include "platform/qt/eventThread.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace kv {

class Scheduler;
class Console;

class SsePushClient : public QObject, public Push {
public:
    static constexpr qsizetype kMaxEventBytes = 1 << 20;

    SsePushClient(EventThread thread, Console* console, const std::string& extraCaFile = {}, int reconnectMs = 3000,
                  qsizetype maxEventBytes = kMaxEventBytes);
    SsePushClient(Scheduler& scheduler, Console* console, const std::string& extraCaFile = {}, int reconnectMs = 3000,
                  qsizetype maxEventBytes = kMaxEventBytes)
        : SsePushClient(eventThreadOf(scheduler), console, extraCaFile, reconnectMs, maxEventBytes)
    {
    }
    ~SsePushClient() override;

    void init(const std::string& appId, const std::string& senderId, Received onReceived) override;
    void setIdsAvailable(IdsAvailable cb) override;
    void sendTag(const std::string& key, const std::string& value) override;
    void setChannel(const std::string& url) override;
    void setChannelHeaders(std::map<std::string, std::string> headers) override;

    // Called just before a callback is posted (see QtHttp::setWake).
    void setWake(std::function<void()> fn) { m_wake = std::move(fn); }
    [[nodiscard]] bool isConnected() const { return m_reply != nullptr; }

private:
    void connectStream();
    void readStream();
    void streamEnded();
    void dropOversized();
    void handleLine(const QByteArray& line);
    void dispatchEvent();
    void post(std::function<void()> fn);
    void scheduleReconnect();

    EventThread m_thread;
    Console* m_console;
    int m_reconnectMs;
    qsizetype m_maxEventBytes;
    std::string m_extraCaFile;
    QNetworkAccessManager* m_nam = nullptr;
    std::optional<QSslConfiguration> m_ssl;
    int m_quietEnds = 0;       // streams ended in a row without a line from the service
    int m_reconnectNumber = 0; // the pending reconnect; an older one that fires does nothing
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QPointer<QNetworkReply> m_reply;
    std::string m_channel;
    std::map<std::string, std::string> m_headers;
    std::string m_playerId;
    Received m_onReceived;
    IdsAvailable m_onIds;
    std::function<void()> m_wake;
    QByteArray m_buffer;
    QByteArray m_event;
    QByteArray m_data;
};

} // namespace kv
