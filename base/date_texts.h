#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>

// The locale's short date format with a four-digit year.
QString ShortDateFormat(const QLocale& locale = QLocale());
// A date in that format: how the lists, the log and the find results show a date.
QString ShortDateText(const QDate& date, const QLocale& locale = QLocale());
// The locale's long time format without the time zone.
QString LongTimeFormat(const QLocale& locale = QLocale());

// The texts the notes menu inserts: the date; the time; the date, a blank and the time, the
// time left out at exactly midnight.
QString DateInsertText(const QDateTime& now, const QLocale& locale = QLocale());
QString TimeInsertText(const QDateTime& now, const QLocale& locale = QLocale());
QString DateTimeInsertText(const QDateTime& now, const QLocale& locale = QLocale());

// "<short date> is <weekday>", the head of the task dialog's weekday refusals.
QString DateIsWeekdayText(const QDate& date, const QLocale& locale = QLocale());

// The command line's dates: "YYYY-MM-DD" exactly, any valid date of the Gregorian calendar.
bool ReadIsoDate(QStringView text, QDate& date);
// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM"; a date alone gives midnight and `hasTime` false.
bool ReadIsoDateTime(QStringView text, QDate& date, QTime& time, bool& hasTime);
