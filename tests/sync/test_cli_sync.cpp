// sync, sync setup, status and forget of tasklane-cli against real servers on loopback ports.
// No desktop secret store is reachable here (the session bus points nowhere), as on a server.
#include "platform/dataset_lock.h"
#include "platform/paths.h"
#include "sync/caldav_client.h"
#include "sync/sync_state.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_env.h"
#include "tests/sync/dav_server.h"

#include <QDir>
#include <QTest>

// Runs tasklane-cli as a child process, for the most part through RunCliOn, and checks its exit
// status, its two output streams and the files it leaves. Two DAV servers, started once in
// initTestCase, are shared by the tests, so calendars made by one test are still there for the
// next. Qt Test runs the slots in the order they are declared, and that order matters here: the
// first setup test needs radicale to have a single calendar for to-dos. Each test makes its own
// TestEnv and dataset folder, so local state does not carry over.
class TestCliSync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void setupFromTheRootPrintsTheCalendar_data();
    void setupFromTheRootPrintsTheCalendar();
    void setupCreatesTheNamedCalendarOnce_data();
    void setupCreatesTheNamedCalendarOnce();
    void wrongPasswordIsAServerError();
    void unreachableServerChangesNothing();
    void passwordStdinNeedsASecretStore();
    void failingPasswordCommand();
    void statusAndForget();
    void datasetInUse();
    void usageErrors_data();
    void usageErrors();
    void syncBothWays_data();
    void syncBothWays();
    void syncFailures();

private:
    // Builds the arguments of a valid sync setup. Tests overwrite entries by position: 3 is the
    // address, 6 the password option, 7 its value. A change in the order of the list breaks them.
    QStringList Setup(const DavServer& server, const QStringList& more = {}) const;

    std::unique_ptr<DavServer> radicale, xandikos;
    // Set in initTestCase and kept as a member, so that the changed environment lasts through the
    // tests and is inherited by the child processes.
    std::optional<ScopedEnv> bus;
};

namespace {
// A dataset folder with one task; its files must come through every sync command unchanged.
QString MakeDataset(const TestEnv& env)
{
    const QString folder = env.MakeFolder(QStringLiteral("Tasks"));
    TestEnv::WriteFile(
        JoinPath(folder, QStringLiteral("tasks.tln")),
        "300\t\t\t\t\t\t\t\t\t\t\r\n0\tWater the plants\t100000\t\t\t\t\t\t\t\t\r\n");
    return folder;
}

// Maps file name to content, so comparing two snapshots shows added, removed and changed files
// alike. Hidden files are asked for explicitly, since entryList leaves them out otherwise.
// Subfolders are not looked into.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, TestEnv::ReadFile(JoinPath(folder, name)));
    return files;
}

// A command that prints the password from a file, as `pass` or `secret-tool` would.
QString PasswordCommand(const char* password)
{
    // Static, so the files last until the test program ends: a stored command is run again by
    // later syncs, long after this call has returned.
    static QTemporaryDir dir;
    // The name comes from the password's hash, so the same password gives the same command string
    // each time. The comparison with state.account.passwordCommand depends on this, and a second
    // password does not overwrite the first one's file.
    const QString file = dir.filePath(QString::number(qHash(QByteArray(password))));
    TestEnv::WriteFile(file, QByteArray(password) + '\n');
    return QStringLiteral("head -n 1 '%1'").arg(file);
}
}  // namespace

// A failed check in this function makes Qt Test skip the test functions, so they can use both
// server pointers without testing them for null.
void TestCliSync::initTestCase()
{
    // No secret store: a session bus that is not there.
    bus.emplace("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=/nonexistent/tasklane-test-bus"));
    radicale = std::make_unique<DavServer>(DavServerKind::Radicale);
    xandikos = std::make_unique<DavServer>(DavServerKind::Xandikos);
    QString error;
    QVERIFY2(radicale->Start(&error), qPrintable(error));
    QVERIFY2(xandikos->Start(&error), qPrintable(error));
    // radicale's calendar for to-dos, beside one for events that setup must pass over.
    CalDavClient client;
    client.SetCredentials(QString::fromLatin1(DavServer::User), SecretBytes(DavServer::Password));
    QVERIFY(
        !client.MakeCalendar(radicale->At(QStringLiteral("/ann/todo/")), QStringLiteral("To do"))
             .IsError());
}

void TestCliSync::cleanupTestCase()
{
    // Resetting an empty pointer does nothing, so this also works when initTestCase stopped before
    // both servers were made.
    radicale.reset();
    xandikos.reset();
}

