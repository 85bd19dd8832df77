#pragma once

#include "exchange/import_rows.h"
#include "store/string_table.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// Tasks as iCalendar to-dos (one VCALENDAR, one VTODO per task) and back.

// What an export left out of the calendar.
struct CalendarExportCount {
    int alarmsNotKept = 0;  // alarms of tasks without a due time to lead
    int rulesNotKept = 0;   // recurrences of tasks without a due date to anchor them
};

// The tasks of a view or task table, one to-do at a time to `sink`. `now` stamps every to-do
// (DTSTAMP). A task's UID is its spare field when it has one, else a digest of its fields.
void WriteTasksICalendar(const StringTable& tasks, const QDateTime& now,
                         const std::function<void(const QByteArray&)>& sink,
                         CalendarExportCount* notKept = nullptr);
QByteArray TasksToICalendar(const StringTable& tasks, const QDateTime& now,
                            CalendarExportCount* notKept = nullptr);
// The records of the task log (row 0 is its placeholder), each a completed to-do.
QByteArray LogToICalendar(const StringTable& log, const QDateTime& now);

// What reading a calendar kept and what it could not keep.
struct CalendarReadCount {
    bool readable = false;       // false when the text holds no calendar at all
    QString problem;             // why the calendar was refused (then nothing is imported)
    int recurrencesNotKept = 0;  // rules that are none of the ten recurrences
    int alarmsNotKept = 0;       // alarms that give no lead before the due time, or a second one
    int valuesNotKept = 0;       // further categories, contacts, attachments, other properties
    int entriesNotKept = 0;      // events, journal entries, changed occurrences of a to-do
};

// The to-dos of a calendar file as task rows (each with its UID in the spare field), in file
// order, and what they lost on the way.
struct ICalendarTasks : CalendarReadCount {
    QList<QStringList> tasks;
};
ICalendarTasks ReadICalendar(const QByteArray& bytes);

// One task as a calendar that holds one to-do, as a CalDAV server keeps it: the UID is the
// spare field, and LAST-MODIFIED and DTSTAMP are `now`, so that another copy can tell which
// change came later.
QByteArray TaskToICalendar(const QStringList& task, const QDateTime& now);

// The to-do of one calendar resource, read by the import's rules.
struct CalendarTodo {
    bool found = false;  // a to-do with a UID (not a changed occurrence of one)
    QStringList task;    // its task row, the UID in the spare field
    QDateTime modified;  // LAST-MODIFIED, else DTSTAMP, in UTC; invalid when it has neither
};
CalendarTodo ReadTodoICalendar(const QByteArray& bytes);

// The calendar resource `server` (another program's, say) with its to-do changed into `task`
// property by property: only the properties of the fields that differ from what the resource
// reads as are replaced, every other line (rules the table cannot hold, further alarms,
// categories and contacts, time zones, X- properties, other components) stays as it was.
// Empty when the resource holds no to-do of the task's UID.
QByteArray UpdateTodoICalendar(const QByteArray& server, const QStringList& task,
                               const QDateTime& now);

// Whether a file is a calendar: its name ends in ".ics" or its text begins with one.
bool IsICalendarFile(const QString& path, const QByteArray& head);

// What an import of a calendar did to the task table.
struct CalendarImport {
    CalendarReadCount read;
    ImportCount added;  // the to-dos new to the table
    int updated = 0;    // tasks whose UID a to-do had
};

// The lines that tell the user what an import of a calendar did.
QStringList CalendarImportSummary(const CalendarImport& import);

// A to-do whose UID a task of the table has (its spare field, or the UID an export of the
// task gives it) updates that task in place; the others are inserted at the top of the table,
// in reverse file order as a delimited import does.
CalendarImport ImportICalendarTasks(StringTable& mainGrid, const ICalendarTasks& calendar);
// The same, reading the calendar from `file` one to-do at a time. When the calendar is
// refused (read.problem, or not readable) the table is unchanged.
CalendarImport ImportICalendarFile(StringTable& mainGrid, QIODevice& file);
