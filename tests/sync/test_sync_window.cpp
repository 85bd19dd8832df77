// The window's sync against a radicale on a loopback port: the account set up through the
// dialog, syncs at start, after a change and from the server, typing during a sync, the bounded
// wait at exit and a failure told once. The desktop's secret store is a gnome-keyring of the
// test's own; most tests give the password through a command, as on a server.
#include "alarms/snoozed_alarms.h"
#include "alarms/ui/alarm_controller.h"
#include "app/main_window.h"
#include "base/message_ids.h"
#include "editing/ui/undo_controller.h"
#include "platform/paths.h"
#include "shell/command_ids.h"
#include "store/string_table.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "sync/caldav_client.h"
#include "sync/credentials.h"
#include "sync/sync_engine.h"
#include "sync/sync_state.h"
#include "sync/ui/sync_controller.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/widget_helpers.h"
#include "tests/sync/dav_server.h"
#include "tests/sync/session_keyring.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

class TestSyncWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void setUpInTheDialogAndSyncBothWays();
    void typingDuringASyncLosesNothing();
    void exitWaitsAtMostItsBound();
    void failureOpensABoxOnce();
    void snoozeOutlivesTheFirstUids();
    void typedPasswordGoesToTheSecretStoreAndGoesAgain();
    void unverifiedCertificateNeedsAConfirmation_data();
    void unverifiedCertificateNeedsAConfirmation();

private:
    std::unique_ptr<DavServer> server;
    std::unique_ptr<SessionKeyring> keyring;
};

namespace {
const int SyncWaitMs = 20000;

// A command that prints the password, as `pass` would.
QString PasswordCommand()
{
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("password"));
    TestEnv::WriteFile(file, QByteArray(DavServer::Password) + '\n');
    return QStringLiteral("head -n 1 '%1'").arg(file);
}

CalDavClient& Client()
{
    static CalDavClient client;
    client.SetCredentials(QString::fromLatin1(DavServer::User), SecretBytes(DavServer::Password));
    return client;
}

// The summaries of the calendar's to-dos.
QStringList Summaries(const QUrl& calendar)
{
    const DavListResult listed = Client().ListTodos(calendar);
    QStringList hrefs;
    for (const DavItem& item : listed.items)
        hrefs.append(item.href);
    QStringList names;
    for (const DavObject& o : Client().Multiget(calendar, hrefs).objects) {
        for (const QByteArray& line : o.data.split('\n')) {
            if (line.startsWith("SUMMARY:"))
                names.append(QString::fromUtf8(line.mid(8).trimmed()));
        }
    }
    names.sort();
    return names;
}

void PutTodo(const QUrl& calendar, const QString& uid, const QString& summary,
             const QByteArray& more = QByteArray())
{
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//other//EN\r\n"
                            "BEGIN:VTODO\r\nUID:" +
                            uid.toUtf8() +
                            "\r\nDTSTAMP:20270101T090000Z\r\nSUMMARY:" + summary.toUtf8() + "\r\n" +
                            more + "END:VTODO\r\nEND:VCALENDAR\r\n";
    const DavWriteResult r =
        Client().Put(calendar.resolved(QUrl(uid + QStringLiteral(".ics"))), text, QString());
    QVERIFY2(r.outcome == DavWriteResult::Outcome::Done, qPrintable(r.error.message));
}

QStringList TaskNames(const Workspace& ws)
{
    QStringList names;
    for (int r = 0; r < ws.tasks.RowCount(); ++r) {
        if (!ws.tasks.Cell(TaskField::TaskName, r).isEmpty())
            names.append(ws.tasks.Cell(TaskField::TaskName, r));
    }
    names.sort();
    return names;
}

// Every file of a folder and below, joined.
QByteArray AllFiles(const QString& folder)
{
    QByteArray all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        all += TestEnv::ReadFile(it.next());
    return all;
}

struct Fixture : HomeDatasetFixture {
    DialogScript script;
    std::unique_ptr<MainWindow> window;

    explicit Fixture(
        const QByteArray& tasks =
            "300\t\t\t\t\t\t\t\t\t\t\r\n0\tWater the plants\t100000\t\t\t\t\t\t\t\t\r\n")
    {
        Write("tasks.tln", tasks);
    }

