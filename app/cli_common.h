#pragma once

// Shared pieces of the command-line companion's dataset commands.

#include "platform/time_source.h"
#include "settings/settings_store.h"
#include "shell/prompts.h"
#include "store/workspace.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

enum CliStatus { CliOk = 0, CliUsageError = 1, CliDataError = 2, CliDatasetInUse = 3 };

QTextStream& CliOut();
QTextStream& CliErr();
int CliUsage(const QString& problem);

// The command line never waits for an answer: confirmations go ahead (the command is already
// the user's explicit choice) and messages are printed to standard error.
class CliPrompts final : public Prompts {
public:
    bool Confirm(const ConfirmKey& key, const QString& question) override;
    Answer Ask(BoxKind kind, Buttons buttons, const QString& text) override;
};

// A dataset opened by a command, with the same loaders as the program.
class CliDataset {
public:
    explicit CliDataset(const QString& folder);

    // Loads tasks, projects and assignees without taking the lock. Prints the reason and
    // returns CliDataError when the dataset cannot be read.
    int OpenForReading();
    // Takes the dataset's lock first (CliDatasetInUse, nothing written, when it is held
    // elsewhere), then loads as above.
    int OpenForWriting();
    // Saves the tasks file; prints the reason and returns CliDataError on failure.
    int SaveTasksFile();

    SystemTimeSource clock;
    SettingsStore store;
    Workspace ws;
    CliPrompts prompts;
};

// The dataset commands; `args` are the words after the command name.
int CliList(CliDataset& dataset, const QStringList& args);
int CliAdd(CliDataset& dataset, const QStringList& args);
int CliSetCompletion(CliDataset& dataset, const QStringList& args, bool completed);
int CliDelete(CliDataset& dataset, const QStringList& args);
int CliRoll(CliDataset& dataset, const QStringList& args);
