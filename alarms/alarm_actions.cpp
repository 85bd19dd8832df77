/*
 * Keeps track of the task behind an alarm dialog and works out the values and cell changes of its
 * snooze, roll-over and disable actions. An AlarmTask copies identity cells when it is built, and
 * Locate compares them with the table later to get a row number that is good for that moment. The
 * snooze functions only compute, while the roll-over writes the Due cell and disabling writes the
 * Alarm cell. Both cells belong to the identity, so a row changed this way stops matching an
 * AlarmTask taken before.
 */
#include "alarms/alarm_actions.h"

#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "editing/recurrence.h"
#include "editing/task_entry.h"
#include "store/day_number.h"
#include "store/string_table.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/task_record.h"

#include <algorithm>

namespace {
// The fields that tell a task apart; the notes are left out, because the notes box may store
// its text into the task while the dialog is open.
constexpr TaskField IdentityFields[] = {
    TaskField::Completion, TaskField::TaskName, TaskField::Due,
    TaskField::Project,    TaskField::Priority, TaskField::Attachment,
    TaskField::Assignee,   TaskField::Alarm,    TaskField::Recurrence};

bool KnownUnit(int unit)
{
    return unit >= int(AlarmUnit::Minutes) && unit <= int(AlarmUnit::Weeks);
}

}  // namespace

AlarmTask::AlarmTask(const StringTable& tasks, int row)
    : row(row >= 0 && row < tasks.RowCount() ? row : -1)
{
    // The parameter hides the member of the same name, hence this->row for the checked value. For
    // a bad row the cells stay empty.
    if (this->row < 0)
        return;
    for (const TaskField field : IdentityFields)
        cells.append(tasks.Cell(field, row));
}

bool AlarmTask::Matches(const StringTable& tasks, int r) const
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (tasks.Cell(IdentityFields[i], r) != cells[i])
            return false;
    }
    return true;
}

int AlarmTask::Locate(const StringTable& tasks) const
{
    // With no cells to compare, Matches would accept the first row, so an invalid task must stop
    // here.
    if (row < 0)
        return -1;
    if (row < tasks.RowCount() && Matches(tasks, row))
        return row;
    for (int r = 0; r < tasks.RowCount(); ++r) {
        if (Matches(tasks, r))
            return r;
    }
    return -1;
}

SnoozeChoice SnoozeDefaults(QStringView alarmField)
{
    if (alarmField.isEmpty())
        return {};
    const AlarmCode code = ReadAlarmCode(alarmField);
    // An amount of 120 becomes 99 and 0 becomes 1, with the unit kept as it is. A unit of 7
    // becomes -1, for which SnoozeUntil gives an invalid moment.
    return {std::clamp(code.amount, SnoozeMinimum, SnoozeMaximum),
            KnownUnit(code.unit) ? code.unit : -1};
}

QDateTime SnoozeUntil(const QDateTime& now, int amount, int unit)
{
    if (!KnownUnit(unit))
        return {};
    switch (AlarmUnit(unit)) {
    case AlarmUnit::Minutes:
        return now.addSecs(qint64(amount) * 60);
    case AlarmUnit::Hours:
        return now.addSecs(qint64(amount) * 3600);
    case AlarmUnit::Days:
    case AlarmUnit::Weeks:
        // A snooze over a clock change keeps its hour.
        return LocalMoment(
            now.date().addDays(qint64(amount) * (unit == int(AlarmUnit::Weeks) ? 7 : 1)),
            now.time());
    }
    return {};
}

bool RollOverAlarmTask(StringTable& tasks, int row, const QDateTime& now)
{
    const TaskRecord task(tasks, row);
    const std::optional<double> dueDay = task.dueDay();
    if (!dueDay)
        return false;
    double due = *dueDay;
    const Recurrence code = task.recurrence();
    // Tested before the clock is looked at, so a task without a next occurrence returns false even
    // while its alarm is still ahead.
    if (!NextOccurrence(due, code))
        return false;
    // Counted in days: due 100.5 with a lead of 0.25 rings at 100.25, and a now of exactly 100.25
    // already counts as reached.
    const double lead = task.alarmLead();
    const double nowDay = DateTimeToDay(now);
    // Unlike the list's roll-over, no step is taken while the alarm is still ahead.
    if (due - lead <= nowDay) {
        const std::optional<double> next = RollOverDue(due, code, lead, nowDay);
        if (!next)
            return false;
        due = *next;
    }
    tasks.SetCell(TaskField::Due, row, FormatDayNumber(due));
    return true;
}

void DisableTaskAlarm(StringTable& tasks, int row)
{
    tasks.SetCell(TaskField::Alarm, row, QString());
}

QString RecurrenceName(int code)
{
    // The task dialog's list as the current language file translates it.
    if (const LanguageFile* file = ActiveLanguageCatalog().CurrentFile()) {
        if (const QHash<QString, QString>* section = file->FormSection(QStringLiteral("TfmTask"))) {
            const QStringList items =
                section->value(QStringLiteral("cbRecurring.Items")).split(u'|');
            // A translated list of another length could pair codes with the wrong names, so it is
            // passed over whole for the built-in text.
            if (items.size() == RecurrenceCount)
                return code >= 0 && code < RecurrenceCount ? items[code] : QString();
        }
    }
    return RecurrenceItemText(code);
}

QString AlarmDueText(const StringTable& tasks, int row, const QLocale& locale)
{
    const TaskRecord task(tasks, row);
    const QDateTime due = DayToDateTime(task.dueDay().value_or(NoDueDate));
    return ShortDateText(due.date(), locale) + u' ' + MessageText(msg::DueAtWord) + u' ' +
           locale.toString(due.time(), QLocale::ShortFormat) + QStringLiteral(",  ") +
           RecurrenceName(task.recurrenceCode());
}
