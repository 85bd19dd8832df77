/*
 * Checks the date arithmetic behind recurring tasks: a single step to the next occurrence, the
 * lead time of an alarm, and the roll-over that moves on until the alarm lies after now. The tests
 * are table-driven: a method ending in _data fills the rows, and Qt Test runs the method of the
 * same name once for each row. Dates are written as QDateTime and converted to day numbers,
 * doubles that count days with the time of day as a fraction. The last test holds the roll-over
 * against a plain loop of single steps.
 */
#include "editing/recurrence.h"
#include "editing/task_commands.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/day_number.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/workspace.h"
#include "tests/support/test_env.h"

#include <QTest>

namespace {
// Without a time this is midnight, which makes a whole day number.
QDateTime At(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}
}  // namespace

class TestRecurrence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nextOccurrence_data();
    void nextOccurrence();
    void monthStepForgetsTheClampedDay_data();
    void monthStepForgetsTheClampedDay();
    void alarmLead_data();
    void alarmLead();
    void rollOver_data();
    void rollOver();
    void rollOverFromFarBackIsTheStepwiseResult_data();
    void rollOverFromFarBackIsTheStepwiseResult();
};

void TestRecurrence::nextOccurrence_data()
{
    QTest::addColumn<QDateTime>("due");
    QTest::addColumn<int>("code");
    QTest::addColumn<QDateTime>("next");  // invalid: no next occurrence
    // 2024-03-08 is a Friday.
    QTest::newRow("daily keeps the time")
        << At(2024, 3, 10, 14, 30) << 1 << At(2024, 3, 11, 14, 30);
    QTest::newRow("daily over the year end") << At(2023, 12, 31, 8) << 1 << At(2024, 1, 1, 8);
    // Code 2 skips Saturday and Sunday, so the steps from Friday, Saturday and Sunday all end on
    // Monday the 11th.
    QTest::newRow("week-day from Thursday") << At(2024, 3, 7, 9) << 2 << At(2024, 3, 8, 9);
    QTest::newRow("week-day from Friday") << At(2024, 3, 8, 9) << 2 << At(2024, 3, 11, 9);
    QTest::newRow("week-day from Saturday") << At(2024, 3, 9, 9) << 2 << At(2024, 3, 11, 9);
    QTest::newRow("week-day from Sunday") << At(2024, 3, 10, 9) << 2 << At(2024, 3, 11, 9);
    QTest::newRow("week-end from Monday") << At(2024, 3, 4) << 3 << At(2024, 3, 9);
    QTest::newRow("week-end from Friday") << At(2024, 3, 8) << 3 << At(2024, 3, 9);
    // Code 3 goes to the next weekend day, not to the next weekend: Saturday gives Sunday the
    // 10th, and Sunday gives Saturday the 16th.
    QTest::newRow("week-end from Saturday") << At(2024, 3, 9) << 3 << At(2024, 3, 10);
    QTest::newRow("week-end from Sunday") << At(2024, 3, 10, 18) << 3 << At(2024, 3, 16, 18);
    QTest::newRow("weekly") << At(2024, 2, 26, 7) << 4 << At(2024, 3, 4, 7);
    QTest::newRow("fortnightly") << At(2024, 2, 20) << 5 << At(2024, 3, 5);
    // A day that the target month lacks is pulled back to that month's last day. The century rows
    // hold the leap-year rule: 1900 and 2100 are common years, 2000 is a leap year.
    QTest::newRow("monthly 31 Jan, common year") << At(2023, 1, 31, 10) << 6 << At(2023, 2, 28, 10);
    QTest::newRow("monthly 31 Jan, leap year") << At(2024, 1, 31, 10) << 6 << At(2024, 2, 29, 10);
    QTest::newRow("monthly 31 Jan 1900, no leap year") << At(1900, 1, 31) << 6 << At(1900, 2, 28);
    QTest::newRow("monthly 31 Jan 2000, leap year") << At(2000, 1, 31) << 6 << At(2000, 2, 29);
    QTest::newRow("monthly 31 Jan 2100, no leap year") << At(2100, 1, 31) << 6 << At(2100, 2, 28);
    QTest::newRow("monthly December to January") << At(2023, 12, 15) << 6 << At(2024, 1, 15);
    // Three months after 30 November 2023 would be 30 February 2024, hence the 29th. Six months
    // from 31 August end there in the same way.
    QTest::newRow("quarterly 30 Nov") << At(2023, 11, 30) << 7 << At(2024, 2, 29);
    QTest::newRow("half-yearly 31 Aug") << At(2023, 8, 31) << 8 << At(2024, 2, 29);
    QTest::newRow("yearly") << At(2023, 5, 17, 12) << 9 << At(2024, 5, 17, 12);
    QTest::newRow("yearly from 29 Feb") << At(2024, 2, 29, 12) << 9 << At(2025, 2, 28, 12);
    QTest::newRow("bi-monthly 30 Dec to leap Feb") << At(2023, 12, 30) << 10 << At(2024, 2, 29);
    QTest::newRow("bi-monthly 30 Dec to common Feb") << At(2024, 12, 30) << 10 << At(2025, 2, 28);
    // Code 0 is a task that does not recur. Codes outside the known range, such as 11 and -1, are
    // answered alike, with no value.
    QTest::newRow("once") << At(2024, 3, 8) << 0 << QDateTime();
    QTest::newRow("unknown code") << At(2024, 3, 8) << 11 << QDateTime();
    QTest::newRow("negative code") << At(2024, 3, 8) << -1 << QDateTime();
}

