/*
 * Gives tasklane-cli's commands their shared steps: opening a dataset, saving its tasks, reporting
 * problems and reading common options. A command checks its options first, then calls OpenDataset,
 * which creates the session that SaveTasks works on, so a save needs an open that returned CliOk.
 * Problems and notes go to the error stream, which leaves standard output to results. Failures
 * come back as exit codes, and the callers end the command on a nonzero one.
 */
#include "app/cli/cli_command.h"

#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "store/datasets.h"
#include "store/day_number.h"
#include "store/task_rows.h"
#include "sync/sync_state.h"
#include "tasklist/list_output.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

// Nobody is there to ask, so a confirmation counts as given; unlike Ask, this leaves no trace of
// the question on the error stream.
bool CliPrompts::Confirm(const ConfirmKey&, const QString&)
{
    return true;
}

// Prints the text and answers at once. Questions get the answer that goes on, but a retry box gets
// Cancel, since answering "retry" with nobody watching could repeat the same failure without end.
Answer CliPrompts::Ask(BoxKind, Buttons buttons, const QString& text)
{
    QTextStream err(stderr);
    err << "tasklane-cli: " << text << "\n";
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::Yes;
    case Buttons::RetryDiscardCancel:
        return Answer::Cancel;  // nobody to retry for
    }
    return Answer::Cancel;
}

CliContext::CliContext(QTextStream& out, QTextStream& err, SettingsStore& store,
                       const TimeSource& time)
    : out(out)
    , err(err)
    , store(store)
    , time(time)
{
}

// Looks at the process's own descriptor, not at `out`; a pipe or a redirected file gives false.
bool CliContext::OutputIsTerminal() const
{
    return ::isatty(STDOUT_FILENO) == 1;
}

int CliContext::Fail(const QString& problem)
{
    Note(problem);
    return CliDataError;
}

// Flushed at once, so a note shows while a long command still runs.
void CliContext::Note(const QString& text)
{
    err << "tasklane-cli: " << text << "\n";
    err.flush();
}

namespace {
// "~" and "~/..." stand for the home folder, as in a shell (which leaves "--dataset=~/x" alone).
QString ExpandHome(const QString& folder)
{
    // Only a bare tilde or one before a slash is expanded; "~other/x" comes back unchanged. mid(1)
    // keeps the slash: with the home folder /home/u, "~/tasks" becomes "/home/u/tasks".
    if (folder == u'~')
        return QDir::homePath();
    if (folder.startsWith(QLatin1String("~/")))
        return QDir::homePath() + folder.mid(1);
    return folder;
}

// Goes by spelling alone, without looking at the disk: "work" reads as a name, while "./work",
// "sub/work" and ".work" read as folders. A dataset whose name contains a slash or starts with a
// dot or tilde can therefore not be chosen by name.
bool IsFolderArgument(const QString& argument)
{
    return argument.contains(u'/') || argument.startsWith(u'~') || argument.startsWith(u'.');
}
}  // namespace

