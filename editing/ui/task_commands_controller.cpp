#include "editing/ui/task_commands_controller.h"

#include "editing/task_commands.h"
#include "editing/task_entry.h"
#include "editing/ui/attachment_box.h"
#include "editing/ui/notes_menu.h"
#include "editing/ui/task_dialog.h"
#include "settings/settings_store.h"
#include "shell/ui/command_registry.h"
#include "shell/ui/window_context.h"
#include "store/task_rows.h"
#include "store/task_uid.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

TaskCommandsController::TaskCommandsController(WindowContext& context, QPlainTextEdit* notesBox,
                                               QLineEdit* attachmentBox, QObject* parent)
    : QObject(parent)
    , context(context)
{
    CommandRegistry& commands = context.Commands();
    commands.On(cmd::AddTask, this, &TaskCommandsController::addTask);
    commands.On(cmd::EditTask, this, &TaskCommandsController::editTask);
    commands.On(cmd::DeleteTask, this, &TaskCommandsController::deleteTask);
    commands.On(cmd::CheckTask, this, &TaskCommandsController::toggleCompletion);
    commands.On(cmd::RollOver, this, &TaskCommandsController::rollOver);
    commands.On(cmd::RunAttachment, this, &TaskCommandsController::runAttachment);

    QWidget* window = context.Window();
    listMenu = new QMenu(window);
    listMenu->setObjectName(QStringLiteral("pmList"));
    for (const CommandId id : {cmd::AddTask, cmd::EditTask, cmd::DeleteTask})
        listMenu->addAction(commands.Find(id));
    listMenu->addSeparator();
    for (const CommandId id : {cmd::CheckTask, cmd::RollOver})
        listMenu->addAction(commands.Find(id));

    notesMenu = new NotesMenu(context.Time(), window);
    notesMenu->setObjectName(QStringLiteral("pmMemo"));
    notesMenu->SetMainBox(notesBox);
    notesMenu->Attach(notesBox);
    attachmentMenu = new AttachmentMenu(context.Questions(), attachmentBox, window);
    attachmentMenu->setObjectName(QStringLiteral("pm"));
}

void TaskCommandsController::WriteDialogTask(const TaskEntry& entry, int editedRow,
                                             TaskChangeKind kind, bool adding)
{
    Workspace& ws = context.Work();
    TaskChange change{kind, 0, MoveTaskToTop(context.Store(), adding)};
    ws.taskStore.Change([&](StringTable& tasks) {
        // An edited task leaves its row for row 0: the list can follow that one move.
        if (kind == TaskChangeKind::Edited && editedRow >= 0 && editedRow < tasks.RowCount())
            change.fromRow = editedRow;
        WriteTaskEntry(tasks, entry, editedRow, NewTaskUidFor(ws));
        return change;
    });
}

void TaskCommandsController::addTask()
{
    context.CommitNotes();
    bool accepted = false;
    TaskEntry entry;
    int editedRow = -1;
    {
        FlagScope modal = context.ModalScope();
        TaskDialog dialog(context.Work(), context.Questions(), notesMenu, context.Window());
        dialog.PrepareAdd();
        dialog.SetDialogRunner(context.Runner());
        dialog.SetSetupRunner(taskSetup);
        accepted = ExecModal(context.Runner(), dialog) == QDialog::Accepted;
        entry = dialog.Result();
        editedRow = dialog.EditedRow();
    }
    // Written once the dialog is gone, so that what follows the change sees no modal dialog.
    if (accepted)
        WriteDialogTask(entry, editedRow, TaskChangeKind::Added, true);
    else  // the list still follows what the dialog's set-up may have changed
        context.AfterTaskChange({TaskChangeKind::Added, 0, MoveTaskToTop(context.Store(), true)});
}

void TaskCommandsController::editTask()
{
    context.CommitNotes();
    Workspace& ws = context.Work();
    const int row = LocateTaskRow(ws.tasks, ws.view, context.CurrentViewRow());
    if (row >= 0)
        EditTask(row);
}

void TaskCommandsController::EditTask(int row, bool withSetup)
{
    bool accepted = false;
    TaskEntry entry;
    int editedRow = -1;
    {
        FlagScope modal = context.ModalScope();
        TaskDialog dialog(context.Work(), context.Questions(), notesMenu, context.Window());
        dialog.PrepareEdit(row);
        dialog.SetDialogRunner(context.Runner());
        if (withSetup)
            dialog.SetSetupRunner(taskSetup);
        accepted = ExecModal(context.Runner(), dialog) == QDialog::Accepted;
        entry = dialog.Result();
        editedRow = dialog.EditedRow();
    }
    if (accepted)
        WriteDialogTask(entry, editedRow, TaskChangeKind::Edited, false);
    else
        context.AfterTaskChange({TaskChangeKind::EditCancelled, row, false});
}

void TaskCommandsController::deleteTask()
{
    context.CommitNotes();
    DeleteViewTask(context.Work(), context.Questions(), context.CurrentViewRow());
}

void TaskCommandsController::toggleCompletion()
{
    toggleCompletionAt(context.CurrentViewRow());
}

void TaskCommandsController::toggleCompletionAt(int viewRow)
{
    // The notes box's text goes into its task as the store announces the change.
    ToggleTaskCompletion(context.Work(), viewRow);
}

void TaskCommandsController::rollOver()
{
    context.CommitNotes();
    RollOverViewTask(context.Work(), context.Questions(), context.CurrentViewRow());
}

void TaskCommandsController::runAttachment()
{
    RunAttachment(context.Work().view, context.CurrentViewRow(), context.Questions());
}
