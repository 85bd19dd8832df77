/*
 * Tests the alarm arithmetic without dialogs, timers or a running clock. Rows are built as text
 * cells, turned into a StringTable and handed to the scan functions with one fixed time. The tests
 * go from the moment of one row to the plan made from many, then to the order of the list, the
 * date change and the printed lines. An alarm cell reads as amount=unit, where units 0 to 3 are
 * minutes, hours, days and weeks before the due time.
 */
#include "alarms/alarm_scan.h"
#include "store/day_number.h"
#include "store/string_table.h"
#include "store/task_fields.h"
#include "tests/alarms/alarm_fixture.h"
#include "tests/tasklist/task_fixture.h"

#include <QTest>

// Lets AlarmStep travel through QVariant, which addColumn and QFETCH need for the step column.
Q_DECLARE_METATYPE(AlarmStep)

namespace {
// Wednesday 14:00. The expected moments, plans and lists below are worked out against this time.
const QDateTime Now(QDate(2024, 3, 6), QTime(14, 0));
}  // namespace

// Which task alarms when: the moment of one row, the choice among rows and what a scan does
// with the clock.
class TestAlarmScan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void momentOfARow_data();
    void momentOfARow();
    void plan_data();
    void plan();
    void equalMomentsGoToTheLowerRow();
    void dayChange();
    void commandLineList();
};

