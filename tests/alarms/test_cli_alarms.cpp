#include "alarms/snoozed_alarms.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/day_number.h"
#include "tests/alarms/alarm_fixture.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QTest>

// tasklane-cli alarms on a dataset, against the program's own clock.
class TestCliAlarms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsWhatTheSchedulerRaises();
};

void TestCliAlarms::listsWhatTheSchedulerRaises()
{
    TestEnv env;
    const QString folder = env.MakeFolder(QStringLiteral("work"));
    // Days away from today, so that the test does not depend on the hour it runs at.
    const QDate today = QDate::currentDate();
    const QDateTime yesterday(today.addDays(-1), QTime(10, 0));
    const QDateTime later(today.addDays(3), QTime(9, 30));
    const QList<QStringList> rows{
        QStringList(TaskTableColumns),  // a blank row: the program drops it, and so the numbers
        AlarmTaskRow(QStringLiteral("Later"), later, QStringLiteral("  1=2")),
        AlarmTaskRow(QStringLiteral("Done"), DueCell(yesterday), QStringLiteral("  0=0"), 0,
                     QStringLiteral("100")),
        AlarmTaskRow(QStringLiteral("Passed"), yesterday, QStringLiteral(" 30=0")),
        AlarmTaskRow(QStringLiteral("Silent"), yesterday, QString()),
    };
    QByteArray tasks = "300\t\t\t\t\t\t\t\t\t\t\r\n";
    for (const QStringList& row : rows)
        tasks += row.join(u'\t').toUtf8() + "\r\n";
    TestEnv::WriteFile(JoinPath(folder, QStringLiteral("tasks.tln")), tasks);
    const auto moment = [](const QDateTime& t) {
        return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    const QString passed = moment(yesterday.addSecs(-30 * 60)) + QStringLiteral("\t2\tPassed\n");
    const QString next = moment(later.addDays(-1)) + QStringLiteral("\t0\tLater\n");

    CliRun run = RunCli({QStringLiteral("--dataset"), folder, QStringLiteral("alarms")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, passed);
    QCOMPARE(run.err, QString());
    // The same row numbers as the list's.
    run = RunCli({QStringLiteral("--dataset"), folder, QStringLiteral("list"),
                  QStringLiteral("--with-row")});
    QVERIFY(run.out.contains(QStringLiteral("\n2\t0\tPassed\t")));

    run = RunCli(
        {QStringLiteral("--dataset=") + folder, QStringLiteral("alarms"), QStringLiteral("--all")});
    QCOMPARE(run.out, passed + next);

    // Switched off: the same list, and a note saying the program raises none of it.
    SettingsStore store(env.ConfigFile());
    store.Write(keys::AlarmsEnabled, false);
    run = RunCli({QStringLiteral("--dataset"), folder, QStringLiteral("alarms")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, passed);
    QVERIFY(run.err.startsWith(QStringLiteral("tasklane-cli: alarms are switched off")));

    run = RunCli(
        {QStringLiteral("--dataset"), folder, QStringLiteral("alarms"), QStringLiteral("today")});
    QCOMPARE(run.status, 1);
    QVERIFY(run.err.contains(QStringLiteral("unexpected today")));
    QVERIFY(run.out.isEmpty());

    // A snoozed alarm is listed at its snooze, where the program rings it.
    store.Write(keys::AlarmsEnabled, true);
    const QDateTime snoozedUntil = later.addSecs(90);
    SnoozedAlarms snoozes;
    snoozes.Load(folder);
    snoozes.Snooze(TaskTable({rows[3]}), 0, snoozedUntil);
    QVERIFY(snoozes.Save());
    run = RunCli({QStringLiteral("--dataset"), folder, QStringLiteral("alarms")});
    QCOMPARE(run.out, QString());
    run = RunCli(
        {QStringLiteral("--dataset"), folder, QStringLiteral("alarms"), QStringLiteral("--all")});
    QCOMPARE(run.out, next + moment(snoozedUntil) + QStringLiteral("\t2\tPassed\n"));
}

QTEST_GUILESS_MAIN(TestCliAlarms)
#include "test_cli_alarms.moc"
