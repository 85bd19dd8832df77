/*
 * Checks how alarm actions change a task row, when a snooze survives edits to the table, how
 * snoozes are kept on disk, and the due text shown for a task. Qt Test runs the slots in
 * declaration order after initTestCase, which installs the language catalog the text tests rely
 * on; a slot ending in _data supplies the rows for the slot it is named after. Tables are built
 * from AlarmTaskRow, and times are fixed dates in place of the clock, so results do not depend on
 * when the tests run.
 */
#include "alarms/alarm_actions.h"
#include "alarms/snoozed_alarms.h"
#include "base/language.h"
#include "platform/paths.h"
#include "store/day_number.h"
#include "store/string_table.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "tests/alarms/alarm_fixture.h"
#include "tests/support/test_env.h"
#include "tests/tasklist/task_fixture.h"

#include <QFile>

#include <QTest>

// What the alarm dialog's actions do to a task row, and what it shows of the task.
class TestAlarmActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void snooze_data();
    void snooze();
    void rollOver_data();
    void rollOver();
    void snoozeDefaults_data();
    void snoozeDefaults();
    void followsTheTask();
    void snoozeHoldsWhileTheTaskStays_data();
    void snoozeHoldsWhileTheTaskStays();
    void snoozesKeptPerDataset();
    void dueText_data();
    void dueText();
    void recurrenceNamesFollowTheLanguage();

private:
    // Registered by address in initTestCase, so it has to live as long as the tests that produce
    // text; as a member it does.
    LanguageCatalog language{QStringLiteral(TEST_RESOURCES_DIR)};
};

void TestAlarmActions::initTestCase()
{
    SetActiveLanguageCatalog(&language);
}

// Units are 0 minutes, 1 hours, 2 days and 3 weeks. The start is 14:02:30 on 6 March, and its
// seconds are kept: 99 minutes gives 15:41:30, not a whole minute.
void TestAlarmActions::snooze_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QDateTime>("until");  // invalid: no snooze

    const QDate day(2024, 3, 6);
    QTest::newRow("10 minutes") << 10 << 0 << QDateTime(day, QTime(14, 12, 30));
    QTest::newRow("99 minutes") << 99 << 0 << QDateTime(day, QTime(15, 41, 30));
    QTest::newRow("12 hours, past midnight")
        << 12 << 1 << QDateTime(day.addDays(1), QTime(2, 2, 30));
    QTest::newRow("3 days") << 3 << 2 << QDateTime(day.addDays(3), QTime(14, 2, 30));
    QTest::newRow("2 weeks") << 2 << 3 << QDateTime(day.addDays(14), QTime(14, 2, 30));
    // Both -1 and 4 lie outside the units 0 to 3, and an invalid QDateTime is expected instead of
    // a fallback unit.
    QTest::newRow("no unit chosen") << 10 << -1 << QDateTime();
    QTest::newRow("unknown unit") << 10 << 4 << QDateTime();
}

void TestAlarmActions::snooze()
{
    QFETCH(int, amount);
    QFETCH(int, unit);
    QFETCH(QDateTime, until);
    QCOMPARE(SnoozeUntil(QDateTime(QDate(2024, 3, 6), QTime(14, 2, 30)), amount, unit), until);
}