    // An account kept as the dialog keeps it, before the window starts.
    void Account(const QUrl& calendar, bool atStartAndExit)
    {
        SyncState state;
        state.account.server = calendar.toString();
        state.account.user = QString::fromLatin1(DavServer::User);
        state.account.collection = calendar.toString(QUrl::FullyEncoded);
        state.account.passwordCommand = PasswordCommand();
        state.account.syncAtStartAndExit = atStartAndExit;
        QVERIFY(SaveSyncState(folder, state, nullptr));
    }

    void Open()
    {
        window = std::make_unique<MainWindow>(store, clock, language, &prompts);
        window->SetModalRunner(script.Runner());
        QVERIFY(window->Start());
        window->Sync().SetChangeDelay(200);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Waits for the sync running or about to start.
    void WaitForSync(QSignalSpy& spy, int count = 1)
    {
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= count, SyncWaitMs);
    }

    QString Status() const { return window->Sync().StatusLabel()->text(); }
};

QUrl MakeCalendar(const DavServer& server, const QString& path)
{
    const QUrl url = server.At(path);
    const DavError e = Client().MakeCalendar(url, path.section(u'/', -2, -2));
    if (e.IsError())
        qWarning("%s", qPrintable(e.message));
    return url;
}
}  // namespace

void TestSyncWindow::initTestCase()
{
    keyring = std::make_unique<SessionKeyring>();
    QString error;
    QVERIFY2(keyring->Start(&error), qPrintable(error));
    server = std::make_unique<DavServer>(DavServerKind::Radicale);
    QVERIFY2(server->Start(&error), qPrintable(error));
    // Two calendars, so that the dialog has to be told which one.
    MakeCalendar(*server, QStringLiteral("/ann/home/"));
    MakeCalendar(*server, QStringLiteral("/ann/work/"));
}

void TestSyncWindow::cleanupTestCase()
{
    server.reset();
    keyring.reset();
}

void TestSyncWindow::setUpInTheDialogAndSyncBothWays()
{
    Fixture f;
    f.Open();
    const QUrl calendar = server->At(QStringLiteral("/ann/work/"));
    QSignalSpy synced(&f.window->Sync(), &SyncController::Synchronized);
    f.script.Then([&](QDialog& d) {
        FindWidget<QLineEdit>(&d, "editServer")->setText(server->Root().toString());
        FindWidget<QLineEdit>(&d, "editUser")->setText(QString::fromLatin1(DavServer::User));
        FindWidget<QRadioButton>(&d, "rbPasswordCommand")->setChecked(true);
        FindWidget<QLineEdit>(&d, "editPasswordCommand")->setText(PasswordCommand());
        Click(d, "btnTest");
        auto* calendars = FindWidget<QComboBox>(&d, "cbCalendar");
        // Both calendars and the new one.
        QTRY_COMPARE_WITH_TIMEOUT(calendars->count(), 3, SyncWaitMs);
        calendars->setCurrentIndex(calendars->findText(QStringLiteral("work")));
        FindWidget<QCheckBox>(&d, "cbStartExit")->setChecked(true);
        Click(d, "btnOK");
        QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), SyncWaitMs);
    });
    f.window->Commands().Find(cmd::Synchronize)->trigger();
    QVERIFY(f.script.Done());
    QVERIFY(f.window->Sync().HasAccount());
    QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messages.join(u'\n')));
    // No password in the account file.
    QVERIFY(!TestEnv::ReadFile(SyncStatePath(f.folder)).contains(DavServer::Password));

    // The first sync follows the set-up.
    f.WaitForSync(synced);
    QCOMPARE(Summaries(calendar), QStringList{QStringLiteral("Water the plants")});
    QVERIFY2(f.Status().startsWith(QStringLiteral("Synchronized")), qPrintable(f.Status()));

    // A change here reaches the server after the short delay, without a sync asked for.
    Workspace& ws = f.window->Work();
    ws.tasks.SetCell(TaskField::TaskName, 0, QStringLiteral("Water the roses"));
    f.window->AfterTaskChange({TaskChangeKind::Changed, 0, false});
    f.WaitForSync(synced, 2);
    QCOMPARE(Summaries(calendar), QStringList{QStringLiteral("Water the roses")});

    // A to-do from another client shows in the list at the next sync (here: at the next start).
    PutTodo(calendar, QStringLiteral("from-phone@example.com"), QStringLiteral("Call Bob"));
    f.window->close();
    f.window.reset();
    f.Open();
    QSignalSpy again(&f.window->Sync(), &SyncController::Synchronized);
    f.WaitForSync(again);
    const QStringList expected{QStringLiteral("Call Bob"), QStringLiteral("Water the roses")};
    QCOMPARE(TaskNames(f.window->Work()), expected);
    QCOMPARE(
        f.window->findChild<QAbstractItemView*>(QStringLiteral("ViewGrid"))->model()->rowCount(),
        2);
    // And it is in the file, not only in memory.
    QVERIFY(f.Read("tasks.tln").contains("Call Bob"));
    // What a sync brings comes through the task store like any change: a step of its own,
    // which takes it back.
    PutTodo(calendar, QStringLiteral("cat@example.com"), QStringLiteral("Feed the cat"));
    f.window->Sync().SyncNow();
    f.WaitForSync(again, 2);
    QCOMPARE(f.window->Undo().History().UndoLabel(), msg::UndoSync);
    f.window->Commands().Find(cmd::Undo)->trigger();
    QCOMPARE(TaskNames(f.window->Work()), expected);
}

