#pragma once

#include <QStringView>

#include <optional>

// The due date-time of the next occurrence of a recurring task (day numbers). Day steps keep
// the time of day; month and year steps clamp the day to the target month's length, and the
// clamped day is not remembered. Codes without a next occurrence give nothing.
std::optional<double> NextOccurrence(double due, int recurrence);

// How long before the due moment the alarm of a task rings, in days, from its Alarm field.
double AlarmLead(QStringView alarmField);
// `amount` of an alarm unit (0 minutes .. 3 weeks) in days; 0 for any other unit.
double AlarmUnitDays(double amount, int unit);
