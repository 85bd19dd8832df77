#include "alarms/alarm_scan.h"

#include "alarms/snoozed_alarms.h"
#include "editing/recurrence.h"
#include "store/cli_text.h"
#include "store/day_number.h"
#include "store/string_table.h"
#include "store/task_codes.h"
#include "store/task_fields.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double MsPerDay = 24.0 * 60 * 60 * 1000;

// Moments are compared to the millisecond, the finest a stored time holds: an hour before
// 16:00 and 15:00 itself are the same moment, and the lower row gets it.
double ToMillisecond(double day)
{
    return std::round(day * MsPerDay) / MsPerDay;
}
}  // namespace

double AlarmMoment(double due, QStringView alarmField)
{
    return ToMillisecond(due - AlarmLead(alarmField));
}

std::optional<double> RowAlarmMoment(const StringTable& tasks, int row)
{
    // The cheap test first: most tasks have no alarm.
    const QString& alarm = tasks.Cell(TaskField::Alarm, row);
    if (alarm.isEmpty())
        return std::nullopt;
    if (ReadCellIntegerOr(tasks.Cell(TaskField::Completion, row), 0) == 100)
        return std::nullopt;
    const double due = ParseDue(tasks.Cell(TaskField::Due, row));
    if (due == NoDueDate)
        return std::nullopt;
    return AlarmMoment(due, alarm);
}

namespace {
// The row's alarm, at its snooze when it has one.
std::optional<PendingAlarm> RowAlarm(const StringTable& tasks, int row,
                                     const SnoozedAlarms* snoozes)
{
    const std::optional<double> moment = RowAlarmMoment(tasks, row);
    if (!moment)
        return std::nullopt;
    if (snoozes && !snoozes->IsEmpty()) {
        const QDateTime until = snoozes->Find(tasks, row);
        if (until.isValid())
            return PendingAlarm{ToMillisecond(DateTimeToDay(until)), row, until};
    }
    return PendingAlarm{*moment, row, {}};
}
}  // namespace

QDateTime RingMoment(const PendingAlarm& alarm)
{
    return alarm.snoozedUntil.isValid() ? alarm.snoozedUntil : DayToDateTime(alarm.moment);
}

PendingAlarm FindNextAlarm(const StringTable& tasks, const SnoozedAlarms* snoozes)
{
    PendingAlarm best{NoDueDate, -1, {}};
    const int rows = tasks.RowCount();
    for (int r = 0; r < rows; ++r) {
        const std::optional<PendingAlarm> alarm = RowAlarm(tasks, r, snoozes);
        // Strictly earlier only, so equal moments stay with the lower row.
        if (alarm && alarm->moment < best.moment)
            best = *alarm;
    }
    return best;
}

QList<PendingAlarm> ListAlarms(const StringTable& tasks, double before,
                               const SnoozedAlarms* snoozes)
{
    QList<PendingAlarm> alarms;
    const int rows = tasks.RowCount();
    for (int r = 0; r < rows; ++r) {
        const std::optional<PendingAlarm> alarm = RowAlarm(tasks, r, snoozes);
        if (alarm && alarm->moment < before)
            alarms.append(*alarm);
    }
    std::stable_sort(
        alarms.begin(), alarms.end(),
        [](const PendingAlarm& a, const PendingAlarm& b) { return a.moment < b.moment; });
    return alarms;
}

double StartOfTomorrow(const QDateTime& now)
{
    return DateToDay(now.date().addDays(1));
}

AlarmPlan PlanNextAlarm(const StringTable& tasks, bool enabled, const QDateTime& now,
                        const SnoozedAlarms* snoozes)
{
    if (!enabled)
        return {};
    const PendingAlarm best = FindNextAlarm(tasks, snoozes);
    if (best.row < 0 || best.moment >= StartOfTomorrow(now))
        return {};
    // Compared as moments, not as wall-clock times: on the day the clocks go forward a time
    // they skip is still ahead until the moment it stands for.
    const QDateTime at = RingMoment(best);
    if (now > at)
        return {AlarmStep::RaiseNow, best.row, {}, {}};
    return {AlarmStep::Arm, best.row, at.time(), at};
}

bool TakeDayChange(QDate& lastSeen, const QDate& today)
{
    if (today == lastSeen)
        return false;
    lastSeen = today;
    return true;
}

QStringList AlarmListLines(const StringTable& tasks, const QDateTime& now, bool all,
                           const SnoozedAlarms* snoozes)
{
    // A moment past every date the program can show is still "later": --all lists it too.
    const double before = all ? std::numeric_limits<double>::infinity() : StartOfTomorrow(now);
    QStringList lines;
    for (const PendingAlarm& a : ListAlarms(tasks, before, snoozes)) {
        lines.append(RingMoment(a).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\t' +
                     QString::number(a.row) + u'\t' +
                     EscapeCliCell(tasks.Cell(TaskField::TaskName, a.row)));
    }
    return lines;
}