int CliContext::OpenDataset(DatasetSession::Access access, int tables)
{
    // Which dataset: the start-up one without --dataset; a folder when the argument reads as a
    // path; else a dataset's name from the manager, and only when there is none of that name a
    // folder in the current directory. A choice the argument does not spell out is announced.
    DatasetEntry entry;
    const QString argument = datasetArgument;
    if (!argument.isEmpty() && IsFolderArgument(argument)) {
        entry = {argument, ExpandHome(argument)};
    } else {
        const DatasetList list = LoadDatasetList(store);
        // A negative row means no match. Without an argument that leads to the first default
        // entry; with one it leads to the test for a folder in the current directory.
        const int row = argument.isEmpty()
                            ? FindStartupDataset(list, store.Read(keys::StartupDataset))
                            : FindStartupDataset(list, argument);
        if (row >= 0 || argument.isEmpty()) {
            // As at the program's start: the program data folder, which holds the default
            // dataset, is made on a first use, so a fresh account works at once.
            if (argument.isEmpty())
                MakeProgramDataFolder();
            // constFirst needs a list that is not empty, so DefaultDatasetList has to give at
            // least one entry.
            entry = row >= 0 ? list[row] : DefaultDatasetList(store).constFirst();
            // Announced before the checks below, so that a refusal follows the line naming the
            // dataset it is about.
            Note(QStringLiteral("dataset \"%1\" in %2")
                     .arg(entry.Name, QDir::toNativeSeparators(entry.Folder)));
            // A stored folder that is not a full path would depend on the current directory.
            if (!IsFullFolderPath(entry.Folder))
                return Fail(MessageText(msg::FolderNotAbsolute));
            // The program would ask for a missing folder; a command cannot.
            if (argument.isEmpty() && !QFileInfo(entry.Folder).isDir()) {
                // This refusal covers only the start-up dataset; one chosen by name goes on to
                // OpenForCommand as it is.
                Note(MessageText(msg::FolderMissing) + QDir::toNativeSeparators(entry.Folder));
                return Fail(QStringLiteral("start tasklane once to choose the dataset's folder, "
                                           "or give --dataset DIR"));
            }
        } else if (QFileInfo(argument).isDir()) {
            entry = {argument, argument};
            Note(QStringLiteral("dataset in %1 (no dataset is named \"%2\")")
                     .arg(QDir::toNativeSeparators(QFileInfo(argument).absoluteFilePath()),
                          argument));
        } else {
            return Fail(QStringLiteral("no dataset is named \"%1\", and there is no folder of "
                                       "that name here")
                            .arg(argument));
        }
    }
    // Made before the outcome is known, so a session that exists does not prove that a dataset is
    // open; only CliOk does. An earlier session is destroyed here.
    session = std::make_unique<DatasetSession>(store, time, prompts);
    session->Work().DatasetName = entry.Name;
    QString problem;
    switch (session->OpenForCommand(entry.Folder, access, tables, &problem)) {
    case DatasetSession::CommandOpen::Ok:
        session->Work().GiveTaskUids = DatasetHasSyncAccount(session->Work().DataPath);
        return CliOk;
    case DatasetSession::CommandOpen::Unreadable:
        return Fail(problem);
    case DatasetSession::CommandOpen::InUse:
        // Printed without the prefix that Note adds, and with an exit code of its own, so a script
        // can tell a dataset in use from one that cannot be read.
        err << problem << "\n";
        err.flush();
        return CliDatasetInUse;
    }
    return CliDataError;
}

// The lock is tested before the rows are touched, so a refused save leaves the tasks in memory as
// they were. Past that test blank rows are gone from the session's list, and row numbers taken
// earlier may no longer fit.
int CliContext::SaveTasks()
{
    // Nothing is written into a dataset whose lock is not held.
    if (!session->HoldsLock())
        return Fail(MessageText(msg::NotOpenForWriting) +
                    QDir::toNativeSeparators(session->Work().DataPath));
    // The program rebuilds its view, dropping blank rows, before each save; so does this.
    RemoveBlankRows(session->Work().tasks);
    QString error;
    if (!session->WriteTasks(&error))
        return Fail(error);
    return CliOk;
}

// The value name is what makes the parser expect a value; the description stays empty because the
// commands word their help in CliHelp.
QCommandLineOption CliValued(const char* name, const char* value)
{
    return {QString::fromLatin1(name), QString(), QString::fromLatin1(value)};
}

QCommandLineOption CliFlag(const char* name)
{
    return {QString::fromLatin1(name), QString()};
}

bool ReadCliDate(const QString& text, QDate& date)
{
    // Only the calendar's dates: the window cannot show or store the others.
    QDate read;
    // The range test reads what ReadIsoDate has filled in, so it has to come second. `date` is set
    // only after both pass, and a caller's earlier value survives a bad text.
    if (!ReadIsoDate(text, read) || !IsDueDateInRange(read))
        return false;
    date = read;
    return true;
}