// `written` is the expected return value, `rolled` the due moment afterwards. An alarm text holds
// the lead and its unit around "=", so " 15=0" rings 15 minutes before the due time. The due date
// steps by the recurrence until its alarm lies after the moment of handling.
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
    // Steps from 3 March past 4, 5 and 6 March, whose alarms at 08:45 have all gone by at 09:30,
    // and stops at 7 March.
    QTest::newRow("daily, three days late") << at(today.addDays(-3), 9) << " 15=0" << 1 << true
                                            << QDateTime(today.addDays(1), QTime(9, 0));
    // The alarm is at 09:45, still after 09:30, so the due date stays, yet the call returns true:
    // the result tells that the task could be rolled over, not that its date moved.
    QTest::newRow("daily, alarm still ahead: no step")
        << at(today, 10) << " 15=0" << 1 << true << QDateTime(today, QTime(10, 0));
    // With a lead of one day, a due date of 7 March 09:00 would ring on 6 March 09:00, already
    // past at 09:30; 8 March is the first that rings later.
    QTest::newRow("daily, lead of a day")
        << at(today, 9) << "  1=2" << 1 << true << QDateTime(today.addDays(2), QTime(9, 0));
    // An empty alarm text does not stop the roll-over: 5 March 08:00 plus one week is 12 March
    // 08:00.
    QTest::newRow("weekly without alarm")
        << at(today.addDays(-1), 8) << "" << 4 << true << QDateTime(today.addDays(6), QTime(8, 0));
    // Each step starts from the date before it: 31 January becomes 29 February, the last day of
    // that month in 2024, and then 29 March. The day does not return to 31.
    QTest::newRow("monthly from 31 January") << at(QDate(2024, 1, 31), 9) << "  0=0" << 6 << true
                                             << QDateTime(QDate(2024, 3, 29), QTime(9, 0));
    QTest::newRow("once") << at(today, 9) << " 15=0" << 0 << false << QDateTime();
    QTest::newRow("unknown recurrence") << at(today, 9) << " 15=0" << 11 << false << QDateTime();
    QTest::newRow("no due date") << "100000"
                                 << " 15=0" << 1 << false << QDateTime();
    QTest::newRow("unreadable due") << "soon"
                                    << " 15=0" << 1 << false << QDateTime();
    // The text parses as a number but no calendar date matches it, so this takes a different path
    // from "soon"; the row must still be left alone.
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
    // A copy taken before the call, against which the whole row is compared in both outcomes.
    const QStringList before = tasks.Row(0);
    QCOMPARE(RollOverAlarmTask(tasks, 0, QDateTime(QDate(2024, 3, 6), QTime(9, 30))), written);
    if (written) {
        QCOMPARE(CellMoment(tasks, Col(TaskField::Due), 0), rolled);
        // Only the due date moves.
        QStringList expected = before;
        // The new due cell is taken from the result because its moment was checked above; the
        // comparison then covers the remaining columns.
        expected[Col(TaskField::Due)] = tasks.Cell(TaskField::Due, 0);
        QCOMPARE(tasks.Row(0), expected);
    } else {
        QCOMPARE(tasks.Row(0), before);
    }
}

// The amount is held to 1 to 99: lead 0 gives 1 and 250 gives 99. An empty alarm gives 5 minutes,
// whereas an unreadable one gives 1 minute. An unknown unit becomes -1, which SnoozeUntil answers
// with no snooze, while the amount beside it is kept.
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

// The rows share due date and alarm and differ in name, so Locate has to find the task by its
// cells and not by the row number it was made from.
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
    // Deleting row 0 moved the task from 1 to 0; the two inserted rows push it to 2.
    QCOMPARE(shown.Locate(tasks), 2);

    tasks.DeleteRow(2);
    QCOMPARE(shown.Locate(tasks), -1);
    // Row 7 does not exist in this table of three rows; an AlarmTask made from it matches no row.
    QCOMPARE(AlarmTask(tasks, 7).Locate(tasks), -1);
}

using TaskChange = std::function<void(StringTable&)>;
// Lets QTest store the std::function as a column type and fetch it again.
Q_DECLARE_METATYPE(TaskChange)