void TestSyncWindow::typingDuringASyncLosesNothing()
{
    const QUrl calendar = MakeCalendar(*server, QStringLiteral("/ann/typing/"));
    Fixture f;
    f.Account(calendar, true);
    f.Open();
    QSignalSpy synced(&f.window->Sync(), &SyncController::Synchronized);
    f.WaitForSync(synced);
    // A task arrives from the server while the user types the notes of another; the server is
    // held up so that the typing falls inside the sync. The new task sorts first (high priority).
    PutTodo(calendar, QStringLiteral("second@example.com"), QStringLiteral("Mow the lawn"),
            "PRIORITY:1\r\n");
    auto* notes = FindWidget<QPlainTextEdit>(f.window.get(), "memoPreview");
    notes->setFocus();
    server->Pause();
    f.window->Sync().SyncNow();
    QVERIFY(f.window->Sync().Running());
    QTest::keyClicks(notes, QStringLiteral("first half "));
    QTest::qWait(300);
    QTest::keyClicks(notes, QStringLiteral("second half"));
    server->Resume();
    f.WaitForSync(synced, 2);
    // The list stays on the task being typed into.
    Workspace& ws = f.window->Work();
    const int current = f.window->CurrentViewRow();
    QCOMPARE(ws.view.Cell(TaskField::TaskName, current), QStringLiteral("Water the plants"));
    QCOMPARE(notes->toPlainText(), QStringLiteral("first half second half"));
    // The cursor stays at the end of what was typed.
    QCOMPARE(notes->textCursor().position(), int(notes->toPlainText().size()));
    QTest::keyClicks(notes, QStringLiteral("!"));
    QCOMPARE(notes->toPlainText(), QStringLiteral("first half second half!"));
    QVERIFY(TaskNames(ws).contains(QStringLiteral("Mow the lawn")));
    QCOMPARE(ws.view.Cell(TaskField::TaskName, 0), QStringLiteral("Mow the lawn"));
    // The typed notes reach the task, and with the next sync the server.
    f.window->CommitNotes();
    SyncState state;
    QCOMPARE(LoadSyncState(f.folder, state, nullptr), SyncStateLoad::Loaded);
    QCOMPARE(CountLocalChanges(f.window->Work().tasks, state), 1);
    f.window->Sync().SyncNow();
    f.WaitForSync(synced, 3);
    QCOMPARE(LoadSyncState(f.folder, state, nullptr), SyncStateLoad::Loaded);
    QCOMPARE(CountLocalChanges(f.window->Work().tasks, state), 0);
}

