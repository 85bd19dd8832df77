// The task log, find, backup and restore commands of tasklane-cli: the same core code as the
// purge dialog, the task log viewer, the find dialog and the File menu's backup and restore.
#include "app/cli/cli_command.h"
#include "app/cli/cli_groups.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "store/backup_restore.h"
#include "store/log_output.h"
#include "store/task_log.h"
#include "tasklist/list_output.h"
#include "tasklist/search.h"
#include "tasklist/view_builder.h"

#include <QDir>

#include <cstdio>

namespace {
constexpr int LogTables = int(DatasetSession::Tables::TaskLog);

// The command line's answers to the commands' questions: the command is the user's choice, so
// questions are answered Yes without a word; information boxes (what the window shows when all
// went well) stay quiet; warnings and errors go to standard error.
class QuietPrompts final : public Prompts {
public:
    explicit QuietPrompts(CliContext& c)
        : c(c)
    {
    }
    bool Confirm(const ConfirmKey&, const QString&) override { return true; }
    // Sorts the boxes by kind. A confirmation gets Yes, an information box is dropped, and what
    // remains is noted on the context. The closing answer is Ok for a box with Buttons::Ok and
    // Cancel for other buttons, so a warning or an error that asks something does not get a Yes.
    Answer Ask(BoxKind kind, Buttons buttons, const QString& text) override
    {
        if (kind == BoxKind::Confirmation)
            return Answer::Yes;
        if (kind != BoxKind::Information)
            c.Note(text);
        // Stays true once set, so a later box cannot hide an earlier error. A warning is noted but
        // leaves it false, and the command can still end with CliOk.
        told = told || kind == BoxKind::Error;
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
    bool told = false;  // an error was shown

private:
    CliContext& c;
};

// purge completed|all|before YYYY-MM-DD; log [delete N | clear].
class TaskLogCommands final : public CliCommand {
public:
    QStringList Names() const override { return {QStringLiteral("purge"), QStringLiteral("log")}; }

    CliHelp Help(const QString& name) const override
    {
        if (name == QLatin1String("purge"))
            return {QStringLiteral("purge completed|all|before YYYY-MM-DD"),
                    QStringLiteral(
                        "move tasks to the task log, as File > Purge tasks to log does: the "
                        "completed ones, all, or those due before the day; prints the count")};
        return {QStringLiteral("log [--format tsv|table] | log delete N | log move-back N... | "
                               "log clear"),
                QStringLiteral("print the task log as its viewer shows it (task name, due date, "
                               "project, priority, log date, assignee); delete its N-th entry "
                               "(counted from 1 as printed), move entries back to the task list "
                               "(as tasks not completed, without alarm or recurrence), or clear "
                               "it")};
    }

    QList<QCommandLineOption> Options(const QString& name) const override
    {
        if (name == QLatin1String("log"))
            return {CliValued("format", "FORMAT")};
        return {};
    }

    int Run(const QString& name, CliContext& c, const QCommandLineParser& p,
            const QStringList& args) override
    {
        // Names() gives two names, so whatever is not purge is log; a third name would need its
        // own case here, and in Help and Options.
        return name == QLatin1String("purge") ? Purge(name, c, args) : Log(name, c, p, args);
    }

private:
    // Checks the arguments completely before the dataset is opened, so a mistyped command does not
    // ask for write access. Then the blank log rows go, PurgeToLog moves the tasks with the
    // session's writer, and the count is printed.
    static int Purge(const QString& name, CliContext& c, const QStringList& args)
    {
        PurgeMode mode = PurgeMode::Completed;
        QDate date = c.time.Today();
        // value(0) gives an empty string when there are no arguments, where args[0] would be out
        // of range; a bare `purge` thus falls through to the usage failure. So does `purge all 3`,
        // as each case also tests the number of arguments.
        const QString what = args.value(0);
        if (what == QLatin1String("completed") && args.size() == 1)
            mode = PurgeMode::Completed;
        else if (what == QLatin1String("all") && args.size() == 1)
            mode = PurgeMode::All;
        else if (what == QLatin1String("before") && args.size() == 2 && ReadCliDate(args[1], date))
            mode = PurgeMode::DueBefore;
        else
            return CliUsageFailure(c, name,
                                   QStringLiteral("purge needs completed, all or before "
                                                  "YYYY-MM-DD"));
        // Purging changes both sides, as tasks leave one table and arrive in the log, so both sets
        // are opened for writing. A status other than zero is passed on as the exit status.
        if (const int status = c.OpenDataset(DatasetSession::Access::Write,
                                             DatasetSession::TasksAndNames | LogTables))
            return status;
        QuietPrompts prompts(c);
        // Blank log rows go first, as the viewer drops them, so that they do not pile up.
        RemoveEmptyLogRows(c.Work().taskLog);
        const PurgeResult result =
            PurgeToLog(c.Work(), prompts, mode, date, c.Session().TableWriter());
        // The count is printed only after a save, so a script that reads a number knows that the
        // move was stored.
        if (!result.saved)
            return CliDataError;
        c.out << PurgeCountText(result.moved) << "\n";
        return CliOk;
    }

