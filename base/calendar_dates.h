#pragma once

#include <QDate>
#include <QString>

// Gregorian calendar arithmetic of the calendar panel. Weekdays count from 1 (Sunday) to 7.

bool LeapYear(int year);
// 28 to 31; 0 for a month outside 1..12.
int DaysInMonth(int month, int year);
int YearLength(int year);
int DayOfYear(const QDate& date);
// The panel's week number: it goes up on every Saturday, week 0 counts as 1. Not the ISO week
// and independent of the first day of the week.
int WeekNumber(const QDate& date);
// Always 53: the year length divided by 7, rounded up.
int WeeksInYear(int year);

// The same day in the month `months` away, lowered to that month's length.
QDate ShiftMonth(const QDate& date, int months);

// The calendar spans the days a due date may fall on, 1 January 100 to 31 December 9999: what
// the window shows and stores, the command line reaches too.
QDate FirstCalendarDate();
QDate LastCalendarDate();
// A date moved into that span.
QDate ClampToCalendar(const QDate& date);

// A "WeekStart" value as 0 (Sunday) to 6; values outside that range wrap around.
int NormalizedWeekStart(int setting);
Qt::DayOfWeek WeekStartDay(int setting);

// The panel's captions: "Oct 21, 1999" (the month in three letters where the language allows,
// the year in four digits: "Mar 1, 0100"), "Thursday", "294/365", "43/53".
QString DateCaption(const QDate& date);
QString WeekdayCaption(const QDate& date);
QString DayNumberCaption(const QDate& date);
QString WeekNumberCaption(const QDate& date);