// Without a calendar in "more", entries 8 and 9 become --calendar and the default name for the
// server's kind. With --calendar in "more", the caller's own pair takes those places instead.
QStringList TestCliSync::Setup(const DavServer& server, const QStringList& more) const
{
    QStringList args{QStringLiteral("sync"),
                     QStringLiteral("setup"),
                     QStringLiteral("--url"),
                     server.Root().toString(),
                     QStringLiteral("--user"),
                     QString::fromLatin1(DavServer::User),
                     QStringLiteral("--password-command"),
                     PasswordCommand(DavServer::Password)};
    // Other tests add calendars to the same servers: each names the one it means.
    if (!more.contains(QLatin1String("--calendar")) && !more.contains(QLatin1String("--any")))
        args += {QStringLiteral("--calendar"), server.Kind() == DavServerKind::Radicale
                                                   ? QStringLiteral("To do")
                                                   : QStringLiteral("calendar")};
    for (const QString& m : more) {
        // --any is a mark for this helper alone: it suppresses the default calendar name and is
        // dropped here, so the command line does not contain it.
        if (m != QLatin1String("--any"))
            args.append(m);
    }
    return args;
}

// The server column is an index, 0 for radicale and 1 for xandikos, which the test body turns into
// one of the two members. Two more data functions reuse these rows; their tests fetch the index
// and leave the calendar column alone.
void TestCliSync::setupFromTheRootPrintsTheCalendar_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<QString>("calendar");
    QTest::newRow("radicale") << 0 << QStringLiteral("/ann/todo/");
    QTest::newRow("xandikos") << 1 << QStringLiteral("/user/calendars/calendar/");
}

void TestCliSync::setupFromTheRootPrintsTheCalendar()
{
    QFETCH(int, server);
    QFETCH(QString, calendar);
    const DavServer& s = server == 0 ? *radicale : *xandikos;
    TestEnv env;
    const QString dataset = MakeDataset(env);
    const auto before = Snapshot(dataset);

    // No name: the only calendar for to-dos (this test runs before others add calendars).
    const CliRun run = RunCliOn(dataset, Setup(s, {QStringLiteral("--any")}));
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // The whole of standard output is compared: the address and one newline. Any extra message
    // there would fail the test; notices belong on standard error.
    QCOMPARE(run.out, s.At(calendar).toString() + u'\n');

    SyncState state;
    QString error;
    // The state is read in the test process with the program's own loader, so this also checks
    // that SyncStatePath gives the same place here as in the child process.
    QCOMPARE(LoadSyncState(dataset, state, &error), SyncStateLoad::Loaded);
    QCOMPARE(state.account.collection, s.At(calendar).toString());
    QCOMPARE(state.account.user, QString::fromLatin1(DavServer::User));
    QCOMPARE(state.account.passwordCommand, PasswordCommand(DavServer::Password));
    // The password itself is nowhere: not in the state, the settings, the output.
    QVERIFY(!TestEnv::ReadFile(SyncStatePath(dataset)).contains("pass word"));
    // The searched text is written out here, not taken from DavServer::Password. It has to stay a
    // part of that constant, or these three checks would pass without testing anything.
    QVERIFY(!TestEnv::ReadFile(env.ConfigFile()).contains("pass word"));
    QVERIFY(!run.err.contains(QLatin1String("pass word")));
    // The dataset folder is the user's: nothing of the sync goes there, the lock file aside.
    auto after = Snapshot(dataset);
    // Running a command may leave the lock file behind, and it was not in the first snapshot.
    // Removing a key that is absent does no harm.
    after.remove(QString::fromLatin1(DatasetLock::FileName));
    QCOMPARE(after, before);
}

void TestCliSync::setupCreatesTheNamedCalendarOnce_data()
{
    setupFromTheRootPrintsTheCalendar_data();
}

