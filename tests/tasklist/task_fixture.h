/*
 * Builds task rows cell by cell and loads them into tables, so that a test names just the fields
 * it cares about. A TaskRow starts with a few default cells, its chained setters overwrite single
 * cells, and it turns into a QStringList where a row is wanted. TaskFileRows gets rows the other
 * way, by splitting a tasks file on disk, and ListFixtureRows uses it on the shared list fixture.
 */
#pragma once

// Task rows for the task list tests, written the way the task dialog writes them.

#include "store/day_number.h"
#include "store/notes.h"
#include "store/string_table.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "tests/support/table_cells.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTime>

class TaskRow {
public:
    explicit TaskRow(const QString& name)
        : row(TaskTableColumns)
    {
        // The list is built at full table width, so any column can be indexed; cells not set here
        // stay empty.
        row[Col(TaskField::Completion)] = QStringLiteral("0");
        row[Col(TaskField::TaskName)] = name;
        row[Col(TaskField::Due)] = QStringLiteral("100000");
        row[Col(TaskField::Recurrence)] = QStringLiteral("0");
    }
    TaskRow& Done(const QString& percent = QStringLiteral("100"))
    {
        row[Col(TaskField::Completion)] = percent;
        return *this;
    }
    TaskRow& Due(const QDate& date, const QTime& time = QTime())
    {
        // Date and time share one cell: the time is added to the day number as a fraction before
        // formatting.
        row[Col(TaskField::Due)] = FormatDayNumber(DateToDay(date) + TimeToFraction(time));
        return *this;
    }
    TaskRow& DueText(const QString& text)
    {
        // Stored as given, past FormatDayNumber, so a test can put any text in the due cell.
        row[Col(TaskField::Due)] = text;
        return *this;
    }
    TaskRow& Project(const QString& p)
    {
        row[Col(TaskField::Project)] = p;
        return *this;
    }
    TaskRow& Priority(const QString& p)
    {
        row[Col(TaskField::Priority)] = p;
        return *this;
    }
    TaskRow& Assignee(const QString& a)
    {
        row[Col(TaskField::Assignee)] = a;
        return *this;
    }
    TaskRow& Recurs(int code)
    {
        row[Col(TaskField::Recurrence)] = QString::number(code);
        return *this;
    }
    TaskRow& Recurs(Recurrence recurrence) { return Recurs(int(recurrence)); }
    TaskRow& RecurrenceText(const QString& text)
    {
        row[Col(TaskField::Recurrence)] = text;
        return *this;
    }
    TaskRow& Notes(const QString& text)
    {
        row[Col(TaskField::Notes)] = EncodeNotesText(text);
        return *this;
    }
    TaskRow& Attach(const QString& path)
    {
        row[Col(TaskField::Attachment)] = path;
        return *this;
    }
    TaskRow& Spare(const QString& text)
    {
        row[Col(TaskField::Spare)] = text;
        return *this;
    }
    // Implicit, so that rows can stand directly in a braced QList<QStringList>; the caller gets a
    // copy.
    operator QStringList() const { return row; }

private:
    QStringList row;
};

inline void FillTasks(StringTable& table, const QList<QStringList>& rows)
{
    table.Assign(rows);
}

// A task table holding these rows.
inline StringTable TaskTable(const QList<QStringList>& rows)
{
    StringTable table(TaskTableColumns);
    table.Assign(rows);
    return table;
}

// The task names of a table's rows, in order.
inline QStringList Names(const StringTable& table)
{
    return Column(table, Col(TaskField::TaskName));
}

// The task rows of a tasks file, without its format line; none when the file cannot be read.
inline QList<QStringList> TaskFileRows(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    // Skipping empty parts drops the piece after a final line end.
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Starts at 1 to pass the format line, so an empty file gives no rows. The tab split keeps
    // empty cells, which holds later cells in their columns.
    for (qsizetype i = 1; i < lines.size(); ++i)
        rows.append(lines[i].split(u'\t'));
    return rows;
}

// The tasks of the list fixture's tasks file, without its format line.
inline const QString ListFixtureFolder = QStringLiteral(TEST_DATA_DIR "/tasklist_list");
inline QList<QStringList> ListFixtureRows()
{
    return TaskFileRows(ListFixtureFolder + QStringLiteral("/tasks.tln"));
}
