#include "platform/instance_guard.h"

#include "platform/paths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr int WakeUpDeliveryMs = 3000;
constexpr qsizetype MaxMessageBytes = 32;

const QByteArray WakeLine = QByteArray::number(InstanceGuard::WakeMessage);

// The graphical session this program belongs to, as a short file-name part.
QString SessionName()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("nodisplay");
    QString safe;
    for (QChar c : display)
        safe += c.isLetterOrNumber() && c.unicode() < 128 ? c : QChar(u'_');
    if (safe.size() <= 24)
        return safe;
    // A display given as a long path: keep the name short enough for a socket address.
    return QString::fromLatin1(
        QCryptographicHash::hash(display.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

}  // namespace

SocketAddress::SocketAddress(const QString& path)
{
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return;
    QByteArray name = native;
    if (size_t(native.size()) >= sizeof address.sun_path) {
        const qsizetype slash = native.lastIndexOf('/');
        if (slash <= 0)
            return;
        folderFd =
            ::open(native.left(slash).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folderFd < 0)
            return;
        name = "/proc/self/fd/" + QByteArray::number(folderFd) + native.mid(slash);
        if (size_t(name.size()) >= sizeof address.sun_path)
            return;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    valid = true;
}

SocketAddress::~SocketAddress()
{
    if (folderFd >= 0)
        ::close(folderFd);
}

InstanceGuard::InstanceGuard(const QString& product, QObject* parent)
    : QObject(parent)
{
    clock.start();
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty())
        return;
    QString name = product.toLower();
    name.replace(u' ', u'-');
    const QString base =
        JoinPath(folder, name + u'-' + QString::number(::getuid()) + u'-' + SessionName());
    socketPath = base + QStringLiteral(".socket");
    lockPath = base + QStringLiteral(".lock");
}

InstanceGuard::~InstanceGuard()
{
    for (auto it = connections.cbegin(); it != connections.cend(); ++it) {
        delete it->notifier;
        ::close(it.key());
    }
    if (listenFd >= 0) {
        delete acceptNotifier;
        ::close(listenFd);
        ::unlink(QFile::encodeName(socketPath).constData());
    }
    if (spareFd >= 0)
        ::close(spareFd);
    if (lockFd >= 0)
        ::close(lockFd);  // the next start may become the first one
}

bool InstanceGuard::TakeStartLock()
{
    lockFd = ::open(QFile::encodeName(lockPath).constData(),
                    O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return true;  // no lock to be had: this program runs on its own
    if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0)
        return true;
    ::close(lockFd);
    lockFd = -1;
    return false;
}

bool InstanceGuard::WakeRunningInstance()
{
    if (socketPath.isEmpty())
        return false;
    // The lock, not the socket, says whether a program runs: it goes with the process, so a
    // crashed program leaves nothing that keeps the next one from starting, and a program too
    // busy to answer is still found.
    if (TakeStartLock()) {
        // Without a socket no later start could be woken: then each start runs on its own.
        if (!Listen() && lockFd >= 0) {
            ::close(lockFd);
            lockFd = -1;
        }
        return false;
    }
    SendWakeUp();
    return true;
}

bool InstanceGuard::SendWakeUp() const
{
    const SocketAddress address(socketPath);
    if (!address.IsValid())
        return false;
    // The running program may be starting up and not listening yet, or busy with a backlog.
    const QDeadlineTimer deadline(WakeUpDeliveryMs);
    do {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, address.Get(), SocketAddress::Size) == 0) {
            const QByteArray message = WakeLine + '\n';
            const bool sent = ::send(fd, message.constData(), size_t(message.size()),
                                     MSG_NOSIGNAL) == message.size();
            ::close(fd);
            return sent;
        }
        ::close(fd);
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

bool InstanceGuard::Listen()
{
    const SocketAddress address(socketPath);
    if (!address.IsValid())
        return false;
    const QByteArray path = QFile::encodeName(socketPath);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    ::unlink(path.constData());  // left by a program that ended without cleaning up
    if (::bind(fd, address.Get(), SocketAddress::Size) != 0 || ::listen(fd, 128) != 0) {
        ::close(fd);
        return false;
    }
    listenFd = fd;
    spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    acceptNotifier = new QSocketNotifier(qintptr(listenFd), QSocketNotifier::Read, this);
    connect(acceptNotifier, &QSocketNotifier::activated, this, &InstanceGuard::AcceptPending);
    sweep = new QTimer(this);
    sweep->setInterval(ConnectionTimeoutMs / 4);
    connect(sweep, &QTimer::timeout, this, &InstanceGuard::DropExpired);
    return true;
}

void InstanceGuard::AcceptPending()
{
    for (;;) {
        if (connections.size() >= MaxConnections)
            DropOldest();
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            Connection c;
            c.notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
            c.acceptedMs = clock.elapsed();
            connect(c.notifier, &QSocketNotifier::activated, this, [this, fd] { ReadFrom(fd); });
            connections.insert(fd, c);
            if (!sweep->isActive())
                sweep->start();
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if ((errno == EMFILE || errno == ENFILE) && spareFd >= 0) {
            // Out of descriptors: take the waiting connection with the spare one and close
            // it, so the listening socket does not stay readable for ever; keep listening.
            ::close(spareFd);
            const int refused = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (refused >= 0)
                ::close(refused);
            spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        }
        return;  // EAGAIN: nothing more waiting; any other error: try again at the next one
    }
}

void InstanceGuard::ReadFrom(int fd)
{
    auto it = connections.find(fd);
    if (it == connections.end())
        return;
    char buffer[MaxMessageBytes];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n > 0)
        it->received.append(buffer, qsizetype(n));
    const qsizetype end = it->received.indexOf('\n');
    const bool finished = n <= 0 || end >= 0 || it->received.size() > MaxMessageBytes;
    if (!finished)
        return;
    const bool wake = end >= 0 && it->received.left(end) == WakeLine;
    Drop(fd);
    if (wake)
        Q_EMIT WakeUpReceived();
}

void InstanceGuard::Drop(int fd)
{
    const auto it = connections.find(fd);
    if (it == connections.end())
        return;
    it->notifier->setEnabled(false);
    it->notifier->deleteLater();
    connections.erase(it);
    ::close(fd);
    if (connections.isEmpty() && sweep)
        sweep->stop();
}

void InstanceGuard::DropExpired()
{
    const qint64 now = clock.elapsed();
    QList<int> expired;
    for (auto it = connections.cbegin(); it != connections.cend(); ++it) {
        if (now - it->acceptedMs >= ConnectionTimeoutMs)
            expired.append(it.key());
    }
    for (int fd : expired)
        Drop(fd);
}

void InstanceGuard::DropOldest()
{
    auto oldest = connections.cbegin();
    for (auto it = connections.cbegin(); it != connections.cend(); ++it) {
        if (it->acceptedMs < oldest->acceptedMs)
            oldest = it;
    }
    if (oldest != connections.cend())
        Drop(oldest.key());
}