void TestCliSync::setupCreatesTheNamedCalendarOnce()
{
    QFETCH(int, server);
    const DavServer& s = server == 0 ? *radicale : *xandikos;
    TestEnv env;
    const QString dataset = MakeDataset(env);
    // The ampersand has to be escaped in the XML sent to the server and come back as one
    // character. With the index added, the names are "Home & garden 0" and "Home & garden 1".
    const QString name = QStringLiteral("Home & garden %1").arg(server);
    const CliRun made = RunCliOn(dataset, Setup(s, {QStringLiteral("--calendar"), name}));
    QVERIFY2(made.status == 0, qPrintable(made.err));
    QVERIFY(made.err.contains(QLatin1String("created")));
    const QUrl url(made.out.trimmed());
    // The rest of the path is not fixed by the test, so just the server's root is compared.
    QVERIFY(url.toString().startsWith(s.Root().toString()));

    CalDavClient client;
    client.SetCredentials(QString::fromLatin1(DavServer::User), SecretBytes(DavServer::Password));
    // The collection is read back with a separate client, so the name and components checked below
    // come from the server and not from what the command reported.
    const DavCollectionResult r = client.ReadCollection(url);
    QVERIFY2(!r.error.IsError(), qPrintable(r.error.message));
    QCOMPARE(r.collection.displayName, name);
    // xandikos keeps every component whatever it is asked for; radicale keeps to-dos only.
    QVERIFY(r.collection.HoldsTodos());
    if (s.Kind() == DavServerKind::Radicale)
        QCOMPARE(r.collection.components, QStringList{QStringLiteral("VTODO")});

    // Named again (from the principal this time), it is found, not made a second time.
    QStringList again = Setup(s, {QStringLiteral("--calendar"), name});
    // Entry 3 is the value of --url. The same list is used twice more, first with the principal's
    // address and then with the collection's.
    again[3] = s.Principal().toString();
    const CliRun found = RunCliOn(dataset, again);
    QVERIFY2(found.status == 0, qPrintable(found.err));
    QCOMPARE(found.out.trimmed(), url.toString());
    QVERIFY(!found.err.contains(QLatin1String("created")));

    // From the collection's own address it is taken as it is.
    again[3] = url.toString();
    QCOMPARE(RunCliOn(dataset, again).out.trimmed(), url.toString());
}

void TestCliSync::wrongPasswordIsAServerError()
{
    // xandikos asks for no password: radicale only.
    TestEnv env;
    const QString dataset = MakeDataset(env);
    QStringList args = Setup(*radicale);
    // Entry 7 is the password command. The command itself succeeds, so the refusal has to come
    // from the server.
    args[7] = PasswordCommand("wrong-one");
    const CliRun run = RunCliOn(dataset, args);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QLatin1String("refused the user name or the password (HTTP 401)")),
             qPrintable(run.err));
    QVERIFY(!run.err.contains(QLatin1String("wrong-one")));
    // A refused setup must leave no account behind, otherwise a later sync would find one that had
    // never worked.
    QVERIFY(!QFileInfo::exists(SyncStatePath(dataset)));
}

void TestCliSync::unreachableServerChangesNothing()
{
    TestEnv env;
    const QString dataset = MakeDataset(env);
    // A working setup comes first, so that there is a stored account which the failed second setup
    // could damage.
    QVERIFY(RunCliOn(dataset, Setup(*xandikos)).status == 0);
    const QByteArray before = TestEnv::ReadFile(SyncStatePath(dataset));

    QStringList args = Setup(*xandikos);
    // The host stays the same and the port is one from FreePort, where no server of this test
    // listens. The connection fails before any HTTP answer, hence status 4 and not the 2 of a
    // refused password.
    args[3] = QStringLiteral("http://127.0.0.1:%1/").arg(DavServer::FreePort());
    const CliRun run = RunCliOn(dataset, args);
    QCOMPARE(run.status, 4);
    QVERIFY2(run.err.contains(QLatin1String("cannot be reached")), qPrintable(run.err));
    QCOMPARE(TestEnv::ReadFile(SyncStatePath(dataset)), before);
}

void TestCliSync::passwordStdinNeedsASecretStore()
{
    TestEnv env;
    const QString dataset = MakeDataset(env);
    QStringList args = Setup(*radicale);
    // Entry 6 becomes --password-stdin, which takes no value, so the old command at 7 has to go as
    // well. After that, --calendar is entry 7 and "To do" entry 8.
    args.replace(6, QStringLiteral("--password-stdin"));
    args.removeAt(7);
    // The process is started by hand because this test has to write the password to its standard
    // input.
    QProcess p;
    p.start(QStringLiteral(TEST_BIN_DIR "/tasklane-cli"),
            QStringList{QStringLiteral("--dataset"), dataset} + args);
    p.write(QByteArray(DavServer::Password) + '\n');
    // Closing the channel gives the child an end of file, so it cannot hang waiting for more
    // input.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), 2);
    QVERIFY2(err.contains(QLatin1String("no secret store")), qPrintable(err));
    QVERIFY2(err.contains(QLatin1String("--password-command")), qPrintable(err));
    QVERIFY(!QFileInfo::exists(SyncStatePath(dataset)));
}