void TestAlarmScan::momentOfARow_data()
{
    QTest::addColumn<QString>("completion");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<QDateTime>("moment");  // invalid: the row never alarms

    const QString at15 = DueCell(QDateTime(QDate(2024, 3, 6), QTime(15, 0)));
    const QString tenthNoon = DueCell(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    const QDateTime due15(QDate(2024, 3, 6), QTime(15, 0));
    QTest::newRow("15 minutes") << "0" << at15 << " 15=0" << QDateTime(Now.date(), QTime(14, 45));
    // 15:00 less 90 minutes is 13:30, already before Now. The moment of a row does not depend on
    // the clock; whether it has passed is decided in the plan.
    QTest::newRow("90 minutes") << "0" << at15 << " 90=0" << QDateTime(Now.date(), QTime(13, 30));
    // 30 hours back from 10 March 12:00 crosses a midnight and lands on 9 March 06:00.
    QTest::newRow("30 hours") << "0" << tenthNoon << " 30=1"
                              << QDateTime(QDate(2024, 3, 9), QTime(6, 0));
    QTest::newRow("3 days") << "0" << at15 << "  3=2" << due15.addDays(-3);
    QTest::newRow("2 weeks") << "0" << at15 << "  2=3" << due15.addDays(-14);
    // A unit number outside the known ones drops the lead, so the moment is the due time itself.
    // An unreadable amount does the same.
    QTest::newRow("unknown unit") << "0" << at15 << "  5=7" << due15;
    QTest::newRow("unreadable amount") << "0" << at15 << "abc=1" << due15;
    // Unlike an unknown number, a unit that is no number counts as minutes: 15:00 less 20 minutes
    // is 14:40.
    QTest::newRow("unreadable unit")
        << "0" << at15 << " 20=x" << QDateTime(Now.date(), QTime(14, 40));
    QTest::newRow("lead 0") << "0" << at15 << "  0=0" << due15;
    QTest::newRow("partly done") << "99" << at15 << "  0=0" << due15;
    // Completion that cannot be read counts as not completed, so the row still alarms.
    QTest::newRow("unreadable completion") << "abc" << at15 << "  0=0" << due15;
    QTest::newRow("completed") << "100" << at15 << " 15=0" << QDateTime();
    // The padded text is still read as the number 100, so the row is complete and has no moment.
    QTest::newRow("completed with blanks") << " 100" << at15 << " 15=0" << QDateTime();
    QTest::newRow("no alarm") << "0" << at15 << "" << QDateTime();
    // This due cell means no date, so there is nothing to take the lead from. The unreadable and
    // the empty due cell below end the same way.
    QTest::newRow("no due date") << "0"
                                 << "100000"
                                 << " 15=0" << QDateTime();
    QTest::newRow("unreadable due") << "0"
                                    << "soon"
                                    << " 15=0" << QDateTime();
    QTest::newRow("empty due") << "0"
                               << ""
                               << " 15=0" << QDateTime();
}

void TestAlarmScan::momentOfARow()
{
    QFETCH(QString, completion);
    QFETCH(QString, due);
    QFETCH(QString, alarm);
    QFETCH(QDateTime, moment);
    const StringTable tasks =
        TaskTable({AlarmTaskRow(QStringLiteral("T"), due, alarm, 0, completion)});
    const std::optional<double> got = RowAlarmMoment(tasks, 0);
    // An invalid expected moment stands for an empty result. Comparing this first keeps the
    // dereference below to rows that have a moment.
    QCOMPARE(got.has_value(), moment.isValid());
    if (got)
        QCOMPARE(DayToDateTime(*got), moment);
}

void TestAlarmScan::plan_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<AlarmStep>("step");
    QTest::addColumn<int>("row");
    QTest::addColumn<QTime>("time");

    const QDate today = Now.date();
    const auto task = [](const char* name, const QDateTime& due, const char* alarm) {
        return AlarmTaskRow(QString::fromLatin1(name), due, QString::fromLatin1(alarm));
    };
    // The later task stands first, so picking the first row instead of the earliest moment (14:45
    // against 17:45) would fail.
    const QList<QStringList> two{task("later", QDateTime(today, QTime(18, 0)), " 15=0"),
                                 task("sooner", QDateTime(today, QTime(15, 0)), " 15=0")};
    QTest::newRow("earliest of today") << two << true << AlarmStep::Arm << 1 << QTime(14, 45);
    QTest::newRow("switched off") << two << false << AlarmStep::Disarm << -1 << QTime();
    // The moment decides, not the due date: 00:10 tomorrow less 15 minutes is 23:55 today, so it
    // is armed now.
    QTest::newRow("tomorrow 00:10 less 15 minutes is tonight")
        << QList<QStringList>{task("t", QDateTime(today.addDays(1), QTime(0, 10)), " 15=0")} << true
        << AlarmStep::Arm << 0 << QTime(23, 55);
    // 00:10 less 5 minutes is 00:05, still tomorrow. Nothing is armed today and the row is -1.
    QTest::newRow("tomorrow 00:10 less 5 minutes waits for its day")
        << QList<QStringList>{task("t", QDateTime(today.addDays(1), QTime(0, 10)), "  5=0")} << true
        << AlarmStep::Disarm << -1 << QTime();
    QTest::newRow("tomorrow 00:10 less 5 hours is tonight")
        << QList<QStringList>{task("t", QDateTime(today.addDays(1), QTime(0, 10)), "  5=1")} << true
        << AlarmStep::Arm << 0 << QTime(19, 10);
    // Today ends just before midnight: a moment of exactly 00:00 belongs to the next day.
    QTest::newRow("exactly midnight is tomorrow")
        << QList<QStringList>{task("t", QDateTime(today.addDays(1), QTime(0, 0)), "  0=0")} << true
        << AlarmStep::Disarm << -1 << QTime();
    // Row 0 is due later today, but its lead of one week puts the moment at 28 February 18:00. It
    // has passed, so it goes ahead of row 1, which is still to come at 14:30.
    QTest::newRow("passed is raised at once")
        << QList<QStringList>{task("t", QDateTime(today, QTime(18, 0)), "  1=3"),
                              task("u", QDateTime(today, QTime(14, 30)), "  0=0")}
        << true << AlarmStep::RaiseNow << 0 << QTime();
    // A moment equal to Now is armed, not raised, so passed means strictly earlier.
    QTest::newRow("due this second is armed") << QList<QStringList>{task("t", Now, "  0=0")} << true
                                              << AlarmStep::Arm << 0 << QTime(14, 0);
    QTest::newRow("armed to the second")
        << QList<QStringList>{task("t", QDateTime(today, QTime(16, 12, 30)), "  0=0")} << true
        << AlarmStep::Arm << 0 << QTime(16, 12, 30);
    QTest::newRow("nothing alarms")
        << QList<QStringList>{AlarmTaskRow(QStringLiteral("t"), QStringLiteral("100000"),
                                           QStringLiteral("  0=0"))}
        << true << AlarmStep::Disarm << -1 << QTime();
}

void TestAlarmScan::plan()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(bool, enabled);
    QFETCH(AlarmStep, step);
    QFETCH(int, row);
    QFETCH(QTime, time);
    const AlarmPlan plan = PlanNextAlarm(TaskTable(rows), enabled, Now);
    QCOMPARE(plan.step, step);
    QCOMPARE(plan.row, row);
    // The time has a meaning for an armed alarm. For the other steps the table holds an invalid
    // QTime that is not compared.
    if (step == AlarmStep::Arm)
        QCOMPARE(plan.time, time);
}

