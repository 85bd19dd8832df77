// Opening a dataset from the command line: the program's loaders and lock, no dialogs.
#include "app/cli_common.h"

#include "platform/paths.h"
#include "shell/language.h"
#include "store/data_files.h"
#include "store/datasets.h"
#include "store/task_rows.h"

#include <QDir>
#include <QFileInfo>

namespace {
int Problem(const QString& text)
{
    CliErr() << "tasklane-cli: " << text << "\n";
    return CliDataError;
}
}  // namespace

bool CliPrompts::Confirm(const ConfirmKey&, const QString&)
{
    return true;
}

Answer CliPrompts::Ask(BoxKind, Buttons buttons, const QString& text)
{
    CliErr() << text << "\n";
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

CliDataset::CliDataset(const QString& folder)
    : store(SettingsFilePath())
    , ws(store, clock)
{
    ws.DataPath = QDir::fromNativeSeparators(folder);
    ws.DatasetName = ws.DataPath;
}

int CliDataset::OpenForReading()
{
    QString error;
    if (!LoadTasks(ws, prompts, QString(), &error) || !LoadProjects(ws, &error) ||
        !LoadAssignees(ws, &error))
        return Problem(error);
    return CliOk;
}

int CliDataset::OpenForWriting()
{
    if (!QFileInfo(ws.DataPath).isDir())
        return Problem(MessageText(905) + QDir::toNativeSeparators(ws.DataPath));
    if (!OpenDatasetLock(ws)) {
        CliErr() << DatasetInUseText() << "\n";
        return CliDatasetInUse;
    }
    return OpenForReading();
}

int CliDataset::SaveTasksFile()
{
    // Nothing is written into a dataset whose lock is not held.
    if (!HoldsDatasetLock(ws))
        return Problem(MessageText(909) + QDir::toNativeSeparators(ws.DataPath));
    // The program rebuilds its view, dropping blank rows, before each save; so does this.
    RemoveBlankRows(ws.MainGrid);
    QString error;
    if (!SaveTasks(ws, &error))
        return Problem(error);
    return CliOk;
}