void TestCliSync::failingPasswordCommand()
{
    TestEnv env;
    const QString dataset = MakeDataset(env);
    QStringList args = Setup(*xandikos);
    // Two ways to fail: a command that exits with 3, and one that exits with 0 but prints nothing.
    // "exit" is a shell builtin, so the first case also needs the command to go through a shell.
    // An empty password counts as an error even though the command itself succeeded.
    for (const auto& [command, words] :
         {std::pair{QStringLiteral("exit 3"), QStringLiteral("exit status 3")},
          std::pair{QStringLiteral("true"), QStringLiteral("printed no password")}}) {
        args[7] = command;
        const CliRun run = RunCliOn(dataset, args);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(words), qPrintable(run.err));
    }
    QVERIFY(!QFileInfo::exists(SyncStatePath(dataset)));
}

// Goes through the life of an account: none, set up, with a sync recorded, forgotten, and
// forgotten again. The dataset snapshot from the start is compared at the very end.
void TestCliSync::statusAndForget()
{
    TestEnv env;
    const QString dataset = MakeDataset(env);
    const auto before = Snapshot(dataset);
    const QStringList status{QStringLiteral("sync"), QStringLiteral("status")};
    const QStringList forget{QStringLiteral("sync"), QStringLiteral("forget")};
    CliRun run = RunCliOn(dataset, status);
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains(QLatin1String("No sync account")));

    QCOMPARE(RunCliOn(dataset, Setup(*radicale)).status, 0);
    // What the engine keeps after a sync shows as well.
    SyncState state;
    QString error;
    QCOMPARE(LoadSyncState(dataset, state, &error), SyncStateLoad::Loaded);
    // Stored in UTC but shown in local time, so the expected text below is converted too. In a
    // zone one hour ahead of UTC, 09:30 has to appear as 10:30.
    state.lastSync = QDateTime(QDate(2027, 1, 5), QTime(9, 30), Qt::UTC);
    // A made-up item that was never sent to the server. It is the single entry in the state, which
    // is why the status must report 1 agreed task.
    state.items.insert(
        QStringLiteral("u1"),
        {QStringLiteral("/ann/todo/u1.ics"), QStringLiteral("\"1\""), QByteArray("x"), {}, false});
    QVERIFY(SaveSyncState(dataset, state, &error));
    run = RunCliOn(dataset, status);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("Account: ann on ") + radicale->Root().toString()),
             qPrintable(run.out));
    QVERIFY(run.out.contains(QStringLiteral("Collection: ") +
                             radicale->At(QStringLiteral("/ann/todo/")).toString()));
    QVERIFY(run.out.contains(
        QStringLiteral("Last successful sync: ") +
        state.lastSync.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    QVERIFY(run.out.contains(QLatin1String("Tasks agreed with the server: 1")));
    // Just the label is checked here; syncBothWays checks a count after it.
    QVERIFY(run.out.contains(QLatin1String("Local changes not yet sent: ")));

    run = RunCliOn(dataset, forget);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(SyncStatePath(dataset)));
    QVERIFY(RunCliOn(dataset, status).out.contains(QLatin1String("No sync account")));
    QCOMPARE(RunCliOn(dataset, forget).status, 0);  // nothing left to forget
    auto after = Snapshot(dataset);
    after.remove(QString::fromLatin1(DatasetLock::FileName));
    QCOMPARE(after, before);  // the tasks stay
}

void TestCliSync::datasetInUse()
{
    TestEnv env;
    const QString dataset = MakeDataset(env);
    QCOMPARE(RunCliOn(dataset, Setup(*xandikos)).status, 0);
    // The lock is taken after the first setup, because setup needs the lock itself, as the status
    // 3 below shows. That first account also gives forget something it could wrongly remove.
    DatasetLock lock;
    QVERIFY(lock.Open(dataset));
    QCOMPARE(RunCliOn(dataset, Setup(*xandikos)).status, 3);
    QCOMPARE(RunCliOn(dataset, {QStringLiteral("sync"), QStringLiteral("forget")}).status, 3);
    // Reading goes on while the program has the dataset.
    QCOMPARE(RunCliOn(dataset, {QStringLiteral("sync"), QStringLiteral("status")}).status, 0);
    QVERIFY(QFileInfo::exists(SyncStatePath(dataset)));
}

