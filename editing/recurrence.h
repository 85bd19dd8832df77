#pragma once

#include "store/task_codes.h"

#include <QStringView>

#include <optional>

// The due date-time of the next occurrence of a recurring task (day numbers). Day steps keep
// the time of day; month and year steps clamp the day to the target month's length, and the
// clamped day is not remembered. Codes without a next occurrence give nothing, and so does
// an occurrence after the last due day (31 December 9999).
std::optional<double> NextOccurrence(double due, Recurrence recurrence);
inline std::optional<double> NextOccurrence(double due, int code)
{
    return NextOccurrence(due, Recurrence(code));
}

// The due date a roll-over gives a task: at least one step on, the first occurrence whose
// alarm moment (`lead` days before it) is later than `now`. Nothing when the task does not
// recur or that occurrence would pass the last due day. However long overdue the task is,
// the answer takes a bounded number of steps (each counted in `steps` when given): days and
// weeks are counted out at once, months jump by whole months.
std::optional<double> RollOverDue(double due, Recurrence recurrence, double lead, double now,
                                  int* steps = nullptr);
inline std::optional<double> RollOverDue(double due, int code, double lead, double now,
                                         int* steps = nullptr)
{
    return RollOverDue(due, Recurrence(code), lead, now, steps);
}
// The most steps RollOverDue ever takes.
inline constexpr int RollOverStepLimit = 64;
