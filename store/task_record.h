#pragma once

#include "store/string_table.h"
#include "store/task_codes.h"
#include "store/task_fields.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One task-table row read by what its cells mean, so that no caller parses a cell itself. It
// holds no copy: it reads the table each time, and the cells stay what is stored and saved.
class TaskRecord {
public:
    TaskRecord(const StringTable& tasks, int row)
        : tasks(tasks)
        , row(row)
    {
    }

    int Row() const { return row; }
    QString name() const { return tasks.Cell(TaskField::TaskName, row); }
    QString project() const { return tasks.Cell(TaskField::Project, row); }
    QString assignee() const { return tasks.Cell(TaskField::Assignee, row); }
    QString uid() const { return tasks.Cell(TaskField::Spare, row); }
    // A finished task's completion reads "100"; partial ones are not completed.
    bool completed() const;
    // The due day number; none for a task without one or a cell that does not read as one.
    std::optional<double> dueDay() const;
    // The due moment in local time.
    std::optional<QDateTime> due() const;
    bool hasAlarm() const { return !tasks.CellView(TaskField::Alarm, row).isEmpty(); }
    // How long before the due moment the alarm rings, in days (0 without an alarm).
    double alarmLead() const;
    // A code outside the known ones is kept (and recurs as none).
    Recurrence recurrence() const;
    // The recurrence code as stored; unreadable text is 0.
    int recurrenceCode() const;
    bool recurs() const { return recurrence() != Recurrence::Once; }

private:
    const StringTable& tasks;
    int row;
};