    // Serves the listing and the three changing actions. The arguments are settled first, then the
    // dataset is opened with the access and tables the action needs. PrepareLogRows runs before an
    // entry number is turned into a row, so that N means the N-th entry as printed.
    static int Log(const QString& name, CliContext& c, const QCommandLineParser& p,
                   const QStringList& args)
    {
        const QString action = args.value(0);
        int entry = 0;
        const bool deleting = action == QLatin1String("delete");
        const bool movingBack = action == QLatin1String("move-back");
        QList<int> entries;
        if (deleting) {
            bool number = false;
            // With no second argument value(1) is empty and toInt leaves number false, so `log
            // delete` is refused like `log delete x`. `log delete 0` reads as a number but fails
            // the test entry < 1.
            entry = args.value(1).toInt(&number);
            if (args.size() != 2 || !number || entry < 1)
                return CliUsageFailure(c, name, QStringLiteral("log delete needs an entry N"));
        } else if (movingBack) {
            // One bad number spoils the whole list: for `move-back 3 x 5` the 3 is appended, x is
            // appended as 0 and then clears the list, and the loop stops before 5. The empty list,
            // which a bare `move-back` leaves too, is the sign of failure below.
            for (const QString& arg : args.mid(1)) {
                bool number = false;
                entries.append(arg.toInt(&number));
                if (!number || entries.last() < 1)
                    entries.clear();
                if (entries.isEmpty())
                    break;
            }
            if (entries.isEmpty())
                return CliUsageFailure(c, name, QStringLiteral("log move-back needs entries N..."));
        } else if (action == QLatin1String("clear") ? args.size() != 1 : !args.isEmpty()) {
            return CliUsageFailure(c, name, QStringLiteral("unexpected ") + args.value(0));
        }
        LogListFormat format = LogListFormat::Tsv;
        if (p.isSet(QStringLiteral("format"))) {
            const QString f = p.value(QStringLiteral("format"));
            // --format shapes the listing only, so it is refused together with an action: `log
            // clear --format table` clears nothing.
            if (!args.isEmpty() || (f != QLatin1String("tsv") && f != QLatin1String("table")))
                return CliUsageFailure(c, name, QStringLiteral("--format needs tsv or table"));
            format = f == QLatin1String("table") ? LogListFormat::Table : LogListFormat::Tsv;
        }
        const bool changing = !args.isEmpty();
        // Moving back also adds to the task list, so it needs the task and name tables; the other
        // forms work on the log alone.
        const int tables = movingBack ? DatasetSession::TasksAndNames | LogTables : LogTables;
        if (const int status = c.OpenDataset(
                changing ? DatasetSession::Access::Write : DatasetSession::Access::Read, tables))
            return status;
        Workspace& ws = c.Work();
        // The entries as the viewer lists them, blank rows gone.
        PrepareLogRows(ws.taskLog);
        if (!changing) {
            c.out << FormatTaskLog(ws.taskLog, format);
            return CliOk;
        }
        QuietPrompts prompts(c);
        if (movingBack) {
            // All numbers become rows before the first entry is moved. Each is therefore looked up
            // in the same unchanged log, and with `move-back 2 99` on a log of ten entries the
            // missing 99 ends the command with entry 2 still in place.
            QList<int> rows;
            for (const int n : std::as_const(entries)) {
                const int row = LogRowOfEntry(ws.taskLog, n);
                if (row < 0)
                    return c.Fail(QStringLiteral("there is no log entry %1").arg(n));
                rows.append(row);
            }
            const MoveBackResult result =
                MoveLogRowsBack(ws, prompts, rows, c.Session().TableWriter());
            return result.saved ? CliOk : CliDataError;
        }
        if (deleting) {
            const int row = LogRowOfEntry(ws.taskLog, entry);
            if (row < 0)
                return c.Fail(QStringLiteral("there is no log entry %1").arg(entry));
            DeleteLogRow(ws, prompts, row, c.Session().TableWriter());
        } else {
            ClearTaskLog(ws, prompts, c.Session().TableWriter());
        }
        // The outcome of delete and clear is taken from the prompts: an error box shown on the way
        // gives CliDataError.
        return prompts.told ? CliDataError : CliOk;
    }
};

// find TEXT with the dialog's criteria and the list's filters.
class FindCommand final : public CliCommand {
public:
    QStringList Names() const override { return {QStringLiteral("find")}; }

