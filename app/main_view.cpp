// The main window's task list: the view rebuild, the filter and sort commands, the selection.
#include "app/main.h"

#include "editing/attachment_box.h"
#include "editing/notes_box.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/language.h"
#include "shell/modal_runner.h"
#include "store/data_files.h"
#include "tasklist/selection.h"
#include "tasklist/sort.h"
#include "tasklist/task_list_view.h"
#include "tasklist/view_builder.h"
#include "tasklist/view_commands.h"
#include "ui_main.h"

#include <QActionGroup>
#include <QMenu>

// Runs the filter and sort commands as a two-step path: a free function changes the workspace and
// returns a ViewCommandEffect, and ApplyViewEffect carries that out on the list, menus and status
// panels. RefreshView is the full rebuild, while a mere change of row refills just the notes and
// attachment boxes from MirrorGrid. Typed notes go back through CommitNotes, which relies on the
// list's current row and so has to come before that row or the view changes. This method creates
// the action groups, so it must run before RebuildNameMenus and ApplyViewEffect.
void TfmMain::ConnectViewCommands()
{
    // The name menus allow no check at all: a stored or custom filter matches no item.
    projectGroup = new QActionGroup(this);
    // At most one item is checked, but the user may click the checked one off, which a plain
    // exclusive group refuses. The click still emits triggered, so the command runs and its effect
    // can set the mark again.
    projectGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    projectGroup->addAction(ui->AllTasks);
    projectGroup->addAction(ui->Noprojects1);
    // setChecked does not emit triggered, so these initial marks start no command.
    ui->AllTasks->setChecked(true);
    assigneeGroup = new QActionGroup(this);
    assigneeGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    assigneeGroup->addAction(ui->AllAssignee);
    assigneeGroup->addAction(ui->NoAssignee);
    ui->AllAssignee->setChecked(true);
    // Keeps the default exclusive policy, unlike the name groups. The window owns it as parent, so
    // no member is needed.
    auto* deadlineGroup = new QActionGroup(this);
    // The position in this list is the deadline choice: Tomorrrow1 stands at index 3, so its click
    // calls ChooseDeadline(workspace, 3), and an effect with deadlineCheck 3 checks it. Moving an
    // entry changes both directions.
    deadlineItems = {ui->Alltasks1, ui->Unassigned1, ui->Today1,     ui->Tomorrrow1,
                     ui->Thisweek1, ui->Nextweek1,   ui->Thismonth1, ui->Recurring1};
    for (int choice = 0; choice < deadlineItems.size(); ++choice) {
        QAction* item = deadlineItems[choice];
        deadlineGroup->addAction(item);
        connect(item, &QAction::triggered, this,
                [this, choice] { ApplyViewEffect(ChooseDeadline(workspace, choice)); });
    }

    connect(ui->AllTasks, &QAction::triggered, this,
            [this] { ApplyViewEffect(ShowAllProjects(workspace)); });
    connect(ui->Noprojects1, &QAction::triggered, this,
            [this] { ApplyViewEffect(ShowTasksWithoutProject(workspace)); });
    connect(ui->AllAssignee, &QAction::triggered, this,
            [this] { ApplyViewEffect(ShowAllAssignees(workspace)); });
    connect(ui->NoAssignee, &QAction::triggered, this,
            [this] { ApplyViewEffect(ShowTasksWithoutAssignee(workspace)); });
    connect(ui->Showalltasks1, &QAction::triggered, this, &TfmMain::btnAllTasksClick);
    connect(ui->miShowChecked, &QAction::triggered, this, &TfmMain::miShowCheckedClick);
    connect(ui->miFilter, &QAction::triggered, this, &TfmMain::miFilterClick);
    connect(ui->miPerformSort, &QAction::triggered, this, &TfmMain::miPerformSortClick);
    connect(ui->miSort, &QAction::triggered, this, &TfmMain::miSortClick);
    connect(ui->Autosizecolumns1, &QAction::triggered, this, &TfmMain::Autosizecolumns1Click);

    TaskListView* list = ui->ViewGrid;
    connect(list, &TaskListView::HeaderClicked, this,
            [this](int kind) { ApplyViewEffect(SortByHeader(workspace, kind)); });
    connect(list, &TaskListView::CurrentRowChanged, this, &TfmMain::ViewGrid1SelectCell);
    // miComplete1Click returns early when nothing was toggled, so the attachment box is updated
    // here in either case.
    connect(list, &TaskListView::CompletionClicked, this, [this] {
        miComplete1Click();
        UpdateAttachmentBox();
    });
    connect(list, &TaskListView::EditRequested, this, &TfmMain::btnEditClick);
    connect(list, &TaskListView::ColumnsResized, this, &TfmMain::UpdateAttachmentBox);
    // The row sent with the signal is ignored; the box follows the list's current row. listMenu is
    // read through this at the time of the click, so it may be created after this connection is
    // made.
    connect(list, &TaskListView::RowRightClicked, this, [this](int, const QPoint& at) {
        UpdateAttachmentBox();
        listMenu->popup(at);
    });
}

