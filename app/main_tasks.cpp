// The main window's task commands: add, edit, delete, check, roll over, the notes and
// attachments boxes and the options dialog. Each follows one order: pending notes stored,
// the task located, the task table changed, the view rebuilt, the tasks file written.
#include "app/main.h"

#include "editing/Task.h"
#include "editing/attachment_box.h"
#include "editing/notes_menu.h"
#include "editing/task_commands.h"
#include "editing/task_entry.h"
#include "preferences/Preferences.h"
#include "preferences/task_setup.h"
#include "settings/settings_store.h"
#include "shell/modal_runner.h"
#include "store/task_rows.h"
#include "tasklist/task_list_view.h"
#include "ui_main.h"

#include <QEvent>
#include <QMenu>

// Turns the task actions into changes of the workspace's task table, then brings the list, the
// notes and attachment boxes, the tasks file and the next alarm back in line with it. The user
// picks a row of the visible list, and helpers such as LocateTaskRow and DeleteViewTask lead from
// that row to the task itself. Dialogs run through ExecModal with modalDialogOpen raised around
// them, and their results are read before they are destroyed. This method dereferences prompts and
// creates listMenu, so prompts must be set before it runs, and it must run before the list's first
// right click.
void TfmMain::ConnectTaskCommands()
{
    connect(ui->Addtask1, &QAction::triggered, this, &TfmMain::btnAddClick);
    connect(ui->Edittask1, &QAction::triggered, this, &TfmMain::btnEditClick);
    connect(ui->Removetask1, &QAction::triggered, this, &TfmMain::btnRemoveClick);
    connect(ui->miComplete1, &QAction::triggered, this, &TfmMain::miComplete1Click);
    connect(ui->Rollover1, &QAction::triggered, this, &TfmMain::Rollover1Click);
    connect(ui->Runattachments1, &QAction::triggered, this, &TfmMain::Runattachments1Click);
    connect(ui->btnRunAttachments, &QToolButton::clicked, this, &TfmMain::Runattachments1Click);
    connect(ui->Preferences1, &QAction::triggered, this, &TfmMain::Preferences1Click);

    // The list's pop-up menu carries the same commands as the Task menu.
    listMenu = new QMenu(this);
    listMenu->setObjectName(QStringLiteral("pmList"));
    // Both menus hold the same QAction objects, so the connections above serve this one too, and
    // enabled or checked states cannot differ between them.
    listMenu->addActions({ui->Addtask1, ui->Edittask1, ui->Removetask1});
    listMenu->addSeparator();
    listMenu->addActions({ui->miComplete1, ui->Rollover1});

    notesMenu = new NotesMenu(time, this);
    notesMenu->setObjectName(QStringLiteral("pmMemo"));
    notesMenu->SetMainBox(ui->memoPreview);
    notesMenu->Attach(ui->memoPreview);
    attachmentMenu = new AttachmentMenu(*prompts, ui->pAttachments, this);
    attachmentMenu->setObjectName(QStringLiteral("pm"));
    // Leaving the notes box stores what was typed into the task.
    ui->memoPreview->installEventFilter(this);
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event)
{
    // An event filter runs before the box handles the event itself, so the text is stored while
    // the list still has its current row.
    if (watched == ui->memoPreview && event->type() == QEvent::FocusOut)
        CommitNotes();  // memoPreviewExit
    // The base result lets the event go on to the box; returning true here would swallow the focus
    // change.
    return QMainWindow::eventFilter(watched, event);
}

// Only the write of the entry depends on the dialog being accepted; the menus, view, selection,
// file and alarm are renewed after a cancel as well.
void TfmMain::btnAddClick()
{
    CommitNotes();
    modalDialogOpen = true;
    {
        // The inner block destroys the dialog before the flag is lowered, so Result and EditedRow
        // have to be used inside it.
        TfmTask dialog(workspace, *prompts, notesMenu, this);
        dialog.PrepareAdd();
        dialog.SetDialogRunner(modalRunner);
        dialog.SetSetupRunner(OptionsSetupRunner(workspace, *prompts, modalRunner));
        if (ExecModal(modalRunner, dialog) == QDialog::Accepted)
            WriteTaskEntry(workspace.MainGrid, dialog.Result(), dialog.EditedRow());
    }
    modalDialogOpen = false;
    RebuildNameMenus();
    // The second argument of MoveTaskToTop tells an added task (true) from an edited one (false).
    RefreshView(MoveTaskToTop(store, true));
    SelectFirstRow();
    UpdateAttachmentBox();
    SaveTasksFile();
    ScheduleNextAlarm();
    AutosizeIfOn();
}

