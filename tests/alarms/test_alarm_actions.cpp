#include "alarms/alarm_actions.h"
#include "shell/language.h"
#include "store/day_number.h"
#include "store/string_table.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "tests/alarms/alarm_fixture.h"
#include "tests/tasklist/task_fixture.h"

#include <QTest>

// What the alarm dialog's actions do to a task row, and what it shows of the task.
class TestAlarmActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void snooze_data();
    void snooze();
    void snoozeWithoutAUnitChangesNothing();
    void rollOver_data();
    void rollOver();
    void snoozeDefaults_data();
    void snoozeDefaults();
    void followsTheTask();
    void dueText_data();
    void dueText();
    void recurrenceNamesFollowTheLanguage();

private:
    LanguageCatalog language{QStringLiteral(TEST_RESOURCES_DIR)};
};

void TestAlarmActions::initTestCase()
{
    SetActiveLanguageCatalog(&language);
}

void TestAlarmActions::snooze_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QDateTime>("due");
    QTest::addColumn<QString>("alarm");

    const QDate day(2024, 3, 6);
    QTest::newRow("10 minutes") << 10 << 0 << QDateTime(day, QTime(14, 12, 30)) << "  0=0";
    QTest::newRow("99 minutes") << 99 << 0 << QDateTime(day, QTime(15, 41, 30)) << "  0=0";
    QTest::newRow("12 hours, past midnight")
        << 12 << 1 << QDateTime(day.addDays(1), QTime(2, 2, 30)) << "  0=1";
    QTest::newRow("3 days") << 3 << 2 << QDateTime(day.addDays(3), QTime(14, 2, 30)) << "  0=2";
    QTest::newRow("2 weeks") << 2 << 3 << QDateTime(day.addDays(14), QTime(14, 2, 30)) << "  0=3";
}

void TestAlarmActions::snooze()
{
    QFETCH(int, amount);
    QFETCH(int, unit);
    QFETCH(QDateTime, due);
    QFETCH(QString, alarm);
    const QDateTime now(QDate(2024, 3, 6), QTime(14, 2, 30));
    StringTable tasks =
        TaskTable({AlarmTaskRow(QStringLiteral("Call"), QDateTime(QDate(2024, 3, 6), QTime(14, 0)),
                                QStringLiteral(" 15=0"), 1)});
    QVERIFY(SnoozeTask(tasks, 0, amount, unit, now));
    QCOMPARE(CellMoment(tasks, TaskField::Due, 0), due);
    QCOMPARE(tasks.Cell(TaskField::Alarm, 0), alarm);
    QCOMPARE(tasks.Cell(TaskField::Recurrence, 0), QStringLiteral("1"));
}

void TestAlarmActions::snoozeWithoutAUnitChangesNothing()
{
    const QStringList row =
        AlarmTaskRow(QStringLiteral("Call"), QDateTime(QDate(2024, 3, 6), QTime(14, 0)),
                     QStringLiteral("  5=7"));
    StringTable tasks = TaskTable({row});
    for (int unit : {-1, 4}) {
        QVERIFY(!SnoozeTask(tasks, 0, 10, unit, QDateTime(QDate(2024, 3, 6), QTime(14, 5))));
        QCOMPARE(tasks.Row(0), row);
    }
}

void TestAlarmActions::rollOver_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<int>("recurrence");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QDateTime>("rolled");

    // Handled on 6 March 2024 at 09:30.
    const QDate today(2024, 3, 6);
    const auto at = [](const QDate& d, int h, int m = 0) {
        return DueCell(QDateTime(d, QTime(h, m)));
    };
    QTest::newRow("daily, due today 09:00")
        << at(today, 9) << " 15=0" << 1 << true << QDateTime(today.addDays(1), QTime(9, 0));
    QTest::newRow("daily, three days late") << at(today.addDays(-3), 9) << " 15=0" << 1 << true
                                            << QDateTime(today.addDays(1), QTime(9, 0));
    QTest::newRow("daily, alarm still ahead: no step")
        << at(today, 10) << " 15=0" << 1 << true << QDateTime(today, QTime(10, 0));
    QTest::newRow("daily, lead of a day")
        << at(today, 9) << "  1=2" << 1 << true << QDateTime(today.addDays(2), QTime(9, 0));
    QTest::newRow("weekly without alarm")
        << at(today.addDays(-1), 8) << "" << 4 << true << QDateTime(today.addDays(6), QTime(8, 0));
    QTest::newRow("monthly from 31 January") << at(QDate(2024, 1, 31), 9) << "  0=0" << 6 << true
                                             << QDateTime(QDate(2024, 3, 29), QTime(9, 0));
    QTest::newRow("once") << at(today, 9) << " 15=0" << 0 << false << QDateTime();
    QTest::newRow("unknown recurrence") << at(today, 9) << " 15=0" << 11 << false << QDateTime();
    QTest::newRow("no due date") << "100000"
                                 << " 15=0" << 1 << false << QDateTime();
    QTest::newRow("unreadable due") << "soon"
                                    << " 15=0" << 1 << false << QDateTime();
    QTest::newRow("beyond the calendar") << "-1e300"
                                         << " 15=0" << 1 << false << QDateTime();
}