// Only moves the check marks. Because setChecked emits no triggered, an effect applied here cannot
// start another filter command.
void TfmMain::ApplyNameMenuCheck(QActionGroup* group, QAction* all, QAction* without,
                                 const NameMenuCheck& check)
{
    switch (check.kind) {
    case NameMenuCheck::Kind::Unchanged:
        return;
    case NameMenuCheck::Kind::None:
        for (QAction* a : group->actions())
            a->setChecked(false);
        return;
    case NameMenuCheck::Kind::All:
        all->setChecked(true);
        return;
    case NameMenuCheck::Kind::Without:
        without->setChecked(true);
        return;
    case NameMenuCheck::Kind::Name:
        // The two fixed items are skipped, so a project or assignee that shares their caption
        // cannot check them by mistake. The comparison is exact, and a name that matches no item
        // leaves the marks as they were.
        for (QAction* a : group->actions()) {
            if (a != all && a != without && a->text() == check.name) {
                a->setChecked(true);
                return;
            }
        }
        return;
    }
}

void TfmMain::ApplyViewEffect(const ViewCommandEffect& effect)
{
    // The rebuild comes first because selectRow below counts rows of the new view, and autosizing
    // further down should see the new contents.
    if (effect.refresh) {
        RefreshView(false);
        UpdateAttachmentBox();
    }
    // A negative row means the selection stays as the refresh left it.
    if (effect.selectRow >= 0)
        ui->ViewGrid->SelectRow(effect.selectRow);
    // An unset value keeps the panel's text, while a set but empty one clears it.
    if (effect.projectPanel)
        statusPanels[2]->setText(*effect.projectPanel);
    if (effect.assigneePanel)
        statusPanels[3]->setText(*effect.assigneePanel);
    ApplyNameMenuCheck(projectGroup, ui->AllTasks, ui->Noprojects1, effect.projectCheck);
    ApplyNameMenuCheck(assigneeGroup, ui->AllAssignee, ui->NoAssignee, effect.assigneeCheck);
    // Values outside the list, such as -1, leave the deadline mark alone; 0 to 7 pick an item, for
    // example 2 for Today1.
    if (effect.deadlineCheck >= 0 && effect.deadlineCheck < deadlineItems.size())
        deadlineItems[effect.deadlineCheck]->setChecked(true);
    // The hint and the caption are independent: each is replaced only if the effect carries it.
    if (const auto& look = effect.showCompleted) {
        if (look->menuHint)
            ui->miShowChecked->setStatusTip(MessageText(look->menuHint));
        if (look->menuCaption)
            ui->miShowChecked->setText(MessageText(look->menuCaption));
    }
    if (effect.autosize)
        Autosizecolumns1Click();
    if (effect.headerRepaint)
        ui->ViewGrid->RepaintHeader();
}

void TfmMain::RefreshView(bool moveNewTaskToTop)
{
    // Must precede the rebuild: the current row still belongs to the old view here, and
    // ShowTaskNotes below overwrites whatever is typed in the box.
    CommitNotes();
    const ViewRebuild rebuild = RebuildView(workspace, moveNewTaskToTop, ui->ViewGrid->Measure());
    // The list returns the row that the notes are shown for, since the row from before the rebuild
    // may now hold another task.
    const int row = ui->ViewGrid->ShowRebuiltView(rebuild);
    ShowTaskNotes(ui->memoPreview, workspace.MirrorGrid, row);
    UpdateAttachmentBox();
    statusPanels[1]->setText(TaskCountText(rebuild.taskCount));
}

int TfmMain::CurrentViewRow() const
{
    return ui->ViewGrid->CurrentRow();
}

// Uses the row delivered by the signal instead of asking the list again. It does not store the
// box's text; that is left to CommitNotes, which the box's loss of focus also triggers.
void TfmMain::ViewGrid1SelectCell(int row)
{
    ShowTaskNotes(ui->memoPreview, workspace.MirrorGrid, row);
    ::UpdateAttachmentBox(ui->pAttachments, workspace.MirrorGrid, row, 223);
}

