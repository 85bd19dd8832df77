/*
 * Checks, one data row at a time, how a TaskRecord turns a single task's text cells into typed
 * values. The data function pairs raw cell strings with the expected readings; the test builds a
 * one-row table from the strings, wraps row 0 in a TaskRecord and compares the readings. The table
 * is a named local declared before the record, so it outlives it.
 */
#include "store/task_record.h"

#include <QTest>

namespace {
StringTable OneTask(const QString& completion, const QString& due, const QString& alarm,
                    const QString& recurrence)
{
    StringTable tasks(TaskTableColumns);
    tasks.SetCell(TaskField::Completion, 0, completion);
    tasks.SetCell(TaskField::TaskName, 0, QStringLiteral("t"));
    tasks.SetCell(TaskField::Due, 0, due);
    tasks.SetCell(TaskField::Alarm, 0, alarm);
    tasks.SetCell(TaskField::Recurrence, 0, recurrence);
    return tasks;
}
}  // namespace

class TestTaskRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheCells_data();
    void readsTheCells();
};

void TestTaskRecord::readsTheCells_data()
{
    QTest::addColumn<QString>("completion");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<QString>("recurrence");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QDateTime>("dueMoment");  // invalid: none
    QTest::addColumn<double>("lead");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("recurs");
    // Day numbers count from 1899-12-30 and the fraction is the time of day, so "45000.5" is noon
    // on 2023-03-15.
    const QDateTime noon(QDate(1899, 12, 30).addDays(45000), QTime(12, 0));
    QTest::newRow("plain") << "0"
                           << "45000.5"
                           << ""
                           << "0" << false << noon << 0.0 << 0 << false;
    // The lead is in days whatever unit the cell uses: " 15=0" is 15 minutes, 15.0 / 1440 of a
    // day, while "  2=2" below is 2 whole days.
    QTest::newRow("done, weekly, 15 minutes") << "100"
                                              << "45000.5"
                                              << " 15=0"
                                              << "4" << true << noon << 15.0 / 1440 << 4 << true;
    // Only a finished task counts as completed; a partial one is still open.
    QTest::newRow("partial") << "50"
                             << "100000"
                             << ""
                             << "" << false << QDateTime() << 0.0 << 0 << false;
    // 100000 is a readable number but means no due date; the alarm and the recurrence are still
    // read without one.
    QTest::newRow("no due date") << "0"
                                 << "100000"
                                 << "  2=2"
                                 << "9" << false << QDateTime() << 2.0 << 9 << true;
    QTest::newRow("unreadable due") << "0"
                                    << "soon"
                                    << ""
                                    << "x" << false << QDateTime() << 0.0 << 0 << false;
    // A number that parses can still be refused: 700000 days before the end of 1899 lies before
    // the year 1.
    QTest::newRow("day outside the due-date range")
        << "0"
        << "-700000"
        << ""
        << "" << false << QDateTime() << 0.0 << 0 << false;
    // A code typed into the file is kept: the roll-over tells it apart from "once".
    QTest::newRow("unknown code") << "0"
                                  << "45000"
                                  << ""
                                  << "15" << false << QDateTime(noon.date(), QTime(0, 0)) << 0.0
                                  << 15 << true;
}

void TestTaskRecord::readsTheCells()
{
    QFETCH(QString, completion);
    QFETCH(QString, due);
    QFETCH(QString, alarm);
    QFETCH(QString, recurrence);
    QFETCH(bool, completed);
    QFETCH(QDateTime, dueMoment);
    QFETCH(double, lead);
    QFETCH(int, code);
    QFETCH(bool, recurs);
    const StringTable tasks = OneTask(completion, due, alarm, recurrence);
    const TaskRecord task(tasks, 0);
    QCOMPARE(task.completed(), completed);
    QCOMPARE(task.due().has_value(), dueMoment.isValid());
    QCOMPARE(task.dueDay().has_value(), dueMoment.isValid());
    // Dereferencing an empty optional is undefined, so the value is compared just where one is
    // expected; a failed check above has already left the function.
    if (dueMoment.isValid())
        QCOMPARE(*task.due(), dueMoment);
    QCOMPARE(task.hasAlarm(), !alarm.isEmpty());
    QCOMPARE(task.alarmLead(), lead);
    // Compared as a number, so a code such as 15 must come through unchanged.
    QCOMPARE(int(task.recurrence()), code);
    QCOMPARE(task.recurs(), recurs);
    QCOMPARE(task.name(), QStringLiteral("t"));
}

QTEST_GUILESS_MAIN(TestTaskRecord)
#include "test_task_record.moc"
