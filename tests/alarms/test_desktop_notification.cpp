#include "alarms/ui/alarm_controller.h"
#include "base/language.h"
#include "platform/time_source.h"
#include "platform/ui/desktop_notification.h"
#include "settings/settings_store.h"
#include "store/workspace.h"
#include "tests/alarms/alarm_fixture.h"
#include "tests/alarms/fake_sound.h"
#include "tests/support/dialog_script.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
// A notification service as the desktop runs one, on the test's own bus.
class StandInService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notice {
        QString app;
        uint replaces;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout;
    };
    QList<Notice> notices;
    QList<uint> closed;

public Q_SLOTS:
    // The slot's name and parameter types make up the D-Bus signature that a caller must match, so
    // the unused icon has to stay in the list.
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout)
    {
        Q_UNUSED(icon);
        notices.append({app, replaces, summary, body, actions, hints, timeout});
        // The notice is already appended here, so the first id is 41 and the second 42.
        return 40 + uint(notices.size());
    }
    void CloseNotification(uint id) { closed.append(id); }
    QStringList GetCapabilities() { return {QStringLiteral("actions")}; }
};

// A private session bus: a dbus-daemon of the test's own, without any service folders.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString config = dir.filePath(QStringLiteral("bus.conf"));
        TestEnv::WriteFile(config, "<busconfig><type>session</type><keep_umask/>"
                                   "<listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                                   "<policy context=\"default\">"
                                   "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                                   "</policy></busconfig>");
        // Without a fork the daemon stays this process's own child, which kill() and Freeze need.
        // It prints its address on descriptor 1, where readLine picks it up.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                      QStringLiteral("--config-file=") + config});
        // If the program is missing or prints nothing within ten seconds, the address stays empty
        // and IsUp returns false.
        if (daemon.waitForStarted() && daemon.waitForReadyRead(10000))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Qt keeps connections by name for the whole process. Without this the next Bus would get
        // the old "client" back, tied to a daemon that is gone.
        for (const QString& name : names)
            QDBusConnection::disconnectFromBus(name);
        daemon.kill();
        daemon.waitForFinished();
    }
    QDBusConnection Connect(const QString& name)
    {
        names.append(name);
        return QDBusConnection::connectToBus(address, name);
    }
    bool IsUp() const { return !address.isEmpty(); }
    // A bus that does not answer, as a daemon busy starting a service.
    void Freeze(bool frozen) { ::kill(pid_t(daemon.processId()), frozen ? SIGSTOP : SIGCONT); }

private:
    QTemporaryDir dir;
    QProcess daemon;
    QString address;
    QStringList names;
};

struct Bus {
    // The order of the members matters: the two connections are made by initialisers that use bus,
    // so bus must be declared before them. Destruction runs in reverse, so the daemon goes last.
    PrivateBus bus;
    StandInService service;
    QDBusConnection client = bus.Connect(QStringLiteral("client"));
    QDBusConnection server = bus.Connect(QStringLiteral("server"));

    // The object is registered before the name, so that whoever sees the service appear can call
    // it at once.
    bool StartService()
    {
        return server.registerObject(QString::fromLatin1(DesktopNotification::Path), &service,
                                     QDBusConnection::ExportAllSlots) &&
               server.registerService(QString::fromLatin1(DesktopNotification::Service));
    }
    // Sends what a service sends when the user clicks the notice itself: its id and the key
    // "default", the first half of the pair "default", "Show" that the notifier passes as actions.
    void Click(uint id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            QString::fromLatin1(DesktopNotification::Path),
            QString::fromLatin1(DesktopNotification::Interface), QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("default");
        server.send(signal);
    }
};
}  // namespace

// The alarm's desktop notification, against a stand-in notification service.
class TestDesktopNotification : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void showsAndWithdraws();
    void clickBringsItForward();
    void withdrawnBeforeTheServiceAnswered();
    void nextAlarmBeforeTheServiceAnswered();
    void withoutAServiceNothingIsSent();
    void aLaterAlarmDoesNotWaitOnTheBus();
    void followsTheServiceComingAndGoing();
    void theAlarmDialogIsNotified();

private:
    LanguageCatalog language{QStringLiteral(TEST_RESOURCES_DIR)};
};