void TfmMain::btnEditClick()
{
    CommitNotes();
    // The list's row number belongs to MirrorGrid, which need not have the order of MainGrid, so
    // it is translated first; a negative result opens no dialog.
    const int row = LocateTaskRow(workspace.MainGrid, workspace.MirrorGrid, CurrentViewRow());
    if (row >= 0)
        EditTask(row);
}

// Expects a row of MainGrid, not of the visible list, and leaves storing pending notes before the
// dialog opens to the caller, as btnEditClick does.
void TfmMain::EditTask(int row)
{
    modalDialogOpen = true;
    bool accepted = false;
    {
        TfmTask dialog(workspace, *prompts, notesMenu, this);
        dialog.PrepareEdit(row);
        dialog.SetDialogRunner(modalRunner);
        dialog.SetSetupRunner(OptionsSetupRunner(workspace, *prompts, modalRunner));
        accepted = ExecModal(modalRunner, dialog) == QDialog::Accepted;
        if (accepted)
            WriteTaskEntry(workspace.MainGrid, dialog.Result(), dialog.EditedRow());
    }
    // The view and the alarm are renewed just for an accepted edit, while the steps below this
    // block run either way.
    if (accepted) {
        RefreshView(MoveTaskToTop(store, false));
        ScheduleNextAlarm();
    }
    modalDialogOpen = false;
    RebuildNameMenus();
    UpdateAttachmentBox();
    // A cancelled edit still selects the first row.
    SelectFirstRow();
    SaveTasksFile();
    AutosizeIfOn();
}

void TfmMain::btnRemoveClick()
{
    CommitNotes();
    // A negative result ends the command here, with no refresh and no save.
    if (DeleteViewTask(workspace, *prompts, CurrentViewRow()) < 0)
        return;
    RefreshView(false);
    SelectFirstRow();
    UpdateAttachmentBox();
    SaveTasksFile();
    ScheduleNextAlarm();
    AutosizeIfOn();
}

// Serves the menu and a click on a task's completion mark in the list. Unlike deleting, it does
// not force the selection to the first row.
void TfmMain::miComplete1Click()
{
    CommitNotes();
    if (ToggleTaskCompletion(workspace, CurrentViewRow()) < 0)
        return;
    RefreshView(false);
    UpdateAttachmentBox();
    SaveTasksFile();
    ScheduleNextAlarm();
}

void TfmMain::Rollover1Click()
{
    CommitNotes();
    // Any outcome other than Rolled leaves the file, the view and the alarm alone.
    if (RollOverViewTask(workspace, *prompts, CurrentViewRow()) != RollOver::Rolled)
        return;
    SaveTasksFile();
    RefreshView(false);
    ScheduleNextAlarm();
}

// Works from the visible row in MirrorGrid and touches no table itself, hence no notes commit,
// refresh or save.
void TfmMain::Runattachments1Click()
{
    RunAttachment(workspace.MirrorGrid, CurrentViewRow(), *prompts);
}

void TfmMain::Preferences1Click()
{
    CommitNotes();
    modalDialogOpen = true;
    bool tasksChanged = false;
    {
        TfmPreferences options(workspace, *prompts, this);
        options.SetDialogRunner(modalRunner);
        options.ShowPage(QStringLiteral("tsGeneral"));
        ExecModal(modalRunner, options);
        // Copied out because the dialog is gone after this block; the return value of ExecModal
        // plays no part.
        tasksChanged = options.TasksChanged();
    }
    modalDialogOpen = false;
    // Renamed and deleted names changed the task table at once, whatever closed the dialog.
    if (tasksChanged)
        SaveTasksFile();
    RebuildNameMenus();
    // The font is set first so that it is in place when RefreshView hands the list's Measure() to
    // the rebuild.
    ui->ViewGrid->ApplyViewFont();
    RefreshView(false);
    UpdateAttachmentBox();
    ScheduleNextAlarm();
    AutosizeIfOn();
}
