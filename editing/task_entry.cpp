#include "editing/task_entry.h"

#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/day_number.h"
#include "store/name_list.h"
#include "store/notes.h"
#include "store/string_table.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/task_record.h"
#include "store/task_rows.h"
#include "store/workspace.h"

namespace {
// The items of the dialog's lists in the program's own language; the stored codes are indexes.
const char* const PriorityItems[PriorityItemCount] = {"", "3 - Low", "2 - Medium", "1 - High"};
const char* const RecurrenceItems[RecurrenceCount] = {
    "once",    "daily",     "every week-day", "every week-end", "weekly",    "fortnightly",
    "monthly", "quarterly", "half-yearly",    "yearly",         "bi-monthly"};

// The name a one-name filter preselects: the list's own spelling, or none.
QString FilterChoice(const NameList& filter, const NameList& list)
{
    if (filter.Count() != 1)
        return QString();
    const QString& wanted = filter.At(0);
    if (list.IndexOf(wanted) >= 0)
        return wanted;
    // A name that IndexOf does not find may still match an entry apart from its case; the entry's
    // spelling is returned so that the dialog's list can select it.
    for (const QString& name : list.Names()) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return QString();
}

QString DefaultChoice(const NameList& list, bool switchedOff, int position)
{
    // The position comes from the settings and the list may have become shorter since, so a
    // position past its end means no default.
    if (switchedOff || position < 0 || position >= list.Count())
        return QString();
    return list.At(position);
}

QString StripQuotes(QString text)
{
    // At most one quote goes from each end, and the end is tested after the start was trimmed, so
    // a text that is a lone quote becomes empty.
    if (text.startsWith(u'"'))
        text.remove(0, 1);
    if (text.endsWith(u'"'))
        text.chop(1);
    return text;
}
}  // namespace

QString PriorityItemText(int index)
{
    return index >= 0 && index < PriorityItemCount ? QString::fromLatin1(PriorityItems[index])
                                                   : QString();
}

QString RecurrenceItemText(int code)
{
    return code >= 0 && code < RecurrenceCount ? QString::fromLatin1(RecurrenceItems[code])
                                               : QString();
}

int FindRecurrenceItem(const QString& text)
{
    for (int code = 0; code < RecurrenceCount; ++code) {
        if (text.compare(QLatin1String(RecurrenceItems[code]), Qt::CaseInsensitive) == 0)
            return code;
    }
    return -1;
}

int DefaultPriorityIndex(const SettingsStore& store)
{
    // A stored index out of range gives -1, for which PriorityItemText returns an empty text, so
    // the new task opens without a priority.
    const int index = store.Read(keys::DefaultPriority);
    return index >= 0 && index < PriorityItemCount ? index : -1;
}

bool MoveTaskToTop(const SettingsStore& store, bool adding)
{
    return store.Read(keys::MoveToTop, adding);
}

TaskEntry NewTaskEntry(const SettingsStore& store, const FilterState& filter,
                       const NameList& projects, const NameList& assignees, const QDate& today)
{
    TaskEntry e;
    e.date = today;
    e.priority = PriorityItemText(DefaultPriorityIndex(store));
    switch (store.Read(keys::DefaultDueDate)) {
    case 0:
        break;
    case 1:
        e.date = today.addDays(store.Read(keys::DefaultDueDatePlus));
        break;
    default:
        e.hasDue = false;
        break;
    }
    e.recurrence = int(Recurrence::Once);
    e.project = filter.ProjectFilter.Count() == 1
                    ? FilterChoice(filter.ProjectFilter, projects)
                    : DefaultChoice(projects, store.Read(keys::NoDefProject),
                                    store.Read(keys::DefaultProject));
    e.assignee = filter.AssigneeFilter.Count() == 1
                     ? FilterChoice(filter.AssigneeFilter, assignees)
                     : DefaultChoice(assignees, store.Read(keys::NoDefAssignee),
                                     store.Read(keys::DefaultAssignee));
    return e;
}

