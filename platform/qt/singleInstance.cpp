#include "platform/qt/singleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace kv {

namespace {

constexpr int kConnectMs = 150;
constexpr qint64 kMaxLinkBytes = 4096; // a link, not a file: anything longer is not one
constexpr char kNoLink[] = "-";

} // namespace

QString instanceSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + "/kovalen.socket";
    return QString("/tmp/kovalen-%1.socket").arg(getuid());
}

bool handToRunningWindowSocket(const std::optional<std::string>& link)
{
    QLocalSocket socket;
    socket.connectToServer(instanceSocketPath());
    if (!socket.waitForConnected(kConnectMs))
        return false;
    QByteArray line = link ? QByteArray::fromStdString(*link) : QByteArray(kNoLink);
    line.replace('\n', ' ');
    socket.write(line + "\n");
    if (!socket.waitForBytesWritten(kConnectMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

InstanceListener::InstanceListener(std::function<void(const std::string&)> onLink)
    : m_server(std::make_unique<QLocalServer>()), m_onLink(std::move(onLink))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = instanceSocketPath();
    if (!m_server->listen(path)) {
        // A socket file left by a window that crashed: nobody answers on it (checked by the caller's
        // handToRunningWindow), so it can go.
        QLocalServer::removeServer(path);
        m_server->listen(path);
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                if (!peer->canReadLine()) {
                    if (peer->bytesAvailable() > kMaxLinkBytes)
                        peer->abort();
                    return;
                }
                const QByteArray line = peer->readLine(kMaxLinkBytes).trimmed();
                peer->disconnectFromServer();
                if (m_onLink)
                    m_onLink(line == kNoLink ? std::string() : line.toStdString());
            });
        }
    });
}

InstanceListener::~InstanceListener() = default;

bool InstanceListener::isListening() const
{
    return m_server->isListening();
}

} // namespace kv