void TestSyncWindow::exitWaitsAtMostItsBound()
{
    // A server of this test's own: it is stopped with a signal and not woken again.
    DavServer silent(DavServerKind::Radicale);
    QString error;
    QVERIFY2(silent.Start(&error), qPrintable(error));
    const QUrl calendar = MakeCalendar(silent, QStringLiteral("/ann/exit/"));
    Fixture f;
    f.Account(calendar, true);
    f.Open();
    QSignalSpy synced(&f.window->Sync(), &SyncController::Synchronized);
    f.WaitForSync(synced);
    Workspace& ws = f.window->Work();
    ws.tasks.SetCell(TaskField::TaskName, 0, QStringLiteral("Water the ferns"));
    f.window->AfterTaskChange({TaskChangeKind::Changed, 0, false});
    // A server that takes the connection and answers nothing.
    silent.Pause();
    QElapsedTimer clock;
    clock.start();
    f.window->close();
    f.window.reset();
    const qint64 took = clock.elapsed();
    QVERIFY2(took < 5000 + 1000, qPrintable(QString::number(took)));
    // The change was saved here and waits for the next sync: the agreed text is the old one.
    QVERIFY(f.Read("tasks.tln").contains("Water the ferns"));
    SyncState state;
    QCOMPARE(LoadSyncState(f.folder, state, nullptr), SyncStateLoad::Loaded);
    QCOMPARE(state.items.size(), 1);
    QVERIFY(state.items.first().agreedText.contains("Water the plants"));
}

void TestSyncWindow::failureOpensABoxOnce()
{
    Fixture f;
    // Nobody listens there.
    f.Account(QUrl(QStringLiteral("http://127.0.0.1:%1/ann/none/").arg(DavServer::FreePort())),
              true);
    f.Open();
    QSignalSpy synced(&f.window->Sync(), &SyncController::Synchronized);
    f.WaitForSync(synced);
    f.window->Sync().SyncNow();
    f.WaitForSync(synced, 2);
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY2(f.Status().startsWith(QStringLiteral("Sync failed")), qPrintable(f.Status()));
    // The tasks stay as they were.
    QCOMPARE(TaskNames(f.window->Work()), QStringList{QStringLiteral("Water the plants")});
}

void TestSyncWindow::typedPasswordGoesToTheSecretStoreAndGoesAgain()
{
    const QUrl calendar = MakeCalendar(*server, QStringLiteral("/ann/stored/"));
    Fixture f;
    f.Open();
    KeychainStore secrets(5000);
    const QString key = SyncSecretKey(f.folder);
    SecretBytes kept;
    QString why;
    QSignalSpy synced(&f.window->Sync(), &SyncController::Synchronized);
    auto fill = [&](QDialog& d, const QByteArray& password) {
        FindWidget<QLineEdit>(&d, "editServer")->setText(calendar.toString());
        FindWidget<QLineEdit>(&d, "editUser")->setText(QString::fromLatin1(DavServer::User));
        FindWidget<QLineEdit>(&d, "editPassword")->setText(QString::fromUtf8(password));
        Click(d, "btnOK");
    };
    // A wrong password is told in the dialog and not kept; the right one is kept in the store.
    f.script.Then([&](QDialog& d) {
        fill(d, "wrong");
        auto* told = FindWidget<QLabel>(&d, "lblStatus");
        QTRY_VERIFY_WITH_TIMEOUT(FindWidget<QPushButton>(&d, "btnOK")->isEnabled(), SyncWaitMs);
        QVERIFY2(d.isVisible(), qPrintable(told->text()));
        QCOMPARE(secrets.Read(key, kept, why), SecretStore::Result::NotFound);
        fill(d, DavServer::Password);
        QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), SyncWaitMs);
    });
    f.window->Commands().Find(cmd::Synchronize)->trigger();
    QVERIFY(f.script.Done());
    QCOMPARE(secrets.Read(key, kept, why), SecretStore::Result::Ok);
    QCOMPARE(kept.Bytes(), QByteArray(DavServer::Password));
    // The sync reads it from there.
    f.WaitForSync(synced);
    QCOMPARE(Summaries(calendar), QStringList{QStringLiteral("Water the plants")});
    QVERIFY2(f.Status().startsWith(QStringLiteral("Synchronized")), qPrintable(f.Status()));
    // Nowhere else: not in the settings, the program data folder or the dataset.
    QVERIFY(!AllFiles(f.env.Path()).contains(DavServer::Password));

    // Forget account takes it out of the store with the account.
    f.prompts.QueueAnswer(Answer::Yes);
    f.script.Then([&](QDialog& d) { Click(d, "btnForget"); });
    f.window->Commands().Find(cmd::Synchronize)->trigger();
    QVERIFY(f.script.Done());
    QVERIFY(!f.window->Sync().HasAccount());
    SyncState left;
    QCOMPARE(LoadSyncState(f.folder, left, nullptr), SyncStateLoad::Missing);
    QTRY_COMPARE_WITH_TIMEOUT(secrets.Read(key, kept, why), SecretStore::Result::NotFound, 10000);
}