void TestRecurrence::nextOccurrence()
{
    QFETCH(QDateTime, due);
    QFETCH(int, code);
    QFETCH(QDateTime, next);
    const std::optional<double> result = NextOccurrence(DateTimeToDay(due), code);
    // A mismatch ends the test here, so the result is dereferenced below just when a date was
    // expected too.
    QCOMPARE(result.has_value(), next.isValid());
    if (result)
        QCOMPARE(DayToDateTime(*result), next);
}

void TestRecurrence::monthStepForgetsTheClampedDay_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("february");
    QTest::newRow("common year") << 2023 << 28;
    QTest::newRow("leap year") << 2024 << 29;
}

// A step knows the day it starts from and nothing of earlier ones: 31 January 2023 goes to 28
// February and then to 28 March, not back to the 31st.
void TestRecurrence::monthStepForgetsTheClampedDay()
{
    QFETCH(int, year);
    QFETCH(int, february);
    const double first = *NextOccurrence(DateTimeToDay(At(year, 1, 31, 9)), Recurrence::Monthly);
    const double second = *NextOccurrence(first, Recurrence::Monthly);
    QCOMPARE(DayToDateTime(first), At(year, 2, february, 9));
    QCOMPARE(DayToDateTime(second), At(year, 3, february, 9));
}

// The field reads amount=unit, padded with blanks, where unit 0 is minutes, 1 hours, 2 days and 3
// weeks. So 2=2 is 2 * 24 * 60 = 2880 minutes. An unknown unit, unreadable text or a negative
// amount gives a lead of zero.
void TestRecurrence::alarmLead_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("minutes");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("15 minutes") << " 15=0" << 15.0;
    QTest::newRow("90 minutes") << " 90=0" << 90.0;
    QTest::newRow("30 hours") << " 30=1" << 30.0 * 60;
    QTest::newRow("2 days") << "  2=2" << 2.0 * 24 * 60;
    QTest::newRow("1 week") << "  1=3" << 7.0 * 24 * 60;
    QTest::newRow("unknown unit") << "  5=7" << 0.0;
    QTest::newRow("unreadable") << "abc" << 0.0;
    QTest::newRow("negative amount") << " -5=0" << 0.0;
}

void TestRecurrence::alarmLead()
{
    QFETCH(QString, field);
    QFETCH(double, minutes);
    // AlarmLead returns days, so the value is scaled to minutes. Fractions such as 15/1440 have no
    // exact binary form, which is why a small difference is allowed.
    QVERIFY(qAbs(AlarmLead(field) * 24 * 60 - minutes) < 1e-6);
}

