/*
 * Lets one process per socket path be the running instance. A starting process first calls
 * signalRunningInstance. If a server answers, it may send "show" and should end. Otherwise it
 * calls listen and becomes the server, emitting activationRequested when a client's data contains
 * the show message.
 */
#include "app/shell/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace vantry {

namespace {
const QByteArray showMessage = QByteArrayLiteral("show\n");
constexpr int handOverTimeoutMs = 1000;
} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath() + QStringLiteral("/vantry-%1").arg(getuid());
    return folder + QStringLiteral("/com.corvanek.vantry.instance");
}

bool SingleInstance::signalRunningInstance(bool activate) const
{
    // Runs before the event loop starts, so the short blocking waits of the socket stall nothing.
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(handOverTimeoutMs))
        return false;
    // A successful connection already proves an instance runs, so nothing is sent.
    if (!activate)
        return true;
    socket.write(showMessage);
    return socket.waitForBytesWritten(handOverTimeoutMs);
}

bool SingleInstance::listen()
{
    QDir().mkpath(QFileInfo(m_socketPath).absolutePath());
    m_server = new QLocalServer(this);
    // UserAccessOption limits the socket to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered on the socket, so a file left there is from an instance that crashed.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            // Each accepted socket deletes itself once disconnected, and the loop takes every
            // pending connection per signal.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(showMessage))
                    Q_EMIT activationRequested();
            });
        }
    });
    return true;
}

} // namespace vantry