void TestAlarmActions::snoozeHoldsWhileTheTaskStays_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<TaskChange>("change");  // to row 1, the snoozed task
    QTest::addColumn<bool>("holds");

    // The lambda keeps only the pointer to `text`, which is fine for the string literals passed
    // below, as they last for the whole run.
    const auto set = [](int field, const char* text) {
        return TaskChange(
            [field, text](StringTable& t) { t.SetCell(field, 1, QString::fromUtf8(text)); });
    };
    const TaskChange nothing = [](StringTable&) {};
    const TaskChange moved = [](StringTable& t) {
        t.InsertRow(0);
        t.SetRow(0, AlarmTaskRow(QStringLiteral("new"), QString(), QString()));
    };
    const TaskChange deleted = [](StringTable& t) { t.DeleteRow(1); };
    const TaskChange rolledOver = [](StringTable& t) {
        t.SetCell(TaskField::Due, 1, FormatDayNumber(ParseDue(t.Cell(TaskField::Due, 1)) + 1));
    };
    // Each change runs twice, with an empty UID and with one set. Completion, alarm and due date
    // end the snooze even when the UID still matches.
    for (const char* uid : {"", "2c9f1a7e-uid"}) {
        const char* kind = *uid ? "uid" : "cells";
        QTest::addRow("%s, unchanged", kind) << uid << nothing << true;
        QTest::addRow("%s, moved to another row", kind) << uid << moved << true;
        QTest::addRow("%s, notes typed", kind)
            << uid << set(Col(TaskField::Notes), "more\x1b") << true;
        QTest::addRow("%s, checked", kind)
            << uid << set(Col(TaskField::Completion), "100") << false;
        QTest::addRow("%s, alarm disabled", kind) << uid << set(Col(TaskField::Alarm), "") << false;
        QTest::addRow("%s, rolled over", kind) << uid << rolledOver << false;
        QTest::addRow("%s, deleted", kind) << uid << deleted << false;
        // The UID is the task whatever its name says; without one the name is part of it.
        QTest::addRow("%s, renamed", kind)
            << uid << set(Col(TaskField::TaskName), "Call the bank") << bool(*uid);
    }
}

void TestAlarmActions::snoozeHoldsWhileTheTaskStays()
{
    QFETCH(QString, uid);
    QFETCH(TaskChange, change);
    QFETCH(bool, holds);
    TestEnv env;
    const QDateTime due(QDate(2024, 3, 6), QTime(9, 0));
    const QDateTime until(QDate(2024, 3, 6), QTime(9, 10, 30));
    StringTable tasks =
        TaskTable({AlarmTaskRow(QStringLiteral("other"), due, QStringLiteral("  0=0")),
                   With(AlarmTaskRow(QStringLiteral("Call"), due, QStringLiteral("  5=0")),
                        Col(TaskField::Spare), uid),
                   AlarmTaskRow(QStringLiteral("Call"), due.addSecs(60), QStringLiteral("  5=0"))});
    SnoozedAlarms snoozes;
    snoozes.Load(env.MakeFolder(QStringLiteral("dataset")));
    snoozes.Snooze(tasks, 1, until);
    change(tasks);
    // DropStale returns true when it removed something, hence the negation.
    QCOMPARE(snoozes.DropStale(tasks), !holds);
    QCOMPARE(snoozes.Count(), holds ? 1 : 0);
    // Searches the whole table because the task may have moved, as from row 1 to row 2 after an
    // insert at 0.
    int snoozedRow = -1;
    for (int r = 0; r < tasks.RowCount(); ++r) {
        if (snoozes.Find(tasks, r).isValid())
            snoozedRow = r;
    }
    if (holds) {
        QVERIFY(snoozedRow >= 0);
        QCOMPARE(snoozes.Find(tasks, snoozedRow), until);
        // Only the first four characters, since "Call the bank" is still the same task when it has
        // a UID. The due cell then rules out the similar last row.
        QCOMPARE(tasks.Cell(TaskField::TaskName, snoozedRow).left(4), QStringLiteral("Call"));
        QCOMPARE(tasks.Cell(TaskField::Due, snoozedRow), DueCell(due));
    } else {
        QCOMPARE(snoozedRow, -1);
    }
}

