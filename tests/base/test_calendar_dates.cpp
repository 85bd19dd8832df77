/*
 * Checks the date captions and the month arithmetic against fixed tables of dates. Qt Test fills a
 * table from each _data method, then runs the method of the same name once per row, which fetches
 * its columns and compares the results. The captions depend on the default QLocale, which the
 * whole process shares: initTestCase sets US English before the other tests, and the one test that
 * changes the locale sets US English again before it compares.
 */
#include "base/calendar_dates.h"

#include <QLocale>
#include <QTest>

class TestCalendarDates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Without a fixed locale the month and weekday names would follow the machine's settings, and
    // "Oct" or "Thursday" would fail under another language.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void dayAndWeekNumbers_data();
    void dayAndWeekNumbers();
    void monthLengths_data();
    void monthLengths();
    void monthNavigation_data();
    void monthNavigation();
    void captions();
    void monthInTheDateCaption_data();
    void monthInTheDateCaption();
};

void TestCalendarDates::dayAndWeekNumbers_data()
{
    // The names and types of the columns must match the QFETCH lines of the test below.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("week");
    // 1 January 1999 is a Friday: the week goes up on Saturdays.
    QTest::newRow("1999-01-01 Friday") << QDate(1999, 1, 1) << "1/365"
                                       << "1/53";
    QTest::newRow("1999-01-02 Saturday") << QDate(1999, 1, 2) << "2/365"
                                         << "1/53";
    QTest::newRow("1999-01-08 Friday") << QDate(1999, 1, 8) << "8/365"
                                       << "1/53";
    // The expected week is the number of Saturdays up to and including the date, but at least 1.
    // Here these are the 2nd and the 9th, so 2.
    QTest::newRow("1999-01-09 Saturday") << QDate(1999, 1, 9) << "9/365"
                                         << "2/53";
    // The first Saturday is day 2, so day 294 gives (294 - 2) / 7 + 1 = 42 in whole numbers.
    QTest::newRow("1999-10-21") << QDate(1999, 10, 21) << "294/365"
                                << "42/53";
    QTest::newRow("1999-12-31") << QDate(1999, 12, 31) << "365/365"
                                << "52/53";
    // 1 January 2006 is a Sunday: week 0 up to the first Saturday counts as week 1.
    for (int d = 1; d <= 13; ++d)
        QTest::addRow("2006-01-%02d", d) << QDate(2006, 1, d) << QString::number(d) + "/365"
                                         << "1/53";
    QTest::newRow("2006-01-14") << QDate(2006, 1, 14) << "14/365"
                                << "2/53";
    // 1 January 2000 is itself a Saturday: (366 - 1) / 7 + 1 = 53.
    QTest::newRow("2000-12-31 leap") << QDate(2000, 12, 31) << "366/366"
                                     << "53/53";
    // 31 + 28 + 1 = 60. A 29 February would make it day 61 of 366.
    QTest::newRow("2100-03-01 not leap") << QDate(2100, 3, 1) << "60/365"
                                         << "9/53";
}

void TestCalendarDates::dayAndWeekNumbers()
{
    QFETCH(QDate, date);
    QFETCH(QString, day);
    QFETCH(QString, week);
    QCOMPARE(DayNumberCaption(date), day);
    QCOMPARE(WeekNumberCaption(date), week);
}

void TestCalendarDates::monthLengths_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    QTest::newRow("2100 February") << 2100 << 2 << 28;
    QTest::newRow("1900 February") << 1900 << 2 << 28;
    QTest::newRow("2000 February") << 2000 << 2 << 29;
    QTest::newRow("2004 February") << 2004 << 2 << 29;
    QTest::newRow("1999 February") << 1999 << 2 << 28;
    QTest::newRow("April") << 1999 << 4 << 30;
    QTest::newRow("December") << 1999 << 12 << 31;
    // A month outside the calendar gives 0 days rather than the length of some neighbouring month.
    QTest::newRow("no month 13") << 1999 << 13 << 0;
}

void TestCalendarDates::monthLengths()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, days);
    // The month comes first here, the year first in the table; both are int, so a swap would still
    // compile.
    QCOMPARE(DaysInMonth(month, year), days);
}

void TestCalendarDates::monthNavigation_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDate>("to");
    // A day the target month lacks becomes that month's last day: 31 January goes to 28 February,
    // not on into March.
    QTest::newRow("31 Jan 2001 next") << QDate(2001, 1, 31) << 1 << QDate(2001, 2, 28);
    QTest::newRow("31 Mar 2000 previous") << QDate(2000, 3, 31) << -1 << QDate(2000, 2, 29);
    QTest::newRow("December next") << QDate(1999, 12, 15) << 1 << QDate(2000, 1, 15);
    QTest::newRow("January previous") << QDate(2000, 1, 31) << -1 << QDate(1999, 12, 31);
    QTest::newRow("31 May previous") << QDate(2001, 5, 31) << -1 << QDate(2001, 4, 30);
}

void TestCalendarDates::monthNavigation()
{
    QFETCH(QDate, from);
    QFETCH(int, months);
    QFETCH(QDate, to);
    QCOMPARE(ShiftMonth(from, months), to);
}

void TestCalendarDates::captions()
{
    QCOMPARE(DateCaption(QDate(1999, 10, 1)), QStringLiteral("Oct 1, 1999"));
    QCOMPARE(WeekdayCaption(QDate(1999, 10, 21)), QStringLiteral("Thursday"));
    // Settings outside 0..6 wrap instead of naming a day that does not exist.
    QCOMPARE(WeekStartDay(0), Qt::Sunday);
    // Settings 1 to 6 equal Qt's own day numbers; only 0 differs, as Qt counts Sunday as 7.
    QCOMPARE(WeekStartDay(1), Qt::Monday);
    QCOMPARE(WeekStartDay(6), Qt::Saturday);
    // -1 wraps to 6, and 9 to 2. In C++ -1 % 7 is -1, so a bare remainder would not reach
    // Saturday.
    QCOMPARE(WeekStartDay(-1), Qt::Saturday);
    QCOMPARE(WeekStartDay(9), Qt::Tuesday);
}

void TestCalendarDates::monthInTheDateCaption_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("caption");
    // Three letters, without the full stop some languages abbreviate with.
    QTest::newRow("de October") << "de_DE" << QDate(1999, 10, 21) << "Okt 21, 1999";
    // Only the month's name follows the language; the order month, day, year stays the same in
    // every row.
    QTest::newRow("de March") << "de_DE" << QDate(1999, 3, 1) << "Mär 1, 1999";
    QTest::newRow("de September") << "de_DE" << QDate(1999, 9, 30) << "Sep 30, 1999";
    QTest::newRow("en May") << "en_US" << QDate(2000, 5, 2) << "May 2, 2000";
    // Cut to three letters June and July would read alike.
    QTest::newRow("fr June") << "fr_FR" << QDate(1999, 6, 1) << "juin 1, 1999";
    QTest::newRow("fr July") << "fr_FR" << QDate(1999, 7, 1) << "juil 1, 1999";
    QTest::newRow("fr February") << "fr_FR" << QDate(1999, 2, 1) << "f\u00e9v 1, 1999";
}

void TestCalendarDates::monthInTheDateCaption()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QFETCH(QString, caption);
    QLocale::setDefault(QLocale(locale));
    const QString shown = DateCaption(date);
    // Put back before the comparison, because a failing QCOMPARE leaves the method at once and the
    // next tests would run in this row's language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(shown, caption);
}

QTEST_GUILESS_MAIN(TestCalendarDates)
#include "test_calendar_dates.moc"
