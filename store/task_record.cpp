/*
 * Parses the cells of its row anew at each call, so answers follow the table as it changes; due()
 * builds on dueDay(), and recurrence() on recurrenceCode().
 */
#include "store/task_record.h"

#include "store/day_number.h"

bool TaskRecord::completed() const
{
    return tasks.CellView(TaskField::Completion, row) == QUtf8StringView(CompletedText);
}

std::optional<double> TaskRecord::dueDay() const
{
    const double day = ParseDue(tasks.CellView(TaskField::Due, row));
    // A marker number, turned into an empty optional before date arithmetic can use it.
    return day == NoDueDate ? std::nullopt : std::optional<double>(day);
}

std::optional<QDateTime> TaskRecord::due() const
{
    const std::optional<double> day = dueDay();
    return day ? std::optional<QDateTime>(DayToDateTime(*day)) : std::nullopt;
}

double TaskRecord::alarmLead() const
{
    return AlarmLead(tasks.Cell(TaskField::Alarm, row));
}

int TaskRecord::recurrenceCode() const
{
    return ReadRecurrence(tasks.Cell(TaskField::Recurrence, row));
}

Recurrence TaskRecord::recurrence() const
{
    return Recurrence(recurrenceCode());
}