void TestCliSync::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("problem");
    // A well-formed address for the rows whose mistake lies elsewhere. The arguments must be
    // rejected with status 1 before a connection matters; an attempt to connect that failed would
    // give 4.
    const QString url = QStringLiteral("http://127.0.0.1:1/");
    const QString u = QStringLiteral("--user"), ann = QStringLiteral("ann");
    const QString pc = QStringLiteral("--password-command"), cmd = QStringLiteral("echo x");
    const QString s = QStringLiteral("sync"), setup = QStringLiteral("setup");
    const QString urlOpt = QStringLiteral("--url");
    QTest::newRow("two actions") << QStringList{s, QStringLiteral("status"),
                                                QStringLiteral("forget")}
                                 << QStringLiteral("setup, status or forget");
    QTest::newRow("no url") << QStringList{s, setup, u, ann, pc, cmd} << QStringLiteral("--url");
    QTest::newRow("not http") << QStringList{s, setup, urlOpt, QStringLiteral("ftp://h/"),
                                             u, ann,   pc,     cmd}
                              << QStringLiteral("https://");
    QTest::newRow("password in the url")
        << QStringList{s, setup, urlOpt, QStringLiteral("http://ann:secret@h/"), u, ann, pc, cmd}
        << QStringLiteral("not in the address");
    QTest::newRow("no user") << QStringList{s, setup, urlOpt, url, pc, cmd}
                             << QStringLiteral("--user");
    // With neither password option given, the message has to name --password-stdin; the next row
    // gives both options and expects the same words.
    QTest::newRow("no password") << QStringList{s, setup, urlOpt, url, u, ann}
                                 << QStringLiteral("--password-stdin");
    QTest::newRow("two passwords")
        << QStringList{s, setup, urlOpt, url, u, ann, pc, cmd, QStringLiteral("--password-stdin")}
        << QStringLiteral("--password-stdin");
    // "AB:CD" has the right form, hex pairs with a colon, but 4 digits where 64 are wanted.
    QTest::newRow("bad fingerprint") << QStringList{s,
                                                    setup,
                                                    urlOpt,
                                                    url,
                                                    u,
                                                    ann,
                                                    pc,
                                                    cmd,
                                                    QStringLiteral("--trust-fingerprint"),
                                                    QStringLiteral("AB:CD")}
                                     << QStringLiteral("64 hex digits");
    // --url is a valid option, but not for this action, so the message has to point to sync setup.
    QTest::newRow("setup option on status")
        << QStringList{s, QStringLiteral("status"), urlOpt, url} << QStringLiteral("sync setup");
}

void TestCliSync::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, problem);
    TestEnv env;
    const QString dataset = MakeDataset(env);
    const CliRun run = RunCliOn(dataset, args);
    QCOMPARE(run.status, 1);
    // The problem column holds a fragment of the message, so the wording around it may change
    // freely.
    QVERIFY2(run.err.contains(problem), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(SyncStatePath(dataset)));
}

void TestCliSync::syncBothWays_data()
{
    setupFromTheRootPrintsTheCalendar_data();
}

