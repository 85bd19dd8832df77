/*
 * Drives the guard that keeps one running program per login session and lets a later start wake it
 * over a local socket. WakeRunningInstance returns false when nobody answers, and the guard then
 * listens itself; true means that a running one was found and told. Both ends often live in this
 * one thread, so a wake-up arrives only while the event loop runs, which is why the tests wait
 * through a signal spy or qWait. The socket's folder and name depend on environment variables, so
 * these have to be set before a guard is started.
 */
#include "platform/instance_guard.h"
#include "platform/paths.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Also the last part of the cache folder expected in the runtimeFolder rows.
const QString Product = QStringLiteral("Tasklane PRO");

// A plain client of the guard's socket; -1 when it cannot connect.
int ConnectTo(const QString& path)
{
    const SocketAddress address(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // If no socket could be made, fd is -1: connect then fails as well, and closing -1 does no
    // more than report an error.
    if (!address.IsValid() || ::connect(fd, address.Get(), SocketAddress::Size) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True once the other end has closed the connection (within `ms`).
bool ClosedByServer(int fd, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // Polls without waiting: the guard runs in this same thread, and a blocking call would
        // keep it from ever closing the connection. The qWait below gives it its turn.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) == 1) {
            char c;
            // Zero bytes mean the other end has closed. Data is thrown away byte by byte, and an
            // error such as a reset does not count yet; the loop simply looks again.
            if (::recv(fd, &c, 1, MSG_DONTWAIT) == 0)
                return true;
        }
        QTest::qWait(20);
    }
    return false;
}

}  // namespace

class TestInstanceGuard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondStartWakesFirst();
    void eachSessionHasItsOwnProgram();
    void runtimeFolder_data();
    void runtimeFolder();
    void longFolderStillWakes_data();
    void longFolderStillWakes();
    void leftoverSocketIsTakenOver();
    void connectionsThatSayNothingValidAreDropped_data();
    void connectionsThatSayNothingValidAreDropped();
    void floodOfIdleConnectionsLeavesItListening();
};

void TestInstanceGuard::secondStartWakesFirst()
{
    TestEnv env;
    InstanceGuard first(Product);
    // False here has two meanings at once: no other program was found, and this guard has taken
    // the place.
    QVERIFY(!first.WakeRunningInstance());
    QVERIFY(first.IsListening());
    // The spy must be connected before the second start, or the signal could be missed.
    QSignalSpy woken(&first, &InstanceGuard::WakeUpReceived);
    InstanceGuard second(Product);
    QVERIFY(second.WakeRunningInstance());
    QVERIFY(woken.wait(3000));
    QVERIFY(!second.IsListening());
}

void TestInstanceGuard::eachSessionHasItsOwnProgram()
{
    TestEnv env;
    // An empty QByteArray removes the variable, so DISPLAY alone tells the first two sessions
    // apart.
    const ScopedEnv noWayland("WAYLAND_DISPLAY", QByteArray());
    // Held by pointer because the guard has to be started under display :0 and live on after that
    // setting ends.
    std::unique_ptr<InstanceGuard> first;
    {
        const ScopedEnv display("DISPLAY", ":0");
        first = std::make_unique<InstanceGuard>(Product);
        QVERIFY(!first->WakeRunningInstance());
    }
    QSignalSpy woken(first.get(), &InstanceGuard::WakeUpReceived);
    const ScopedEnv display("DISPLAY", ":1");
    InstanceGuard other(Product);
    QVERIFY(!other.WakeRunningInstance());  // a program of its own for the second session
    QVERIFY(other.SocketPath() != first->SocketPath());
    // Gives a wake-up sent to the wrong session time to arrive before the count is checked.
    QTest::qWait(100);
    QCOMPARE(woken.count(), 0);
    {
        // DISPLAY is still :1 here, so the Wayland display alone makes this a third session.
        const ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-1");
        InstanceGuard waylandSession(Product);
        QVERIFY(!waylandSession.WakeRunningInstance());
    }
}

void TestInstanceGuard::runtimeFolder_data()
{
    QTest::addColumn<QString>("runtime");  // "unset", "private" or "shared"
    QTest::addColumn<QString>("expectedFolder");
    QTest::newRow("the login's runtime folder") << "private"
                                                << "runtime";
    QTest::newRow("unset: under the cache folder") << "unset"
                                                   << "cache/Kestrel Bay/Tasklane PRO";
    QTest::newRow("one that others may enter is not used") << "shared"
                                                           << "cache/Kestrel Bay/Tasklane PRO";
}

