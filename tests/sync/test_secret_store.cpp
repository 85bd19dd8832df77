// --password-stdin with a real secret store: gnome-keyring-daemon on a session bus of the
// test's own (never the user's), and radicale on a loopback port.
#include "sync/credentials.h"
#include "sync/sync_state.h"
#include "tests/support/test_env.h"
#include "tests/sync/dav_server.h"

#include <QProcess>
#include <QTest>

class TestSecretStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void passwordGoesToTheStoreAndGoesAgain();

private:
    int RunCli(const QStringList& args, const QByteArray& input, QString* err = nullptr);

    std::unique_ptr<TestEnv> env;
    std::optional<ScopedEnv> bus;
    QProcess busDaemon, keyring;
    std::unique_ptr<DavServer> radicale;
    QString dataset;
};

namespace {
void Stop(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}
}  // namespace

void TestSecretStore::initTestCase()
{
    for (const char* tool : {"dbus-daemon", "gnome-keyring-daemon"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                 "dbus-daemon and gnome-keyring are needed (install-deps.sh)");
    env = std::make_unique<TestEnv>();
    busDaemon.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
    QVERIFY(busDaemon.waitForStarted(5000));
    QByteArray address;
    for (int i = 0; i < 100 && !address.contains('\n'); ++i) {
        busDaemon.waitForReadyRead(100);
        address += busDaemon.readAllStandardOutput();
    }
    QVERIFY2(address.startsWith("unix:"), address.constData());
    // Set before anything in this process talks to a session bus.
    bus.emplace("DBUS_SESSION_BUS_ADDRESS", address.trimmed());

    // A login keyring made and unlocked with a password of the test's.
    keyring.start(QStringLiteral("gnome-keyring-daemon"),
                  {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                   QStringLiteral("--components=secrets")});
    QVERIFY(keyring.waitForStarted(5000));
    keyring.write("keyring-password");
    keyring.closeWriteChannel();
    KeychainStore store(2000);
    SecretBytes none;
    QString error;
    SecretStore::Result probe = SecretStore::Result::Unavailable;
    for (int i = 0; i < 50 && probe == SecretStore::Result::Unavailable; ++i) {
        probe = store.Read(QStringLiteral("probe"), none, error);
        if (probe == SecretStore::Result::Unavailable)
            QTest::qWait(100);
    }
    QVERIFY2(probe == SecretStore::Result::NotFound, qPrintable(error));

    radicale = std::make_unique<DavServer>(DavServerKind::Radicale);
    QVERIFY2(radicale->Start(&error), qPrintable(error));
    dataset = env->MakeFolder(QStringLiteral("Tasks"));
}

void TestSecretStore::cleanupTestCase()
{
    radicale.reset();
    Stop(keyring);
    Stop(busDaemon);
}

int TestSecretStore::RunCli(const QStringList& args, const QByteArray& input, QString* err)
{
    QProcess p;
    p.start(QStringLiteral(TEST_BIN_DIR "/tasklane-cli"),
            QStringList{QStringLiteral("--dataset"), dataset, QStringLiteral("sync")} + args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
}

void TestSecretStore::passwordGoesToTheStoreAndGoesAgain()
{
    const QStringList setup{QStringLiteral("setup"),
                            QStringLiteral("--url"),
                            radicale->Root().toString(),
                            QStringLiteral("--user"),
                            QString::fromLatin1(DavServer::User),
                            QStringLiteral("--calendar"),
                            QStringLiteral("Tasks")};
    QString err;
    QCOMPARE(RunCli(setup + QStringList{QStringLiteral("--password-stdin")},
                    QByteArray(DavServer::Password) + '\n', &err),
             0);

    SyncState state;
    QCOMPARE(LoadSyncState(dataset, state, &err), SyncStateLoad::Loaded);
    QVERIFY(state.account.passwordCommand.isEmpty());
    QVERIFY(!TestEnv::ReadFile(SyncStatePath(dataset)).contains(DavServer::Password));
    // What a sync will read.
    KeychainStore store;
    SecretBytes password;
    QVERIFY2(FetchAccountPassword(state.account, dataset, store, password, err), qPrintable(err));
    QCOMPARE(password.Bytes(), QByteArray(DavServer::Password));

    // A command in its place takes the stored password out.
    const QString file = env->Path(QStringLiteral("password"));
    TestEnv::WriteFile(file, QByteArray(DavServer::Password) + '\n');
    QCOMPARE(RunCli(setup + QStringList{QStringLiteral("--password-command"),
                                        QStringLiteral("cat '%1'").arg(file)},
                    QByteArray(), &err),
             0);
    QCOMPARE(store.Read(SyncSecretKey(dataset), password, err), SecretStore::Result::NotFound);

    // And forget takes it out as well.
    QCOMPARE(RunCli(setup + QStringList{QStringLiteral("--password-stdin")},
                    QByteArray(DavServer::Password) + '\n', &err),
             0);
    QCOMPARE(store.Read(SyncSecretKey(dataset), password, err), SecretStore::Result::Ok);
    QCOMPARE(RunCli({QStringLiteral("forget")}, QByteArray(), &err), 0);
    QCOMPARE(store.Read(SyncSecretKey(dataset), password, err), SecretStore::Result::NotFound);
    QCOMPARE(LoadSyncState(dataset, state, &err), SyncStateLoad::Missing);
}

QTEST_GUILESS_MAIN(TestSecretStore)
#include "test_secret_store.moc"
