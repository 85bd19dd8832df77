#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

class StringTable;

// The task an alarm dialog shows. Rows may move while the dialog is open (a day change drops
// blank rows, the task dialog's set-up deletes the tasks of a project): each action finds the
// task again by its cells, and does nothing once it is gone.
class AlarmTask {
public:
    AlarmTask() = default;
    AlarmTask(const StringTable& tasks, int row);

    // The task's row now: the row it was taken from while that still holds it, else the first
    // row with the same cells; -1 when none has.
    int Locate(const StringTable& tasks) const;
    bool IsValid() const { return row >= 0; }

private:
    bool Matches(const StringTable& tasks, int r) const;

    int row = -1;
    QStringList cells;
};

// The snooze amount and unit the dialog offers: those of the task's alarm (the amount kept
// inside 1 to 99, a unit outside 0 to 3 left unchosen as -1), else 5 minutes.
struct SnoozeChoice {
    int amount = 5;
    int unit = 0;
};
SnoozeChoice SnoozeDefaults(QStringView alarmField);
inline constexpr int SnoozeMinimum = 1;
inline constexpr int SnoozeMaximum = 99;

// The moment a snooze of the amount of the unit rings: minutes and hours as time that passes,
// days and weeks at the same time of day on the clock. Invalid when no unit (0 to 3) is chosen.
QDateTime SnoozeUntil(const QDateTime& now, int amount, int unit);
// The alarm's roll-over: a recurring task moves on until its alarm moment is later than now;
// unlike the list's roll-over it takes no step when that moment is already ahead. False when
// nothing was written: no due date, or a task that does not recur.
bool RollOverAlarmTask(StringTable& tasks, int row, const QDateTime& now);
void DisableTaskAlarm(StringTable& tasks, int row);

// The recurrence names of the task dialog's list, in the current language.
QString RecurrenceName(int code);
// "Mmm dd, yyyy at <short time>,  <recurrence name>".
QString AlarmDueText(const StringTable& tasks, int row, const QLocale& locale = QLocale());