    CliHelp Help(const QString&) const override
    {
        return {QStringLiteral("find TEXT [--case] [--in tasks,log,diary] [--last-days N | "
                               "--last-weeks N | --from YYYY-MM-DD --to YYYY-MM-DD] ") +
                    QString::fromLatin1(ListFilterSynopsis),
                QStringLiteral("find a text in the task list, the task log and the diary as the "
                               "find dialog does; prints one hit a line: where (Active tasks, "
                               "Task Log, Diary), the task name or day, the notes or diary text "
                               "(TAB-separated); the tasks searched are those list shows with "
                               "the same options, all tasks by default; ") +
                    QString::fromLatin1(ListFilterDescription)};
    }

    QList<QCommandLineOption> Options(const QString&) const override
    {
        return ListFilterOptions(false) + QList<QCommandLineOption>{CliFlag("case"),
                                                                    CliValued("in", "PLACES"),
                                                                    CliValued("last-days", "N"),
                                                                    CliValued("last-weeks", "N"),
                                                                    CliValued("from", "DATE"),
                                                                    CliValued("to", "DATE")};
    }

    int Run(const QString& name, CliContext& c, const QCommandLineParser& p,
            const QStringList& args) override
    {
        if (args.size() != 1)
            return CliUsageFailure(c, name, QStringLiteral("find needs one TEXT"));
        SearchCriteria criteria;
        criteria.text = args[0];
        criteria.caseSensitive = p.isSet(QStringLiteral("case"));
        // An empty problem means that all is well so far. Each later step runs only while that
        // holds, so the user is told of the first mistake alone. SearchProblem comes last because
        // it judges the criteria the readers have filled in. All this happens before the dataset
        // is opened.
        QString problem = ReadPlaces(p, criteria);
        if (problem.isEmpty())
            problem = ReadDates(p, c.time.Today(), criteria);
        ListOptions list;
        if (problem.isEmpty())
            problem = ReadListFilterOptions(p, list, false);
        if (problem.isEmpty())
            problem = SearchProblem(criteria);
        if (!problem.isEmpty())
            return CliUsageFailure(c, name, problem);
        if (const int status =
                c.OpenDataset(DatasetSession::Access::Read, DatasetSession::AllTables))
            return status;
        Workspace& ws = c.Work();
        // The order matters: the filters have to be in the workspace before RebuildView makes the
        // view from them, and RunSearch comes after both. Searching before the rebuild would miss
        // the filters given on the command line.
        ApplyListOptions(ws, list);
        RebuildView(ws, false);
        PrepareLogRows(ws.taskLog);
        // UTF-8 straight to the output, past the text stream.
        c.out.flush();
        // The flush above empties the stream's buffer first, so text already written there cannot
        // appear after the hits.
        const QByteArray hits = FormatSearchHitsUtf8(RunSearch(ws, criteria, c.time.Today()));
        // Written by its length, not up to a zero byte. The status is CliOk whether or not
        // something was found.
        std::fwrite(hits.constData(), 1, size_t(hits.size()), stdout);
        return CliOk;
    }

private:
    static QString ReadPlaces(const QCommandLineParser& p, SearchCriteria& criteria)
    {
        if (!p.isSet(QStringLiteral("in")))
            return QString();
        // --in replaces the default places instead of adding to them: `tasks,diary` ends with
        // tasks and diary true and log false. The names must match exactly, so a blank after a
        // comma is refused, and so is a comma at the end, which yields an empty piece.
        criteria.tasks = criteria.log = criteria.diary = false;
        for (const QString& place : p.value(QStringLiteral("in")).split(u',')) {
            if (place == QLatin1String("tasks"))
                criteria.tasks = true;
            else if (place == QLatin1String("log"))
                criteria.log = true;
            else if (place == QLatin1String("diary"))
                criteria.diary = true;
            else
                return QStringLiteral("--in takes tasks, log and diary, joined by commas");
        }
        return QString();
    }

