#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QUtf8StringView>

// Dates and times are day counts since 30 December 1899 00:00; the fraction is the time of day.
inline constexpr double NoDueDate = 100000.0;
inline constexpr int NoDueDay = 100000;

// Reads a Due or Logged cell; text that is not a number gives NoDueDate.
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
QDate DayToDate(double day);  // the whole-day part
QTime DayToTime(double day);  // the time of day, rounded to the millisecond
QDateTime DayToDateTime(double day);
int WholeDay(double day);      // floor for the dates the program handles
double TimeOfDay(double day);  // fraction in [0, 1)
// 1 = Sunday .. 7 = Saturday
int DayOfWeekSundayFirst(const QDate& date);
