/*
 * Builds task-table rows for the alarm tests and turns due cells back into moments. The text
 * overload of AlarmTaskRow stores the due cell as given, so unreadable dues can be tested; the
 * QDateTime one formats it through DueCell first.
 */
#pragma once

// Task rows with alarms, written the way the task dialog writes them.

#include "store/day_number.h"
#include "store/string_table.h"
#include "store/task_fields.h"

#include <QDateTime>
#include <QStringList>

inline QString DueCell(const QDateTime& due)
{
    return FormatDayNumber(DateTimeToDay(due));
}

inline QStringList AlarmTaskRow(const QString& name, const QString& due, const QString& alarm,
                                int recurrence = 0, const QString& completion = QStringLiteral("0"))
{
    // Makes all TaskTableColumns cells up front, since the assignments below index into the list;
    // columns not set here stay empty.
    QStringList row(TaskTableColumns);
    row[Col(TaskField::Completion)] = completion;
    row[Col(TaskField::TaskName)] = name;
    row[Col(TaskField::Due)] = due;
    row[Col(TaskField::Alarm)] = alarm;
    row[Col(TaskField::Recurrence)] = QString::number(recurrence);
    return row;
}

inline QStringList AlarmTaskRow(const QString& name, const QDateTime& due, const QString& alarm,
                                int recurrence = 0)
{
    return AlarmTaskRow(name, DueCell(due), alarm, recurrence);
}

// The row with one field changed.
inline QStringList With(QStringList row, int field, const QString& text)
{
    row[field] = text;
    return row;
}

inline QDateTime CellMoment(const StringTable& table, int field, int row)
{
    // Parsing the cell lets tests compare moments instead of number text.
    return DayToDateTime(ParseDue(table.Cell(field, row)));
}