// A skip in this slot skips the whole class, so a machine without dbus-daemon reports no failures.
void TestDesktopNotification::initTestCase()
{
    SetActiveLanguageCatalog(&language);
    PrivateBus probe;
    if (!probe.IsUp())
        QSKIP("dbus-daemon is not installed");
}

void TestDesktopNotification::showsAndWithdraws()
{
    Bus b;
    QVERIFY(b.StartService());
    DesktopNotification notice(b.client);
    notice.Show(QStringLiteral("Call the garage"), QStringLiteral("Mar 06, 2024 at 09:00,  once"),
                QStringLiteral("Show"));
    QTRY_COMPARE(b.service.notices.size(), 1);
    const StandInService::Notice& n = b.service.notices.first();
    QCOMPARE(n.app, QStringLiteral("Tasklane PRO"));
    QCOMPARE(n.summary, QStringLiteral("Call the garage"));
    QCOMPARE(n.body, QStringLiteral("Mar 06, 2024 at 09:00,  once"));
    QCOMPARE(n.actions, (QStringList{"default", "Show"}));
    // Zero asks the service not to let the notice expire, so it stays until it is withdrawn.
    QCOMPARE(n.timeout, 0);
    QVERIFY(notice.IsShown());

    notice.Withdraw();
    QTRY_COMPARE(b.service.closed, QList<uint>{41});
    QVERIFY(!notice.IsShown());
}

void TestDesktopNotification::clickBringsItForward()
{
    Bus b;
    QVERIFY(b.StartService());
    DesktopNotification notice(b.client);
    QSignalSpy activated(&notice, &DesktopNotification::Activated);
    notice.Show(QStringLiteral("Call"), QString(), QStringLiteral("Show"));
    QTRY_COMPARE(b.service.notices.size(), 1);
    // Another program's notification is not ours.
    b.Click(7);
    // Both signals come from one connection and keep their order, so 7 has been seen by the time
    // 41 activates. The short wait then catches a late second activation.
    b.Click(41);
    QTRY_COMPARE(activated.count(), 1);
    QTest::qWait(50);
    QCOMPARE(activated.count(), 1);
}

void TestDesktopNotification::withdrawnBeforeTheServiceAnswered()
{
    Bus b;
    QVERIFY(b.StartService());
    DesktopNotification notice(b.client);
    notice.Show(QStringLiteral("Call"), QString(), QStringLiteral("Show"));
    // The test has processed no events since Show, so the id is not known yet. The notifier has to
    // remember the withdrawal and close 41 once the reply brings it.
    notice.Withdraw();
    QTRY_COMPARE(b.service.closed, QList<uint>{41});
}

void TestDesktopNotification::nextAlarmBeforeTheServiceAnswered()
{
    // Passed alarms at start: the first is answered and the next shown before the service,
    // started on demand, has given the first its id.
    Bus b;
    QVERIFY(b.StartService());
    DesktopNotification notice(b.client);
    notice.Show(QStringLiteral("Call"), QString(), QStringLiteral("Show"));
    notice.Withdraw();
    notice.Show(QStringLiteral("Write"), QString(), QStringLiteral("Show"));
    // Both notices must arrive. The late reply to the first may close only 41 and must leave the
    // second shown; its own withdrawal then adds 42.
    QTRY_COMPARE(b.service.notices.size(), 2);
    QTRY_COMPARE(b.service.closed, QList<uint>{41});
    QVERIFY(notice.IsShown());
    notice.Withdraw();
    QTRY_COMPARE(b.service.closed, (QList<uint>{41, 42}));
}

void TestDesktopNotification::withoutAServiceNothingIsSent()
{
    Bus b;
    DesktopNotification notice(b.client);
    QTRY_VERIFY(!notice.ServiceAvailable());
    notice.Show(QStringLiteral("Call"), QString(), QStringLiteral("Show"));
    QVERIFY(!notice.IsShown());
    notice.Withdraw();
    // The service that starts later has seen nothing.
    QVERIFY(b.StartService());
    // There is no event to wait for when nothing should come, so a stray message gets 100 ms to
    // arrive.
    QTest::qWait(100);
    QVERIFY(b.service.notices.isEmpty());

    DesktopNotification offline(QDBusConnection(QStringLiteral("not connected")));
    offline.Show(QStringLiteral("Call"), QString(), QStringLiteral("Show"));
    QVERIFY(!offline.IsShown());
}