void TestInstanceGuard::runtimeFolder()
{
    QFETCH(QString, runtime);
    QFETCH(QString, expectedFolder);
    TestEnv env;
    // The mode 0755 lets other users enter the folder, which is what rules it out.
    if (runtime == QLatin1String("shared"))
        QVERIFY(::chmod(QFile::encodeName(env.Path(QStringLiteral("runtime"))).constData(), 0755) ==
                0);
    // Only the "unset" row changes anything here; the other rows set the variable to the value it
    // already has.
    const ScopedEnv variable("XDG_RUNTIME_DIR", runtime == QLatin1String("unset")
                                                    ? QByteArray()
                                                    : qgetenv("XDG_RUNTIME_DIR"));
    InstanceGuard guard(Product);
    QVERIFY(!guard.WakeRunningInstance());
    const QFileInfo socket(guard.SocketPath());
    QCOMPARE(socket.absolutePath(), env.Path(expectedFolder));
    // Holds for the fallback too: the folder under the cache must be closed to others just as a
    // runtime folder is.
    QCOMPARE(TestEnv::ModeOf(socket.absolutePath()), 0700);
    QVERIFY(socket.fileName().contains(QString::number(::getuid())));
    QVERIFY(QFileInfo::exists(guard.SocketPath()));
}

void TestInstanceGuard::longFolderStillWakes_data()
{
    QTest::addColumn<QByteArray>("variable");  // the folder of 200 bytes comes from it
    QTest::newRow("a long runtime folder") << QByteArray("XDG_RUNTIME_DIR");
    QTest::newRow("the cache folder under a long home") << QByteArray("XDG_CACHE_HOME");
}

void TestInstanceGuard::longFolderStillWakes()
{
    QFETCH(QByteArray, variable);
    TestEnv env;
    // A socket address holds 108 bytes; the folder alone is longer.
    QString folder = env.Path();
    // One long name fills the path up to 200: with a base of 30 characters, the slash and 169
    // letters are added. A single name may have up to 255 bytes, so the folder itself can be made.
    folder += u'/' + QString(200 - folder.size() - 1, u'f');
    QCOMPARE(QFile::encodeName(folder).size(), 200);
    QVERIFY(MakePrivateFolder(folder));
    // Either the runtime folder is the long one, or it is unset and the guard falls back to a long
    // cache folder.
    const bool runtime = variable == "XDG_RUNTIME_DIR";
    const ScopedEnv runtimeDir("XDG_RUNTIME_DIR",
                               runtime ? QFile::encodeName(folder) : QByteArray());
    const ScopedEnv cacheDir(
        "XDG_CACHE_HOME", QFile::encodeName(runtime ? env.Path(QStringLiteral("cache")) : folder));

    InstanceGuard first(Product);
    QVERIFY(!first.WakeRunningInstance());
    QVERIFY(first.IsListening());
    // The socket stays in the private folder that was chosen.
    QVERIFY(first.SocketPath().startsWith(folder + u'/'));
    // Ordinary file calls take the full path, though it would not fit into a socket address.
    QVERIFY(QFileInfo(first.SocketPath()).exists());
    QSignalSpy woken(&first, &InstanceGuard::WakeUpReceived);
    InstanceGuard second(Product);
    QVERIFY(second.WakeRunningInstance());
    QVERIFY(woken.wait(3000));
}

void TestInstanceGuard::leftoverSocketIsTakenOver()
{
    TestEnv env;
    QString path;
    {
        // Started only to learn the path. It must be gone before the bind below, which fails when
        // a file is already there.
        InstanceGuard crashed(Product);
        QVERIFY(!crashed.WakeRunningInstance());
        path = crashed.SocketPath();
    }
    // A program killed outright leaves its socket file; its lock went with it.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the socket file and closing does not remove it, so a file remains that
    // nobody listens on.
    const SocketAddress address(path);
    QCOMPARE(::bind(stale, address.Get(), SocketAddress::Size), 0);
    ::close(stale);
    QVERIFY(QFileInfo::exists(path));

    InstanceGuard next(Product);
    // The dead socket must count as no running program. The later start then proves that the new
    // guard really listens at the path.
    QVERIFY(!next.WakeRunningInstance());
    QSignalSpy woken(&next, &InstanceGuard::WakeUpReceived);
    InstanceGuard later(Product);
    QVERIFY(later.WakeRunningInstance());
    QVERIFY(woken.wait(3000));
}

