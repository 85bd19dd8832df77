#include "alarms/alarm_actions.h"
#include "base/calendar_dates.h"
#include "base/date_texts.h"
#include "base/language.h"
#include "calendar/day_info.h"
#include "store/day_number.h"
#include "store/string_table.h"
#include "store/task_log.h"
#include "tasklist/view_builder.h"
#include "tests/alarms/alarm_fixture.h"
#include "tests/tasklist/task_fixture.h"

#include <QTest>

#include <time.h>

// Dates as the program shows and reads them: four-digit years across the whole range, and local
// times that the clocks skip.
class TestDates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fourDigitYears_data();
    void fourDigitYears();
    void localTimesAtClockChanges_data();
    void localTimesAtClockChanges();
    void timeRoundingToMidnightIsTheNextDay_data();
    void timeRoundingToMidnightIsTheNextDay();
    void calendarSpansTheDueDates();

private:
    LanguageCatalog language{QStringLiteral(TEST_RESOURCES_DIR)};
};

void TestDates::initTestCase()
{
    SetActiveLanguageCatalog(&language);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Berlin's clocks go from 02:00 to 03:00 on 28 March 2027, back from 03:00 to 02:00 on
    // 31 October.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QVERIFY(!QDateTime(QDate(2027, 3, 28), QTime(2, 30)).isValid());
}

void TestDates::fourDigitYears_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QDate first(100, 3, 1);
    const QString due = DueCell(QDateTime(first, QTime(9, 5)));
    const StringTable none = TaskTable({});
    const StringTable task = TaskTable({AlarmTaskRow(QStringLiteral("T"), due, QString())});
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("calendar caption") << DateCaption(first) << "Mar 1, 0100";
    QTest::newRow("day info") << DayReportLines(none, none, none, first).first() << "3/1/0100";
    QTest::newRow("task list") << ShortDueDateText(due) << "3/1/0100";
    QTest::newRow("task log") << LogDateText(DueCell(QDateTime(first, QTime(0, 0)))) << "3/1/0100";
    QTest::newRow("alarm dialog") << AlarmDueText(task, 0, us) << "3/1/0100 at 9:05 AM,  once";
    QTest::newRow("notes menu") << DateInsertText(QDateTime(first, QTime(0, 0)), us) << "3/1/0100";
    QTest::newRow("last day") << DateCaption(QDate(9999, 12, 31)) << "Dec 31, 9999";
}

void TestDates::fourDigitYears()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestDates::localTimesAtClockChanges_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QDateTime>("moment");  // in UTC

    const QDate spring(2027, 3, 28);
    const auto utc = [](const QDate& d, const QTime& t) { return QDateTime(d, t, Qt::UTC); };
    QTest::newRow("before the gap") << spring << QTime(1, 59, 59) << utc(spring, QTime(0, 59, 59));
    // A skipped time is read with the offset before the change: the same time after the gap.
    QTest::newRow("start of the gap") << spring << QTime(2, 0) << utc(spring, QTime(1, 0));
    QTest::newRow("inside the gap") << spring << QTime(2, 30) << utc(spring, QTime(1, 30));
    QTest::newRow("end of the gap")
        << spring << QTime(2, 59, 59, 999) << utc(spring, QTime(1, 59, 59, 999));
    QTest::newRow("after the gap") << spring << QTime(3, 0) << utc(spring, QTime(1, 0));
    QTest::newRow("a day later") << spring.addDays(1) << QTime(2, 30)
                                 << utc(spring.addDays(1), QTime(0, 30));
    // The clocks go back from 03:00 to 02:00: a time they pass twice is the first of them.
    const QDate autumn(2027, 10, 31);
    QTest::newRow("before the repeated hour")
        << autumn << QTime(1, 59, 59) << utc(autumn, QTime(23, 59, 59)).addDays(-1);
    QTest::newRow("start of the repeated hour")
        << autumn << QTime(2, 0) << utc(autumn, QTime(0, 0));
    QTest::newRow("inside the repeated hour")
        << autumn << QTime(2, 30) << utc(autumn, QTime(0, 30));
    QTest::newRow("end of the repeated hour")
        << autumn << QTime(2, 59, 59, 999) << utc(autumn, QTime(0, 59, 59, 999));
    QTest::newRow("after the repeated hour") << autumn << QTime(3, 0) << utc(autumn, QTime(2, 0));
}

void TestDates::localTimesAtClockChanges()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QDateTime, moment);
    // How the C library reads a repeated time depends on the conversions before it: a winter
    // one makes it take the later.
    QVERIFY(QDateTime(QDate(2027, 12, 1), QTime(12, 0)).isValid());
    const QDateTime got = DayToDateTime(DayNumber(date, time));
    QVERIFY(got.isValid());
    QCOMPARE(got.toUTC(), moment);
}

void TestDates::timeRoundingToMidnightIsTheNextDay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    // Before the epoch too the time of day counts forward from its day: the day after is the
    // one towards the epoch.
    QTest::newRow("after the epoch") << "36526.9999999999" << QDate(2000, 1, 2);
    QTest::newRow("the epoch's own day") << "-0.9999999999" << QDate(1899, 12, 31);
    QTest::newRow("the day before the epoch") << "-1.9999999999" << QDate(1899, 12, 30);
    QTest::newRow("the first day") << "-657434.9999999999" << QDate(100, 1, 2);
}

void TestDates::timeRoundingToMidnightIsTheNextDay()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const double day = ParseDue(text);
    QCOMPARE(DayToDate(day), date);
    QCOMPARE(DayToTime(day), QTime(0, 0));
    QCOMPARE(WholeDay(day), int(QDate(1899, 12, 30).daysTo(date)));
}

// The calendar states its span in dates, the data files in day numbers: both the same days.
void TestDates::calendarSpansTheDueDates()
{
    QCOMPARE(FirstCalendarDate(), DayToDate(FirstDueDay));
    QCOMPARE(LastCalendarDate(), DayToDate(LastDueDay));
    QVERIFY(IsDueDateInRange(FirstCalendarDate()));
    QVERIFY(!IsDueDateInRange(FirstCalendarDate().addDays(-1)));
    QVERIFY(IsDueDateInRange(LastCalendarDate()));
    QVERIFY(!IsDueDateInRange(LastCalendarDate().addDays(1)));
}

QTEST_GUILESS_MAIN(TestDates)
#include "test_dates.moc"
