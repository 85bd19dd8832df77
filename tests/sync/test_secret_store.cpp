// --password-stdin with a real secret store: gnome-keyring-daemon on a session bus of the
// test's own (never the user's), and radicale on a loopback port.
#include "sync/credentials.h"
#include "sync/sync_state.h"
#include "tests/support/test_env.h"
#include "tests/sync/dav_server.h"
#include "tests/sync/session_keyring.h"

#include <QProcess>
#include <QTest>

// The store and the server are started once for the whole class. The single test runs the command
// line program as a user would and then looks at the store and the state file from this process.
class TestSecretStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void passwordGoesToTheStoreAndGoesAgain();

private:
    int RunCli(const QStringList& args, const QByteArray& input, QString* err = nullptr);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SessionKeyring> keyring;
    std::unique_ptr<DavServer> radicale;
    QString dataset;
};

void TestSecretStore::initTestCase()
{
    env = std::make_unique<TestEnv>();
    keyring = std::make_unique<SessionKeyring>();
    QString error;
    QVERIFY2(keyring->Start(&error), qPrintable(error));

    radicale = std::make_unique<DavServer>(DavServerKind::Radicale);
    QVERIFY2(radicale->Start(&error), qPrintable(error));
    dataset = env->MakeFolder(QStringLiteral("Tasks"));
}

void TestSecretStore::cleanupTestCase()
{
    radicale.reset();
    keyring.reset();
}

// Runs "tasklane-cli --dataset <dataset> sync" with args after it and returns its exit code. When
// err is given it is overwritten with the program's error output, so it tells of the last run
// only.
int TestSecretStore::RunCli(const QStringList& args, const QByteArray& input, QString* err)
{
    QProcess p;
    p.start(QStringLiteral(TEST_BIN_DIR "/tasklane-cli"),
            QStringList{QStringLiteral("--dataset"), dataset, QStringLiteral("sync")} + args);
    p.write(input);
    // Closing the channel gives the program the end of its input; without it, a program that reads
    // to the end would wait until the timeout.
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
    // The password goes in through standard input and not as an argument, since arguments show in
    // the process list. The line feed ends the line and is not part of the password, as the
    // comparison with password.Bytes() below shows.
    QCOMPARE(RunCli(setup + QStringList{QStringLiteral("--password-stdin")},
                    QByteArray(DavServer::Password) + '\n', &err),
             0);

    SyncState state;
    QCOMPARE(LoadSyncState(dataset, state, &err), SyncStateLoad::Loaded);
    QVERIFY(state.account.passwordCommand.isEmpty());
    // Looks at the raw bytes of the state file, so the password would be found in whatever field
    // it had ended up.
    QVERIFY(!TestEnv::ReadFile(SyncStatePath(dataset)).contains(DavServer::Password));
    // What a sync will read.
    KeychainStore store;
    SecretBytes password;
    // With an empty passwordCommand the password has to come from the store, under the key made
    // from the dataset.
    QVERIFY2(FetchAccountPassword(state.account, dataset, store, password, err), qPrintable(err));
    QCOMPARE(password.Bytes(), QByteArray(DavServer::Password));

    // A command in its place takes the stored password out.
    const QString file = env->Path(QStringLiteral("password"));
    TestEnv::WriteFile(file, QByteArray(DavServer::Password) + '\n');
    // The quotes keep a path with blanks in one piece. Setup runs again over the account that is
    // already there.
    QCOMPARE(RunCli(setup + QStringList{QStringLiteral("--password-command"),
                                        QStringLiteral("cat '%1'").arg(file)},
                    QByteArray(), &err),
             0);
    // NotFound and not merely a failure: the store answered, and the entry is gone.
    QCOMPARE(store.Read(SyncSecretKey(dataset), password, err), SecretStore::Result::NotFound);

    // And forget takes it out as well.
    QCOMPARE(RunCli(setup + QStringList{QStringLiteral("--password-stdin")},
                    QByteArray(DavServer::Password) + '\n', &err),
             0);
    // This read makes the check after forget mean something. The step before had removed the
    // entry, so NotFound alone could also come from a setup that stored nothing.
    QCOMPARE(store.Read(SyncSecretKey(dataset), password, err), SecretStore::Result::Ok);
    QCOMPARE(RunCli({QStringLiteral("forget")}, QByteArray(), &err), 0);
    QCOMPARE(store.Read(SyncSecretKey(dataset), password, err), SecretStore::Result::NotFound);
    // Forget removes the sync state too: Missing, where the first load gave Loaded.
    QCOMPARE(LoadSyncState(dataset, state, &err), SyncStateLoad::Missing);
}

QTEST_GUILESS_MAIN(TestSecretStore)
#include "test_secret_store.moc"
