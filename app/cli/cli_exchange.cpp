// tasklane-cli export and import: the same core code as the export dialog and the import
// wizard.
#include "app/cli/cli_command.h"
#include "app/cli/cli_groups.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "exchange/delimited.h"
#include "exchange/exchange_commands.h"
#include "exchange/export_grid.h"
#include "exchange/icalendar.h"
#include "platform/file_identity.h"
#include "store/cli_text.h"
#include "store/data_files.h"
#include "store/output_files.h"
#include "tasklist/list_output.h"
#include "tasklist/view_builder.h"

#include <QFile>

#include <cstdio>

#include <new>

namespace {
// The match is exact, so "Tab" or a tab character itself is refused; nullopt leaves the wording of
// the problem to the caller.
std::optional<QChar> ReadSeparator(const QString& text)
{
    if (text == QLatin1String("tab"))
        return TabSeparator;
    if (text == QLatin1String("semicolon"))
        return SemicolonSeparator;
    return std::nullopt;
}

// --separator, when given, into `separator`; false when it names neither.
bool ReadSeparatorOption(const QCommandLineParser& parser, QChar& separator)
{
    if (!parser.isSet(QStringLiteral("separator")))
        return true;
    // A value that cannot be read leaves `separator` as it was, like a missing option, but only
    // the missing option returns true.
    const std::optional<QChar> read = ReadSeparator(parser.value(QStringLiteral("separator")));
    if (read)
        separator = *read;
    return read.has_value();
}

QString SeparatorProblem()
{
    return QStringLiteral("--separator needs tab or semicolon");
}

// Checks its options before it opens the dataset, so a usage mistake costs no reading. The export
// then goes one of three ways: escaped text for a terminal, plain bytes to standard output, or a
// file. ExportBytes builds the text whole for the terminal; WriteExport serves the other two piece
// by piece.
class ExportCommand final : public CliCommand {
public:
    QStringList Names() const override { return {QStringLiteral("export")}; }

    CliHelp Help(const QString&) const override
    {
        return {QStringLiteral("export [--what tasks|log] [--columns \"Done?,Task name,...\"] "
                               "[--separator tab|semicolon] [--format delimited|raw|ics] "
                               "[--output FILE] ") +
                    QString::fromLatin1(ListFilterSynopsis) +
                    QStringLiteral(" [--sort KIND[:desc] | --sort3 KEYS]"),
                QStringLiteral("write the tasks that list shows (with the same options) or the "
                               "whole task log as the export dialog writes them, to FILE or "
                               "standard output; the columns are any of Done?, Task name, Due "
                               "date, Project, Priority, Notes, Attachments, Assignee, Time "
                               "(all of them when not given), always in that order; on a "
                               "terminal the cells' control characters show as list shows them "
                               "(\\n, \\\\, \\xHH), while a file, a pipe or --format raw get "
                               "the text as stored; ") +
                    QString::fromLatin1(ListFilterDescription)};
    }

    QList<QCommandLineOption> Options(const QString&) const override
    {
        // The `true` has to match the one given to ReadListFilterOptions in Run, which then also
        // reads --sort and --sort3.
        return ListFilterOptions(true) +
               QList<QCommandLineOption>{CliValued("what", "WHAT"), CliValued("columns", "NAMES"),
                                         CliValued("separator", "SEPARATOR"),
                                         CliValued("format", "FORMAT"),
                                         CliValued("output", "FILE")};
    }