void TestAlarmScan::equalMomentsGoToTheLowerRow()
{
    // 15:00 reached three ways: an hour before 16:00, 15 minutes before 15:15, and at 15:00.
    const QDate today = Now.date();
    const StringTable tasks =
        TaskTable({AlarmTaskRow(QStringLiteral("a"), QDateTime(today, QTime(17, 0)), "  0=0"),
                   AlarmTaskRow(QStringLiteral("b"), QDateTime(today, QTime(16, 0)), "  1=1"),
                   AlarmTaskRow(QStringLiteral("c"), QDateTime(today, QTime(15, 15)), " 15=0"),
                   AlarmTaskRow(QStringLiteral("d"), QDateTime(today, QTime(15, 0)), "  0=0")});
    // Moments are doubles reached by different subtractions, so 16:00 less an hour and 15:15 less
    // 15 minutes must still equal 15:00 for the row number to decide.
    QCOMPARE(PlanNextAlarm(tasks, true, Now).row, 1);
    QList<int> rows;
    for (const PendingAlarm& a : ListAlarms(tasks, StartOfTomorrow(Now)))
        rows.append(a.row);
    // Rows 1, 2 and 3 share 15:00 and keep their table order. Row 0 comes last with 17:00.
    QCOMPARE(rows, (QList<int>{1, 2, 3, 0}));
}

void TestAlarmScan::dayChange()
{
    QDate lastSeen(2024, 3, 6);
    QVERIFY(!TakeDayChange(lastSeen, QDate(2024, 3, 6)));
    // The call also stores the new date in lastSeen, so asking again for the same date says no.
    QVERIFY(TakeDayChange(lastSeen, QDate(2024, 3, 7)));
    QCOMPARE(lastSeen, QDate(2024, 3, 7));
    QVERIFY(!TakeDayChange(lastSeen, QDate(2024, 3, 7)));
    // A clock set back counts too: the calendar and the alarms follow the new date.
    QVERIFY(TakeDayChange(lastSeen, QDate(2024, 3, 1)));
}

void TestAlarmScan::commandLineList()
{
    const QDate today = Now.date();
    const StringTable tasks = TaskTable({
        AlarmTaskRow(QStringLiteral("next week"), QDateTime(today.addDays(7), QTime(9, 0)),
                     "  1=2"),
        AlarmTaskRow(QStringLiteral("to\x1bnight\\"), QDateTime(today, QTime(21, 0)), " 30=0"),
        AlarmTaskRow(QStringLiteral("done"), DueCell(QDateTime(today, QTime(8, 0))),
                     QStringLiteral("  0=0"), 0, QStringLiteral("100")),
        AlarmTaskRow(QStringLiteral("yesterday"), QDateTime(today.addDays(-1), QTime(10, 0)),
                     "  0=0"),
        AlarmTaskRow(QStringLiteral("no alarm"), QDateTime(today, QTime(10, 0)), ""),
        AlarmTaskRow(QStringLiteral("tomorrow"), QDateTime(today.addDays(1), QTime(7, 30, 15)),
                     "  0=0"),
    });
    // Each line holds the moment, the row number and the name, split by tabs. A passed alarm is
    // listed, while completed rows and rows without an alarm are left out. In the name, character
    // 0x1b becomes a backslash and an n and a backslash is doubled. With false the list ends with
    // today.
    QCOMPARE(AlarmListLines(tasks, Now, false),
             (QStringList{"2024-03-05 10:00:00\t3\tyesterday",
                          "2024-03-06 20:30:00\t1\tto\\nnight\\\\"}));
    // With true later days come too. Row 0 is due on 13 March 09:00 with a lead of one day, so its
    // moment is 12 March 09:00.
    QCOMPARE(
        AlarmListLines(tasks, Now, true),
        (QStringList{"2024-03-05 10:00:00\t3\tyesterday", "2024-03-06 20:30:00\t1\tto\\nnight\\\\",
                     "2024-03-07 07:30:15\t5\ttomorrow", "2024-03-12 09:00:00\t0\tnext week"}));
}

QTEST_GUILESS_MAIN(TestAlarmScan)
#include "test_alarm_scan.moc"
