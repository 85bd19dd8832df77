#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QTimeZone>
#include <QUtf8StringView>

// Dates and times are day counts since 30 December 1899 00:00. The integer part is the day and
// the fraction the time of day counted from that day, also before 1899: 29 December 1899 06:00
// is -1.25, not -0.75 (the convention of the stored files).
inline constexpr double NoDueDate = 100000.0;
inline constexpr int NoDueDay = 100000;
// A deadline limit past every due date, tasks without one included: the list shows all dates.
inline constexpr int AllDates = NoDueDay + 1;

// The days a due date may fall on: 1 January 100 to 31 December 9999.
inline constexpr int FirstDueDay = -657434;
inline constexpr int LastDueDay = 2958465;
bool IsDueDateInRange(const QDate& date);

// Reads a Due or Logged cell; text that is not a number, or a day outside the range above,
// gives NoDueDate.
double ParseDue(QStringView text);
double ParseDue(QUtf8StringView text);  // a stored cell
// Reads a decimal number with a full stop; false when the text is not one.
bool ParseDayNumber(QStringView text, double& value);
bool ParseDayNumber(QUtf8StringView text, double& value);

// At most 15 significant digits, trailing zeros dropped, full stop, never an exponent.
QString FormatDayNumber(double value);

double DateToDay(const QDate& date);
double DateTimeToDay(const QDateTime& moment);
double TimeToFraction(const QTime& time);
// The day number of a day and a time of day (a fraction in [0, 1)).
double DayNumber(qint64 wholeDay, double timeOfDay);
double DayNumber(const QDate& date, const QTime& time);
// The parts of a day number, rounded to the millisecond; false outside the due-date range.
bool SplitDayNumber(double day, qint64& wholeDay, qint64& msOfDay);
// The day number on a scale that grows with time, before 1899 too: for sorting and for
// arithmetic in days.
double ChronologicalDay(double day);
double FromChronologicalDay(double chronological);

// Outside the due-date range: an invalid date, midnight, NoDueDay and 0.
QDate DayToDate(double day);  // the whole-day part
QTime DayToTime(double day);  // the time of day, rounded to the millisecond
// The moment of a wall-clock time of a zone whose offset east of UTC at a moment is `offsetAt`.
// A time the clocks passed twice is the first of them (an alarm rings at the first 02:30 of the
// night the clocks go back); one they skipped is read with the offset of before the change:
// 02:30 in a gap from 02:00 to 03:00 is 03:30, never a moment that does not exist (which would
// count as passed long ago).
template <typename OffsetAt>
QDateTime ZoneMoment(const QDate& date, const QTime& time, const OffsetAt& offsetAt)
{
    const QDateTime wallClock(date, time, QTimeZone::utc());
    const int before = offsetAt(wallClock.addDays(-1));
    QDateTime early = wallClock.addSecs(-before);
    if (offsetAt(early) == before)
        return early;
    const int after = offsetAt(early);
    QDateTime late = wallClock.addSecs(-after);
    return offsetAt(late) == after ? late : early;
}

// A local moment, by the rule of ZoneMoment.
QDateTime DayToDateTime(double day);
QDateTime LocalMoment(const QDate& date, const QTime& time);
int WholeDay(double day);
double TimeOfDay(double day);  // fraction in [0, 1)
// 1 = Sunday .. 7 = Saturday
int DayOfWeekSundayFirst(const QDate& date);