    // Reads at most one of three ways to limit the dates and returns the text of a problem, or an
    // empty string. With none of them given, criteria.dates keeps its starting value.
    static QString ReadDates(const QCommandLineParser& p, const QDate& today,
                             SearchCriteria& criteria)
    {
        const bool days = p.isSet(QStringLiteral("last-days"));
        const bool weeks = p.isSet(QStringLiteral("last-weeks"));
        // --from and --to count as one choice: together they give 0 + 0 + 1 and pass, while
        // --last-days with --to gives 1 + 0 + 1 = 2 and is refused.
        const bool range = p.isSet(QStringLiteral("from")) || p.isSet(QStringLiteral("to"));
        if (int(days) + int(weeks) + int(range) > 1)
            return QStringLiteral("give only one of --last-days, --last-weeks and --from/--to");
        // The dialog's boxes: both dates today unless given.
        criteria.from = criteria.to = today;
        // Reads a whole number from 1 to 10000 straight into the criteria. The value is stored
        // even when the test fails, after which Run stops with the usage failure and does not
        // search.
        auto count = [&](const char* option, int& value) {
            bool number = false;
            value = p.value(QString::fromLatin1(option)).toInt(&number);
            return number && value >= 1 && value <= 10000;
        };
        if (days) {
            criteria.dates = SearchDates::LastDays;
            if (!count("last-days", criteria.days))
                return QStringLiteral("--last-days needs a number from 1 to 10000");
        } else if (weeks) {
            criteria.dates = SearchDates::LastWeeks;
            if (!count("last-weeks", criteria.weeks))
                return QStringLiteral("--last-weeks needs a number from 1 to 10000");
        } else if (range) {
            criteria.dates = SearchDates::Range;
            if (!ReadCliDate(p.value(QStringLiteral("from")), criteria.from) ||
                !ReadCliDate(p.value(QStringLiteral("to")), criteria.to))
                return QStringLiteral("--from and --to need a YYYY-MM-DD each");
        }
        return QString();
    }
};

// backup DIR [--overwrite]; restore DIR --replace|--merge.
class BackupCommands final : public CliCommand {
public:
    QStringList Names() const override
    {
        return {QStringLiteral("backup"), QStringLiteral("restore")};
    }

    CliHelp Help(const QString& name) const override
    {
        if (name == QLatin1String("backup"))
            return {QStringLiteral("backup DIR [--overwrite]"),
                    QStringLiteral("write the six data files into the folder DIR (made when "
                                   "missing) as one state of the dataset, waiting a few seconds "
                                   "while another command changes it; a folder that already "
                                   "holds a backup is refused unless --overwrite is given, a "
                                   "database's folder always")};
        return {QStringLiteral("restore DIR --replace|--merge"),
                QStringLiteral("bring back the backup in DIR: --replace puts its files in place "
                               "of the dataset's tables, --merge adds the entries the dataset "
                               "lacks")};
    }

    QList<QCommandLineOption> Options(const QString& name) const override
    {
        if (name == QLatin1String("backup"))
            return {CliFlag("overwrite")};
        return {CliFlag("replace"), CliFlag("merge")};
    }

    int Run(const QString& name, CliContext& c, const QCommandLineParser& p,
            const QStringList& args) override
    {
        if (args.size() != 1)
            return CliUsageFailure(c, name, name + QStringLiteral(" needs one folder DIR"));
        const QString folder = QDir::fromNativeSeparators(args[0]);
        return name == QLatin1String("backup") ? Backup(c, folder, p) : Restore(name, c, folder, p);
    }

private:
    // The folder is looked at before the dataset is opened, so a refusal does not have to wait for
    // the snapshot.
    static int Backup(CliContext& c, const QString& folder, const QCommandLineParser& p)
    {
        QStringList present;
        if (FindBackupFiles(folder, present) && !p.isSet(QStringLiteral("overwrite")))
            return c.Fail(MessageText(msg::BackupExists) + QStringLiteral(" (--overwrite)"));
        // One state of the dataset: no writer changes it while its files are read.
        if (const int status =
                c.OpenDataset(DatasetSession::Access::Snapshot, DatasetSession::AllTables))
            return status;
        QString error;
        if (!WriteBackupFiles(c.Work(), folder, &error))
            return c.Fail(MessageText(msg::BackupError) + QStringLiteral("\n") + error);
        return CliOk;
    }

    static int Restore(const QString& name, CliContext& c, const QString& folder,
                       const QCommandLineParser& p)
    {
        const bool replace = p.isSet(QStringLiteral("replace"));
        // Equal means neither or both: false == false with no option, true == true with the two
        // together. Each is refused, so exactly one has to be given, and there is no default that
        // could replace the tables unasked.
        if (replace == p.isSet(QStringLiteral("merge")))
            return CliUsageFailure(c, name, QStringLiteral("give one of --replace and --merge"));
        if (const int status =
                c.OpenDataset(DatasetSession::Access::Write, DatasetSession::AllTables))
            return status;
        QuietPrompts prompts(c);
        RestoreData(c.Work(), prompts, folder, replace ? RestoreMode::Replace : RestoreMode::Merge,
                    c.Session().TableWriter());
        // RestoreData reports through the prompts: its confirmations were answered Yes, and told
        // is true when an error box came up.
        return prompts.told ? CliDataError : CliOk;
    }
};
}  // namespace

std::unique_ptr<CliCommand> MakeTaskLogCommands()
{
    return std::make_unique<TaskLogCommands>();
}

std::unique_ptr<CliCommand> MakeFindCommand()
{
    return std::make_unique<FindCommand>();
}

std::unique_ptr<CliCommand> MakeBackupCommands()
{
    // One object serves both names; Run picks Backup or Restore by the name it is given.
    return std::make_unique<BackupCommands>();
}
