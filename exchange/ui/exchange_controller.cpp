#include "exchange/ui/exchange_controller.h"

#include "base/message_ids.h"
#include "exchange/ui/export_dialog.h"
#include "exchange/ui/import_wizard.h"
#include "shell/ui/command_registry.h"
#include "shell/ui/window_context.h"
#include "store/data_files.h"
#include "store/output_files.h"

ExchangeController::ExchangeController(WindowContext& context, QObject* parent)
    : QObject(parent)
    , context(context)
{
    context.Commands().On(cmd::ExportTasks, this, &ExchangeController::exportTasks);
    context.Commands().On(cmd::ImportTasks, this, &ExchangeController::importTasks);
}

void ExchangeController::exportTasks()
{
    // The export reads the tables only: nothing follows it.
    context.CommitNotes();
    FlagScope modal = context.ModalScope();
    Workspace& ws = context.Work();
    ExportDialog dialog(ws.view, ws.taskLog, context.Store(), context.Questions(), context.Time(),
                        context.Window());
    dialog.SetSourceModes(DataFilesMode(ws, {QString::fromLatin1(DataFile::Tasks)}),
                          DataFilesMode(ws, {QString::fromLatin1(DataFile::TaskLog)}));
    dialog.SetTargetCheck([&ws](const QString& path) { return DatasetFileProblem(ws, path); });
    ExecModal(context.Runner(), dialog);
}

void ExchangeController::importTasks()
{
    context.CommitNotes();
    std::optional<StringTable> imported;
    {
        FlagScope modal = context.ModalScope();
        ImportWizard wizard(context.Work().tasks, context.Store(), context.Questions(),
                            context.Time(), context.Window());
        ExecModal(context.Runner(), wizard);
        if (wizard.ChangedTasks())
            imported = wizard.TakeResult();
    }
    // The new rows are rebuilt into the list, saved and scanned for alarms like every change.
    // Without them the list is still rebuilt (it re-filters, re-sorts and drops blank rows,
    // as after every wizard), but nothing is saved.
    if (imported)
        context.Work().taskStore.ReplaceAll(std::move(*imported), msg::UndoImport);
    else
        context.RefreshView();
}
