#include "alarms/alarm_scan.h"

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

PendingAlarm FindNextAlarm(const StringTable& tasks)
{
    PendingAlarm best{NoDueDate, -1};
    const int rows = tasks.RowCount();
    for (int r = 0; r < rows; ++r) {
        const std::optional<double> moment = RowAlarmMoment(tasks, r);
        // Strictly earlier only, so equal moments stay with the lower row.
        if (moment && *moment < best.moment)
            best = {*moment, r};
    }
    return best;
}

QList<PendingAlarm> ListAlarms(const StringTable& tasks, double before)
{
    QList<PendingAlarm> alarms;
    const int rows = tasks.RowCount();
    for (int r = 0; r < rows; ++r) {
        const std::optional<double> moment = RowAlarmMoment(tasks, r);
        if (moment && *moment < before)
            alarms.append({*moment, r});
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

AlarmPlan PlanNextAlarm(const StringTable& tasks, bool enabled, const QDateTime& now)
{
    if (!enabled)
        return {};
    const PendingAlarm best = FindNextAlarm(tasks);
    if (best.row < 0 || best.moment >= StartOfTomorrow(now))
        return {};
    if (ToMillisecond(DateTimeToDay(now)) > best.moment)
        return {AlarmStep::RaiseNow, best.row, {}};
    return {AlarmStep::Arm, best.row, DayToTime(best.moment)};
}

bool TakeDayChange(QDate& lastSeen, const QDate& today)
{
    if (today == lastSeen)
        return false;
    lastSeen = today;
    return true;
}

QStringList AlarmListLines(const StringTable& tasks, const QDateTime& now, bool all)
{
    // A moment past every date the program can show is still "later": --all lists it too.
    const double before = all ? std::numeric_limits<double>::infinity() : StartOfTomorrow(now);
    QStringList lines;
    for (const PendingAlarm& a : ListAlarms(tasks, before)) {
        lines.append(DayToDateTime(a.moment).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                     u'\t' + QString::number(a.row) + u'\t' +
                     EscapeCliCell(tasks.Cell(TaskField::TaskName, a.row)));
    }
    return lines;
}