void TestSyncWindow::unverifiedCertificateNeedsAConfirmation_data()
{
    QTest::addColumn<bool>("trust");
    QTest::newRow("trusted") << true;
    QTest::newRow("refused") << false;
}

void TestSyncWindow::unverifiedCertificateNeedsAConfirmation()
{
    QFETCH(bool, trust);
    DavServer tls(DavServerKind::Radicale, true);
    QString error;
    QVERIFY2(tls.Start(&error), qPrintable(error));
    Fixture f;
    f.Open();
    f.prompts.QueueAnswer(trust ? Answer::Yes : Answer::No);
    f.script.Then([&](QDialog& d) {
        FindWidget<QLineEdit>(&d, "editServer")->setText(tls.Root().toString());
        FindWidget<QLineEdit>(&d, "editUser")->setText(QString::fromLatin1(DavServer::User));
        FindWidget<QRadioButton>(&d, "rbPasswordCommand")->setChecked(true);
        FindWidget<QLineEdit>(&d, "editPasswordCommand")->setText(PasswordCommand());
        FindWidget<QLineEdit>(&d, "editNewCalendar")->setText(QStringLiteral("Tasks"));
        Click(d, "btnOK");
        // The question names the fingerprint; only a Yes sets the account up.
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompts.messages.isEmpty(), SyncWaitMs);
        QVERIFY2(f.prompts.messages.first().contains(QStringLiteral("SHA-256")),
                 qPrintable(f.prompts.messages.first()));
        if (trust)
            QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), SyncWaitMs);
        else
            QTRY_VERIFY_WITH_TIMEOUT(FindWidget<QPushButton>(&d, "btnOK")->isEnabled(), SyncWaitMs);
    });
    f.window->Commands().Find(cmd::Synchronize)->trigger();
    QVERIFY(f.script.Done());
    QCOMPARE(f.window->Sync().HasAccount(), trust);
    SyncState state;
    QCOMPARE(LoadSyncState(f.folder, state, nullptr),
             trust ? SyncStateLoad::Loaded : SyncStateLoad::Missing);
    if (trust)
        QCOMPARE(state.account.trustedFingerprint.size(), 95);  // 32 pairs with colons
}

void TestSyncWindow::snoozeOutlivesTheFirstUids()
{
    const QUrl calendar = MakeCalendar(*server, QStringLiteral("/ann/snooze/"));
    const QByteArray row =
        "0\tWater the plants\t48000.5\t\t\t\t\t\t" + FormatAlarmCode(15, 0).toUtf8() + "\t\t\r\n";
    Fixture f("300\t\t\t\t\t\t\t\t\t\t\r\n" + row);
    f.Account(calendar, false);
    const QDateTime until = QDateTime(QDate(2031, 5, 1), QTime(9, 0));
    {
        StringTable tasks(TaskTableColumns);
        tasks.SetRow(0, QString::fromUtf8(row).chopped(2).split(u'\t'));
        SnoozedAlarms snoozes;
        snoozes.Load(f.folder);
        snoozes.Snooze(tasks, 0, until);
        QVERIFY(snoozes.Save());
    }
    f.Open();
    Workspace& ws = f.window->Work();
    // The alarms have read the snooze, keyed by the task's cells, before the first sync.
    f.window->Alarms().ScheduleNextAlarm();
    QCOMPARE(f.window->Alarms().Snoozes().Find(ws.tasks, 0), until);
    QSignalSpy synced(&f.window->Sync(), &SyncController::Synchronized);
    f.window->Sync().SyncNow();
    f.WaitForSync(synced);
    QVERIFY(!ws.tasks.Cell(TaskField::Spare, 0).isEmpty());
    // The next scan keeps it under the task's UID, in memory and in the file.
    f.window->Alarms().ScheduleNextAlarm();
    QCOMPARE(f.window->Alarms().Snoozes().Find(ws.tasks, 0), until);
    SnoozedAlarms onDisk;
    onDisk.Load(f.folder);
    QCOMPARE(onDisk.Find(ws.tasks, 0), until);
}

QTEST_MAIN(TestSyncWindow)
#include "test_sync_window.moc"
