#include "alarms/alarm_clock.h"
#include "alarms/ui/alarm_controller.h"
#include "platform/paths.h"
#include "store/workspace.h"
#include "tests/alarms/alarm_fixture.h"
#include "tests/alarms/fake_sound.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cli_runner.h"
#include "tests/support/dialog_script.h"
#include "tests/support/widget_helpers.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimeZone>

#include <time.h>

namespace {
// In Berlin the clocks go from 02:00 to 03:00 on this day: 02:00 to 02:59:59 never happen.
const QDate ChangeDay(2027, 3, 28);

struct Fixture : AppFixture {
    Workspace ws{store, clock};
    DialogScript script;
    QStringList shown;
    std::unique_ptr<AlarmController> alarms;

    QDate day;

    explicit Fixture(const QList<QStringList>& rows, const QTime& start,
                     const QDate& day = ChangeDay)
        : day(day)
    {
        At(start);
        ws.DataPath = env.MakeFolder(QStringLiteral("dataset"));
        ws.tasks.Assign(rows);
        ws.LastSeenDate = day;
        AlarmHost host;
        host.runDialog = script.Runner();
        alarms = std::make_unique<AlarmController>(ws, prompts, std::move(host));
        alarms->SetSound(std::make_unique<FakeSound>());
        alarms->SetNotificationBus(QDBusConnection(QStringLiteral("no bus")));
    }
    void Answer(const std::function<void(QDialog&)>& act)
    {
        script.Then([this, act](QDialog& d) {
            shown.append(FindWidget<QLineEdit>(&d, "lblTaskName")->text());
            act(d);
        });
    }
    void At(const QTime& time) { clock.Set(QDateTime(day, time)); }
    void TickAt(const QTime& time)
    {
        At(time);
        alarms->Clock().Tick();
    }
    // A moment of the day by UTC, where the local time of day comes twice.
    void TickAtUtc(const QTime& time)
    {
        clock.Set(QDateTime(day, time, QTimeZone::utc()).toLocalTime());
        alarms->Clock().Tick();
    }
};
}  // namespace

// Alarms on the days the clocks change: a time the clocks skip rings at the moment it stands
// for, the same time after the gap, never at once; a time they pass twice rings at the first.
class TestAlarmClockChange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void skippedTimeRingsAfterTheGap_data();
    void skippedTimeRingsAfterTheGap();
    void snoozeIntoTheGap();
    void repeatedTimeRingsAtTheFirst();
    void commandLineListsTheMoment();
};

void TestAlarmClockChange::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QVERIFY2(!QDateTime(ChangeDay, QTime(2, 30)).isValid(), "the zone has no gap on that day");
}

void TestAlarmClockChange::skippedTimeRingsAfterTheGap_data()
{
    QTest::addColumn<QTime>("start");
    QTest::newRow("armed by the midnight scan") << QTime(0, 0, 0, 250);
    QTest::newRow("started just before the gap") << QTime(1, 58, 30);
    QTest::newRow("started after the gap") << QTime(3, 10);
}

void TestAlarmClockChange::skippedTimeRingsAfterTheGap()
{
    QFETCH(QTime, start);
    Fixture f({AlarmTaskRow(QStringLiteral("Early shift"), QDateTime(ChangeDay, QTime(2, 30)),
                            QStringLiteral("  0=0"))},
              start);
    f.alarms->ScheduleNextAlarm();
    QCOMPARE(f.script.Shown(), 0);
    QVERIFY(f.alarms->Clock().AlarmEnabled());
    for (const QTime& t : {start.addSecs(1), QTime(3, 29, 59, 900)}) {
        if (t > start)
            f.TickAt(t);
    }
    QCOMPARE(f.script.Shown(), 0);
    f.Answer([](QDialog& d) { Click(d, "btnComplete"); });
    f.TickAt(QTime(3, 30, 0, 100));
    QCOMPARE(f.shown, QStringList{"Early shift"});
}