// Finds the synopsis by the name that was typed, as one command can answer to several names; when
// no command has that name, the usage line shows the bare name.
int CliUsageFailure(CliContext& context, const QString& name, const QString& problem)
{
    QString synopsis = name;
    for (const CliCommand* command : CliCommands()) {
        if (command->Names().contains(name)) {
            const CliHelp help = command->Help(name);
            synopsis = (help.dataset ? QStringLiteral("[--dataset DIR|NAME] ") : QString()) +
                       help.synopsis;
        }
    }
    context.err << "tasklane-cli: " << problem << "\n"
                << "tasklane-cli: usage: tasklane-cli " << synopsis << "\n"
                << "tasklane-cli: see tasklane-cli " << name << " --help\n";
    context.err.flush();
    return CliUsageError;
}

// -- The list's filter and order options ----------------------------------------------------

const char* const ListFilterSynopsis =
    "[--project NAME]... [--assignee NAME]... [--deadline CHOICE] [--hide-completed] "
    "[--saved-view]";
// The choices stand here and again in the --deadline message of ReadListFilterOptions; both have
// to agree with what DeadlineChoiceFromName accepts.
const char* const ListFilterDescription =
    "CHOICE is one of all none today tomorrow week nextweek month recurring; an empty NAME "
    "stands for tasks without one; --saved-view starts from the filters the program keeps";

// Pass the same `withOrder` here and to ReadListFilterOptions, so that the reader asks the parser
// only for options it was given.
QList<QCommandLineOption> ListFilterOptions(bool withOrder)
{
    QList<QCommandLineOption> options{
        {QStringLiteral("project"), QString(), QStringLiteral("NAME")},
        {QStringLiteral("assignee"), QString(), QStringLiteral("NAME")},
        {QStringLiteral("deadline"), QString(), QStringLiteral("CHOICE")},
        {QStringLiteral("hide-completed"), QString()},
        {QStringLiteral("saved-view"), QString()},
    };
    if (withOrder) {
        options.append({QStringLiteral("sort"), QString(), QStringLiteral("KIND")});
        options.append({QStringLiteral("sort3"), QString(), QStringLiteral("KEYS")});
    }
    return options;
}

// Returns an empty text on success, else the problem for CliUsageFailure. `options` may be half
// filled by then, so it is not to be used after a problem.
QString ReadListFilterOptions(const QCommandLineParser& parser, ListOptions& options,
                              bool withOrder)
{
    options.savedView = parser.isSet(QStringLiteral("saved-view"));
    options.hideCompleted = parser.isSet(QStringLiteral("hide-completed"));
    if (parser.isSet(QStringLiteral("project"))) {
        // The flag tells "not given" from "given with an empty name": --project "" yields a list
        // with one empty text, which stands for the tasks without a project.
        options.hasProjects = true;
        options.projects = parser.values(QStringLiteral("project"));
    }
    if (parser.isSet(QStringLiteral("assignee"))) {
        options.hasAssignees = true;
        options.assignees = parser.values(QStringLiteral("assignee"));
    }
    // The choice is stored first and then tested; a negative value means an unknown name. Without
    // the option the field keeps its default.
    if (parser.isSet(QStringLiteral("deadline")) &&
        (options.deadline = DeadlineChoiceFromName(parser.value(QStringLiteral("deadline")))) < 0)
        return QStringLiteral(
            "--deadline needs one of all none today tomorrow week nextweek month recurring");
    if (!withOrder)
        return QString();
    const bool sort = parser.isSet(QStringLiteral("sort"));
    const bool sort3 = parser.isSet(QStringLiteral("sort3"));
    if (sort && sort3)
        return QStringLiteral("give only one of --sort and --sort3");
    if (sort) {
        if (!ParseSortOption(parser.value(QStringLiteral("sort")), options.sortColumn,
                             options.sortAscending))
            return QStringLiteral("--sort needs KIND[:desc]");
        // Set only once the value has parsed; with neither sort option `order` keeps its default.
        options.order = ListOptions::Order::HeaderClick;
    }
    if (sort3) {
        QString error;
        if (!ParseThreeLevelOption(parser.value(QStringLiteral("sort3")), options.keys,
                                   options.ascending, &error))
            return QStringLiteral("--sort3: ") + error;
        options.order = ListOptions::Order::ThreeLevel;
    }
    return QString();
}
