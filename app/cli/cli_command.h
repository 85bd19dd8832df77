#pragma once

// The command-line companion: one class per command group on QCommandLineParser, registered in
// one table (cli_registry.cpp) that also builds the help.

#include "base/prompts.h"
#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "store/dataset_session.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>

struct ListOptions;

enum CliStatus {
    CliOk = 0,
    CliUsageError = 1,
    CliDataError = 2,
    CliDatasetInUse = 3,
    CliServerUnreachable = 4,  // sync: the server could not be reached, nothing was changed
};

// The command line never waits for an answer: confirmations go ahead (the command is already
// the user's explicit choice) and messages are printed to standard error.
class CliPrompts final : public Prompts {
public:
    bool Confirm(const ConfirmKey& key, const QString& question) override;
    Answer Ask(BoxKind kind, Buttons buttons, const QString& text) override;
};

// One command name as the help shows it.
struct CliHelp {
    QString synopsis;     // e.g. "list [--project NAME]... [--format tsv|table|raw]"
    QString description;  // a few lines, without indentation
    bool dataset = true;  // works on a dataset (--dataset or the start-up dataset)
};

// What every command runs with: output streams, the settings, the clock, the questions and the
// dataset it works on.
class CliContext {
public:
    CliContext(QTextStream& out, QTextStream& err, SettingsStore& store, const TimeSource& time);

    QTextStream& out;
    QTextStream& err;
    SettingsStore& store;
    const TimeSource& time;
    CliPrompts prompts;

    // The --dataset value (a folder or a dataset's name); empty for the start-up dataset.
    QString datasetArgument;

    // Finds the dataset and opens it for the command (Write takes its lock first). Prints the
    // reason and returns the exit status when it cannot; CliOk otherwise.
    int OpenDataset(DatasetSession::Access access, int tables = DatasetSession::TasksAndNames);
    DatasetSession& Session() { return *session; }
    Workspace& Work() { return session->Work(); }
    // Saves the tasks file of the dataset opened for writing; prints the reason on failure.
    int SaveTasks();

    // Whether standard output is a terminal, which would take control characters as commands.
    bool OutputIsTerminal() const;

    // "tasklane-cli: <problem>" on standard error; returns CliDataError.
    int Fail(const QString& problem);
    // A message of the program for the user (standard error, prefixed).
    void Note(const QString& text);

private:
    std::unique_ptr<DatasetSession> session;
};

class CliCommand {
public:
    virtual ~CliCommand() = default;
    // The command words this group handles ("list"; "check", "uncheck", ...).
    virtual QStringList Names() const = 0;
    virtual CliHelp Help(const QString& name) const = 0;
    // The options of `name` (--dataset and --help come with every command).
    virtual QList<QCommandLineOption> Options(const QString& name) const = 0;
    // Runs `name`: `args` are the words after the command that are no options. Usage errors
    // are returned through CliUsageFailure (see below).
    virtual int Run(const QString& name, CliContext& context, const QCommandLineParser& parser,
                    const QStringList& args) = 0;
};

// Options and values the commands share: "--name VALUE", "--name", and a date as YYYY-MM-DD.
QCommandLineOption CliValued(const char* name, const char* value);
QCommandLineOption CliFlag(const char* name);
// A date argument: YYYY-MM-DD from 0100-01-01 to 9999-12-31.
bool ReadCliDate(const QString& text, QDate& date);

// A usage error of a command: the problem, the command's synopsis and a pointer to --help.
// Returns CliUsageError.
int CliUsageFailure(CliContext& context, const QString& name, const QString& problem);

// The filter and order options shared by the commands that work on the task list (list, find,
// export): --project, --assignee, --deadline, --hide-completed, --saved-view, --sort, --sort3.
QList<QCommandLineOption> ListFilterOptions(bool withOrder);
// Reads them into `options`; an empty result means success, else the usage problem.
QString ReadListFilterOptions(const QCommandLineParser& parser, ListOptions& options,
                              bool withOrder);
extern const char* const ListFilterSynopsis;
extern const char* const ListFilterDescription;

// The groups, in the order the help lists them.
const QList<CliCommand*>& CliCommands();