void TestAlarmActions::rollOver()
{
    QFETCH(QString, due);
    QFETCH(QString, alarm);
    QFETCH(int, recurrence);
    QFETCH(bool, written);
    QFETCH(QDateTime, rolled);
    StringTable tasks =
        TaskTable({AlarmTaskRow(QStringLiteral("Water plants"), due, alarm, recurrence)});
    const QStringList before = tasks.Row(0);
    QCOMPARE(RollOverAlarmTask(tasks, 0, QDateTime(QDate(2024, 3, 6), QTime(9, 30))), written);
    if (written) {
        QCOMPARE(CellMoment(tasks, TaskField::Due, 0), rolled);
        // Only the due date moves.
        QStringList expected = before;
        expected[TaskField::Due] = tasks.Cell(TaskField::Due, 0);
        QCOMPARE(tasks.Row(0), expected);
    } else {
        QCOMPARE(tasks.Row(0), before);
    }
}

void TestAlarmActions::snoozeDefaults_data()
{
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("unit");
    QTest::newRow("no alarm") << "" << 5 << 0;
    QTest::newRow("15 minutes") << " 15=0" << 15 << 0;
    QTest::newRow("lead 0 shows the minimum") << "  0=0" << 1 << 0;
    QTest::newRow("2 weeks") << "  2=3" << 2 << 3;
    QTest::newRow("unknown unit") << "  3=9" << 3 << -1;
    QTest::newRow("unreadable") << "xyz=q" << 1 << 0;
    QTest::newRow("too large") << "250=1" << 99 << 1;
}

void TestAlarmActions::snoozeDefaults()
{
    QFETCH(QString, alarm);
    QFETCH(int, amount);
    QFETCH(int, unit);
    const SnoozeChoice choice = SnoozeDefaults(alarm);
    QCOMPARE(choice.amount, amount);
    QCOMPARE(choice.unit, unit);
}

void TestAlarmActions::followsTheTask()
{
    const QDateTime due(QDate(2024, 3, 6), QTime(9, 0));
    StringTable tasks =
        TaskTable({AlarmTaskRow(QStringLiteral("other"), due, QStringLiteral("  0=0")),
                   AlarmTaskRow(QStringLiteral("shown"), due, QStringLiteral("  0=0")),
                   AlarmTaskRow(QStringLiteral("last"), due, QStringLiteral("  0=0"))});
    const AlarmTask shown(tasks, 1);
    QCOMPARE(shown.Locate(tasks), 1);

    // Notes stored into the task meanwhile do not make it another task.
    tasks.SetCell(TaskField::Notes, 1, QStringLiteral("typed\x1b"));
    QCOMPARE(shown.Locate(tasks), 1);

    tasks.DeleteRow(0);
    QCOMPARE(shown.Locate(tasks), 0);
    tasks.InsertRow(0);
    tasks.InsertRow(0);
    QCOMPARE(shown.Locate(tasks), 2);

    tasks.DeleteRow(2);
    QCOMPARE(shown.Locate(tasks), -1);
    QCOMPARE(AlarmTask(tasks, 7).Locate(tasks), -1);
}

void TestAlarmActions::dueText_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<int>("recurrence");
    QTest::addColumn<QString>("text");
    const QString at = [] { return DueCell(QDateTime(QDate(2024, 3, 6), QTime(9, 5))); }();
    QTest::newRow("once") << at << 0 << "Mar 06, 2024 at 09:05,  once";
    QTest::newRow("bi-monthly") << at << 10 << "Mar 06, 2024 at 09:05,  bi-monthly";
    QTest::newRow("every week-day") << at << 2 << "Mar 06, 2024 at 09:05,  every week-day";
    QTest::newRow("unknown recurrence") << at << 11 << "Mar 06, 2024 at 09:05,  ";
    QTest::newRow("evening") << DueCell(QDateTime(QDate(2025, 12, 24), QTime(18, 30))) << 9
                             << "Dec 24, 2025 at 18:30,  yearly";
}

void TestAlarmActions::dueText()
{
    QFETCH(QString, due);
    QFETCH(int, recurrence);
    QFETCH(QString, text);
    const StringTable tasks =
        TaskTable({AlarmTaskRow(QStringLiteral("T"), due, QString(), recurrence)});
    QCOMPARE(AlarmDueText(tasks, 0, QLocale(QLocale::English, QLocale::UnitedKingdom)), text);
}

void TestAlarmActions::recurrenceNamesFollowTheLanguage()
{
    const StringTable tasks = TaskTable({AlarmTaskRow(
        QStringLiteral("T"), QDateTime(QDate(2024, 3, 6), QTime(9, 5)), QString(), 10)});
    language.SetCurrent(QStringLiteral("Deutsch"));
    const QString german =
        AlarmDueText(tasks, 0, QLocale(QLocale::English, QLocale::UnitedKingdom));
    language.SetCurrent(QStringLiteral("Native"));
    QCOMPARE(german, QStringLiteral("Mar 06, 2024 um 09:05,  alle zwei Monate"));
}

QTEST_GUILESS_MAIN(TestAlarmActions)
#include "test_alarm_actions.moc"