void TestDesktopNotification::aLaterAlarmDoesNotWaitOnTheBus()
{
    Bus b;
    QVERIFY(b.StartService());
    DesktopNotification notice(b.client);
    notice.Show(QStringLiteral("Call"), QString(), QStringLiteral("Show"));
    QTRY_COMPARE(b.service.notices.size(), 1);
    notice.Withdraw();
    QTRY_COMPARE(b.service.closed, QList<uint>{41});

    // A stopped daemon answers nothing, so a Show that waited for a reply would hang here. The
    // time is taken before the thaw and checked after it, so a failing check cannot leave the
    // daemon frozen.
    b.bus.Freeze(true);
    QElapsedTimer shown;
    shown.start();
    notice.Show(QStringLiteral("Write"), QString(), QStringLiteral("Show"));
    const qint64 waited = shown.elapsed();
    b.bus.Freeze(false);
    QVERIFY2(waited < 1000, qPrintable(QStringLiteral("Show waited %1 ms").arg(waited)));
    QTRY_COMPARE(b.service.notices.size(), 2);
    QCOMPARE(b.service.notices.last().summary, QStringLiteral("Write"));
}

void TestDesktopNotification::followsTheServiceComingAndGoing()
{
    Bus b;
    DesktopNotification notice(b.client);
    QTRY_VERIFY(!notice.ServiceAvailable());
    QVERIFY(b.StartService());
    QTRY_VERIFY(notice.ServiceAvailable());
    notice.Show(QStringLiteral("Call"), QString(), QStringLiteral("Show"));
    QTRY_COMPARE(b.service.notices.size(), 1);
    notice.Withdraw();

    // To the notifier, a service that gives up its name looks like one that has quit.
    QVERIFY(b.server.unregisterService(QString::fromLatin1(DesktopNotification::Service)));
    QTRY_VERIFY(!notice.ServiceAvailable());
    notice.Show(QStringLiteral("Write"), QString(), QStringLiteral("Show"));
    QVERIFY(!notice.IsShown());
    QTest::qWait(100);
    QCOMPARE(b.service.notices.size(), 1);
}

void TestDesktopNotification::theAlarmDialogIsNotified()
{
    Bus b;
    QVERIFY(b.StartService());
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    const QDateTime now(QDate(2024, 3, 6), QTime(14, 0));
    FixedTimeSource clock(now);
    Workspace ws(store, clock);
    // Due one minute ago with no lead, so the alarm has already passed and ScheduleNextAlarm runs
    // the dialog before it returns.
    ws.tasks.Assign({AlarmTaskRow(QStringLiteral("Call the garage"), now.addSecs(-60),
                                  QStringLiteral("  0=0"))});
    ScriptedPrompts prompts(&store);
    DialogScript script;
    QWidget window;
    window.show();
    AlarmHost host;
    host.window = &window;
    host.runDialog = script.Runner();
    AlarmController alarms(ws, prompts, std::move(host));
    alarms.SetSound(std::make_unique<FakeSound>());
    alarms.SetNotificationBus(b.client);

    bool forward = false;
    script.Then([&](QDialog& d) {
        QTRY_COMPARE(b.service.notices.size(), 1);
        QCOMPARE(b.service.notices.first().summary, QStringLiteral("Call the garage"));
        QCOMPARE(b.service.notices.first().body, d.findChild<QLineEdit*>("lblDateTime")->text());
        // Takes the focus away from the dialog first, since its return after the click is the
        // proof.
        window.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        b.Click(41);
        QTRY_COMPARE(QApplication::activeWindow(), &d);
        // Reached only when the checks above have passed, as a failing macro returns from the
        // step.
        forward = true;
        Click(d, "btnComplete");
    });
    alarms.ScheduleNextAlarm();
    QVERIFY(forward);
    // Answering the dialog must withdraw its notice as well.
    QTRY_COMPARE(b.service.closed, QList<uint>{41});
}

QTEST_MAIN(TestDesktopNotification)
#include "test_desktop_notification.moc"