TaskEntry ReadTaskEntry(const StringTable& table, int row, const QDate& today)
{
    TaskEntry e;
    e.name = table.Cell(TaskField::TaskName, row);
    const double due = ParseDue(table.Cell(TaskField::Due, row));
    const QDate dueDate = DayToDate(due);
    if (due == NoDueDate || !dueDate.isValid()) {
        e.hasDue = false;
        e.date = today;
        e.time = QTime(0, 0);
    } else {
        e.date = dueDate;
        e.time = DayToTime(due);
    }
    e.project = table.Cell(TaskField::Project, row);
    e.assignee = table.Cell(TaskField::Assignee, row);
    e.priority = table.Cell(TaskField::Priority, row);
    e.completion = ReadCellIntegerOr(table.Cell(TaskField::Completion, row), 0);
    const QString& alarm = table.Cell(TaskField::Alarm, row);
    if (!alarm.isEmpty()) {
        const AlarmCode code = ReadAlarmCode(alarm);
        e.alarm = true;
        e.alarmAmount = code.amount;
        e.alarmUnit = code.unit;
    }
    e.recurrence = TaskRecord(table, row).recurrenceCode();
    e.notes = DecodeNotesText(table.Cell(TaskField::Notes, row));
    e.attachment = table.Cell(TaskField::Attachment, row);
    return e;
}

int CheckTaskEntry(const TaskEntry& entry)
{
    if (entry.name.isEmpty())
        return msg::TaskNameMissing;
    if (entry.hasDue && !IsDueDateInRange(entry.date))
        return msg::DueDateOutOfRange;
    const int weekday = DayOfWeekSundayFirst(entry.date);
    const bool weekend = weekday == 1 || weekday == 7;
    if (weekend && entry.recurrence == int(Recurrence::WeekDays))
        return msg::NotAWeekDay;
    if (!weekend && entry.recurrence == int(Recurrence::WeekEnds))
        return msg::NotAWeekEndDay;
    return 0;
}

QString TaskEntryProblem(const TaskEntry& entry, const QLocale& locale)
{
    const int problem = CheckTaskEntry(entry);
    if (problem == 0)
        return QString();
    if (problem == msg::TaskNameMissing || problem == msg::DueDateOutOfRange)
        return MessageText(problem);
    return DateIsWeekdayText(entry.date, locale) + MessageText(problem);
}

void WriteTaskEntry(StringTable& table, const TaskEntry& entry, int replacedRow,
                    const QString& newUid)
{
    // The task stays the same task for sync and export: its UID goes with it.
    QString uid = newUid;
    if (replacedRow >= 0 && replacedRow < table.RowCount()) {
        uid = table.Cell(TaskField::Spare, replacedRow);
        table.DeleteRow(replacedRow);
    }
    table.InsertRow(0);
    const int completion = entry.completion < 0 ? 0 : entry.completion;
    table.SetCell(TaskField::Completion, 0, QString::number(completion));
    table.SetCell(TaskField::TaskName, 0, CleanCellText(entry.name));
    table.SetCell(TaskField::Project, 0, CleanCellText(entry.project));
    table.SetCell(TaskField::Priority, 0, CleanCellText(entry.priority));
    table.SetCell(TaskField::Notes, 0, EncodeNotesText(entry.notes));
    table.SetCell(TaskField::Attachment, 0, CleanCellText(StripQuotes(entry.attachment)));
    table.SetCell(TaskField::Assignee, 0, CleanCellText(entry.assignee));
    table.SetCell(TaskField::Recurrence, 0, FormatRecurrence(entry.recurrence));
    QString due = QStringLiteral("100000");
    if (entry.hasDue && IsDueDateInRange(entry.date))
        due = FormatDayNumber(DayNumber(entry.date, entry.time));
    table.SetCell(TaskField::Due, 0, due);
    table.SetCell(TaskField::Alarm, 0,
                  entry.alarm ? FormatAlarmCode(entry.alarmAmount, entry.alarmUnit) : QString());
    table.SetCell(TaskField::Spare, 0, uid);
}
