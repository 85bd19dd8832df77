// The editing commands of the command-line companion: the same core code as the task dialog
// and the task commands of the window.
#include "app/cli_common.h"

#include "editing/task_commands.h"
#include "editing/task_entry.h"
#include "store/task_codes.h"
#include "store/task_rows.h"

#include <limits>
#include <optional>

namespace {
int DataError(const QString& problem)
{
    CliErr() << "tasklane-cli: " << problem << "\n";
    CliErr().flush();
    return CliDataError;
}

// An empty optional means the option was not given, so CliAdd leaves the new task's default in
// place. A given zero or empty text still counts: --percent 0 sets the completion to 0 and an
// empty --project clears the project.
struct AddOptions {
    QString name;
    bool hasName = false;
    std::optional<QString> due, project, assignee, priority, notes, attach;
    std::optional<int> percent, recurrence;
    std::optional<std::pair<int, int>> alarm;
};

// Both bounds are inclusive, and text containing a space is refused even if it would read as a
// number. Callers use value only after a true result: 120 against 0 to 100 returns false with
// value possibly already changed.
bool ReadNumber(const QString& text, int low, int high, int& value)
{
    return ReadCellInteger(text, value) && !text.contains(u' ') && value >= low && value <= high;
}

// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM"; "none" for a task without a due date.
bool ReadDue(const QString& text, TaskEntry& entry)
{
    // The entry is changed only when the whole text is accepted. The word none clears just the
    // flag and leaves date and time as they were.
    if (text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        entry.hasDue = false;
        return true;
    }
    const QString datePart = text.section(u'T', 0, 0);
    const QString timePart = text.contains(u'T') ? text.section(u'T', 1) : QString();
    const QDate date = QDate::fromString(datePart, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    // The test is for the letter T, not for a time part: "2024-05-01T14:30" splits into date and
    // time, "2024-05-01" means midnight, and "2024-05-01T" is refused because its empty time part
    // is not a valid time.
    if (text.contains(u'T')) {
        time = QTime::fromString(timePart, QStringLiteral("HH:mm"));
        if (!time.isValid())
            return false;
    }
    entry.hasDue = true;
    entry.date = date;
    entry.time = time;
    return true;
}

std::optional<int> ReadRecurrenceOption(const QString& text)
{
    int code = 0;
    // A number out of range is not refused yet; it falls through to the name lookup and fails
    // there if no item has that text.
    if (ReadNumber(text, 0, Recurrence::Count - 1, code))
        return code;
    const int named = FindRecurrenceItem(text);
    return named >= 0 ? std::optional<int>(named) : std::nullopt;
}

std::optional<std::pair<int, int>> ReadAlarmOption(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    int amount = 0;
    if (colon < 0 || !ReadNumber(text.left(colon), 0, 99, amount))
        return std::nullopt;
    const QString unit = text.mid(colon + 1).toLower();
    // The position in this array is the unit number CliAdd stores in alarmUnit, so the order
    // matters. "2:days" gives the pair 2 and 2, and "1:hour" gives 1 and 1, because the singular
    // is the plural without its last letter.
    const char* const units[] = {"minutes", "hours", "days", "weeks"};
    for (int i = 0; i < 4; ++i) {
        const QString plural = QLatin1String(units[i]);
        if (unit == plural || unit == plural.chopped(1))
            return std::pair<int, int>{amount, i};
    }
    return std::nullopt;
}

// Line breaks, real ones or the two characters "\n", separate the lines of the notes.
QString NotesText(QString text)
{
    return text.replace(QLatin1String("\\n"), QLatin1String("\n"));
}

int ParseAdd(const QStringList& args, AddOptions& o)
{
    for (int i = 0; i < args.size(); ++i) {
        QString option = args[i];
        QString value;
        const qsizetype eq = option.indexOf(u'=');
        // Only a word starting with two dashes is split, at its first equals sign, so --name=a=b
        // gives the value a=b.
        if (option.startsWith(QLatin1String("--")) && eq > 0) {
            value = option.mid(eq + 1);
            option = option.left(eq);
        } else if (i + 1 < args.size()) {
            // The following word is taken as the value whatever it looks like, and the index moves
            // past it so that it is not read as an option.
            value = args[++i];
        } else {
            return CliUsage(option + QStringLiteral(" needs a value"));
        }
        if (option == QLatin1String("--name")) {
            o.name = value;
            o.hasName = true;
        } else if (option == QLatin1String("--due")) {
            o.due = value;
        } else if (option == QLatin1String("--project")) {
            o.project = value;
        } else if (option == QLatin1String("--assignee")) {
            o.assignee = value;
        } else if (option == QLatin1String("--priority")) {
            o.priority = value;
        } else if (option == QLatin1String("--notes")) {
            o.notes = NotesText(value);
        } else if (option == QLatin1String("--attach")) {
            o.attach = value;
        } else if (option == QLatin1String("--percent")) {
            int percent = 0;
            if (!ReadNumber(value, 0, 100, percent))
                return CliUsage(QStringLiteral("--percent needs a number from 0 to 100"));
            o.percent = percent;
        } else if (option == QLatin1String("--recurrence")) {
            o.recurrence = ReadRecurrenceOption(value);
            if (!o.recurrence)
                return CliUsage(QStringLiteral("unknown recurrence ") + value);
        } else if (option == QLatin1String("--alarm")) {
            o.alarm = ReadAlarmOption(value);
            if (!o.alarm)
                return CliUsage(
                    QStringLiteral("--alarm needs N:minutes|hours|days|weeks with N from 0 to 99"));
        } else {
            return CliUsage(QStringLiteral("unknown option ") + option);
        }
    }
    if (!o.hasName)
        return CliUsage(QStringLiteral("add needs --name"));
    // A bad due date is a usage error found here, before the dataset is locked or loaded. The
    // probe entry is thrown away, and CliAdd reads the text again into the real entry.
    if (o.due) {
        TaskEntry probe;
        if (!ReadDue(*o.due, probe))
            return CliUsage(QStringLiteral("--due needs YYYY-MM-DD or YYYY-MM-DDTHH:MM"));
    }
    return CliOk;
}

// The list's own spelling of a name, found as the task dialog's list would offer it.
std::optional<QString> ListEntry(const NameList& list, const QString& name)
{
    // Empty text is a valid answer and means no project or assignee; only nullopt means the name
    // was not found.
    if (name.isEmpty())
        return QString();
    if (list.IndexOf(name) >= 0)
        return name;
    // If several entries differ only in case, the first in list order wins: "home" becomes "Home"
    // when that is the list's spelling.
    for (const QString& entry : list.Names()) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

// The task-table row named by the command's one argument.
int ParseRow(const QStringList& args, const char* command, int& row)
{
    if (args.size() != 1 || !ReadNumber(args[0], 0, std::numeric_limits<int>::max(), row))
        return CliUsage(QLatin1String(command) + QStringLiteral(" needs one ROW number"));
    return CliOk;
}

int CheckRow(const Workspace& ws, int row)
{
    // Rows count from 0, so a table of three tasks accepts 0 to 2. The count is compared first so
    // that the blank test is not asked about a row past the end.
    if (row >= ws.MainGrid.RowCount() || IsBlankTaskRow(ws.MainGrid, row))
        return DataError(QStringLiteral("there is no task in row %1").arg(row));
    return CliOk;
}

// Parses ROW, opens the dataset for writing and checks the row.
int OpenRow(CliDataset& dataset, const QStringList& args, const char* command, int& row)
{
    // CliOk is 0, so each status test is true for a failure only. Parsing first means a mistyped
    // row does not take the lock.
    if (const int status = ParseRow(args, command, row))
        return status;
    if (const int status = dataset.OpenForWriting())
        return status;
    // Row numbers are those of the list, which is built without blank rows.
    RemoveBlankRows(dataset.ws.MainGrid);
    // With a task, a blank row and a task in the file, the second task is row 1 by now and row 2
    // is refused.
    return CheckRow(dataset.ws, row);
}
}  // namespace

int CliAdd(CliDataset& dataset, const QStringList& args)
{
    AddOptions o;
    // The options are parsed in full before the lock is taken, and each later check comes before
    // WriteTaskEntry, so a refused command adds no task.
    if (const int status = ParseAdd(args, o))
        return status;
    if (const int status = dataset.OpenForWriting())
        return status;
    Workspace& ws = dataset.ws;
    // The dialog's defaults of a new task; there is no view filter on the command line.
    TaskEntry entry =
        NewTaskEntry(dataset.store, FilterState{}, ws.Projects, ws.Assignees, ws.Time().Today());
    entry.name = o.name;
    if (o.due)
        ReadDue(*o.due, entry);
    if (o.project) {
        const std::optional<QString> p = ListEntry(ws.Projects, *o.project);
        if (!p)
            return DataError(
                QStringLiteral("there is no project \"%1\" in the projects list").arg(*o.project));
        entry.project = *p;
    }
    if (o.assignee) {
        const std::optional<QString> a = ListEntry(ws.Assignees, *o.assignee);
        if (!a)
            return DataError(QStringLiteral("there is no assignee \"%1\" in the assignees list")
                                 .arg(*o.assignee));
        entry.assignee = *a;
    }
    if (o.priority)
        entry.priority = *o.priority;
    if (o.percent)
        entry.completion = *o.percent;
    if (o.recurrence)
        entry.recurrence = *o.recurrence;
    if (o.alarm) {
        entry.alarm = true;
        entry.alarmAmount = o.alarm->first;
        entry.alarmUnit = o.alarm->second;
    }
    if (o.notes)
        entry.notes = *o.notes;
    if (o.attach)
        entry.attachment = *o.attach;
    const QString problem = TaskEntryProblem(entry);
    if (!problem.isEmpty()) {
        dataset.prompts.Tell(BoxKind::Error, problem);
        return CliDataError;
    }
    WriteTaskEntry(ws.MainGrid, entry);
    // The save drops the blank row of an empty table, as the window's rebuild does.
    return dataset.SaveTasksFile();
}

int CliSetCompletion(CliDataset& dataset, const QStringList& args, bool completed)
{
    int row = 0;
    if (const int status = OpenRow(dataset, args, completed ? "check" : "uncheck", row))
        return status;
    // OpenRow has already locked the dataset and checked the row; the save needs the first and
    // this change of the table the second.
    SetTaskCompletion(dataset.ws.MainGrid, row, completed);
    return dataset.SaveTasksFile();
}

int CliDelete(CliDataset& dataset, const QStringList& args)
{
    int row = 0;
    if (const int status = OpenRow(dataset, args, "delete", row))
        return status;
    // A false result leaves the tasks file unsaved and still counts as success.
    if (!DeleteTask(dataset.ws, dataset.prompts, row))
        return CliOk;
    return dataset.SaveTasksFile();
}

int CliRoll(CliDataset& dataset, const QStringList& args)
{
    int row = 0;
    if (const int status = OpenRow(dataset, args, "roll", row))
        return status;
    // Only a rolled task reaches the save below; the other two outcomes end the command without
    // writing the file.
    switch (RollOverCommand(dataset.ws, dataset.prompts, row)) {
    case RollOver::NotRecurring:
        return CliDataError;
    case RollOver::Unchanged:
        return CliOk;  // no due date: nothing to move, as in the window
    case RollOver::Rolled:
        break;
    }
    return dataset.SaveTasksFile();
}
