// The task commands of tasklane-cli: the same core code as the task dialog and the task
// commands of the window.
#include "app/cli/cli_command.h"
#include "app/cli/cli_groups.h"

#include "base/date_texts.h"
#include "editing/task_commands.h"
#include "editing/task_entry.h"
#include "store/cli_text.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/task_record.h"
#include "store/task_rows.h"
#include "store/task_uid.h"

#include <limits>
#include <optional>

namespace {
// Takes a whole number from low to high, both included. The look for a space refuses texts such as
// "1 0" or " 5" even if ReadCellInteger accepts them. The range is tested only after the text has
// been read, since value means nothing before that.
bool ReadNumber(const QString& text, int low, int high, int& value)
{
    return ReadCellInteger(text, value) && !text.contains(u' ') && value >= low && value <= high;
}

// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM"; "none" for a task without a due date.
bool ReadDue(const QString& text, TaskEntry& entry)
{
    // `none`, in upper or lower case, is an answer and not a failure: it returns true with hasDue
    // off and leaves date and time as they were.
    if (text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        entry.hasDue = false;
        return true;
    }
    QDate date;
    QTime time;
    bool hasTime = false;
    if (!ReadIsoDateTime(text, date, time, hasTime))
        return false;
    entry.hasDue = true;
    entry.date = date;
    entry.time = time;
    return true;
}

// Accepts a code from 0 to RecurrenceCount - 1 or a name. A number outside that range is not
// refused at once: it goes on to FindRecurrenceItem like other text, and nullopt comes back when
// that finds nothing either.
std::optional<int> ReadRecurrenceOption(const QString& text)
{
    int code = 0;
    if (ReadNumber(text, 0, RecurrenceCount - 1, code))
        return code;
    const int named = FindRecurrenceItem(text);
    return named >= 0 ? std::optional<int>(named) : std::nullopt;
}

// Returns the amount and the index of the unit. `2:Day` has its colon at 1, so the amount is 2 and
// the unit, in lower case, is day; that equals days less its last letter at i = 2, giving {2, 2}.
// A missing colon, an amount above 99 or an unknown unit gives nullopt.
std::optional<std::pair<int, int>> ReadAlarmOption(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    int amount = 0;
    if (colon < 0 || !ReadNumber(text.left(colon), 0, 99, amount))
        return std::nullopt;
    const QString unit = text.mid(colon + 1).toLower();
    // The position in this array is what Run stores in entry.alarmUnit, so changing the order
    // would change the meaning of --alarm.
    const char* const units[] = {"minutes", "hours", "days", "weeks"};
    for (int i = 0; i < 4; ++i) {
        const QString plural = QLatin1String(units[i]);
        if (unit == plural || unit == plural.chopped(1))
            return std::pair<int, int>{amount, i};
    }
    return std::nullopt;
}

// The notes as a text box holds them: the escapes `list` writes read back (a real line break
// also starts a line), or with `raw` the text as given. Nothing for a backslash that starts no
// escape.
std::optional<QString> NotesText(const QString& text, bool raw)
{
    if (raw)
        return text;
    // A nullopt from the unescaping is passed on, so that Run can refuse the notes. The
    // replacement comes after it in order to reach the line ends that the escapes produce as well.
    std::optional<QString> cell = UnescapeCliCell(text);
    if (cell)
        cell->replace(NotesLineEnd, u'\n');
    return cell;
}

// The list's own spelling of a name, found as the task dialog's list would offer it.
std::optional<QString> ListEntry(const NameList& list, const QString& name)
{
    // An empty name is a valid choice, no project or no assignee: the optional then holds an empty
    // string, which callers must tell apart from nullopt, the sign of a name that is not in the
    // list.
    if (name.isEmpty())
        return QString();
    // The exact spelling wins: with both `home` and `Home` in the list each can be reached, while
    // `HOME` takes whichever comes first.
    if (list.IndexOf(name) >= 0)
        return name;
    for (const QString& entry : list.Names()) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

// Run works in two halves: the options are read and checked without the dataset, then the dataset
// is opened, the defaults are loaded and only the given options are laid over them. The project
// and assignee lists come with the dataset, so those two names cannot be checked earlier.
class AddCommand final : public CliCommand {
public:
    QStringList Names() const override { return {QStringLiteral("add")}; }

    CliHelp Help(const QString&) const override
    {
        return {QStringLiteral("add --name TEXT [--due YYYY-MM-DD[THH:MM]|none] [--project P] "
                               "[--assignee A] [--priority TEXT] [--percent N] "
                               "[--recurrence CODE|NAME] [--alarm N:minutes|hours|days|weeks] "
                               "[--notes TEXT [--raw]] [--attach PATH]"),
                QStringLiteral("add a task as the task dialog does (its defaults from the "
                               "settings; the project and assignee must be in their lists); "
                               "--notes reads the escapes list writes (\\n or a line break "
                               "starts a new line, \\\\ a backslash, \\xHH a character) and "
                               "refuses any other backslash; with --raw the notes are taken as "
                               "they are")};
    }

    QList<QCommandLineOption> Options(const QString&) const override
    {
        QList<QCommandLineOption> options{
            CliValued("name", "TEXT"),       CliValued("due", "DATE"),
            CliValued("project", "NAME"),    CliValued("assignee", "NAME"),
            CliValued("priority", "TEXT"),   CliValued("percent", "N"),
            CliValued("recurrence", "CODE"), CliValued("alarm", "LEAD"),
            CliValued("notes", "TEXT"),      CliValued("attach", "PATH")};
        return options << CliFlag("raw");
    }

    int Run(const QString& name, CliContext& c, const QCommandLineParser& p,
            const QStringList& args) override
    {
        if (!args.isEmpty())
            return CliUsageFailure(c, name, QStringLiteral("unexpected ") + args[0]);
        // Keeps an option that was not given (nullopt) apart from one given with an empty value;
        // only the first leaves the default in place.
        auto value = [&p](const char* option) -> std::optional<QString> {
            const QString n = QString::fromLatin1(option);
            return p.isSet(n) ? std::optional<QString>(p.value(n)) : std::nullopt;
        };
        const std::optional<QString> taskName = value("name");
        if (!taskName)
            return CliUsageFailure(c, name, QStringLiteral("add needs --name"));
        // Only a test: the real entry needs the dataset for its defaults, so the date is tried on
        // a throwaway entry here and read again into the real one below.
        TaskEntry probe;
        const std::optional<QString> due = value("due");
        if (due && !ReadDue(*due, probe))
            return CliUsageFailure(c, name,
                                   QStringLiteral("--due needs YYYY-MM-DD or YYYY-MM-DDTHH:MM"));
        int percent = 0;
        if (const auto text = value("percent"); text && !ReadNumber(*text, 0, 100, percent))
            return CliUsageFailure(c, name,
                                   QStringLiteral("--percent needs a number from 0 to 100"));
        std::optional<int> recurrence;
        if (const auto text = value("recurrence")) {
            recurrence = ReadRecurrenceOption(*text);
            if (!recurrence)
                return CliUsageFailure(c, name, QStringLiteral("unknown recurrence ") + *text);
        }
        std::optional<std::pair<int, int>> alarm;
        if (const auto text = value("alarm")) {
            alarm = ReadAlarmOption(*text);
            if (!alarm)
                return CliUsageFailure(
                    c, name,
                    QStringLiteral("--alarm needs N:minutes|hours|days|weeks with N from 0 to 99"));
        }
        const bool raw = p.isSet(QStringLiteral("raw"));
        std::optional<QString> notes;
        if (const auto text = value("notes")) {
            notes = NotesText(*text, raw);
            if (!notes)
                return CliUsageFailure(
                    c, name,
                    QStringLiteral("--notes has a backslash that starts no escape: write a "
                                   "backslash as \\\\, a new line as \\n, a character as "
                                   "\\xHH, or give --raw to store the notes as they are"));
        } else if (raw) {
            // --raw without --notes has nothing to act on and is refused, not silently ignored.
            return CliUsageFailure(c, name, QStringLiteral("--raw belongs to --notes"));
        }

        if (const int status = c.OpenDataset(DatasetSession::Access::Write))
            return status;
        Workspace& ws = c.Work();
        // The dialog's defaults of a new task; there is no view filter on the command line.
        TaskEntry entry =
            NewTaskEntry(c.store, FilterState{}, ws.Projects, ws.Assignees, ws.Time().Today());
        entry.name = *taskName;
        if (due)
            ReadDue(*due, entry);
        if (const auto project = value("project")) {
            // The list's own spelling is stored, not the typed one. A name that is not found
            // returns before WriteTaskEntry and SaveTasks, so no half-filled task is left behind.
            const std::optional<QString> p = ListEntry(ws.Projects, *project);
            if (!p)
                return c.Fail(QStringLiteral("there is no project \"%1\" in the projects list")
                                  .arg(*project));
            entry.project = *p;
        }
        if (const auto assignee = value("assignee")) {
            const std::optional<QString> a = ListEntry(ws.Assignees, *assignee);
            if (!a)
                return c.Fail(QStringLiteral("there is no assignee \"%1\" in the assignees list")
                                  .arg(*assignee));
            entry.assignee = *a;
        }
        if (const auto priority = value("priority"))
            entry.priority = *priority;
        // percent is 0 both when the option is missing and when 0 was given, so the option itself
        // is asked for again before the default is overwritten.
        if (value("percent"))
            entry.completion = percent;
        if (recurrence)
            entry.recurrence = *recurrence;
        if (alarm) {
            entry.alarm = true;
            entry.alarmAmount = alarm->first;
            entry.alarmUnit = alarm->second;
        }
        if (notes)
            entry.notes = *notes;
        if (const auto attach = value("attach"))
            entry.attachment = *attach;
        const QString problem = TaskEntryProblem(entry);
        if (!problem.isEmpty())
            return c.Fail(problem);
        // -1 stands where the row of an existing task would, and the new task gets a uid made for
        // this workspace. The entry has passed TaskEntryProblem, defaults included, before the
        // table is touched.
        WriteTaskEntry(ws.tasks, entry, -1, NewTaskUidFor(ws));
        return c.SaveTasks();
    }
};

// check, uncheck, delete and roll: one task, by its ROW or by its exact name.
class RowCommands final : public CliCommand {
public:
    QStringList Names() const override
    {
        return {QStringLiteral("check"), QStringLiteral("uncheck"), QStringLiteral("delete"),
                QStringLiteral("roll")};
    }

    CliHelp Help(const QString& name) const override
    {
        const QString synopsis =
            name + QStringLiteral(" ROW | ") + name + QStringLiteral(" --name TEXT");
        if (name == QLatin1String("check"))
            return {synopsis,
                    QStringLiteral("mark the task done and print \"checked\"; with the setting "
                                   "Editing RollOverOnCheck on, a recurring task moves to its "
                                   "next date instead and \"rolled over to YYYY-MM-DDTHH:MM\" is "
                                   "printed. ROW is the number list --with-row prints first, "
                                   "--name TEXT the task with exactly that name")};
        if (name == QLatin1String("uncheck"))
            return {synopsis, QStringLiteral("mark the task not done")};
        if (name == QLatin1String("delete"))
            return {synopsis, QStringLiteral("delete the task")};
        return {synopsis,
                QStringLiteral("roll the task over to its next occurrence; a task that cannot "
                               "roll (it does not recur, has no due date, or its next "
                               "occurrence would pass 31 December 9999) is refused with the "
                               "reason, status 2")};
    }

    QList<QCommandLineOption> Options(const QString&) const override
    {
        return {CliValued("name", "TEXT")};
    }

    int Run(const QString& name, CliContext& c, const QCommandLineParser& p,
            const QStringList& args) override
    {
        const bool byName = p.isSet(QStringLiteral("name"));
        int row = -1;
        // The two ways exclude each other: with --name no argument may stand, without it exactly
        // one number is needed. `check 3 --name Milk` is refused, as the two could mean different
        // tasks.
        if (byName
                ? !args.isEmpty()
                : args.size() != 1 || !ReadNumber(args[0], 0, std::numeric_limits<int>::max(), row))
            return CliUsageFailure(c, name,
                                   name + QStringLiteral(" needs one ROW number or --name TEXT"));
        if (const int status = c.OpenDataset(DatasetSession::Access::Write))
            return status;
        Workspace& ws = c.Work();
        // Row numbers are those of the list, which is built without blank rows.
        RemoveBlankRows(ws.tasks);
        if (byName) {
            if (const int status = FindByName(c, p.value(QStringLiteral("name")), row))
                return status;
        } else if (row >= ws.tasks.RowCount() || IsBlankTaskRow(ws.tasks, row)) {
            // Rows count from 0: in a list of 4 tasks rows 0 to 3 pass and 4 is refused.
            return c.Fail(QStringLiteral("there is no task in row %1").arg(row));
        }
        QString done;
        if (name == QLatin1String("check")) {
            // It may do either of two things: the script is told which.
            done = CheckTask(ws, row) == CheckResult::RolledOver
                       ? QStringLiteral("rolled over to ") +
                             TaskRecord(ws.tasks, row)
                                 .due()
                                 .value_or(QDateTime())
                                 .toString(QStringLiteral("yyyy-MM-ddTHH:mm"))
                       : QStringLiteral("checked");
        } else if (name == QLatin1String("uncheck")) {
            SetTaskCompletion(ws.tasks, row, false);
        } else if (name == QLatin1String("delete")) {
            // False means that the task was not deleted; the command then ends without a save and
            // without an error.
            if (!DeleteTask(ws, c.prompts, row))
                return CliOk;
        } else if (RollOverStop why{}; !RollOverTask(ws, row, &why)) {
            // The window says nothing of a task without a due date; a script needs to know.
            return c.Fail(RollOverStopText(why));
        }
        // The one save for all four actions. The text is printed after it, so a script does not
        // read `checked` when the save has failed.
        const int status = c.SaveTasks();
        if (status == CliOk && !done.isEmpty())
            c.out << done << '\n';
        return status;
    }

private:
    // The one task with exactly that name; several are refused with their rows.
    static int FindByName(CliContext& c, const QString& taskName, int& row)
    {
        const StringTable& tasks = c.Work().tasks;
        QList<int> rows;
        // The name has to match in full and in case, unlike in ListEntry. The loop does not stop
        // at the first hit, because a second one has to stop the command.
        for (int r = 0; r < tasks.RowCount(); ++r) {
            if (!IsBlankTaskRow(tasks, r) && tasks.Cell(TaskField::TaskName, r) == taskName)
                rows.append(r);
        }
        if (rows.isEmpty())
            return c.Fail(QStringLiteral("there is no task named \"%1\"").arg(taskName));
        if (rows.size() > 1) {
            QStringList numbers;
            for (int r : rows)
                numbers.append(QString::number(r));
            // Hits in rows 2 and 5 give a count of 2 and the list "2, 5". The name and the rows go
            // into one arg call, which fills both places in a single pass; with two calls a name
            // holding %3 would take the row numbers into itself.
            return c.Fail(QStringLiteral("%1 tasks are named \"%2\", in rows %3; give the ROW")
                              .arg(rows.size())
                              .arg(taskName, numbers.join(QStringLiteral(", "))));
        }
        row = rows.constFirst();
        return CliOk;
    }
};
}  // namespace

std::unique_ptr<CliCommand> MakeAddCommand()
{
    return std::make_unique<AddCommand>();
}

std::unique_ptr<CliCommand> MakeRowCommands()
{
    return std::make_unique<RowCommands>();
}
