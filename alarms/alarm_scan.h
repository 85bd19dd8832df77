#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>

#include <optional>

class SnoozedAlarms;
class StringTable;

// The moment a task's alarm rings: its due moment minus the lead of its Alarm field.
double AlarmMoment(double due, QStringView alarmField);
// The alarm moment of a task-table row, or nothing when the row never alarms: completed (its
// completion reads as the number 100), without an alarm, or without a readable due date.
std::optional<double> RowAlarmMoment(const StringTable& tasks, int row);

struct PendingAlarm {
    double moment = 0;  // as a day number, for the order
    int row = -1;
    QDateTime snoozedUntil;  // the moment of a snooze, which rings instead of the row's own
};
// The moment an alarm rings: its snooze, else its day number as a local moment.
QDateTime RingMoment(const PendingAlarm& alarm);
// The earliest alarm of the task table, equal moments going to the lower row; row -1 when no
// task alarms. A snoozed task alarms at its snooze.
PendingAlarm FindNextAlarm(const StringTable& tasks, const SnoozedAlarms* snoozes = nullptr);
// Every alarm moment earlier than `before`, in the order the scheduler raises them: moment
// ascending, equal moments by row.
QList<PendingAlarm> ListAlarms(const StringTable& tasks, double before,
                               const SnoozedAlarms* snoozes = nullptr);

// The day number where tomorrow begins; only earlier moments are armed today.
double StartOfTomorrow(const QDateTime& now);

// What one scan does with the clock.
enum class AlarmStep { Disarm, Arm, RaiseNow };
struct AlarmPlan {
    AlarmStep step = AlarmStep::Disarm;
    int row = -1;      // the row the clock is armed for (AlarmRow), -1 when disarmed
    QTime time;        // the armed time of day
    QDateTime moment;  // the armed moment
};
// The scan of ScheduleNextAlarm: alarms switched off disarm; the earliest moment before
// tomorrow is armed, or raised at once when it has passed; anything later waits for its day.
AlarmPlan PlanNextAlarm(const StringTable& tasks, bool enabled, const QDateTime& now,
                        const SnoozedAlarms* snoozes = nullptr);

// The day-change check of a clock tick: true, with `lastSeen` moved to today, on a new date.
bool TakeDayChange(QDate& lastSeen, const QDate& today);

// The lines of `tasklane-cli alarms`: "yyyy-MM-dd HH:mm:ss", TAB, the task-table row, TAB, the
// task name (escaped as `list` escapes it), in the order the scheduler raises them. Only what
// it arms today (past moments included) unless `all`.
QStringList AlarmListLines(const StringTable& tasks, const QDateTime& now, bool all,
                           const SnoozedAlarms* snoozes = nullptr);
// The same lines as UTF-8, each ended by LF.
QByteArray AlarmListText(const StringTable& tasks, const QDateTime& now, bool all,
                         const SnoozedAlarms* snoozes = nullptr);