    int Run(const QString& name, CliContext& c, const QCommandLineParser& parser,
            const QStringList& args) override
    {
        if (!args.isEmpty())
            return CliUsageFailure(c, name, QStringLiteral("unexpected ") + args[0]);
        ListOptions list;
        // Filters and order are checked for --what log too, but applied only to tasks, since the
        // log is written whole.
        const QString problem = ReadListFilterOptions(parser, list, true);
        if (!problem.isEmpty())
            return CliUsageFailure(c, name, problem);
        ExportOptions options;
        // A missing option gives an empty value, which counts as tasks, so only "log" needs a test
        // afterwards.
        const QString what = parser.value(QStringLiteral("what"));
        if (!what.isEmpty() && what != QLatin1String("tasks") && what != QLatin1String("log"))
            return CliUsageFailure(c, name, QStringLiteral("--what needs tasks or log"));
        options.log = what == QLatin1String("log");
        // isSet decides here, not an empty value: --columns "" goes to ParseExportColumns, while
        // leaving the option out keeps the default columns.
        if (parser.isSet(QStringLiteral("columns"))) {
            QString error;
            if (!ParseExportColumns(parser.value(QStringLiteral("columns")), options.columns,
                                    &error))
                return CliUsageFailure(c, name, QStringLiteral("--columns: ") + error);
        }
        if (!ReadSeparatorOption(parser, options.separator))
            return CliUsageFailure(c, name, SeparatorProblem());
        const QString format = parser.value(QStringLiteral("format"));
        if (!format.isEmpty() && format != QLatin1String("delimited") &&
            format != QLatin1String("raw") && format != QLatin1String("ics"))
            return CliUsageFailure(c, name, QStringLiteral("--format needs delimited, raw or ics"));
        options.calendar = format == QLatin1String("ics");
        // Not part of ExportOptions, because raw only switches off the escaping on a terminal; in
        // a pipe or a file it gives the same bytes as delimited.
        const bool raw = format == QLatin1String("raw");

        // Reading takes no lock, so it works while the program is running.
        const int tables =
            options.log ? int(DatasetSession::Tables::TaskLog) : DatasetSession::TasksAndNames;
        if (const int status = c.OpenDataset(DatasetSession::Access::Read, tables))
            return status;
        if (!options.log) {
            // The options have to be in place before the view is rebuilt from them, and the view
            // before the export below. The log has no view and skips both.
            ApplyListOptions(c.Work(), list);
            RebuildView(c.Work(), false);
        }
        // Filled in while the export runs. The lambda holds it by reference, so it has to be
        // called after ExportBytes, WriteExport or WriteUserFile; called earlier it would find no
        // counts and say nothing.
        CalendarExportCount notKept;
        auto noteNotKept = [&c, &notKept] {
            if (notKept.alarmsNotKept > 0)
                c.Note(MessageText(msg::AlarmsNotKept) + QString::number(notKept.alarmsNotKept));
            if (notKept.rulesNotKept > 0)
                c.Note(MessageText(msg::RulesNotKept) + QString::number(notKept.rulesNotKept));
        };
        if (!parser.isSet(QStringLiteral("output"))) {
            // Task names and notes may come from any file; a terminal must not run them.
            if (!raw && c.OutputIsTerminal()) {
                const QByteArray bytes = ExportBytes(c.Work(), options, &notKept);
                noteNotKept();
                // A tab between cells is itself a control character, so the escaping is told which
                // separator is in use; a calendar has none.
                c.out << EscapeCliLines(QString::fromUtf8(bytes),
                                        options.calendar ? std::nullopt
                                                         : std::optional<QChar>(options.separator));
                c.out.flush();
                return CliOk;
            }
            // UTF-8 straight to the output, past the text stream, as it is made.
            c.out.flush();
            // fwrite goes round `out`, so that stream is emptied first; text still waiting in it
            // would come out after the export.
            WriteExport(
                c.Work(), options,
                [](QByteArrayView piece) {
                    std::fwrite(piece.data(), 1, size_t(piece.size()), stdout);
                },
                &notKept);
            // Empties the C library's buffer before the notes, so that they follow the export when
            // both go to the same terminal.
            std::fflush(stdout);
            noteNotKept();
            return CliOk;
        }
        const QString output = parser.value(QStringLiteral("output"));
        // A text that is not empty refuses the target before anything is written to it.
        if (const QString refused = DatasetFileProblem(c.Work(), output); !refused.isEmpty())
            return c.Fail(MessageText(msg::ExportNotWritten) + refused);
        // Written to the file as it is made: a large export never stands whole in memory.
        QString error;
        // The data file the export is taken from, the log or the tasks, also decides the mode of
        // the new file, through DataFilesMode.
        const char* source = options.log ? DataFile::TaskLog : DataFile::Tasks;
        const FileContent content = [&](const FilePieceWriter& put) {
            bool written = true;
            // The callback has no way to stop WriteExport, so it remembers the first failure and
            // skips the rest: if the second of three pieces fails, the third is not put, and
            // `written` stays false for WriteUserFile to see.
            WriteExport(
                c.Work(), options, [&](QByteArrayView piece) { written = written && put(piece); },
                &notKept);
            return written;
        };
        if (!WriteUserFile(output, content, DataFilesMode(c.Work(), {QString::fromLatin1(source)}),
                           &error))
            return c.Fail(MessageText(msg::ExportNotWritten) + error);
        noteNotKept();
        return CliOk;
    }
};

// Works in a fixed order: check the usage, open the dataset for writing, import, save, and print
// the count last. Options that do not fit are refused before the dataset is opened, so they never
// hold it up for others.
class ImportCommand final : public CliCommand {
public:
    QStringList Names() const override { return {QStringLiteral("import")}; }