void TestAlarmClockChange::snoozeIntoTheGap()
{
    // 45 minutes from 01:55:30 is 02:40:30 by the old clock, 03:40:30 by the new one.
    Fixture f({AlarmTaskRow(QStringLiteral("Night bus"), QDateTime(ChangeDay, QTime(1, 55)),
                            QStringLiteral("  0=0"))},
              QTime(1, 55, 30));
    f.Answer([](QDialog& d) {
        FindWidget<QSpinBox>(&d, "spinAlarm")->setValue(45);
        Click(d, "btnSnooze");
    });
    f.alarms->ScheduleNextAlarm();
    QCOMPARE(f.shown, QStringList{"Night bus"});
    f.TickAt(QTime(1, 55, 31));
    f.TickAt(QTime(3, 40, 29, 500));
    QCOMPARE(f.script.Shown(), 1);
    f.Answer([](QDialog& d) { Click(d, "btnDisable"); });
    f.TickAt(QTime(3, 40, 30, 100));
    QCOMPARE(f.shown, (QStringList{"Night bus", "Night bus"}));
}

void TestAlarmClockChange::repeatedTimeRingsAtTheFirst()
{
    // The clocks go back from 03:00 to 02:00 on this day: 02:30 summer time is 00:30 UTC, 02:30
    // winter time an hour later.
    Fixture f({AlarmTaskRow(QStringLiteral("Night shift"),
                            QDateTime(QDate(2027, 10, 31), QTime(2, 30)), QStringLiteral("  0=0"))},
              QTime(1, 0), QDate(2027, 10, 31));
    // How the C library reads a repeated time depends on the conversions before it: a winter
    // one makes it take the later.
    QVERIFY(QDateTime(QDate(2027, 12, 1), QTime(12, 0)).isValid());
    f.alarms->ScheduleNextAlarm();
    f.TickAtUtc(QTime(0, 29, 59, 900));
    QCOMPARE(f.script.Shown(), 0);
    f.Answer([](QDialog& d) { Click(d, "btnComplete"); });
    f.TickAtUtc(QTime(0, 30, 0, 100));
    QCOMPARE(f.shown, QStringList{"Night shift"});
}

void TestAlarmClockChange::commandLineListsTheMoment()
{
    TestEnv env;
    const QString folder = env.MakeFolder(QStringLiteral("work"));
    // The days on both sides of each change as well: their stored times are shown as they are.
    const QList<QStringList> rows = {
        AlarmTaskRow(QStringLiteral("Early shift"), QDateTime(ChangeDay, QTime(2, 30)),
                     QStringLiteral("  0=0")),
        AlarmTaskRow(QStringLiteral("Late shift"), QDateTime(ChangeDay.addDays(-1), QTime(23, 30)),
                     QStringLiteral("  0=0")),
        AlarmTaskRow(QStringLiteral("Night shift"), QDateTime(QDate(2027, 10, 31), QTime(2, 30)),
                     QStringLiteral("  0=0")),
        AlarmTaskRow(QStringLiteral("Day after"), QDateTime(QDate(2027, 11, 1), QTime(0, 15)),
                     QStringLiteral("  0=0")),
    };
    QByteArray file = "300\t\t\t\t\t\t\t\t\t\t\r\n";
    for (const QStringList& row : rows)
        file += row.join(u'\t').toUtf8() + "\r\n";
    TestEnv::WriteFile(JoinPath(folder, QStringLiteral("tasks.tln")), file);
    const CliRun run = RunCliOn(folder, {QStringLiteral("alarms"), QStringLiteral("--all")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QStringLiteral("2027-03-27 23:30:00\t1\tLate shift\n"
                                     "2027-03-28 03:30:00\t0\tEarly shift\n"
                                     "2027-10-31 02:30:00\t2\tNight shift\n"
                                     "2027-11-01 00:15:00\t3\tDay after\n"));
}

QTEST_MAIN(TestAlarmClockChange)
#include "test_alarm_clock_change.moc"
