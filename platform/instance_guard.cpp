#include "platform/instance_guard.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <unistd.h>

namespace {
constexpr int ConnectTimeoutMs = 1000;
const QByteArray WakePayload = QByteArray::number(InstanceGuard::WakeMessage) + '\n';
}  // namespace

InstanceGuard::InstanceGuard(const QString& product, QObject* parent)
    : QObject(parent)
{
    // Per user: the socket lives in the temporary folder with the user's id in its name and
    // is accessible to that user only.
    QString name = product;
    name.replace(u' ', u'-');
    serverName = name + u'-' + QString::number(::getuid());
}

InstanceGuard::~InstanceGuard() = default;

bool InstanceGuard::SendWakeUp()
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return false;
    socket.write(WakePayload);
    socket.waitForBytesWritten(ConnectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool InstanceGuard::WakeRunningInstance()
{
    // Two programs started at the same moment must not both become the first one.
    QLockFile startLock(QDir::temp().filePath(serverName + QStringLiteral(".lock")));
    startLock.tryLock(3000);
    if (SendWakeUp())
        return true;
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverName)) {
        // A socket left behind by a crashed program: nobody answered on it, so take it over.
        QLocalServer::removeServer(serverName);
        server->listen(serverName);
    }
    connect(server, &QLocalServer::newConnection, this, &InstanceGuard::OnNewConnection);
    return false;
}

void InstanceGuard::OnNewConnection()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray data = socket->readAll();
            if (data.startsWith(WakePayload.trimmed()))
                Q_EMIT WakeUpReceived();
        });
    }
}