// An occurrence is accepted once its time less the alarm lead is later than now, and a task that
// can move takes at least one step, even if its due date is still ahead.
void TestRecurrence::rollOver_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("expected");  // invalid: Due unchanged
    const QString nine = FormatDayNumber(DateTimeToDay(At(2024, 3, 5, 9)));
    // The alarm for the 10th falls at 08:45. At 08:40 it is still ahead, so the 10th is taken; at
    // 08:50, in the next row, it has passed and the result is the 11th.
    QTest::newRow("five days overdue, alarm still ahead today")
        << nine << 1 << " 15=0" << At(2024, 3, 10, 8, 40) << At(2024, 3, 10, 9);
    QTest::newRow("five days overdue, alarm of today passed")
        << nine << 1 << " 15=0" << At(2024, 3, 10, 8, 50) << At(2024, 3, 11, 9);
    // With a lead of one day the alarm for 10 March 09:00 falls exactly on now, so that occurrence
    // is passed over.
    QTest::newRow("alarm moment equal to now is not later")
        << nine << 1 << "  1=2" << At(2024, 3, 9, 9) << At(2024, 3, 11, 9);
    QTest::newRow("a future task still moves one step")
        << FormatDayNumber(DateTimeToDay(At(2024, 3, 20, 9))) << 1 << "" << At(2024, 3, 10, 9)
        << At(2024, 3, 21, 9);
    // The shortened day carries through: 31 October, 30 November, 30 December, 30 January, 29
    // February. That last date is before 1 March, and the step after it gives 29 March.
    QTest::newRow("monthly, overdue by months")
        << FormatDayNumber(DateTimeToDay(At(2023, 10, 31, 9))) << 6 << "" << At(2024, 3, 1)
        << At(2024, 3, 29, 9);
    QTest::newRow("weekly from 1850 keeps its time of day")
        << FormatDayNumber(DateTimeToDay(At(1850, 6, 3, 18))) << 4 << "" << At(2024, 3, 10, 8, 40)
        << At(2024, 3, 11, 18);
    QTest::newRow("daily from the first day there is")
        << FormatDayNumber(DateTimeToDay(At(100, 1, 1, 9))) << 1 << " 15=0"
        << At(2024, 3, 10, 8, 40) << At(2024, 3, 10, 9);
    // The year 100 is not a leap year, so the first step lands on 28 February and the day stays 28
    // from then on.
    QTest::newRow("monthly from 31 Jan 100 stays on the 28th")
        << FormatDayNumber(DateTimeToDay(At(100, 1, 31, 9))) << 6 << "" << At(2024, 3, 1)
        << At(2024, 3, 28, 9);
    QTest::newRow("a day number far in the past is no due date")
        << "-1e15" << 1 << "" << At(2024, 3, 10) << QDateTime();
    // A step that would leave the year 9999 yields no date, and the task keeps its due text.
    QTest::newRow("past the last due day: no next occurrence")
        << FormatDayNumber(DateTimeToDay(At(9999, 12, 31, 9))) << 1 << "" << At(2024, 3, 10)
        << QDateTime();
    QTest::newRow("monthly into the year 10000") << FormatDayNumber(DateTimeToDay(At(9999, 12, 15)))
                                                 << 6 << "" << At(2024, 3, 10) << QDateTime();
    QTest::newRow("no due date") << "100000" << 1 << "" << At(2024, 3, 10) << QDateTime();
    // Midnight of day 100000 is how the files say "no due date": the step goes past it.
    QTest::newRow("daily over the day that means no due date")
        << "99999" << 1 << "" << At(2024, 3, 10) << DayToDateTime(100001);
    QTest::newRow("unreadable due date") << "soon" << 1 << "" << At(2024, 3, 10) << QDateTime();
    QTest::newRow("no next occurrence") << nine << 12 << "" << At(2024, 3, 10) << QDateTime();
}