// Saves through a symbolic link and loads by the real path, so both have to lead to one state
// file, while another folder has its own.
void TestAlarmActions::snoozesKeptPerDataset()
{
    TestEnv env;
    const QString home = env.MakeFolder(QStringLiteral("home"));
    const QString work = env.MakeFolder(QStringLiteral("work"));
    const QString link = env.Path(QStringLiteral("link-to-home"));
    QVERIFY(QFile::link(home, link));
    // Named after the folder itself: the same folder by another path is the same file.
    const QString file = SnoozedAlarms::StateFile(home);
    QVERIFY(file.startsWith(JoinPath(env.DataHome(), QStringLiteral("alarm-state/"))));
    QCOMPARE(SnoozedAlarms::StateFile(link), file);
    QCOMPARE(SnoozedAlarms::StateFile(home + QStringLiteral("/")), file);
    QVERIFY(SnoozedAlarms::StateFile(work) != file);

    const StringTable tasks =
        TaskTable({AlarmTaskRow(QStringLiteral("Call"), QDateTime(QDate(2024, 3, 6), QTime(9, 0)),
                                QStringLiteral("  5=0"))});
    // The 250 milliseconds have to survive saving and loading, as the moment is compared exactly.
    const QDateTime until(QDate(2024, 3, 6), QTime(9, 10, 30, 250));
    SnoozedAlarms snoozes;
    snoozes.Load(link);
    snoozes.Snooze(tasks, 0, until);
    QVERIFY(snoozes.Save());
    SnoozedAlarms again;
    again.Load(home);
    QCOMPARE(again.Find(tasks, 0), until);
    again.Load(work);
    // Loading another dataset replaces the snoozes held before; nothing from `home` remains.
    QVERIFY(again.IsEmpty());

    // Damaged lines are passed over.
    QByteArray bytes = TestEnv::ReadFile(file);
    // Broken lines stand before the good one and an empty line after it, so reading has to go on
    // past a bad line.
    TestEnv::WriteFile(file, "garbage\n\tx\tnot a time\n" + bytes + "\r\n");
    again.Load(home);
    QCOMPARE(again.Count(), 1);
    QCOMPARE(again.Find(tasks, 0), until);

    // The last snooze gone, the file goes too.
    QVERIFY(again.Clear(tasks, 0));
    QVERIFY(again.Save());
    QVERIFY(!QFile::exists(file));
}

void TestAlarmActions::dueText_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<int>("recurrence");
    QTest::addColumn<QString>("text");
    const QString at = [] { return DueCell(QDateTime(QDate(2024, 3, 6), QTime(9, 5))); }();
    QTest::newRow("once") << at << 0 << "06/03/2024 at 09:05,  once";
    QTest::newRow("bi-monthly") << at << 10 << "06/03/2024 at 09:05,  bi-monthly";
    QTest::newRow("every week-day") << at << 2 << "06/03/2024 at 09:05,  every week-day";
    // An unknown code leaves the name empty but keeps the date, the comma and both spaces.
    QTest::newRow("unknown recurrence") << at << 11 << "06/03/2024 at 09:05,  ";
    QTest::newRow("evening") << DueCell(QDateTime(QDate(2025, 12, 24), QTime(18, 30))) << 9
                             << "24/12/2025 at 18:30,  yearly";
}

void TestAlarmActions::dueText()
{
    QFETCH(QString, due);
    QFETCH(int, recurrence);
    QFETCH(QString, text);
    const StringTable tasks =
        TaskTable({AlarmTaskRow(QStringLiteral("T"), due, QString(), recurrence)});
    // A fixed locale keeps the day/month/year form independent of the machine's settings.
    QCOMPARE(AlarmDueText(tasks, 0, QLocale(QLocale::English, QLocale::UnitedKingdom)), text);
}

void TestAlarmActions::recurrenceNamesFollowTheLanguage()
{
    const StringTable tasks = TaskTable({AlarmTaskRow(
        QStringLiteral("T"), QDateTime(QDate(2024, 3, 6), QTime(9, 5)), QString(), 10)});
    language.SetCurrent(QStringLiteral("Deutsch"));
    // The text is stored and the language set back before comparing, because a failing QCOMPARE
    // returns at once and would leave German active. The locale stays British, so only the words
    // change, not the date format.
    const QString german =
        AlarmDueText(tasks, 0, QLocale(QLocale::English, QLocale::UnitedKingdom));
    language.SetCurrent(QStringLiteral("Native"));
    QCOMPARE(german, QStringLiteral("06/03/2024 um 09:05,  alle zwei Monate"));
}

// Runs on a QCoreApplication, so no display is needed. The .moc include supplies the meta-object
// code for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestAlarmActions)
#include "test_alarm_actions.moc"