// The leading :: is needed to reach the free function, because this member of the same name would
// hide it.
void TfmMain::UpdateAttachmentBox()
{
    ::UpdateAttachmentBox(ui->pAttachments, workspace.MirrorGrid, CurrentViewRow());
}

void TfmMain::ShowSelectedNotes()
{
    ShowTaskNotes(ui->memoPreview, workspace.MirrorGrid, CurrentViewRow());
}

void TfmMain::CommitNotes()
{
    CommitNotesBox(workspace, CurrentViewRow(), ui->memoPreview);
}

// Refills the notes directly instead of relying on a row change signal. The attachment box is left
// to the caller, which is why the task commands pair this with UpdateAttachmentBox.
void TfmMain::SelectFirstRow()
{
    ui->ViewGrid->SelectRow(0);
    ShowSelectedNotes();
}

void TfmMain::RestoreColumnWidths()
{
    // Stored widths are applied before autosizing on resize is switched on; in the other order
    // they would be set with it already active.
    ui->ViewGrid->LoadColumnWidths();
    ui->ViewGrid->SetAutosizeOnResize(true);
}

void TfmMain::Autosizecolumns1Click()
{
    ui->ViewGrid->Autosizecolumns1Click();
}

void TfmMain::AutosizeIfOn()
{
    // Read afresh at each call, so a changed option takes effect with the next command. The menu
    // command calls Autosizecolumns1Click directly and works whatever this setting says.
    if (store.Read(keys::Autosize))
        Autosizecolumns1Click();
}

void TfmMain::RebuildNameMenus()
{
    // The per-name items follow the fixed three of each menu; they come back unchecked.
    auto rebuild = [this](QMenu* menu, QActionGroup* group, const NameList& names,
                          ViewCommandEffect (*pick)(Workspace&, const QString&)) {
        // actions() returns a copy, so removing items from the menu does not shift the indexes of
        // this loop. With five items, those at 3 and 4 go and 0 to 2 stay.
        const QList<QAction*> items = menu->actions();
        for (int i = 3; i < items.size(); ++i) {
            group->removeAction(items[i]);
            menu->removeAction(items[i]);
            // Deletion waits for the event loop, so an item whose triggered handler is still
            // running is not destroyed under it.
            items[i]->deleteLater();
        }
        for (const QString& name : names.Names()) {
            QAction* item = menu->addAction(name);
            item->setCheckable(true);
            group->addAction(item);
            // The name and the function pointer are captured by value, since both the loop
            // variable and this rebuild are gone when the item is clicked.
            connect(item, &QAction::triggered, this,
                    [this, name, pick] { ApplyViewEffect(pick(workspace, name)); });
        }
    };
    // Both lists are reloaded before the menus are filled from them; otherwise the items would
    // show the earlier names.
    LoadProjects(workspace);
    LoadAssignees(workspace);
    rebuild(ui->View, projectGroup, workspace.Projects, &ShowProject);
    rebuild(ui->miAssignee, assigneeGroup, workspace.Assignees, &ShowAssignee);
}

void TfmMain::btnAllTasksClick()
{
    ApplyViewEffect(ShowAllTasks(workspace));
}

void TfmMain::miShowCheckedClick()
{
    ApplyViewEffect(ToggleShowCompleted(workspace));
}

void TfmMain::miFilterClick()
{
    modalDialogOpen = true;
    {
        // The choice is applied inside the block, while the dialog still exists and
        // modalDialogOpen is still raised. The header is repainted afterwards even when the dialog
        // was cancelled.
        TfmSelection dialog(store, workspace.Projects.Names(), workspace.Assignees.Names(), this);
        if (ExecModal(modalRunner, dialog) == QDialog::Accepted)
            ApplyViewEffect(ApplyFilterChoice(workspace, dialog.Choice()));
    }
    modalDialogOpen = false;
    ui->ViewGrid->RepaintHeader();
}

void TfmMain::miPerformSortClick()
{
    ApplyViewEffect(PerformThreeLevelSort(workspace, *prompts));
}

void TfmMain::miSortClick()
{
    modalDialogOpen = true;
    // No inner block here: the dialog has to outlive the lowering of the flag, because its keys
    // and directions are read afterwards for the sort, which therefore runs with modalDialogOpen
    // already false.
    TfmSort dialog(store, workspace.Sort, *prompts, this);
    const bool sort = ExecModal(modalRunner, dialog) == QDialog::Accepted;
    modalDialogOpen = false;
    if (sort)
        ApplyViewEffect(ApplySortSetup(workspace, *prompts, dialog.Keys(), dialog.Ascending()));
}