    CliHelp Help(const QString&) const override
    {
        return {
            QStringLiteral("import FILE [--separator tab|semicolon] [--first-row N] "
                           "--map \"COLUMN=FIELD,...\" | import FILE.ics"),
            QStringLiteral("add the rows of a TAB or semicolon file (from line N on, 1 when "
                           "not given) as tasks at the top of the task list, as the import "
                           "wizard does; COLUMN is a column number from 0 or a heading of "
                           "line 1, FIELD one of Done?, Task name, Due date, Project, "
                           "Assignee, Priority, Attached file, Notes; a calendar file needs "
                           "no map, and a to-do whose UID a task has updates that task; prints the "
                           "number of tasks imported (added and updated)")};
    }

    QList<QCommandLineOption> Options(const QString&) const override
    {
        return {CliValued("separator", "SEPARATOR"), CliValued("first-row", "N"),
                CliValued("map", "PAIRS")};
    }

    int Run(const QString& name, CliContext& c, const QCommandLineParser& parser,
            const QStringList& args) override
    {
        // args[1] exists whenever it is read: a count that is neither one nor zero is at least
        // two.
        if (args.size() != 1)
            return CliUsageFailure(c, name,
                                   args.isEmpty() ? QStringLiteral("import needs a FILE")
                                                  : QStringLiteral("unexpected ") + args[1]);
        const QString& path = args[0];
        ImportOptions options;
        if (!ReadSeparatorOption(parser, options.separator))
            return CliUsageFailure(c, name, SeparatorProblem());
        if (parser.isSet(QStringLiteral("first-row"))) {
            bool number = false;
            // Text that is no number, or too large for an int, clears `number`; "0" and "-3" do
            // parse and are caught by the lower bound.
            options.firstRow = parser.value(QStringLiteral("first-row")).toInt(&number);
            if (!number || options.firstRow < 1)
                return CliUsageFailure(c, name,
                                       QStringLiteral("--first-row needs a number from 1"));
        }
        options.map = parser.value(QStringLiteral("map"));
        QFile file(path);
        // The first 64 bytes are enough for the test below. A file that cannot be opened gives an
        // empty head, and the test then has only the path to go by.
        const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
        if (options.map.isEmpty() && !IsICalendarFile(path, head))
            return CliUsageFailure(c, name, QStringLiteral("a delimited file needs --map"));

        // SaveTasks refuses without the lock, so the dataset is opened for writing from the start,
        // before the import changes any task.
        if (const int status = c.OpenDataset(DatasetSession::Access::Write))
            return status;
        QString error;
        const std::optional<FileImport> done = ImportFile(c.Work(), path, options, &error);
        // Returns before SaveImported, so a failed import does not rewrite the tasks file.
        if (!done)
            return c.Fail(error);
        int imported = done->count.tasks;
        if (done->calendar) {
            for (const QString& line : CalendarImportSummary(done->calendarImport))
                c.Note(line);
            // count.tasks leaves out the tasks that a calendar updated, so they are added here: 5
            // new and 2 updated print 7.
            imported += done->calendarImport.updated;
        }
        if (const int status = SaveImported(c))
            return status;
        // Printed only after the save has succeeded, so a script that reads a number knows the
        // tasks are stored.
        c.out << imported << "\n";
        c.out.flush();
        return CliOk;
    }

private:
    // Saving a large import needs the tasks file's text whole in memory. When that runs out,
    // what counts is whether the tasks file was replaced before: then the import is saved.
    static int SaveImported(CliContext& c)
    {
        const QString tasksFile = DataFilePath(c.Work(), DataFile::Tasks);
        // Has to be taken before SaveTasks, which may replace the file. The comparison below
        // relies on a save giving the file a new identity; one that wrote into the old file could
        // look as if nothing had been saved.
        const FileIdentity before = IdentityOf(tasksFile);
        // Only running out of memory is handled here; ordinary failures come back as the status of
        // SaveTasks.
        try {
            return c.SaveTasks();
        } catch (const std::bad_alloc&) {
            if (IdentityOf(tasksFile) == before)
                return c.Fail(MessageText(msg::ImportOutOfMemory));
            return CliOk;
        }
    }
};
}  // namespace

// The class is local to this file, so callers reach it through this factory, which hands them
// ownership.
std::unique_ptr<CliCommand> MakeExportCommand()
{
    return std::make_unique<ExportCommand>();
}

std::unique_ptr<CliCommand> MakeImportCommand()
{
    return std::make_unique<ImportCommand>();
}
