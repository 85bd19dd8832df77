/*
 * Does calendar arithmetic on QDate values and builds short captions from the results, in free
 * functions that keep no state. Leap years feed the month lengths, these feed the day of the year,
 * and that feeds the week number and the numeric captions. Month and weekday names come from the
 * default QLocale.
 */
#include "base/calendar_dates.h"

#include <QLocale>

#include <algorithm>

namespace {
constexpr int MonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// 1 = Sunday .. 7 = Saturday
int WeekdaySundayFirst(const QDate& date)
{
    return date.dayOfWeek() % 7 + 1;
}
}  // namespace

bool LeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int month, int year)
{
    // The check also guards the table index below; a month out of range counts 0 days.
    if (month < 1 || month > 12)
        return 0;
    return MonthDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0);
}

int YearLength(int year)
{
    return LeapYear(year) ? 366 : 365;
}

int DayOfYear(const QDate& date)
{
    int days = date.day();
    for (int m = 1; m < date.month(); ++m)
        days += DaysInMonth(m, date.year());
    return days;
}

int WeekNumber(const QDate& date)
{
    const int firstWeekday = WeekdaySundayFirst(QDate(date.year(), 1, 1));
    // In a year that starts on a Monday (2), 5 January gives 6 / 7 = 0, raised to 1 below, and 6
    // January gives 7 / 7 = 1.
    const int week = (firstWeekday + DayOfYear(date) - 1) / 7;
    return week == 0 ? 1 : week;
}

int WeeksInYear(int year)
{
    // Rounds up, so 365 and 366 days both give 53.
    return (YearLength(year) + 6) / 7;
}

QDate ShiftMonth(const QDate& date, int months)
{
    // Counting months from year 0 carries the shift across years: 31 January 2024 plus 1 gives
    // 24289, month 2 of 2024, and the day is cut to 29.
    const int index = date.year() * 12 + date.month() - 1 + months;
    const int year = index / 12;
    const int month = index % 12 + 1;
    return QDate(year, month, std::min(date.day(), DaysInMonth(month, year)));
}

// The days of FirstDueDay and LastDueDay of the stored day numbers.
QDate FirstCalendarDate()
{
    return QDate(100, 1, 1);
}

QDate LastCalendarDate()
{
    return QDate(9999, 12, 31);
}

QDate ClampToCalendar(const QDate& date)
{
    return std::clamp(date, FirstCalendarDate(), LastCalendarDate());
}

int NormalizedWeekStart(int setting)
{
    // The first remainder is negative for a negative setting: -1 ends as 6, while 8 ends as 1.
    return (setting % 7 + 7) % 7;
}

Qt::DayOfWeek WeekStartDay(int setting)
{
    // Qt counts from 1 = Monday to 7 = Sunday.
    const int day = NormalizedWeekStart(setting);
    return day == 0 ? Qt::Sunday : Qt::DayOfWeek(day);
}

namespace {
QString UndottedMonthName(const QLocale& locale, int month)
{
    QString name = locale.monthName(month, QLocale::ShortFormat);
    if (name.endsWith(u'.'))
        name.chop(1);
    return name;
}

// The locale's short month name in three letters, unless that would read like another month's.
QString ThreeLetterMonthName(int month)
{
    const QLocale locale;
    QString name = UndottedMonthName(locale, month);
    if (name.size() <= 3)
        return name;
    QString cut = name.left(3);
    // French "juin" and "juil." would both shorten to "jui", so each keeps its full undotted form.
    for (int other = 1; other <= 12; ++other) {
        if (other != month && UndottedMonthName(locale, other).startsWith(cut))
            return name;
    }
    return cut;
}
}  // namespace

QString DateCaption(const QDate& date)
{
    // The year is padded to four digits, so year 100 reads 0100.
    return ThreeLetterMonthName(date.month()) + u' ' + QString::number(date.day()) +
           QStringLiteral(", ") + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString WeekdayCaption(const QDate& date)
{
    return QLocale().dayName(date.dayOfWeek(), QLocale::LongFormat);
}

QString DayNumberCaption(const QDate& date)
{
    return QString::number(DayOfYear(date)) + u'/' + QString::number(YearLength(date.year()));
}

QString WeekNumberCaption(const QDate& date)
{
    return QString::number(WeekNumber(date)) + u'/' + QString::number(WeeksInYear(date.year()));
}
