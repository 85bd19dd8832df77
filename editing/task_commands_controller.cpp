#include "editing/task_commands_controller.h"

#include "editing/Task.h"
#include "editing/attachment_box.h"
#include "editing/notes_menu.h"
#include "editing/task_commands.h"
#include "editing/task_entry.h"
#include "settings/settings_store.h"
#include "shell/command_registry.h"
#include "shell/window_context.h"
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
    commands.On(u"Addtask1", this, &TaskCommandsController::btnAddClick);
    commands.On(u"Edittask1", this, &TaskCommandsController::btnEditClick);
    commands.On(u"Removetask1", this, &TaskCommandsController::btnRemoveClick);
    commands.On(u"miComplete1", this, &TaskCommandsController::miComplete1Click);
    commands.On(u"Rollover1", this, &TaskCommandsController::Rollover1Click);
    commands.On(u"Runattachments1", this, &TaskCommandsController::Runattachments1Click);

    QWidget* window = context.Window();
    listMenu = new QMenu(window);
    listMenu->setObjectName(QStringLiteral("pmList"));
    for (const char* id :
         {"Addtask1", "Edittask1", "Removetask1", "", "miComplete1", "Rollover1"}) {
        if (*id)
            listMenu->addAction(commands.Find(id));
        else
            listMenu->addSeparator();
    }

    notesMenu = new NotesMenu(context.Time(), window);
    notesMenu->setObjectName(QStringLiteral("pmMemo"));
    notesMenu->SetMainBox(notesBox);
    notesMenu->Attach(notesBox);
    attachmentMenu = new AttachmentMenu(context.Questions(), attachmentBox, window);
    attachmentMenu->setObjectName(QStringLiteral("pm"));
}

void TaskCommandsController::btnAddClick()
{
    context.CommitNotes();
    {
        FlagScope modal = context.ModalScope();
        TfmTask dialog(context.Work(), context.Questions(), notesMenu, context.Window());
        dialog.PrepareAdd();
        dialog.SetDialogRunner(context.Runner());
        dialog.SetSetupRunner(taskSetup);
        if (ExecModal(context.Runner(), dialog) == QDialog::Accepted)
            WriteTaskEntry(context.Work().MainGrid, dialog.Result(), dialog.EditedRow(),
                           NewTaskUidFor(context.Work()));
    }
    context.AfterTaskChange({TaskChangeKind::Added, 0, MoveTaskToTop(context.Store(), true)});
}

void TaskCommandsController::btnEditClick()
{
    context.CommitNotes();
    Workspace& ws = context.Work();
    const int row = LocateTaskRow(ws.MainGrid, ws.MirrorGrid, context.CurrentViewRow());
    if (row >= 0)
        EditTask(row);
}

void TaskCommandsController::EditTask(int row, bool withSetup)
{
    bool accepted = false;
    {
        FlagScope modal = context.ModalScope();
        TfmTask dialog(context.Work(), context.Questions(), notesMenu, context.Window());
        dialog.PrepareEdit(row);
        dialog.SetDialogRunner(context.Runner());
        if (withSetup)
            dialog.SetSetupRunner(taskSetup);
        accepted = ExecModal(context.Runner(), dialog) == QDialog::Accepted;
        if (accepted)
            WriteTaskEntry(context.Work().MainGrid, dialog.Result(), dialog.EditedRow(),
                           NewTaskUidFor(context.Work()));
    }
    if (accepted)
        context.AfterTaskChange({TaskChangeKind::Edited, 0, MoveTaskToTop(context.Store(), false)});
    else
        context.AfterTaskChange({TaskChangeKind::EditCancelled, row, false});
}

void TaskCommandsController::btnRemoveClick()
{
    context.CommitNotes();
    const int row = DeleteViewTask(context.Work(), context.Questions(), context.CurrentViewRow());
    if (row >= 0)
        context.AfterTaskChange({TaskChangeKind::Deleted, row, false});
}

void TaskCommandsController::miComplete1Click()
{
    context.CommitNotes();
    const int row = ToggleTaskCompletion(context.Work(), context.CurrentViewRow());
    if (row >= 0)
        context.AfterTaskChange({TaskChangeKind::Completion, row, false});
}

void TaskCommandsController::Rollover1Click()
{
    context.CommitNotes();
    Workspace& ws = context.Work();
    const int row = LocateTaskRow(ws.MainGrid, ws.MirrorGrid, context.CurrentViewRow());
    if (RollOverViewTask(context.Work(), context.Questions(), context.CurrentViewRow()) ==
        RollOver::Rolled)
        context.AfterTaskChange({TaskChangeKind::RolledOver, row, false});
}

void TaskCommandsController::Runattachments1Click()
{
    RunAttachment(context.Work().MirrorGrid, context.CurrentViewRow(), context.Questions());
}
