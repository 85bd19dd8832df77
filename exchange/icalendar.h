#pragma once

#include "exchange/import_rows.h"
#include "store/string_table.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

// Tasks as iCalendar to-dos (one VCALENDAR, one VTODO per task) and back.

// The tasks of a view or task table. `now` stamps every to-do (DTSTAMP). An alarm needs a due
// time to lead; `alarmsNotKept` counts the alarms left out for want of one.
QByteArray TasksToICalendar(const StringTable& tasks, const QDateTime& now,
                            int* alarmsNotKept = nullptr);
// The records of the task log (row 0 is its placeholder), each a completed to-do.
QByteArray LogToICalendar(const StringTable& log, const QDateTime& now);

// The to-dos of a calendar file as task rows, in file order, and what they lost on the way.
struct ICalendarTasks {
    bool readable = false;  // false when the text holds no calendar at all
    QList<QStringList> tasks;
    int recurrencesNotKept = 0;  // rules that are none of the ten recurrences
    int alarmsNotKept = 0;       // to-dos whose alarms give no lead before the due time
};
ICalendarTasks ReadICalendar(const QByteArray& bytes);

// Whether a file is a calendar: its name ends in ".ics" or its text begins with one.
bool IsICalendarFile(const QString& path, const QByteArray& head);

// Inserts the to-dos at the top of the task table, in reverse file order as a delimited import
// does.
ImportCount ImportICalendarTasks(StringTable& mainGrid, const ICalendarTasks& calendar);