void TestCliSync::syncBothWays()
{
    QFETCH(int, server);
    const DavServer& s = server == 0 ? *radicale : *xandikos;
    TestEnv env;
    const QString dataset = MakeDataset(env);
    const QString other = env.MakeFolder(QStringLiteral("Other"));
    // A calendar of its own for each server, "Both ways 0" or "Both ways 1", so that it starts
    // empty and the counts below are exact.
    const QString calendar = QStringLiteral("Both ways %1").arg(server);
    // The first pass creates the calendar and the second finds it by name, which puts both folders
    // on the same collection.
    for (const QString& folder : {dataset, other})
        QCOMPARE(RunCliOn(folder, Setup(s, {QStringLiteral("--calendar"), calendar})).status, 0);
    const QStringList sync{QStringLiteral("sync")};
    const QString nothing =
        QStringLiteral("sync: sent 0, received 0, deleted here 0, deleted there 0, conflicts 0\n");

    CliRun run = RunCliOn(dataset, sync);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(
        run.out,
        QStringLiteral("sync: sent 1, received 0, deleted here 0, deleted there 0, conflicts 0\n"));
    // The task has its UID in the spare field now, on disk.
    const QList<QByteArray> lines =
        TestEnv::ReadFile(JoinPath(dataset, QStringLiteral("tasks.tln"))).split('\n');
    // trimmed() takes off the carriage return left by the split, but trailing tabs too, so this
    // checks that the UID is the last text on the task's line.
    QVERIFY(lines[1].trimmed().endsWith("@tasklane"));
    // A second sync right away must find nothing to do: writing the UID into the file must not
    // count as a local change.
    QCOMPARE(RunCliOn(dataset, sync).out, nothing);

    // Added with an account, a task has its UID at once; it is a change not yet sent.
    QCOMPARE(RunCliOn(dataset, {QStringLiteral("add"), QStringLiteral("--name"),
                                QStringLiteral("Feed the cat")})
                 .status,
             0);
    // Two occurrences, one for each task: the first task must not get a second UID.
    QVERIFY(TestEnv::ReadFile(JoinPath(dataset, QStringLiteral("tasks.tln"))).count("@tasklane") ==
            2);
    run = RunCliOn(dataset, {QStringLiteral("sync"), QStringLiteral("status")});
    QVERIFY2(run.out.contains(QLatin1String("Local changes not yet sent: 1")), qPrintable(run.out));
    QVERIFY(RunCliOn(dataset, sync).out.startsWith(QLatin1String("sync: sent 1, received 0")));

    // The other dataset on the same calendar receives both; deleted there, gone here.
    run = RunCliOn(other, sync);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.out.startsWith(QLatin1String("sync: sent 0, received 2,")), qPrintable(run.out));
    QCOMPARE(RunCliOn(other, {QStringLiteral("delete"), QStringLiteral("--name"),
                              QStringLiteral("Feed the cat")})
                 .status,
             0);
    // The order of these two syncs matters. The deletion has to reach the server from the other
    // folder before this dataset can learn of it.
    QVERIFY(RunCliOn(other, sync).out.contains(QLatin1String("deleted there 1")));
    QVERIFY(RunCliOn(dataset, sync).out.contains(QLatin1String("deleted here 1")));
    QVERIFY(!TestEnv::ReadFile(JoinPath(dataset, QStringLiteral("tasks.tln")))
                 .contains("Feed the cat"));
}

void TestCliSync::syncFailures()
{
    TestEnv env;
    const QString dataset = MakeDataset(env);
    const QString tasks = JoinPath(dataset, QStringLiteral("tasks.tln"));
    const QStringList sync{QStringLiteral("sync")};
    CliRun run = RunCliOn(dataset, sync);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QLatin1String("No sync account")), qPrintable(run.err));

    // Unreachable at the first sync: status 4, and the tasks file as it was (no UIDs yet).
    QCOMPARE(RunCliOn(dataset, Setup(*radicale)).status, 0);
    // The stored account is edited directly, since setup against an unreachable server fails
    // without saving anything. The real collection address is kept for the next case.
    SyncState state;
    QString error;
    QCOMPARE(LoadSyncState(dataset, state, &error), SyncStateLoad::Loaded);
    const QString collection = state.account.collection;
    state.account.collection =
        QStringLiteral("http://127.0.0.1:%1/ann/todo/").arg(DavServer::FreePort());
    QVERIFY(SaveSyncState(dataset, state, &error));
    // Read after setup and before the first sync. The task has no UID yet, so a sync that wrote
    // UIDs before reaching the server would show up as a difference.
    const QByteArray before = TestEnv::ReadFile(tasks);
    run = RunCliOn(dataset, sync);
    QCOMPARE(run.status, 4);
    QVERIFY2(run.err.contains(QLatin1String("cannot be reached")), qPrintable(run.err));
    // The summary line with the counts must not appear for a failed sync.
    QVERIFY(run.out.isEmpty());
    QCOMPARE(TestEnv::ReadFile(tasks), before);

    // Refused password: the server's status in words, nothing changed.
    state.account.collection = collection;
    state.account.passwordCommand = PasswordCommand("wrong-one");
    QVERIFY(SaveSyncState(dataset, state, &error));
    run = RunCliOn(dataset, sync);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QLatin1String("(HTTP 401)")), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(TestEnv::ReadFile(tasks), before);

    DatasetLock lock;
    QVERIFY(lock.Open(dataset));
    // The account still has the wrong password, which gave 2 a moment ago. Getting 3 now shows
    // that the lock is tested before the server's refusal can decide the result.
    QCOMPARE(RunCliOn(dataset, sync).status, 3);
}

// The guiless form makes a QCoreApplication, which gives the network code an event loop without
// needing a display. The .moc file is included because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestCliSync)
#include "test_cli_sync.moc"