void TestInstanceGuard::connectionsThatSayNothingValidAreDropped_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("wakes");
    QTest::newRow("the wake-up") << QByteArray("5120\n") << true;
    // With nothing sent, only the guard's own time limit can end the connection.
    QTest::newRow("nothing") << QByteArray() << false;
    QTest::newRow("another message") << QByteArray("hello\n") << false;
    // The right digits alone are not the message; the line end belongs to it.
    QTest::newRow("the number without its line end") << QByteArray("5120") << false;
    // Begins with the right digits, so comparing only the start of the line would wake the program
    // wrongly.
    QTest::newRow("a longer number") << QByteArray("51200\n") << false;
    QTest::newRow("endless line") << QByteArray(4096, '5') << false;
}

void TestInstanceGuard::connectionsThatSayNothingValidAreDropped()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, wakes);
    TestEnv env;
    InstanceGuard guard(Product);
    QVERIFY(!guard.WakeRunningInstance());
    QSignalSpy woken(&guard, &InstanceGuard::WakeUpReceived);
    // The connection is made as soon as it is queued at the listening socket, so this works before
    // the event loop has accepted it.
    const int fd = ConnectTo(guard.SocketPath());
    QVERIFY(fd >= 0);
    if (!sent.isEmpty())
        QCOMPARE(::send(fd, sent.constData(), size_t(sent.size()), MSG_NOSIGNAL), sent.size());
    // Waits one second beyond the guard's limit, so that silent connections have time to run into
    // it.
    QVERIFY(ClosedByServer(fd, InstanceGuard::ConnectionTimeoutMs + 1000));
    ::close(fd);
    QCOMPARE(woken.count(), wakes ? 1 : 0);
    QCOMPARE(guard.OpenConnections(), 0);
}

void TestInstanceGuard::floodOfIdleConnectionsLeavesItListening()
{
    constexpr int Flood = 3000;
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // The flooder needs 3000 descriptors at once, with 100 to spare for those it inherits. It can
    // raise its own limit only up to the hard one.
    if (limit.rlim_max < Flood + 100)
        QSKIP("the descriptor limit is too low for the flood");
    TestEnv env;
    InstanceGuard guard(Product);
    QVERIFY(!guard.WakeRunningInstance());

    // The flood comes from another process, which keeps every connection open and says nothing.
    int done[2];
    // The pipe carries one byte from the flooder to say that it has been through all its
    // connections.
    QCOMPARE(::pipe(done), 0);
    const SocketAddress address(guard.SocketPath());
    const pid_t flooder = ::fork();
    if (flooder == 0) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &raised);
        // Connecting to a local socket blocks while the queue is full, so the flooder gets to the
        // end only if the guard goes on accepting.
        for (int i = 0; i < Flood; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ::connect(fd, address.Get(), SocketAddress::Size);
        }
        char c = 'x';
        (void)!::write(done[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(done[1]);
    // This process runs out of descriptors part of the way: accepting must go on regardless.
    rlimit low = limit;
    // Leaves room for about 16 more descriptors than are open now, far fewer than the flood would
    // take.
    low.rlim_cur = rlim_t(QDir(QStringLiteral("/proc/self/fd")).count()) + 16;
    ::setrlimit(RLIMIT_NOFILE, &low);
    QDeadlineTimer deadline(30000);
    pollfd p{done[0], POLLIN, 0};
    // Runs the event loop between looks at the pipe, since the guard accepts in this thread.
    while (::poll(&p, 1, 0) == 0 && !deadline.hasExpired())
        QTest::qWait(10);
    // If the flooder dies without writing, the pipe only reports a hang-up and this stays false.
    const bool flooded = p.revents & POLLIN;
    QTest::qWait(50);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    // The results are kept in variables and checked after the flooder is killed and reaped,
    // because a failing check returns at once and would leave it running. The old limit is back,
    // so the second guard can open its socket.
    const int held = guard.OpenConnections();

    QSignalSpy woken(&guard, &InstanceGuard::WakeUpReceived);
    InstanceGuard second(Product);
    const bool found = second.WakeRunningInstance();
    const bool delivered = woken.wait(5000);
    ::kill(flooder, SIGKILL);
    ::waitpid(flooder, nullptr, 0);
    ::close(done[0]);

    QVERIFY(flooded);
    // Idle connections are capped, so the flood cannot use up the descriptors of the program.
    QVERIFY(held <= InstanceGuard::MaxConnections);
    QVERIFY(guard.IsListening());
    QVERIFY(found);
    QVERIFY(delivered);
    QTRY_COMPARE_WITH_TIMEOUT(guard.OpenConnections(), 0, 3000);  // the idle ones time out
}

// A core application is enough for the event loop that the guard and the spies need; the displays
// named in the tests do not have to exist.
QTEST_GUILESS_MAIN(TestInstanceGuard)
#include "test_instance_guard.moc"