// Runs the roll-over on a stored task instead of bare numbers. Completion starts at 40 and must
// stay there: going back to 0 belongs to checking a task, not to rolling it over.
void TestRecurrence::rollOver()
{
    QFETCH(QString, due);
    QFETCH(int, code);
    QFETCH(QString, alarm);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, expected);
    TestEnv env;
    SettingsStore store(env.ConfigFile());
    FixedTimeSource clock(now);
    Workspace ws(store, clock);
    ws.tasks.SetCell(TaskField::TaskName, 0, QStringLiteral("Water the plants"));
    ws.tasks.SetCell(TaskField::Completion, 0, QStringLiteral("40"));
    ws.tasks.SetCell(TaskField::Due, 0, due);
    ws.tasks.SetCell(TaskField::Alarm, 0, alarm);
    ws.tasks.SetCell(TaskField::Recurrence, 0, FormatRecurrence(code));
    const QStringList before = ws.tasks.Row(0);

    // The return value tells whether the date moved. When it did not, the cell is compared as
    // text, since a value such as soon has no date to compare.
    QCOMPARE(RollOverTask(ws, 0), expected.isValid());
    QStringList after = ws.tasks.Row(0);
    if (expected.isValid())
        QCOMPARE(DayToDateTime(ParseDue(after[Col(TaskField::Due)])), expected);
    else
        QCOMPARE(after[Col(TaskField::Due)], due);
    // Only the due date moves.
    after[Col(TaskField::Due)] = due;
    QCOMPARE(after, before);
}

void TestRecurrence::rollOverFromFarBackIsTheStepwiseResult_data()
{
    QTest::addColumn<int>("code");
    // Starts at Daily because code 0 has no next occurrence, and the test demands one for each
    // code it runs.
    for (int code = int(Recurrence::Daily); code < RecurrenceCount; ++code)
        QTest::addRow("code %d", code) << code;
}

void TestRecurrence::rollOverFromFarBackIsTheStepwiseResult()
{
    // Centuries overdue, the roll-over lands where stepping one occurrence at a time does,
    // in a bounded number of steps.
    QFETCH(int, code);
    const double lead = 15.0 / 1440;
    // The start dates sit on edges: a 31st, a leap day shortly before midnight, a day before day
    // number 0 (30 December 1899), and a 31 August at midnight.
    for (const QDateTime& due :
         {At(1820, 1, 31, 9), At(1804, 2, 29, 23, 30), At(1899, 12, 29, 6), At(1990, 8, 31)}) {
        // Due 23:30 with now at 23:20 on 29 February 2024 puts the alarm at 23:15: already past,
        // although the due time is not.
        for (const QDateTime& now :
             {At(2024, 3, 10, 8, 50), At(2024, 2, 29, 23, 20), At(2100, 12, 31, 12)}) {
            const double start = DateTimeToDay(due);
            const double nowDay = DateTimeToDay(now);
            // The reference result takes one step first, then goes on while the alarm is not later
            // than now.
            std::optional<double> stepwise = NextOccurrence(start, code);
            while (stepwise && ChronologicalDay(*stepwise) - lead <= nowDay)
                stepwise = NextOccurrence(*stepwise, code);
            int steps = 0;
            const std::optional<double> rolled = RollOverDue(start, code, lead, nowDay, &steps);
            // Twelve pairs of dates run within one table row, so the message has to name the pair
            // that failed.
            const QByteArray where =
                (due.toString(Qt::ISODate) + u' ' + now.toString(Qt::ISODate)).toUtf8();
            QVERIFY2(rolled.has_value() && stepwise.has_value(), where.constData());
            QCOMPARE(DayToDateTime(*rolled), DayToDateTime(*stepwise));
            // Taken singly, a daily task from 1804 needs some 80,000 steps to reach 2024; this
            // count has to stay within the limit instead.
            QVERIFY2(steps <= RollOverStepLimit, where.constData());
        }
    }
}

// No widget is involved, so an application object without GUI is enough.
QTEST_GUILESS_MAIN(TestRecurrence)
#include "test_recurrence.moc"
