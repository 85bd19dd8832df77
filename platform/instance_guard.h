#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

#include <sys/socket.h>
#include <sys/un.h>

class QSocketNotifier;
class QTimer;

// The address of a Unix socket file for bind() and connect(). An address holds 108 bytes; a
// longer path (a long home or runtime folder) is reached through a descriptor of its folder,
// held while this lives. Invalid when the folder cannot be opened as a folder (a link is not
// followed) or the file name alone does not fit.
class SocketAddress {
public:
    explicit SocketAddress(const QString& path);
    ~SocketAddress();
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    bool IsValid() const { return valid; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address); }
    static constexpr socklen_t Size = sizeof(sockaddr_un);

private:
    sockaddr_un address{};
    int folderFd = -1;
    bool valid = false;
};

// The single-instance rule, per user and per graphical session: the first program of a
// session holds a start lock and listens on a socket in the user's private runtime folder; a
// later start in the same session finds the lock taken, sends the wake-up and ends. Another
// session (another display) has its own lock and socket, so it starts its own program.
class InstanceGuard : public QObject {
    Q_OBJECT
public:
    explicit InstanceGuard(const QString& product, QObject* parent = nullptr);
    ~InstanceGuard() override;
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // True when another instance runs in this session: it has been sent the wake-up and this
    // process should end. Otherwise this instance now holds the start lock and listens.
    bool WakeRunningInstance();
    const QString& SocketPath() const { return socketPath; }
    bool IsListening() const { return listenFd >= 0; }
    // Connections accepted and not yet answered or dropped.
    int OpenConnections() const { return int(connections.size()); }

    static constexpr int WakeMessage = 5120;
    // A connection that has not sent a valid message by then is dropped.
    static constexpr int ConnectionTimeoutMs = 1000;
    // At most this many connections are kept waiting; the oldest gives way to a new one.
    static constexpr int MaxConnections = 64;

Q_SIGNALS:
    void WakeUpReceived();

private:
    struct Connection {
        QSocketNotifier* notifier = nullptr;
        QByteArray received;
        qint64 acceptedMs = 0;
    };

    bool TakeStartLock();
    bool SendWakeUp() const;
    bool Listen();
    void AcceptPending();
    void ReadFrom(int fd);
    void Drop(int fd);
    void DropExpired();
    void DropOldest();

    QString socketPath;
    QString lockPath;
    int lockFd = -1;
    int listenFd = -1;
    int spareFd = -1;  // given up for a moment to take and close a connection at the fd limit
    QSocketNotifier* acceptNotifier = nullptr;
    QTimer* sweep = nullptr;
    QHash<int, Connection> connections;
    QElapsedTimer clock;
};
